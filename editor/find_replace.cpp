#include "editor/find_replace.h"

#include <algorithm>
#include <cstdint>

#include "editor/text_buffer.h"

namespace editor {

FindReplaceState FindReplace;

namespace {

constexpr const char* NothingFound = "Nothing Found";
constexpr const char* NothingToFind = "Nothing to Find";
constexpr const char* NothingSelected = "Nothing Selected";

uint8_t Fold(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

// The find text as the bytes it must match: a line end typed as CR LF or as a lone LF matches the
// editor's single CR, and other control codes match nothing.
std::string Pattern(const std::string& findText) {
  std::string pattern;
  uint8_t previous = 0;
  for (char c : findText) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == Lf && previous != Cr) pattern += static_cast<char>(Cr);
    if (IsTextByte(byte)) pattern += static_cast<char>(Fold(byte));
    previous = byte;
  }
  return pattern;
}

// Walks pattern from CursorPos; true when all of it matched before the text ran out.
bool MatchesHere(const std::string& pattern) {
  for (char c : pattern) {
    if (Text.CursorPos == Text.TextLength || Fold(EditRead()) != static_cast<uint8_t>(c)) {
      return false;
    }
    GoRight();
  }
  return true;
}

// The match MarkPos..CursorPos starts and ends at word boundaries.
bool IsWholeWord() {
  int32_t start = Text.MarkPos;
  int32_t finish = Text.CursorPos;
  Text.CursorPos = start;
  bool word = IsWord() && Text.CursorPos == finish && Text.MarkPos == start;
  Text.CursorPos = finish;
  Text.MarkPos = start;
  return word;
}

}  // namespace

bool CanFind(const std::string& findText) {
  return !findText.empty();
}

bool CanMatchWord(const std::string& findText) {
  return !findText.empty() && std::all_of(findText.begin(), findText.end(), [](char c) {
    return WordCharacters[static_cast<uint8_t>(c)];
  });
}

bool Find() {
  const std::string pattern = Pattern(FindReplace.FindText);
  const bool wholeWord = FindReplace.WordOnly && CanMatchWord(FindReplace.FindText);
  const int32_t cursor = Text.CursorPos;
  const int32_t mark = Text.MarkPos;
  for (int32_t start = cursor; start < Text.TextLength || start == cursor; ++start) {
    Text.CursorPos = start;
    Text.MarkPos = start;
    if (MatchesHere(pattern) && (!wholeWord || IsWholeWord())) {
      Text.MarkFlags = 1;
      return true;
    }
  }
  Text.CursorPos = cursor;
  Text.MarkPos = mark;
  return false;
}

bool Replace() {
  if (!DeleteSelection()) return false;
  for (char c : FindReplace.ReplaceText) {
    auto byte = static_cast<uint8_t>(c);
    if (IsTextByte(byte)) EditInsert(byte);
  }
  return true;
}

const char* FindCommand() {
  if (FindReplace.FindText.empty()) return NothingToFind;
  if (!Find()) return NothingFound;
  ResetColumn();
  return nullptr;
}

const char* ReplaceCommand() {
  if (!Replace()) return NothingSelected;
  ResetColumn();
  return nullptr;
}

// Replaces each match in turn until the search fails. A find text of control codes alone matches
// the empty range at the cursor, which would match again behind each replacement: an empty match
// ends the run unreplaced, left as the (empty) selection.
const char* ReplaceAllCommand() {
  if (FindReplace.FromStart) Text.CursorPos = 0;
  if (!Find()) return NothingFound;
  while (Text.CursorPos != Text.MarkPos && Replace() && Find()) {
  }
  ResetColumn();
  return nullptr;
}

const char* FindReplaceCommand(FindReplaceAction action) {
  switch (action) {
    case FindReplaceAction::Find:
      if (FindReplace.FromStart) Text.CursorPos = 0;
      return FindCommand();
    case FindReplaceAction::Replace:
      return ReplaceCommand();
    case FindReplaceAction::All:
      return ReplaceAllCommand();
    case FindReplaceAction::Cancel:
      break;
  }
  return nullptr;
}

}  // namespace editor
