// Whole-file reads and writes, and file-name handling. A read takes a regular file only, and at
// most as much as the editor's buffer holds. A write replaces a regular file safely: the data go
// to a temporary file in the same folder, are flushed to disk and renamed over the old file with
// the old file's permissions, so that a failed or interrupted write never leaves a half file in
// place of a good one. A symbolic link is followed and its target replaced in the target's
// folder; a device or a fifo, which is no file to replace, is written through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace files {

struct FileResult {
  bool Ok;
  std::string Error;  // "PATH: reason" when not Ok
};

// The largest file a whole-file read takes: the size of the editor's buffer.
constexpr size_t ReadLimit = 10000000;

// Reads the regular file at path; a file larger than ReadLimit is refused, and so is anything
// that is not a regular file (a fifo without waiting for its writer).
FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// Reads at most limit + 1 bytes of the regular file at path, so that the caller sees a file
// larger than limit without reading all of it.
FileResult ReadFileStart(const std::string& path, std::vector<uint8_t>& data, size_t limit);
FileResult WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
bool FileExists(const std::string& path);

// The file a path reaches, through any links: two paths reach the same file when their
// identities are equal.
struct FileIdentity {
  uint64_t Device;
  uint64_t Inode;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Replaces everything from the last "." of the file-name part by "." + extension, or appends
// it when the name has no ".".
std::string ChangeFileExt(const std::string& path, const std::string& extension);
std::string FileNamePart(const std::string& path);
std::string DirectoryPart(const std::string& path);  // with its trailing "/", or empty

}  // namespace files
