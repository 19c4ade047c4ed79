/*
 * Formats text into a buffer supplied by the caller, for symbol listings and the object dump.
 * SetOutput chooses the buffer and restarts the count; the printers then all end in PrintChar, the
 * one place that checks the limit and stores a byte. No NUL is added, so the text's extent comes
 * from OutputLength.
 */
#include "compiler/core/text_output.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_table.h"

namespace compiler {

namespace {

// The current output.
struct TextOutputState {
  // Borrowed from the caller, so it must outlive the printing.
  uint8_t* OutputBuffer;
  uint32_t OutputLimit;
  uint32_t OutputCount;
};
// Starts with limit 0, so printing before SetOutput meets the full-buffer check.
TextOutputState Output;

constexpr uint32_t DumpBytesPerLine = 16;
constexpr uint32_t DecimalFieldLimit = 999999;  // the largest value the 7-character field holds

// Prints value in groups of three digits separated by ",", the first group unpadded.
void PrintGrouped(uint32_t value) {
  if (value >= 1000) {
    // The higher groups print first through recursion: 1005000 gives 1, then 005, then 000, with
    // inner zeros kept.
    PrintGrouped(value / 1000);
    PrintChar(',');
    uint32_t group = value % 1000;
    PrintChar('0' + group / 100);
    PrintChar('0' + group / 10 % 10);
    PrintChar('0' + group % 10);
    return;
  }
  if (value >= 100) PrintChar('0' + value / 100);
  if (value >= 10) PrintChar('0' + value / 10 % 10);
  PrintChar('0' + value % 10);
}

void PrintDumpLine(uint32_t offset, uint32_t count) {
  PrintHex(offset, 5);
  PrintChar('-');
  for (uint32_t i = 0; i < count; i++) {
    PrintChar(' ');
    PrintHex(Interface.Obj[offset + i], 2);
  }
  // Each missing byte is worth three columns, plus three as a gap, so the text column lines up: 4
  // bytes get 39 spaces, 16 get 3. A count above 17 would wrap.
  for (uint32_t i = 0; i < (17 - count) * 3; i++) PrintChar(' ');
  for (uint32_t i = 0; i < count; i++) {
    uint8_t c = Interface.Obj[offset + i];
    // Control bytes become dots, so a carriage return in the image cannot break the line.
    PrintChar(c < 32 || c >= 127 ? '.' : c);
  }
  PrintLine();
}

}  // namespace

void SetOutput(uint8_t* buffer, uint32_t limit) {
  Output = TextOutputState{buffer, limit, 0};
}

uint32_t OutputLength() {
  return Output.OutputCount;
}

void PrintChar(uint8_t c) {
  // Equality is enough because the count grows by one at a time.
  if (Output.OutputCount == Output.OutputLimit) ErrorAbort("List is too large");
  Output.OutputBuffer[Output.OutputCount++] = c;
}

void PrintString(const char* text) {
  while (*text != 0) PrintChar(static_cast<uint8_t>(*text++));
}

void PrintLine() {
  PrintChar('\r');
}

void PrintHex(uint32_t value, uint32_t digits) {
  // Higher digits are cut: 0x1FF in 2 digits prints FF. At most 8 digits, or the shift reaches 32.
  for (uint32_t i = digits; i > 0; i--) PrintChar("0123456789ABCDEF"[value >> (4 * (i - 1)) & 15]);
}

// Six digit positions with a separator after the thousands digit, right-aligned in 7
// characters. Larger values print in full with a separator between every group of three, so
// they are never cut.
void PrintDecimal(uint32_t value) {
  if (value > DecimalFieldLimit) {
    PrintGrouped(value);
    return;
  }
  static constexpr uint32_t Powers[] = {100000, 10000, 1000, 100, 10, 1};
  bool printed = false;
  for (uint32_t power : Powers) {
    uint32_t digit = value / power % 10;
    // The last position prints even for 0, giving six spaces and a 0; 1234 gives two spaces and
    // 1,234.
    printed = printed || digit != 0 || power == 1;
    PrintChar(printed ? '0' + digit : ' ');
    if (power == 1000) PrintChar(printed ? ',' : ' ');
  }
}

void ListSymbol(uint8_t type, uint32_t value) {
  PrintString("TYPE: ");
  PrintHex(type, 2);
  PrintString("   VALUE: ");
  PrintHex(value, 8);
  PrintString("   NAME: ");
  // The name comes from the entry scratch, so it must be filled before the call.
  PrintString(Symbols.EntryScratch);
  PrintLine();
}

void ListObject() {
  PrintLine();
  PrintString("OBJ bytes: ");
  PrintDecimal(Interface.ObjLength);
  PrintLine();
  PrintLine();
  PrintString("_CLKMODE: ");
  PrintHex(Interface.ClkMode, 2);
  PrintLine();
  PrintString("_CLKFREQ: ");
  PrintHex(Interface.ClkFreq, 8);
  PrintLine();
  PrintLine();
  for (uint32_t offset = 0; offset < Interface.ObjLength; offset += DumpBytesPerLine) {
    // A length of 20 gives lines of 16 and 4 bytes; a length of 0 gives none.
    uint32_t rest = Interface.ObjLength - offset;
    PrintDumpLine(offset, rest < DumpBytesPerLine ? rest : DumpBytesPerLine);
  }
}

}  // namespace compiler
