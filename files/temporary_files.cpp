/*
 * Names temporary files and sweeps abandoned ones from a folder. The sweep checks an entry's name
 * first and opens only a match, to test its age and lock before unlinking. Naming and checking
 * share the constants below.
 */
#include "files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <string_view>

namespace files {

namespace {

constexpr std::string_view Prefix = ".gorsal-";
constexpr std::string_view Suffix = ".tmp";
constexpr size_t RandomLength = 6;
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr time_t StaleSeconds = 5 * 60;

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A temporary file that has not changed for StaleSeconds and that no writer holds locked.
bool IsLeftOver(int folder, const char* name) {
  // O_NONBLOCK keeps a fifo of this name from hanging the open; O_NOFOLLOW refuses a symbolic
  // link.
  int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool old = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
             std::time(nullptr) - info.st_mtime >= StaleSeconds;
  // EWOULDBLOCK means a writer holds the lock; after any other failure the age alone decides.
  bool unlocked = old && (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
  close(fd);
  return unlocked;
}

}  // namespace

std::string TemporaryName() {
  thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive: 62 characters and the closing zero make 63 bytes, so the last index
  // is 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
  std::string name(Prefix);
  for (size_t i = 0; i < RandomLength; i++) name += Letters[pick(random)];
  return name.append(Suffix);
}

bool IsTemporaryName(const std::string& name) {
  if (name.size() != Prefix.size() + RandomLength + Suffix.size() || !name.starts_with(Prefix) ||
      !name.ends_with(Suffix)) {
    return false;
  }
  for (size_t i = Prefix.size(); i < Prefix.size() + RandomLength; i++) {
    if (!IsLetterOrDigit(name[i])) return false;
  }
  return true;
}

void RemoveStaleTemporaries(int folder) {
  // Opened afresh, since a folder opened with O_PATH cannot be listed and closedir also closes the
  // descriptor it was given.
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (IsTemporaryName(entry->d_name) && IsLeftOver(folder, entry->d_name)) {
      unlinkat(folder, entry->d_name, 0);
    }
  }
  closedir(entries);
}

}  // namespace files
