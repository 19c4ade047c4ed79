// Whole-file reads and writes, and file-name handling. Every write goes to a temporary file in
// the same folder, is flushed to disk and renamed over the old file with the old file's
// permissions, so that a failed write never leaves a half file in place of a good one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct FileResult {
  bool Ok;
  std::string Error;  // the system's reason when not Ok
};

FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
FileResult WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
bool FileExists(const std::string& path);

// Replaces everything from the last "." of the file-name part by "." + extension, or appends
// it when the name has no ".".
std::string ChangeFileExt(const std::string& path, const std::string& extension);
std::string FileNamePart(const std::string& path);
std::string DirectoryPart(const std::string& path);  // with its trailing "/", or empty

}  // namespace files
