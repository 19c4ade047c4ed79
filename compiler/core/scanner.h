// The source element scanner and the small routines built on it. The scanner owns the source
// text: the rest of the compiler reads it only through SourceByte and SourceText.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/core/compiler_interface.h"

namespace compiler {

struct Element {
  uint8_t Type;
  uint32_t Value;
  bool EndOfFile;
};

// A scan position with its string state, as GetElement saves it for backing up.
struct SavedScan {
  uint32_t Position;
  uint8_t State;
};

// Scanner state. Passes may save ScanPosition and set it back where no string is open, with
// Rescan or ScanAt.
struct ScannerState {
  uint32_t ScanPosition;
  uint8_t StringState;  // 0 none open, 1 comma next, 2 character next
  bool DocEcho;         // copy documentation comments to the current text output
  bool DocCommentSeen;
  SavedScan BackupRing[4];  // the positions before the last four elements read
  uint32_t BackupIndex;
  uint32_t DocCommentsMet;  // counts every documentation comment scanned
};
extern ScannerState Scanner;

// Continues scanning at position, an element boundary outside any string.
inline void Rescan(uint32_t position) {
  Scanner.ScanPosition = position;
  Scanner.StringState = 0;
}

// Runs scan from position (as after Rescan), then puts the scan back where it was, string state
// included.
template <class Scan>
void ScanAt(uint32_t position, Scan scan) {
  SavedScan resume{Scanner.ScanPosition, Scanner.StringState};
  Rescan(position);
  scan();
  Scanner.ScanPosition = resume.Position;
  Scanner.StringState = resume.State;
}

// The byte of the source text at offset; the text ends with a NUL.
inline uint8_t SourceByte(uint32_t offset) {
  return Interface.Source[offset];
}
// The whole source text, without its NUL.
std::string_view SourceText();

// The characters of names: a letter or "_" starts one, digits may follow. Names are kept in
// upper case.
constexpr bool IsNameStart(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsNameChar(uint8_t c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}
constexpr uint8_t UpperCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

void ResetElement();
Element GetElement();
void BackElement();
bool CheckElement(uint8_t type);

// Mandatory elements: each stops the compile with its message unless the next element fits.
void ExpectElement(uint8_t type);  // ( ) [ ] , # : . .. and TypeEnd
void ExpectFrom();
void ExpectTo();
void ExpectEnd();                // end of line or end of source
bool ExpectCommaOrRightParen();  // true for ","
bool ExpectCommaOrEnd();         // true for ","
bool ExpectStepOrEnd();          // true for STEP
bool ExpectPipeOrEnd();          // true for "|"
// An element written as a name (a new name, a symbol or a keyword), left in the find scratch.
void ExpectName(const char* message);

// Finds the next block designator of a kind; false at the end of the source.
bool NextBlock(uint32_t kind);
// Display column (1-based, TAB to the next multiple of 8) of the element starting at ErrorStart.
uint32_t GetColumn();

// Parses a file name written as character constants (a quoted string) into name, NUL-terminated;
// returns its length and leaves the span of the whole name in ErrorStart/ErrorFinish.
constexpr uint32_t FilenameMax = 253;
uint32_t GetFilename(char (&name)[256]);

}  // namespace compiler
