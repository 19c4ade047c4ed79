#include "editor/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "editor/undo_history.h"

namespace editor {

uint8_t EditBuffer[EditBufferSize];
TextState Text;

namespace {

constexpr int32_t TabStopBits = 7;  // tab stops every 8 columns
constexpr int32_t WordBytes = 4;    // gap moves copy four bytes at a time

bool IsWordCharacter(uint8_t byte) {
  return WordCharacters[byte];
}

// The column after byte, standing at column.
int32_t NextColumn(int32_t column, uint8_t byte) {
  return (byte == Tab ? column | TabStopBits : column) + 1;
}

int32_t GapSize() {
  return Text.TextBufSize - Text.TextLength;
}

void CopyWord(uint8_t* to, const uint8_t* from) {
  uint32_t word;
  std::memcpy(&word, from, WordBytes);
  std::memcpy(to, &word, WordBytes);
}

// Copies count bytes to a lower address, lowest first: safe when the ranges overlap.
void MoveDown(uint8_t* to, const uint8_t* from, int32_t count) {
  int32_t i = 0;
  for (; i + WordBytes <= count; i += WordBytes) CopyWord(to + i, from + i);
  for (; i < count; ++i) to[i] = from[i];
}

// Copies count bytes to a higher address, highest first: safe when the ranges overlap.
void MoveUp(uint8_t* to, const uint8_t* from, int32_t count) {
  int32_t i = count;
  for (; i >= WordBytes; i -= WordBytes) CopyWord(to + i - WordBytes, from + i - WordBytes);
  for (; i > 0; --i) to[i - 1] = from[i - 1];
}

// What loading does with one byte, given the byte before it in the file.
enum class LoadedByte : uint8_t { Keep, Drop, BecomeCr };

LoadedByte ClassifyLoadedByte(uint8_t byte, uint8_t previous) {
  if (byte == Lf) return previous == Cr ? LoadedByte::Drop : LoadedByte::BecomeCr;
  return IsTextByte(byte) ? LoadedByte::Keep : LoadedByte::Drop;
}

// Bytes from from on may have changed, except the last tail bytes of the text as it is now.
void NoteChange(int32_t from, int32_t tail) {
  Text.ChangedFrom = std::min(Text.ChangedFrom, from);
  Text.UnchangedTail = std::min(Text.UnchangedTail, tail);
}

// Counts the whole text as changed (a load, another storage).
void TextReplaced() {
  NoteChange(0, 0);
}

// Insert and delete without a record of the change: the line ends of loading and saving are not
// edits of the text.
bool InsertByte(uint8_t byte) {
  if (Text.TextLength == Text.TextBufSize) return false;
  EditSlice();
  Text.TextBuf[Text.CursorPos] = byte;
  ++Text.GapPos;
  ++Text.TextLength;
  ++Text.CursorPos;
  Text.Modified = true;
  NoteChange(Text.CursorPos - 1, Text.TextLength - Text.CursorPos);
  return true;
}

void RemoveBytes(int32_t start, int32_t finish) {
  Text.CursorPos = start;
  EditSlice();
  Text.TextLength -= finish - start;
  Text.MarkFlags = 0;
  Text.Modified = true;
  NoteChange(start, Text.TextLength - start);
}

}  // namespace

uint8_t EditRead() {
  if (Text.CursorPos == Text.TextLength) return 0;
  return TextByte(Text.CursorPos);
}

bool GoLeft() {
  if (Text.CursorPos == 0) return false;
  --Text.CursorPos;
  return true;
}

bool GoRight() {
  if (Text.CursorPos == Text.TextLength) return false;
  ++Text.CursorPos;
  return true;
}

void GoHome() {
  while (Text.CursorPos > 0 && TextByte(Text.CursorPos - 1) != Cr) --Text.CursorPos;
}

void GoEnd() {
  while (EditRead() != Cr && GoRight()) {
  }
}

void GoUp() {
  GoHome();
  GoLeft();
  GoHome();
}

void GoDown() {
  GoEnd();
  GoRight();
  GoHome();
}

void EditSlice() {
  int32_t distance = Text.CursorPos - Text.GapPos;
  if (distance > 0) {
    MoveDown(Text.TextBuf + Text.GapPos, Text.TextBuf + Text.GapPos + GapSize(), distance);
  } else if (distance < 0) {
    MoveUp(Text.TextBuf + Text.CursorPos + GapSize(), Text.TextBuf + Text.CursorPos, -distance);
  }
  Text.GapPos = Text.CursorPos;
}

void EditInsert(uint8_t byte) {
  if (InsertByte(byte)) RecordInsert(Text.CursorPos - 1, byte);
}

void EditInsertString(const char* text) {
  for (; *text != 0; ++text) EditInsert(static_cast<uint8_t>(*text));
}

void EditDelete(int32_t start, int32_t finish) {
  RecordDelete(start, finish);
  RemoveBytes(start, finish);
}

int32_t GetColumn() {
  int32_t cursor = Text.CursorPos;
  GoHome();
  int32_t column = 0;
  for (; Text.CursorPos < cursor; ++Text.CursorPos) column = NextColumn(column, EditRead());
  return column;
}

void MatchColumn() {
  GoHome();
  int32_t column = 0;
  // At the end of the text the column would only count up to ColumnMemory without moving.
  while (column < Text.ColumnMemory && Text.CursorPos < Text.TextLength) {
    uint8_t byte = EditRead();
    if (byte == Cr) break;
    column = NextColumn(column, byte);
    GoRight();
  }
  // The target fell inside a tab's span: land before the tab.
  if (column > Text.ColumnMemory) GoLeft();
}

void ResetColumn() {
  Text.LeftColumn = 0;
  Text.ColumnFlags = 0;
}

bool IsWord() {
  if (!IsWordCharacter(EditRead())) return false;
  while (GoLeft()) {
    if (!IsWordCharacter(EditRead())) {
      GoRight();
      break;
    }
  }
  Text.MarkPos = Text.CursorPos;
  while (GoRight() && IsWordCharacter(EditRead())) {
  }
  return true;
}

void SetMark() {
  if (Text.MarkFlags == 0) Text.MarkPos = Text.CursorPos;
  Text.MarkFlags = 2;
}

void DecFlags() {
  Text.MarkFlags >>= 1;
  Text.ColumnFlags >>= 1;
}

bool IsSelection() {
  return Text.MarkFlags != 0 && Text.CursorPos != Text.MarkPos;
}

bool GetSelection(int32_t& start, int32_t& finish) {
  start = Text.CursorPos < Text.MarkPos ? Text.CursorPos : Text.MarkPos;
  finish = Text.CursorPos < Text.MarkPos ? Text.MarkPos : Text.CursorPos;
  return IsSelection();
}

bool DeleteSelection() {
  int32_t start = 0;
  int32_t finish = 0;
  bool selected = GetSelection(start, finish);
  if (selected) EditDelete(start, finish);
  Text.MarkFlags = 0;
  return selected;
}

void ResetText() {
  Text = {.TextBuf = Text.TextBuf, .TextBufSize = Text.TextBufSize};
  ClearUndoHistory();
}

// Every dropped byte is deleted where the cursor stands, so the gap follows the cursor along the
// text and each deletion moves only the bytes kept since the previous one.
void StripLinefeeds() {
  TextReplaced();
  uint8_t previous = 0;
  Text.CursorPos = 0;
  while (Text.CursorPos != Text.TextLength) {
    uint8_t byte = EditRead();
    switch (ClassifyLoadedByte(byte, previous)) {
      case LoadedByte::Keep:
        ++Text.CursorPos;
        break;
      case LoadedByte::Drop:
        RemoveBytes(Text.CursorPos, Text.CursorPos + 1);
        break;
      case LoadedByte::BecomeCr:
        Text.TextBuf[PhysicalIndex(Text.CursorPos)] = Cr;
        ++Text.CursorPos;
        break;
    }
    previous = byte;
  }
}

// A full buffer drops the line feeds that do not fit; those lines keep their CR alone.
void InsertLineFeeds() {
  Text.CursorPos = 0;
  while (Text.CursorPos != Text.TextLength) {
    uint8_t byte = EditRead();
    ++Text.CursorPos;
    if (byte == Cr) InsertByte(Lf);
  }
}

void ReplaceRange(int32_t start, int32_t finish, const uint8_t* bytes, int32_t count) {
  Text.CursorPos = start;
  EditSlice();
  Text.TextLength -= finish - start;
  const int32_t fitting = std::min(count, Text.TextBufSize - Text.TextLength);
  std::memcpy(Text.TextBuf + Text.GapPos, bytes, static_cast<size_t>(fitting));
  Text.GapPos += fitting;
  Text.TextLength += fitting;
  Text.CursorPos = Text.GapPos;
  NoteChange(start, Text.TextLength - Text.CursorPos);
}

void UseStorage(uint8_t* buffer, int32_t capacity, int32_t length) {
  Text.TextBuf = buffer;
  Text.TextBufSize = capacity;
  Text.TextLength = length;
  Text.GapPos = length;
  TextReplaced();
}

void ChangesTaken() {
  Text.ChangedFrom = NoChange;
  Text.UnchangedTail = Text.TextLength;
}

}  // namespace editor
