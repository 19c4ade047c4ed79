/*
 * Reads regular files into byte vectors under a size limit, identifies the file behind a path, and
 * takes path strings apart. ReadWholeFile relies on ReadFileStart, which owns the descriptor while
 * ReadOpenFile fills the vector; one byte beyond the limit is the sign of an oversized file.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace files {

namespace {

constexpr const char* NotRegular = ": not a regular file";
constexpr const char* TooLarge =
    ": the file is larger than the editor's buffer of 10,000,000 bytes";

// Reads errno, so call it straight after the failing call, before another one can overwrite it.
FileResult Failure(const std::string& path) {
  return {false, path + ": " + std::strerror(errno)};
}

// Reads the open file fd, at most limit + 1 bytes of it.
FileResult ReadOpenFile(int fd, const std::string& path, std::vector<uint8_t>& data, size_t limit) {
  struct stat info;
  if (fstat(fd, &info) != 0) return Failure(path);
  if (!S_ISREG(info.st_mode)) return {false, path + NotRegular};
  // The size is a first guess only: a file may grow while it is read, and some report none.
  data.resize(std::min(limit, static_cast<size_t>(info.st_size)) + 1);
  size_t got = 0;
  for (;;) {
    // The spare byte lets an unchanged 100-byte file end without growing: 100 bytes fill 100 of
    // 101, and the next read returns 0.
    if (got == data.size()) {
      if (got > limit) break;
      // got is at least 1 here, so doubling makes progress even from a reported size of 0: 1, 2,
      // 4, up to limit + 1.
      data.resize(std::min(limit + 1, got * 2));
    }
    ssize_t count = read(fd, data.data() + got, data.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Failure(path);
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  data.resize(got);
  return {true, {}};
}

}  // namespace

FileResult ReadFileStart(const std::string& path, std::vector<uint8_t>& data, size_t limit) {
  data.clear();
  // Without O_NONBLOCK, opening a fifo would wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failure(path);
  FileResult result = ReadOpenFile(fd, path, data, limit);
  close(fd);
  if (!result.Ok) data.clear();
  return result;
}

FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  FileResult read = ReadFileStart(path, data, ReadLimit);
  // Exactly 10,000,000 bytes pass; the 10,000,001st refuses the file.
  if (!read.Ok || data.size() <= ReadLimit) return read;
  data.clear();
  return {false, path + TooLarge};
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  // Inode numbers are unique only within one device, hence the pair.
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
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
  // A dot in a folder name doesn't count: "a.b/c" has its dot at 1, before nameStart 4, and
  // becomes "a.b/c.txt" for "txt".
  std::string stem = dot == std::string::npos || dot < nameStart ? path : path.substr(0, dot);
  return stem + "." + extension;
}

}  // namespace files
