/*
 * Draws the ROM arrays as text, one block per memory, reading the bits straight from the RAM
 * image, which must hold the ROM by then. InsertMemory frames the lines that WordLine builds from
 * BitCharacter's characters.
 */
#include "romtools/rom_map.h"

#include <string>

#include "editor/text_buffer.h"
#include "romtools/rom_image.h"

namespace romtools {

namespace {

// Nine blanks match the width of a line's "C31B15 | ", so the digits stand over their columns.
constexpr const char* MapHeader =
    "         ____WORDLINE____\r"
    "         0123456789ABCDEF\r";
constexpr const char* MapRule = "       +-----------------\r";
// The word line below which the rule is drawn once more.
constexpr int RuleAfterLine = 256;

std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

char BitCharacter(int m, int r, int c) {
  if (!HoldsBit(r, c)) return ' ';
  return RomBit(m, r, c) ? '.' : '\'';
}

// "C" + word line div 16 + "B" + word line mod 16 + " | " + the 16 columns.
std::string WordLine(int m, int r) {
  std::string line = "C" + TwoDigits(r / 16) + "B" + TwoDigits(r % 16) + " | ";
  for (int c = 0; c < RomColumns; ++c) line += BitCharacter(m, r, c);
  return line + '\r';
}

void InsertMemory(int m) {
  editor::EditInsertString(("MEM_RAM[" + std::to_string(m) + "]\r").c_str());
  editor::EditInsertString(MapHeader);
  editor::EditInsertString(MapRule);
  for (int r = RomWordLines - 1; r >= 0; --r) {
    editor::EditInsertString(WordLine(m, r).c_str());
    // Parts the halves, between C16B00 and C15B15.
    if (r == RuleAfterLine) editor::EditInsertString(MapRule);
  }
  editor::EditInsertString(MapRule);
  editor::EditInsertString("\r\r");
}

}  // namespace

void InsertRomMap() {
  for (int m = 0; m < RomMemories; ++m) InsertMemory(m);
}

}  // namespace romtools
