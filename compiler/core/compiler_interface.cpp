/*
 * Holds the parameter block that driver and compiler share and fills parts of it. Object bytes go
 * through EmitByte, where the limit is checked and ObjLength advances; words and longs are split
 * down to it. ErrorAbort stores only the message, so ErrorStart and ErrorFinish must already mark
 * the place to report, and AddFileName records that same span with a new name.
 */
#include "compiler/core/compiler_interface.h"

#include <cstring>

namespace compiler {

CompilerInterface Interface;

CompilerInterface* GetCompilerInterface() {
  return &Interface;
}

void SetSource(const uint8_t* text) {
  Interface.Source = text;
}

void SetTextBuffers(uint8_t* list, uint32_t listLimit, uint8_t* doc, uint32_t docLimit) {
  Interface.ListBuffer = list;
  Interface.ListLimit = listLimit;
  Interface.DocBuffer = doc;
  Interface.DocLimit = docLimit;
}

void ErrorAbort(const char* message) {
  Interface.ErrorMessage = message;
  throw CompileAbort{};
}

SourceSpan CurrentSpan() {
  return {Interface.ErrorStart, Interface.ErrorFinish};
}

void SetSpan(SourceSpan span) {
  Interface.ErrorStart = span.Start;
  Interface.ErrorFinish = span.Finish;
}

void EmitByte(uint32_t value) {
  if (Interface.ObjLength == ObjLimit) ErrorAbort("Object exceeds 128k");
  Interface.Obj[Interface.ObjLength++] = static_cast<uint8_t>(value);
}

// Low byte first: 0x1234 is stored as 34 12, and EmitLong keeps the same order.
void EmitWord(uint32_t value) {
  EmitByte(value);
  EmitByte(value >> 8);
}

void EmitLong(uint32_t value) {
  EmitWord(value);
  EmitWord(value >> 16);
}

void AddInfoRecord(uint32_t start, uint32_t finish, uint32_t type, uint32_t value, uint32_t data,
                   uint32_t nameStart, uint32_t nameFinish) {
  uint32_t i = Interface.InfoCount < InfoLimit ? Interface.InfoCount++ : InfoLimit - 1;
  Interface.InfoStart[i] = start;
  Interface.InfoFinish[i] = finish;
  Interface.InfoType[i] = type;
  Interface.InfoValue[i] = value;
  Interface.InfoData[i] = data;
  Interface.InfoNameStart[i] = nameStart;
  Interface.InfoNameFinish[i] = nameFinish;
}

uint32_t AddFileName(char (&names)[FileTableLimit][FileNameSize],
                     uint32_t (&starts)[FileTableLimit], uint32_t (&finishes)[FileTableLimit],
                     uint32_t& count, const char* name, const char* limitMessage) {
  for (uint32_t i = 0; i < count; i++) {
    // A name seen before keeps its first index and span and does not count towards the limit.
    if (std::strcmp(names[i], name) == 0) return i;
  }
  if (count == FileTableLimit) ErrorAbort(limitMessage);
  std::strncpy(names[count], name, FileNameSize - 1);
  // strncpy adds no NUL when the name fills the space, so the last byte is set by hand.
  names[count][FileNameSize - 1] = 0;
  starts[count] = Interface.ErrorStart;
  finishes[count] = Interface.ErrorFinish;
  return count++;
}

}  // namespace compiler
