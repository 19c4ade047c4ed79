#include "editor/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/file_modes.h"
#include "editor/recovery_image.h"

namespace editor {

namespace {

constexpr std::string_view CopyPrefix = "unsaved-";
constexpr std::string_view CopySuffix = ".txt";
constexpr std::string_view LockSuffix = ".lock";
constexpr const char* DateFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* UnreadableCopy = ": not a readable recovery copy; it is kept as it is";

// A copy left by a program that is gone, its lock held while it is offered.
struct LeftCopy {
  std::string Copy;
  std::string Lock;
  int LockFd;
  time_t Time;
};

std::string LockPathOf(const std::string& copy) {
  return copy.substr(0, copy.size() - CopySuffix.size()).append(LockSuffix);
}

bool IsCopyName(std::string_view name) {
  return name.size() > CopyPrefix.size() + CopySuffix.size() && name.starts_with(CopyPrefix) &&
         name.ends_with(CopySuffix);
}

// The copy at path when no running program holds its lock: the lock is then held for the caller.
std::optional<LeftCopy> TakeLeftCopy(const std::string& path) {
  const std::string lock = LockPathOf(path);
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || stat(path.c_str(), &info) != 0) {
    close(fd);
    return std::nullopt;
  }
  return LeftCopy{path, lock, fd, info.st_mtime};
}

// Newest first.
std::vector<LeftCopy> LeftCopies(const std::string& folder) {
  std::vector<LeftCopy> copies;
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return copies;
  while (const dirent* entry = readdir(entries)) {
    if (!IsCopyName(entry->d_name)) continue;
    if (std::optional<LeftCopy> copy = TakeLeftCopy(folder + entry->d_name)) {
      copies.push_back(*copy);
    }
  }
  closedir(entries);
  std::sort(copies.begin(), copies.end(),
            [](const LeftCopy& a, const LeftCopy& b) { return a.Time > b.Time; });
  return copies;
}

void Discard(const LeftCopy& copy) {
  unlink(copy.Copy.c_str());
  unlink(copy.Lock.c_str());
  close(copy.LockFd);
}

std::optional<RecoveredText> ReadCopy(const std::string& path) {
  std::vector<uint8_t> image;
  if (!files::ReadFileStart(path, image, RecoveryImageLimit).Ok) return std::nullopt;
  return ParseRecoveryImage(image);
}

std::string DateOf(time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char date[32];
  return std::string(date, std::strftime(date, sizeof date, DateFormat, &local));
}

// The question for a copy of file made at date.
std::string RecoveryQuestion(const std::string& file, const std::string& date) {
  return "Recover the unsaved text of " + file + " from " + date + "?";
}

}  // namespace

RecoveryStore::RecoveryStore(std::string folder) : folder_(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
  Remove();
}

files::FileResult RecoveryStore::Write() {
  if (lock_ < 0) {
    files::FileResult taken = TakeLock();
    if (!taken.Ok) return taken;
  }
  const std::string image = RecoveryImage();
  return files::WriteWholeFile(copy_, reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

// The lock file gets a new random name; the copy's name is the lock's with the copy's suffix.
// A program looks at a copy only once it exists, so a lock not yet locked is never taken.
files::FileResult RecoveryStore::TakeLock() {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  std::string path = folder_ + std::string(CopyPrefix) + "XXXXXX" + std::string(LockSuffix);
  const int fd = mkostemps(path.data(), static_cast<int>(LockSuffix.size()), O_CLOEXEC);
  if (fd < 0) return {false, folder_ + ": " + std::strerror(errno)};
  flock(fd, LOCK_EX);
  lock_ = fd;
  lockPath_ = path;
  copy_ = path.substr(0, path.size() - LockSuffix.size()).append(CopySuffix);
  return {true, ""};
}

void RecoveryStore::Remove() {
  if (lock_ < 0) return;
  unlink(copy_.c_str());
  unlink(lockPath_.c_str());
  close(lock_);
  lock_ = -1;
  copy_.clear();
  lockPath_.clear();
}

void RecoveryStore::OfferLeftCopies(EditorHost& host) {
  bool taken = false;
  for (const LeftCopy& left : LeftCopies(folder_)) {
    std::optional<RecoveredText> text = taken ? std::nullopt : ReadCopy(left.Copy);
    if (!text) {
      if (!taken) host.ShowError(left.Copy + UnreadableCopy);
      close(left.LockFd);
      continue;
    }
    if (host.Ask(RecoveryQuestion(text->FileName, DateOf(left.Time)))) {
      RestoreEditorText(text->FileName, text->Bytes, text->CursorPos);
      taken = true;
      // The old copy goes only once the text is safe in this program's copy.
      const files::FileResult copied = Write();
      if (!copied.Ok) {
        host.ShowError(copied.Error);
        close(left.LockFd);
        continue;
      }
    }
    Discard(left);
  }
}

}  // namespace editor
