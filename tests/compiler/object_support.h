// Helpers for the object tests: compile sources into object files and hand them to a parent
// compile as the build driver does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "tests/compiler/compile_support.h"

namespace test {

using Bytes = std::vector<uint8_t>;

// A file the driver loads for the OBJ name Name.
struct ObjFile {
  std::string Name;
  Bytes Data;
};

inline Bytes ObjImage() {
  return Bytes(compiler::Interface.Obj, compiler::Interface.Obj + compiler::Interface.ObjLength);
}

// Runs Compile1 on text, loads the files it asks for back to back into ObjFileData (a name
// without a file gets length 0) and runs Compile2.
inline std::optional<Failure> CompileWith(const std::string& text,
                                          const std::vector<ObjFile>& files, uint8_t kasmMode = 0) {
  if (auto error = StartCompile(text, kasmMode)) return error;
  auto& ci = compiler::Interface;
  uint32_t offset = 0;
  for (uint32_t i = 0; i < ci.ObjFileCount; i++) {
    ci.ObjFileOffset[i] = offset;
    ci.ObjFileLength[i] = 0;
    for (const ObjFile& file : files) {
      if (file.Name != ci.ObjFileNames[i]) continue;
      std::memcpy(ci.ObjFileData + offset, file.Data.data(), file.Data.size());
      ci.ObjFileLength[i] = static_cast<uint32_t>(file.Data.size());
    }
    offset += ci.ObjFileLength[i];
  }
  compiler::Compile2();
  return LastError();
}

// The object file of a Brel2 source, compiled with the files it names.
inline Bytes CompileObject(const std::string& text, const std::vector<ObjFile>& files = {}) {
  auto error = CompileWith(text, files);
  if (error) {
    ADD_FAILURE() << text << ": " << error->Message;
    return {};
  }
  return ObjImage();
}

// Bytes written as hex pairs separated by blanks, e.g. "02 00 D4".
inline Bytes Hex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      i++;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

inline uint32_t ObjLong(uint32_t offset) {
  const uint8_t* p = compiler::Interface.Obj + offset;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace test
