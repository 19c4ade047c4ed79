// WriteWholeFile: the safe replacement of a regular file, and the write through to a device.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "files/file_io.h"
#include "files/temporary_files.h"

namespace files {

namespace {

constexpr int LinkHops = 40;       // as many as the system follows
constexpr int NameAttempts = 100;  // names tried before a folder is taken to be full of them

FileResult Failure(const std::string& path, int error) {
  return {false, path + ": " + std::strerror(error)};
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

// The mode the new file gets: the old file's when there is one, else the default for new files.
mode_t TargetMode(const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a write to path replaces: path itself, or the end of its chain of symbolic links,
// which need not exist yet.
std::string LinkTarget(std::string path) {
  for (int hop = 0; hop < LinkHops; hop++) {
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) == sizeof target) return path;
    std::string link(target, static_cast<size_t>(length));
    path = link.front() == '/' ? link : DirectoryPart(path) + link;
  }
  return path;
}

// Writes the data into the new file fd with its final mode and flushes them to disk. Returns 0
// or the error.
int Fill(int fd, mode_t mode, const uint8_t* data, size_t size) {
  bool ok = WriteAll(fd, data, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  return ok ? 0 : errno;
}

// Gives the complete unnamed file fd a temporary name in folder: through /proc, or by the
// descriptor itself where /proc is missing (which needs privileges).
bool NameUnnamed(int fd, int folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < NameAttempts; attempt++) {
    name = TemporaryName();
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// A named temporary file from the start, for file systems without unnamed files.
int WriteNamed(int folder, mode_t mode, const uint8_t* data, size_t size, int& fd,
               std::string& name) {
  for (int attempt = 0; attempt < NameAttempts; attempt++) {
    name = TemporaryName();
    fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return errno;
  flock(fd, LOCK_EX);
  int error = Fill(fd, mode, data, size);
  if (error == 0) return 0;
  unlinkat(folder, name.c_str(), 0);
  close(fd);
  fd = -1;
  return error;
}

// Writes the data into a temporary file in folder, locked and open as fd, named name. Where the
// file system allows, the file has no name until it is complete, so that a write cut short
// leaves nothing behind. Returns 0 or the error; on error nothing is left.
int WriteTemporary(int folder, mode_t mode, const uint8_t* data, size_t size, int& fd,
                   std::string& name) {
  fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return WriteNamed(folder, mode, data, size, fd, name);
  flock(fd, LOCK_EX);
  int error = Fill(fd, mode, data, size);
  if (error == 0 && NameUnnamed(fd, folder, name)) return 0;
  close(fd);
  fd = -1;
  return error != 0 ? error : WriteNamed(folder, mode, data, size, fd, name);
}

// Flushes the folder's entries to disk, where the folder can be read.
void SyncFolder(int folder) {
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Replaces target, the regular file path leads to (or the one to be made there), by a complete
// new file. The folder is opened as a path only, so that it need not be readable.
FileResult ReplaceFile(const std::string& path, const std::string& target, const uint8_t* data,
                       size_t size) {
  const std::string folderPath = DirectoryPart(target);
  int folder =
      open(folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Failure(path, errno);
  RemoveStaleTemporaries(folder);
  int fd = -1;
  std::string name;
  int error = WriteTemporary(folder, TargetMode(target), data, size, fd, name);
  if (error == 0 && renameat(folder, name.c_str(), folder, FileNamePart(target).c_str()) != 0) {
    error = errno;
    unlinkat(folder, name.c_str(), 0);
  }
  if (fd >= 0) close(fd);
  if (error == 0) SyncFolder(folder);
  close(folder);
  return error == 0 ? FileResult{true, {}} : Failure(path, error);
}

// A device or a fifo takes the data as they come: there is no file to replace.
FileResult WriteThrough(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failure(path, errno);
  int error = WriteAll(fd, data, size) ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? FileResult{true, {}} : Failure(path, error);
}

}  // namespace

FileResult WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    // A new file, or a link to one.
    if (errno != ENOENT) return Failure(path, errno);
  } else if (S_ISDIR(info.st_mode)) {
    return Failure(path, EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    return WriteThrough(path, data, size);
  }
  return ReplaceFile(path, LinkTarget(path), data, size);
}

}  // namespace files
