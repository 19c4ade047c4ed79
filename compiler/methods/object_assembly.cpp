#include <cstring>

#include "compiler/assembler/var_blocks.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/pub_con_list.h"
#include "compiler/methods/object_file.h"
#include "compiler/methods/objects.h"

namespace compiler {

namespace {

constexpr const char* BodyTooLargeMessage = "Object exceeds 128k";
constexpr const char* VarTooLargeMessage = "Too much variable space is declared";

// Sizes and offsets beyond what the 13-bit fields of the header and the ObjEntry longs hold
// would be stored wrongly, so they stop the compile.
void CheckBodySize(uint32_t bytes) {
  if (bytes > SizeFieldLimit) ErrorAbort(BodyTooLargeMessage);
}
void CheckVarSize(uint32_t bytes) {
  if (bytes > SizeFieldLimit) ErrorAbort(VarTooLargeMessage);
}

void PadOwnCode() {
  while (Interface.ObjLength % BodyAlignment != 0) EmitByte(0);
}

// Appends the body of a checked sub-object file, once however many instances use it.
void AppendSubObject(uint32_t file) {
  const uint8_t* data = Interface.ObjFileData + Interface.ObjFileOffset[file];
  ObjFileHeader header = ReadObjFileHeader(data);
  Objects.SubObjStart[file] = Interface.ObjLength;
  CheckBodySize(Objects.SubObjStart[file]);
  Objects.SubObjVarSize[file] = header.VarSize16 * SizeUnit;
  const uint8_t* body = data + ObjFileHeaderSize;
  for (uint32_t i = 0; i < header.CodeSize16 * SizeUnit; i++) EmitByte(body[i]);
}

// Replaces the file-index placeholder of each ObjEntry long with the instance's body offset and
// its variable offset, and extends the variable space by the instance's area.
void FillObjTable() {
  for (uint32_t i = 0; i < Objects.ObjInstanceCount; i++) {
    uint8_t* entry = Interface.Obj + Objects.ObjTableStart + i * ObjEntrySize;
    uint32_t file = ReadLong(entry);
    WriteLong(entry, MakeObjEntry(Objects.SubObjStart[file], Var.VarSpace));
    Var.VarSpace += Objects.SubObjVarSize[file];
    CheckVarSize(Var.VarSpace);
  }
}

}  // namespace

void AppendSubObjects() {
  PadOwnCode();
  if (Interface.KasmMode == 0) {
    BodyHeader header{Interface.ObjLength / SizeUnit, Objects.ObjTableStart / ObjEntrySize,
                      Objects.ObjInstanceCount};
    WriteBodyHeader(Interface.Obj, header);
  }
  for (uint32_t file = 0; file < Interface.ObjFileCount; file++) AppendSubObject(file);
  FillObjTable();
}

void FinishObject() {
  uint32_t bodyLength = Interface.ObjLength;
  CheckBodySize(bodyLength);
  CheckVarSize(Var.VarSpace);
  uint32_t header = MakeObjFileHeader(bodyLength, Var.VarSpace);
  EmitByte(0);
  for (uint32_t i = 0; i < PubCon.PubConListLength; i++) EmitByte(PubCon.PubConList[i]);
  EmitLong(0);
  std::memmove(Interface.Obj + ObjFileHeaderSize, Interface.Obj,
               Interface.ObjLength - ObjFileHeaderSize);
  WriteLong(Interface.Obj, header);
  uint8_t* checksum = Interface.Obj + ObjFileHeaderSize + bodyLength;
  *checksum = ObjChecksum(Interface.Obj, Interface.ObjLength);
}

}  // namespace compiler
