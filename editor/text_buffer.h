// The editor's text: a gap buffer in one fixed block, and the primitives every editor command,
// the build driver and the ROM tools work through. Plain C++: no window code.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <span>

namespace editor {

constexpr int32_t EditBufferSize = 10000000;

// The 10 MB storage stays an array of its own, apart from the record: a record holding it could
// not be reset by assigning a fresh one without a copy of it on the stack.
extern uint8_t EditBuffer[EditBufferSize];

// The text and the editor state that goes with it. Logical offsets 0..GapPos-1 lie at
// TextBuf[0..GapPos-1]; GapPos..TextLength-1 lie at the end of the storage, at offset +
// TextBufSize - TextLength.
struct TextState {
  uint8_t* TextBuf = EditBuffer;  // or a compiler output buffer while a view mode is shown
  int32_t TextBufSize = EditBufferSize;
  int32_t TextLength = 0;
  int32_t GapPos = 0;
  int32_t CursorPos = 0;
  int32_t MarkPos = 0;
  uint8_t MarkFlags = 0;  // 0 no selection, 2 set by this command, 1 left from the previous one
  int32_t ColumnMemory = 0;
  uint8_t ColumnFlags = 0;
  bool Modified = false;
  // View state the text commands reset with the text (used by the display and the mouse).
  int32_t TopPos = 0;      // offset of the first displayed row, always a line start
  int32_t LeftColumn = 0;  // first displayed column
  bool MouseSelecting = false;
  // What the edits since the display last took note changed: the bytes from ChangedFrom on, except
  // the last UnchangedTail bytes, which only moved. A reset text counts as changed throughout.
  int32_t ChangedFrom = 0;
  int32_t UnchangedTail = 0;
};
extern TextState Text;

// Where the byte at logical offset pos lies in the storage.
inline int32_t PhysicalIndex(int32_t pos) {
  return pos < Text.GapPos ? pos : pos + Text.TextBufSize - Text.TextLength;
}

// The byte at logical offset pos, read through the gap.
inline uint8_t TextByte(int32_t pos) {
  return Text.TextBuf[PhysicalIndex(pos)];
}

// The text as the storage holds it: the bytes before the gap, then those after it.
struct StoredText {
  std::span<const uint8_t> BeforeGap;
  std::span<const uint8_t> AfterGap;
};
inline StoredText TextSpans() {
  return {{Text.TextBuf, static_cast<size_t>(Text.GapPos)},
          {Text.TextBuf + PhysicalIndex(Text.GapPos),
           static_cast<size_t>(Text.TextLength - Text.GapPos)}};
}

constexpr uint8_t Tab = 9;
constexpr uint8_t Lf = 10;
constexpr uint8_t Cr = 13;

// The bytes of a word (word moves, double clicks, Word Only): letters, digits and "_".
constexpr std::array<bool, 256> WordCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  table['_'] = true;
  return table;
}();

// The bytes the editor's own text may hold.
constexpr bool IsTextByte(uint8_t byte) {
  return byte >= 32 || byte == Tab || byte == Cr;
}

constexpr int32_t NoChange = INT32_MAX;

uint8_t EditRead();
bool GoLeft();
bool GoRight();
void GoHome();
void GoEnd();
void GoUp();
void GoDown();
void EditSlice();
void EditInsert(uint8_t byte);
void EditInsertString(const char* text);
void EditDelete(int32_t start, int32_t finish);
int32_t GetColumn();
void MatchColumn();
void ResetColumn();
bool IsWord();
void SetMark();
void DecFlags();
bool IsSelection();
bool GetSelection(int32_t& start, int32_t& finish);
bool DeleteSelection();

// Empties the text, resets the editor state and forgets the undo history; the storage stays the
// one in use (the window's NewFile also redraws).
void ResetText();
// Keeps tab, CR and 32..255: a CR LF pair becomes one CR and a lone LF a CR, other bytes go
// (whether an LF is paired depends on the byte before it as loaded, as in files::CleanLoadedText).
// The cursor ends at TextLength.
void StripLinefeeds();
// Inserts a LF after every CR while the buffer has room; the cursor ends at TextLength.
void InsertLineFeeds();

// Replaces the bytes start..finish-1 by count bytes (as many as fit), the cursor ending after
// them, without a record of the change: the undo history's own way of changing the text back.
void ReplaceRange(int32_t start, int32_t finish, const uint8_t* bytes, int32_t count);
// Clears the change record once the display has taken note of it.
void ChangesTaken();

// Points the primitives at another storage (a view mode) or back at EditBuffer, whose first
// length bytes are the text; the gap then lies at the end. The cursor and marks are the caller's.
void UseStorage(uint8_t* buffer, int32_t capacity, int32_t length);

}  // namespace editor
