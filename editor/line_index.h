// Line starts of the text with their line numbers and syntax colour states, kept every few
// kilobytes, so that the display finds the line number and the colour state of any line without
// reading the text from its start. Edits are taken into account through the text's change record:
// only the part that changed is read again.
#pragma once

#include <cstdint>

#include "editor/syntax_colours.h"

namespace editor {

// Brings the index up to date with the text's edits; returns whether there were any.
bool TakeTextChanges();
// Line numbers count from 0; the text has at least one line.
int32_t LineCount();
int32_t LineOfOffset(int32_t pos);
// The start of a line (the last line for any number beyond it).
int32_t LineStart(int32_t line);
// The colour state at the start of the line that begins at lineStart.
ColourState ColourStateAt(int32_t lineStart);

// The line at pos: its end (a CR or TextLength), and its bytes, read across the gap into scratch
// when they straddle it.
int32_t LineEnd(int32_t pos);
const uint8_t* LineBytes(int32_t start, int32_t end);

}  // namespace editor
