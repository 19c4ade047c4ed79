#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/objects.h"

namespace compiler {

ObjectsState Objects;

namespace {

constexpr uint32_t TableLimit = 0x400;  // method and object table longs lie below this offset
constexpr uint32_t InstanceCountMax = 255;

// PRECOMPILE or ARCHIVE has been read: its quoted file name and the end of the line.
void ScanDevLine(uint8_t type) {
  auto& ci = Interface;
  char name[FileNameSize];
  GetFilename(name);
  if (type == TypePrecompile) {
    AddFileName(ci.PrecompileNames, ci.PrecompileNameStart, ci.PrecompileNameFinish,
                ci.PrecompileCount, name, "Limit of 32 unique PRECOMPILE files exceeded");
  } else {
    AddFileName(ci.ArchiveNames, ci.ArchiveNameStart, ci.ArchiveNameFinish, ci.ArchiveCount, name,
                "Limit of 32 unique ARCHIVE files exceeded");
  }
  ExpectEnd();
}

// The lines of one DEV block; false at the end of the source.
bool ScanDevBlock() {
  for (;;) {
    Element element = GetElement();
    if (element.Type == TypeEnd) {
      if (element.EndOfFile) return false;
    } else if (element.Type == TypePrecompile || element.Type == TypeArchive) {
      ScanDevLine(element.Type);
    } else if (element.Type == TypeBlock) {
      BackElement();
      return true;
    } else {
      ErrorAbort("Expected PRECOMPILE or ARCHIVE");
    }
  }
}

// "[count]" after an object name, or 1 without it.
uint32_t GetInstanceCount() {
  if (!CheckElement(TypeLeftBracket)) return 1;
  uint32_t count = GetIntConstant(0).Value;
  if (count < 1 || count > InstanceCountMax) ErrorAbort("Object count must be from 1 to 255");
  ExpectElement(TypeRightBracket);
  return count;
}

// The index of the file name in ObjFileNames, added when it is new.
uint32_t AddObjFile(const char* name) {
  auto& ci = Interface;
  uint32_t count = ci.ObjFileCount;
  uint32_t index = AddFileName(ci.ObjFileNames, ci.ObjFileNameStart, ci.ObjFileNameFinish,
                               ci.ObjFileCount, name, "Limit of 32 unique objects exceeded");
  if (ci.ObjFileCount != count) ci.ObjFileInstances[index] = 0;
  return index;
}

// name [count] : "file" — an undefined name has been read.
void ScanObjLine() {
  char object[ScratchSize];
  std::memcpy(object, Symbols.FindScratch, ScratchSize);
  uint32_t count = GetInstanceCount();
  ExpectElement(TypeColon);
  char name[FileNameSize];
  GetFilename(name);
  uint32_t file = AddObjFile(name);
  std::memcpy(Symbols.EntryScratch, object, ScratchSize);
  EnterListedSymbol(TypeObject, Interface.ObjLength / 4 + 256 * file);
  for (uint32_t i = 0; i < count; i++) {
    if (Interface.ObjLength >= TableLimit) {
      ErrorAbort("Limit of 256 subroutines + objects exceeded");
    }
    EmitLong(file);
    Objects.ObjInstanceCount++;
  }
  Interface.ObjFileInstances[file] += count;
  ExpectEnd();
}

// The lines of one OBJ block; false at the end of the source.
bool ScanObjBlock() {
  for (;;) {
    Element element = GetElement();
    if (element.Type == TypeEnd) {
      if (element.EndOfFile) return false;
    } else if (element.Type == TypeBlock) {
      BackElement();
      return true;
    } else if (element.Type == TypeUndefined) {
      ScanObjLine();
    } else {
      ErrorAbort("Expected a unique object name");
    }
  }
}

}  // namespace

void ScanDevBlocks() {
  Interface.PrecompileCount = 0;
  Interface.ArchiveCount = 0;
  ResetElement();
  while (NextBlock(BlockDev)) {
    if (!ScanDevBlock()) return;
  }
}

void ScanObjBlocks() {
  Objects = ObjectsState{};
  Objects.ObjTableStart = Interface.ObjLength;
  Interface.ObjFileCount = 0;
  ResetElement();
  while (NextBlock(BlockObj)) {
    if (!ScanObjBlock()) return;
  }
}

}  // namespace compiler
