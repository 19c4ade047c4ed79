// Texts shared by the editor tests.
#pragma once

#include <cstdint>
#include <string>

#include "editor/display.h"
#include "editor/text_buffer.h"

namespace editor_test {

// The editor's text, read through the gap.
inline std::string EditorText() {
  using namespace editor;
  std::string text;
  for (int32_t i = 0; i < Text.TextLength; i++) {
    const int32_t at = i < Text.GapPos ? i : i + Text.TextBufSize - Text.TextLength;
    text += static_cast<char>(Text.TextBuf[at]);
  }
  return text;
}

// "L00", CR, "L01", CR, ...: line i starts at offset 4 * i.
inline std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\r';
    text += 'L';
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
  }
  return text;
}

// The editor's state as its text with "^" at the anchor of a selection and "|" at the cursor.
inline std::string EditorState() {
  using namespace editor;
  std::string state;
  for (int32_t pos = 0; pos <= Text.TextLength; ++pos) {
    if (IsSelection() && pos == Text.MarkPos) state += '^';
    if (pos == Text.CursorPos) state += '|';
    if (pos < Text.TextLength) state += static_cast<char>(TextByte(pos));
  }
  return state;
}

// Sets the text, cursor and selection from such a state, unmodified, and redraws it.
inline void SetEditorState(const std::string& state) {
  using namespace editor;
  ResetText();
  int32_t mark = -1;
  int32_t cursor = 0;
  for (char c : state) {
    if (c == '|') {
      cursor = Text.TextLength;
    } else if (c == '^') {
      mark = Text.TextLength;
    } else {
      EditInsert(static_cast<uint8_t>(c));
    }
  }
  Text.CursorPos = cursor;
  Text.MarkPos = mark >= 0 ? mark : cursor;
  if (mark >= 0) Text.MarkFlags = 1;
  Text.Modified = false;
  Refresh();
}

}  // namespace editor_test
