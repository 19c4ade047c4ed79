#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/pub_con_list.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"
#include "compiler/methods/object_file.h"
#include "compiler/methods/objects.h"

namespace compiler {

namespace {

// The one composed message: written into the listing buffer, which it replaces.
[[noreturn]] void InvalidObjectFile(uint32_t file) {
  SetOutput(Interface.ListBuffer, Interface.ListLimit);
  PrintString("Invalid object file: ");
  PrintString(Interface.ObjFileNames[file]);
  PrintString(".OBJ");
  PrintChar(0);
  ErrorAbort(reinterpret_cast<const char*>(Interface.ListBuffer));
}

// The loaded file of a sub-object; its place in ObjFileData is checked, its content is not.
const uint8_t* LoadedFile(uint32_t file) {
  uint64_t end = uint64_t{Interface.ObjFileOffset[file]} + Interface.ObjFileLength[file];
  if (end > ObjLimit) InvalidObjectFile(file);
  return Interface.ObjFileData + Interface.ObjFileOffset[file];
}

// Enters a record's member under its name qualified by the file. A name of 31 characters leaves
// no room for the qualifier; no source name can reach it, so it is not entered.
void EnterMember(const PubConRecord& record, uint32_t file, uint8_t type, uint32_t value) {
  uint32_t length = static_cast<uint32_t>(std::strlen(record.Name));
  if (length == PubConNameMax) return;
  std::memcpy(Symbols.EntryScratch, record.Name, length);
  Symbols.EntryScratch[length] = static_cast<char>(file + 1);
  Symbols.EntryScratch[length + 1] = 0;
  EnterListedSymbol(type, value);
}

void ImportObject(uint32_t file) {
  const uint8_t* data = LoadedFile(file);
  uint32_t length = Interface.ObjFileLength[file];
  if (!IsValidObjectFile(data, length)) InvalidObjectFile(file);
  uint32_t position = PubConListOffset(ReadObjFileHeader(data));
  uint32_t method = 1;
  PubConRecord record;
  while (position < length) {
    ReadPubConRecord(data, length, position, record);  // the walk was checked with the file
    if (record.Kind < PubConMethodLimit) {
      EnterMember(record, file, TypeObjMethod, method++ + 256 * record.Kind);
    } else {
      uint8_t type = record.Kind == PubConInt ? TypeObjConInt : TypeObjConFloat;
      EnterMember(record, file, type, record.Value);
    }
  }
}

}  // namespace

void ImportObjects() {
  for (uint32_t file = 0; file < Interface.ObjFileCount; file++) ImportObject(file);
}

}  // namespace compiler
