// Fuzz target: any bytes as a source text, compiled as a Brel2 object (KasmMode 0) and as a KASM2
// program (KasmMode 1). The text is cleaned and NUL-terminated as the build driver hands it over;
// every sub-object it names arrives empty and every data file with a few fixed bytes. A compile
// may stop with its message; it must not crash, read or write outside a buffer, or leave a
// result that breaks the interface block's rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/methods/object_file.h"
#include "compiler/pass_driver.h"
#include "files/source_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using compiler::Interface;
using fuzz::Require;

constexpr uint8_t DatFileBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 'D', 'A', 'T'};

std::vector<uint8_t> ListBuffer(compiler::TextBufferSize);
std::vector<uint8_t> DocBuffer(compiler::TextBufferSize);

// What the driver loads between the two entry points: nothing for a sub-object (the parent then
// reports it as invalid), the same few bytes for every data file.
void LoadFiles() {
  for (uint32_t i = 0; i < Interface.ObjFileCount; i++) {
    Interface.ObjFileOffset[i] = 0;
    Interface.ObjFileLength[i] = 0;
  }
  std::copy(std::begin(DatFileBytes), std::end(DatFileBytes), Interface.DatFileData);
  for (uint32_t i = 0; i < Interface.DatFileCount; i++) {
    Interface.DatFileOffset[i] = 0;
    Interface.DatFileLength[i] = sizeof DatFileBytes;
  }
}

void CheckResult(uint32_t textLength) {
  Require(Interface.ObjLength <= compiler::ObjLimit, "ObjLength beyond Obj");
  Require(Interface.ObjFileCount <= compiler::FileTableLimit, "too many object files");
  Require(Interface.DatFileCount <= compiler::FileTableLimit, "too many data files");
  Require(Interface.InfoCount <= compiler::InfoLimit, "too many info records");
  if (Interface.ErrorFlag != 0) {
    Require(Interface.ErrorMessage != nullptr && Interface.ErrorMessage[0] != 0, "no message");
    Require(Interface.ErrorStart <= textLength && Interface.ErrorFinish <= textLength,
            "error span outside the text");
    return;
  }
  Require(Interface.ListLength <= Interface.ListLimit, "listing beyond its buffer");
  Require(Interface.DocLength <= Interface.DocLimit, "documentation beyond its buffer");
}

// The checks a parent makes of a sub-object file but for its public list: a source may declare
// constants whose names ("_" first) no parent takes.
bool HasObjectFileForm(const uint8_t* file, uint32_t length) {
  using namespace compiler;
  if (length < ObjFileHeaderSize + ObjChecksumSize) return false;
  if (ByteSum(file, length) != ObjChecksumTarget) return false;
  if ((ReadLong(file) & ObjFileReservedBits) != 0) return false;
  ObjFileHeader header = ReadObjFileHeader(file);
  if (PubConListOffset(header) > length) return false;
  return BodyFits(file + ObjFileHeaderSize, header.CodeSize16 * SizeUnit, 0);
}

void CompileAs(const uint8_t* text, uint32_t textLength, uint8_t kasmMode) {
  compiler::SetSource(text);
  Interface.KasmMode = kasmMode;
  compiler::SetTextBuffers(ListBuffer.data(), compiler::TextBufferSize, DocBuffer.data(),
                           compiler::TextBufferSize);
  compiler::Compile1();
  CheckResult(textLength);
  if (Interface.ErrorFlag != 0) return;
  LoadFiles();
  {
    fuzz::UnusedAreaGuard objFiles(Interface.ObjFileData, 0);
    fuzz::UnusedAreaGuard datFiles(Interface.DatFileData, sizeof DatFileBytes);
    compiler::Compile2();
  }
  CheckResult(textLength);
  if (Interface.ErrorFlag == 0 && kasmMode == 0) {
    Require(HasObjectFileForm(Interface.Obj, Interface.ObjLength),
            "the finished object does not have the form of an object file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> cleaned(data, data + size);
  files::CleanLoadedText(cleaned);
  // An allocation of exactly the text and its NUL, so that reading past the NUL is caught.
  auto length = static_cast<uint32_t>(cleaned.size());
  std::unique_ptr<uint8_t[]> text(new uint8_t[length + 1]);
  std::copy(cleaned.begin(), cleaned.end(), text.get());
  text[length] = 0;
  CompileAs(text.get(), length, 0);
  CompileAs(text.get(), length, 1);
  return 0;
}
