// Fuzz target: the bytes are the object file of the one sub-object "sub" of fixed parent sources,
// loaded where the build driver loads it (the start of the object file area) and taken through
// import, append, distill and finish. The parents use the sub-object's members as the seed
// objects define them, instance it several times and compile as a Brel2 object and as a KASM2
// program. The first parent takes the bytes as they are; all take them again with the checksum
// made right. An invalid file must stop the compile with its message; a file the compile accepts
// must give a valid object file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "builder/file_loading.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/methods/object_file.h"
#include "compiler/pass_driver.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using compiler::Interface;
using fuzz::Require;

struct Parent {
  const char* Source;
  uint8_t KasmMode;
};

constexpr Parent Parents[] = {
    {"OBJ\r  c[3] : \"sub\"\r  d : \"sub\"\rPUB main\r", 0},
    {"CON k2 = c#K + 1, f2 = c#R * 2.0\rOBJ c[2] : \"sub\"\rPUB main | x\r"
     "  x := c[1].go(k2)\r  c.run\r  x := @c.go\r",
     0},
    {"OBJ c[2] : \"sub\"\rDAT BYTE 1\r", 1},
};

std::vector<uint8_t> ListBuffer(compiler::TextBufferSize);
std::vector<uint8_t> DocBuffer(compiler::TextBufferSize);

void CompileParent(const Parent& parent, const uint8_t* file, uint32_t size) {
  compiler::SetSource(reinterpret_cast<const uint8_t*>(parent.Source));
  Interface.KasmMode = parent.KasmMode;
  compiler::SetTextBuffers(ListBuffer.data(), compiler::TextBufferSize, DocBuffer.data(),
                           compiler::TextBufferSize);
  compiler::Compile1();
  Require(Interface.ErrorFlag == 0 && Interface.ObjFileCount == 1, "the parent's first pass");
  // The driver's loading of the one file, read from the fuzzed bytes instead of from disk.
  builder::FileArea area = builder::ObjFileArea();
  std::copy(file, file + size, area.Data);
  area.Offset[0] = 0;
  area.Length[0] = size;
  {
    fuzz::UnusedAreaGuard unused(area.Data, size);
    compiler::Compile2();
  }
  Require(Interface.ObjLength <= compiler::ObjLimit, "ObjLength beyond Obj");
  if (Interface.ErrorFlag != 0) {
    Require(Interface.ErrorMessage != nullptr && Interface.ErrorMessage[0] != 0, "no message");
    uint32_t length = static_cast<uint32_t>(std::strlen(parent.Source));
    Require(Interface.ErrorStart <= length && Interface.ErrorFinish <= length,
            "error span outside the text");
    return;
  }
  if (parent.KasmMode == 0) {
    Require(compiler::IsValidObjectFile(Interface.Obj, Interface.ObjLength),
            "the finished object is not a valid object file");
  }
}

// The file with its checksum byte set to make the byte sum right, so that changed bytes reach the
// checks and the steps behind the checksum; false when the file has no checksum byte.
bool FixChecksum(std::vector<uint8_t>& file) {
  using namespace compiler;
  if (file.size() < ObjFileHeaderSize + ObjChecksumSize) return false;
  uint32_t checksum = PubConListOffset(ReadObjFileHeader(file.data())) - ObjChecksumSize;
  if (checksum >= file.size()) return false;
  file[checksum] = 0;
  file[checksum] = ObjChecksum(file.data(), static_cast<uint32_t>(file.size()));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger files the driver refuses before the compile sees them.
  if (size > compiler::ObjLimit) return 0;
  const auto length = static_cast<uint32_t>(size);
  CompileParent(Parents[0], data, length);
  std::vector<uint8_t> fixed(data, data + size);
  if (!FixChecksum(fixed)) return 0;
  for (const Parent& parent : Parents) CompileParent(parent, fixed.data(), length);
  return 0;
}
