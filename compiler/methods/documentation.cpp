#include "compiler/methods/documentation.h"

#include <initializer_list>

#include "compiler/assembler/var_blocks.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"

namespace compiler {

namespace {

constexpr uint8_t Cr = 13;
constexpr uint32_t PubLinePrefixLength = 5;  // "PUB  "

uint32_t SkipBlanks(uint32_t offset) {
  while (SourceByte(offset) == ' ' || SourceByte(offset) == '\t') offset++;
  return offset;
}

// Walks the signature of the PUB whose name spans name: the name as written, the parameter list
// without blanks and with one space after each ",", and " : " with the result name. Each
// character goes to emit; returns how many there were.
template <class Emit>
uint32_t WalkSignature(SourceSpan name, Emit emit) {
  uint32_t count = 0;
  auto put = [&](uint8_t c) {
    emit(c);
    count++;
  };
  for (uint32_t i = name.Start; i < name.Finish; i++) put(SourceByte(i));
  uint32_t offset = SkipBlanks(name.Finish);
  if (SourceByte(offset) == '(') {
    put('(');
    offset++;
    for (;;) {
      offset = SkipBlanks(offset);
      uint8_t c = SourceByte(offset);
      if (c == 0 || c == Cr) break;
      put(c);
      offset++;
      if (c == ')') break;
      if (c == ',') put(' ');
    }
    offset = SkipBlanks(offset);
  }
  if (SourceByte(offset) == ':') {
    for (char c : {' ', ':', ' '}) put(static_cast<uint8_t>(c));
    offset = SkipBlanks(offset + 1);
    while (IsNameChar(SourceByte(offset))) put(SourceByte(offset++));
  }
  return count;
}

// The name after the PUB designator just found.
SourceSpan ReadPubName() {
  GetElement();
  return CurrentSpan();
}

void PrintPubLine(SourceSpan name) {
  PrintString("PUB  ");
  WalkSignature(name, PrintChar);
  PrintLine();
}

// The size lines read the object file header; a KASM2-only image has none, so its own length
// and variable space are shown instead.
void PrintSizes() {
  uint32_t programLongs;
  uint32_t variableLongs;
  if (Interface.KasmMode == 0) {
    const uint8_t* header = Interface.Obj;
    programLongs = ((header[2] | header[3] << 8) & 0x1FFF) * 4;
    variableLongs = ((header[0] | header[1] << 8) & 0x1FFF) * 4;
  } else {
    programLongs = (Interface.ObjLength + 3) / 4;
    variableLongs = Var.VarSpace / 4;
  }
  PrintLine();
  PrintString("Program:  ");
  PrintDecimal(programLongs);
  PrintString(" Longs");
  PrintLine();
  PrintString("Variable: ");
  PrintDecimal(variableLongs);
  PrintString(" Longs");
  PrintLine();
}

}  // namespace

void WriteDocumentation() {
  ResetElement();
  Scanner.DocCommentSeen = false;
  Scanner.DocEcho = true;
  Element element = GetElement();
  while (element.Type == TypeEnd && !element.EndOfFile) element = GetElement();
  if (Scanner.DocCommentSeen) PrintLine();
  Scanner.DocEcho = false;
  uint32_t resume = Interface.ErrorStart;

  PrintString("Object \"");
  PrintString(Interface.SourceFileName);
  PrintString("\" Interface:");
  PrintLine();
  PrintLine();
  Rescan(resume);
  while (NextBlock(BlockPub)) PrintPubLine(ReadPubName());
  PrintSizes();

  Scanner.DocEcho = true;
  if (!Scanner.DocCommentSeen) {
    Scanner.DocEcho = false;
    return;
  }
  Rescan(resume);
  while (NextBlock(BlockPub)) {
    SourceSpan name = ReadPubName();
    uint32_t length = PubLinePrefixLength + WalkSignature(name, [](uint8_t) {});
    PrintLine();
    for (uint32_t i = 0; i < length; i++) PrintChar('_');
    PrintLine();
    PrintPubLine(name);
    PrintLine();
  }
  Scanner.DocEcho = false;
}

}  // namespace compiler
