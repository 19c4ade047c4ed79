// The source element scanner and the small routines built on it.
#pragma once

#include <cstdint>

namespace compiler {

struct Element {
  uint8_t Type;
  uint32_t Value;
  bool EndOfFile;
};

// Scanner state. Passes may save ScanPosition and set it back where no string is open.
extern uint32_t ScanPosition;
extern uint8_t StringState;  // 0 none open, 1 comma next, 2 character next
extern bool DocEcho;         // copy documentation comments to the current text output
extern bool DocCommentSeen;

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

// Finds the next block designator of a kind; false at the end of the source.
bool NextBlock(uint32_t kind);
// Display column (1-based, TAB to the next multiple of 8) of the element starting at ErrorStart.
uint32_t GetColumn();

// Parses a file name written as character constants (a quoted string) into name, NUL-terminated;
// returns its length and leaves the span of the whole name in ErrorStart/ErrorFinish.
constexpr uint32_t FilenameMax = 253;
uint32_t GetFilename(char (&name)[256]);

}  // namespace compiler
