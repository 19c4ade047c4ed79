#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

FileResult Failure(const std::string& path) {
  return {false, path + ": " + std::strerror(errno)};
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The mode a new file gets: the old file's when it exists, else the default for new files.
mode_t TargetMode(const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::string& path) {
  std::string directory = DirectoryPart(path);
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  data.clear();
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return Failure(path);
  uint8_t chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      FileResult result = Failure(path);
      close(fd);
      return result;
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
  }
  close(fd);
  return {true, {}};
}

FileResult WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return Failure(path);
  bool ok = WriteAll(fd, data, size) && fchmod(fd, TargetMode(path)) == 0 && fsync(fd) == 0;
  FileResult result = ok ? FileResult{true, {}} : Failure(path);
  if (close(fd) != 0 && ok) result = Failure(path);
  if (result.Ok && rename(temporary.c_str(), path.c_str()) != 0) result = Failure(path);
  if (!result.Ok) {
    unlink(temporary.c_str());
    return result;
  }
  SyncDirectory(path);
  return result;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileNamePart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  size_t nameStart = DirectoryPart(path).size();
  size_t dot = path.rfind('.');
  std::string stem = dot == std::string::npos || dot < nameStart ? path : path.substr(0, dot);
  return stem + "." + extension;
}

}  // namespace files
