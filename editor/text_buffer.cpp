#include "editor/text_buffer.h"

#include <array>
#include <cstring>

namespace editor {

uint8_t EditBuffer[EditBufferSize];
uint8_t* TextBuf = EditBuffer;
int32_t TextBufSize = EditBufferSize;
int32_t TextLength = 0;
int32_t GapPos = 0;
int32_t CursorPos = 0;
int32_t MarkPos = 0;
uint8_t MarkFlags = 0;
int32_t ColumnMemory = 0;
uint8_t ColumnFlags = 0;
bool Modified = false;

int32_t TopPos = 0;
int32_t LeftColumn = 0;
bool MouseSelecting = false;

namespace {

constexpr int32_t TabStopBits = 7;  // tab stops every 8 columns
constexpr int32_t WordBytes = 4;    // gap moves copy four bytes at a time

constexpr std::array<bool, 256> WordCharacters = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  table['_'] = true;
  return table;
}();

bool IsWordCharacter(uint8_t byte) {
  return WordCharacters[byte];
}

// The bytes the editor's own text may hold.
bool IsTextByte(uint8_t byte) {
  return byte >= 32 || byte == Tab || byte == Cr;
}

// The column after byte, standing at column.
int32_t NextColumn(int32_t column, uint8_t byte) {
  return (byte == Tab ? column | TabStopBits : column) + 1;
}

int32_t GapSize() {
  return TextBufSize - TextLength;
}

int32_t PhysicalIndex(int32_t pos) {
  return pos < GapPos ? pos : pos + GapSize();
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

}  // namespace

uint8_t EditRead() {
  if (CursorPos == TextLength) return 0;
  return TextBuf[PhysicalIndex(CursorPos)];
}

bool GoLeft() {
  if (CursorPos == 0) return false;
  --CursorPos;
  return true;
}

bool GoRight() {
  if (CursorPos == TextLength) return false;
  ++CursorPos;
  return true;
}

void GoHome() {
  while (CursorPos > 0 && TextBuf[PhysicalIndex(CursorPos - 1)] != Cr) --CursorPos;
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
  int32_t distance = CursorPos - GapPos;
  if (distance > 0) {
    MoveDown(TextBuf + GapPos, TextBuf + GapPos + GapSize(), distance);
  } else if (distance < 0) {
    MoveUp(TextBuf + CursorPos + GapSize(), TextBuf + CursorPos, -distance);
  }
  GapPos = CursorPos;
}

void EditInsert(uint8_t byte) {
  if (TextLength == TextBufSize) return;
  EditSlice();
  TextBuf[CursorPos] = byte;
  ++GapPos;
  ++TextLength;
  ++CursorPos;
  Modified = true;
}

void EditInsertString(const char* text) {
  for (; *text != 0; ++text) EditInsert(static_cast<uint8_t>(*text));
}

void EditDelete(int32_t start, int32_t finish) {
  CursorPos = start;
  EditSlice();
  TextLength -= finish - start;
  MarkFlags = 0;
  Modified = true;
}

int32_t GetColumn() {
  int32_t cursor = CursorPos;
  GoHome();
  int32_t column = 0;
  for (; CursorPos < cursor; ++CursorPos) column = NextColumn(column, EditRead());
  return column;
}

void MatchColumn() {
  GoHome();
  int32_t column = 0;
  // At the end of the text the column would only count up to ColumnMemory without moving.
  while (column < ColumnMemory && CursorPos < TextLength) {
    uint8_t byte = EditRead();
    if (byte == Cr) break;
    column = NextColumn(column, byte);
    GoRight();
  }
  // The target fell inside a tab's span: land before the tab.
  if (column > ColumnMemory) GoLeft();
}

void ResetColumn() {
  LeftColumn = 0;
  ColumnFlags = 0;
}

bool IsWord() {
  if (!IsWordCharacter(EditRead())) return false;
  while (GoLeft()) {
    if (!IsWordCharacter(EditRead())) {
      GoRight();
      break;
    }
  }
  MarkPos = CursorPos;
  while (GoRight() && IsWordCharacter(EditRead())) {
  }
  return true;
}

void SetMark() {
  if (MarkFlags == 0) MarkPos = CursorPos;
  MarkFlags = 2;
}

void DecFlags() {
  MarkFlags >>= 1;
  ColumnFlags >>= 1;
}

bool IsSelection() {
  return MarkFlags != 0 && CursorPos != MarkPos;
}

bool GetSelection(int32_t& start, int32_t& finish) {
  start = CursorPos < MarkPos ? CursorPos : MarkPos;
  finish = CursorPos < MarkPos ? MarkPos : CursorPos;
  return IsSelection();
}

bool DeleteSelection() {
  int32_t start = 0;
  int32_t finish = 0;
  bool selected = GetSelection(start, finish);
  if (selected) EditDelete(start, finish);
  MarkFlags = 0;
  return selected;
}

void ResetText() {
  CursorPos = 0;
  GapPos = 0;
  TextLength = 0;
  MarkPos = 0;
  TopPos = 0;
  LeftColumn = 0;
  ColumnMemory = 0;
  MarkFlags = 0;
  ColumnFlags = 0;
  Modified = false;
  MouseSelecting = false;
}

// Every dropped byte is deleted where the cursor stands, so the gap follows the cursor along the
// text and each deletion moves only the bytes kept since the previous one.
void StripLinefeeds() {
  uint8_t previous = 0;
  CursorPos = 0;
  while (CursorPos != TextLength) {
    uint8_t byte = EditRead();
    switch (ClassifyLoadedByte(byte, previous)) {
      case LoadedByte::Keep:
        ++CursorPos;
        break;
      case LoadedByte::Drop:
        EditDelete(CursorPos, CursorPos + 1);
        break;
      case LoadedByte::BecomeCr:
        TextBuf[PhysicalIndex(CursorPos)] = Cr;
        ++CursorPos;
        break;
    }
    previous = byte;
  }
}

// A full buffer drops the line feeds that do not fit; those lines keep their CR alone.
void InsertLineFeeds() {
  CursorPos = 0;
  while (CursorPos != TextLength) {
    uint8_t byte = EditRead();
    ++CursorPos;
    if (byte == Cr) EditInsert(Lf);
  }
}

void UseStorage(uint8_t* buffer, int32_t capacity, int32_t length) {
  TextBuf = buffer;
  TextBufSize = capacity;
  TextLength = length;
  GapPos = length;
}

}  // namespace editor
