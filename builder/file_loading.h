// Loading sub-object files and data files back to back into the interface block's file areas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

// One of the two file areas: its data, its offset and length tables, and the message given when
// the files do not fit.
struct FileArea {
  uint8_t* Data;
  uint32_t* Offset;
  uint32_t* Length;
  const char* LimitMessage;
};

FileArea ObjFileArea();
FileArea DatFileArea();

// Reads the files at paths, in order, into area from offset 0. Returns the error message ("Failure
// reading file " + path, or the area's limit message), or an empty text on success.
std::string LoadFiles(const FileArea& area, const std::vector<std::string>& paths);

}  // namespace builder
