// Find and replace on the editor's text: forward from the cursor, ASCII letters folded, optionally
// whole words only. The settings are those of the find/replace window and outlive it. Plain C++:
// the window runs the commands inside HideCursor and ShowCursor and shows their messages.
#pragma once

#include <string>

namespace editor {

struct FindReplaceState {
  std::string FindText;
  std::string ReplaceText;
  bool FromStart = false;
  bool WordOnly = false;
};

extern FindReplaceState FindReplace;

// The Find and All buttons need a find text.
bool CanFind(const std::string& findText);
// Word Only applies only to a find text made entirely of word characters.
bool CanMatchWord(const std::string& findText);

// Selects the next match at or after the cursor (MarkPos start, CursorPos end, MarkFlags 1).
// A failed search leaves the cursor and the anchor as they were.
bool Find();
// Replaces the selection with the replace text; false when nothing is selected.
bool Replace();

// What the window's dialog closed with.
enum class FindReplaceAction { Find, Replace, All, Cancel };

// The commands; each returns the message box text to show, or nullptr.
const char* FindCommand();     // F3
const char* ReplaceCommand();  // F4
const char* ReplaceAllCommand();
// Ctrl+F after the window closed with action.
const char* FindReplaceCommand(FindReplaceAction action);

}  // namespace editor
