#include "editor/input.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "editor/display.h"
#include "editor/text_buffer.h"
#include "files/source_text.h"

namespace editor {

int32_t ScrollColumns = 0;
int32_t ScrollRows = 0;
uint32_t ClickTimes[3] = {0, 500, 1000};

namespace {

// Presses closer together than this make a double click, three of them a triple click.
constexpr uint32_t MultiClickTime = 500;

Clipboard* TheClipboard = nullptr;
SelectTimer* DragTimer = nullptr;

using Command = void (*)();

void Refresh() {
  HideCursor();
  ShowCursor();
}

uint8_t TextByte(int32_t pos) {
  return pos < GapPos ? TextBuf[pos] : TextBuf[pos + TextBufSize - TextLength];
}

// An empty range deletes nothing, so the text is not marked modified.
void DeleteRange(int32_t start, int32_t finish) {
  if (start < finish) EditDelete(start, finish);
}

void DeleteBack() {
  if (CursorPos > 0) EditDelete(CursorPos - 1, CursorPos);
}

void DeleteForward() {
  if (CursorPos < TextLength) EditDelete(CursorPos, CursorPos + 1);
}

void DeleteToLineStart() {
  const int32_t finish = CursorPos;
  GoHome();
  DeleteRange(CursorPos, finish);
}

void DeleteToLineEnd() {
  const int32_t start = CursorPos;
  GoEnd();
  DeleteRange(start, CursorPos);
}

// The line with its carriage return; the last line has none, so only its text goes.
void DeleteLine() {
  GoHome();
  const int32_t start = CursorPos;
  GoEnd();
  GoRight();
  DeleteRange(start, CursorPos);
}

void DeleteToTextStart() {
  DeleteRange(0, CursorPos);
}
void DeleteToTextEnd() {
  DeleteRange(CursorPos, TextLength);
}

void MoveLeft() {
  GoLeft();
}
void MoveRight() {
  GoRight();
}
void MoveToTextStart() {
  CursorPos = 0;
}
void MoveToTextEnd() {
  CursorPos = TextLength;
}

// IsWord leaves the cursor after the word and MarkPos at its start; swapping them lands on the
// start. A cursor already on that start goes on to the previous word.
void WordLeft() {
  const int32_t origin = CursorPos;
  for (;;) {
    if (IsWord()) {
      std::swap(CursorPos, MarkPos);
      if (CursorPos != origin) return;
    }
    if (!GoLeft()) {
      MarkFlags = 0;
      return;
    }
  }
}

// IsWord only succeeds on a word character, so the end it leaves the cursor at is always past
// where the move started.
void WordRight() {
  for (;;) {
    if (IsWord()) return;
    if (!GoRight()) {
      MarkFlags = 0;
      return;
    }
  }
}

// The first of consecutive vertical moves fixes the column the following ones aim for.
void KeepColumn() {
  if (ColumnFlags == 0) ColumnMemory = GetColumn();
  ColumnFlags = 2;
}

void LineUp() {
  KeepColumn();
  GoUp();
  MatchColumn();
}

void LineDown() {
  KeepColumn();
  GoDown();
  MatchColumn();
}

// Repeats a line move count times, stopping once it leaves the cursor where it was: on the last
// line every further GoDown would only scan that line again, which for a long line makes a page
// or a far drag take seconds.
void RepeatLineMove(void (*move)(), int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t before = CursorPos;
    move();
    if (CursorPos == before) return;
  }
}

void PageUp() {
  if (CursorPos != TopPos) {
    CursorPos = TopPos;
    return;
  }
  RepeatLineMove(GoUp, VisibleRows);
}

// First to the last whole row; from there, or below it, a page further.
void PageDown() {
  const int32_t cursor = CursorPos;
  CursorPos = TopPos;
  RepeatLineMove(GoDown, VisibleRows - 1);
  if (cursor < CursorPos) return;
  RepeatLineMove(GoDown, VisibleRows);
}

template <Command Move>
void Marked() {
  SetMark();
  Move();
}

struct KeyBinding {
  bool DeletesSelection;  // a selection is deleted instead, whatever the modifiers
  Command Columns[4];     // plain, Shift, Ctrl, Shift+Ctrl; nullptr: nothing, not even a refresh
};

// Indexed by Key.
constexpr KeyBinding KeyMap[] = {
    {true, {DeleteBack, DeleteToLineStart, DeleteLine, DeleteToTextStart}},
    {true, {DeleteForward, DeleteToLineEnd, DeleteLine, DeleteToTextEnd}},
    {false, {MoveLeft, Marked<MoveLeft>, WordLeft, Marked<WordLeft>}},
    {false, {MoveRight, Marked<MoveRight>, WordRight, Marked<WordRight>}},
    {false, {LineUp, Marked<LineUp>, nullptr, nullptr}},
    {false, {LineDown, Marked<LineDown>, nullptr, nullptr}},
    {false, {GoHome, Marked<GoHome>, MoveToTextStart, Marked<MoveToTextStart>}},
    {false, {GoEnd, Marked<GoEnd>, MoveToTextEnd, Marked<MoveToTextEnd>}},
    {false, {PageUp, Marked<PageUp>, MoveToTextStart, Marked<MoveToTextStart>}},
    {false, {PageDown, Marked<PageDown>, MoveToTextEnd, Marked<MoveToTextEnd>}},
};
static_assert(std::size(KeyMap) == static_cast<size_t>(Key::PageDown) + 1);

bool IsTyped(uint8_t character) {
  return character == Tab || character == Cr || (character >= 32 && character != 127);
}

enum ClickKind : uint8_t { SingleClick, DoubleClick, TripleClick };

ClickKind RecordPress(uint32_t tick) {
  ClickTimes[2] = ClickTimes[1];
  ClickTimes[1] = ClickTimes[0];
  ClickTimes[0] = tick;
  if (ClickTimes[0] - ClickTimes[1] >= MultiClickTime) return SingleClick;
  return ClickTimes[1] - ClickTimes[2] < MultiClickTime ? TripleClick : DoubleClick;
}

void StartDrag() {
  ColumnFlags = 0;
  MarkFlags = 1;
  MarkPos = CursorPos;
  MouseSelecting = true;
}

void SelectWord() {
  MarkFlags = IsWord() ? 1 : 0;
}

void SelectLine() {
  GoHome();
  MarkPos = CursorPos;
  GoEnd();
  GoRight();
  MarkFlags = 1;
}

// Indexed by ClickKind.
constexpr Command ClickActions[] = {StartDrag, SelectWord, SelectLine};

// The start of the line shown in row (the last line when row lies below the text).
void GoToRow(int32_t row) {
  CursorPos = TopPos;
  RepeatLineMove(GoDown, row);
}

// One axis of the pointer against the whole cells that start at edge + margin. Inside (from the
// edge on, the margin included), the cell under p after adding rounding; outside, the signed
// distance in cells, -1 or 1 right next to the cells.
bool MouseInCells(int32_t p, int32_t edge, int32_t margin, int32_t cells, int32_t size,
                  int32_t rounding, int32_t& cell) {
  const int32_t end = edge + margin + cells * size;
  if (p < edge) {
    cell = -((edge - p) / size + 1);
    return false;
  }
  if (p >= end) {
    cell = (p - end + 1) / size + 1;
    return false;
  }
  cell = std::max(p - edge - margin + rounding, 0) / size;
  return true;
}

// Follows the pointer inside the text; on an axis where it has left the text, sets the step the
// select timer scrolls by instead. Returns whether it has left the text.
bool DragTo(int32_t x, int32_t y) {
  bool outside = false;
  int32_t row = 0;
  if (MouseInRows(y, row)) {
    ColumnMemory = GetColumn();
    GoToRow(row);
    MatchColumn();
    ScrollRows = 0;
  } else {
    ScrollRows = row;
    outside = true;
  }
  int32_t column = 0;
  if (MouseInColumns(x, column)) {
    ColumnMemory = column;
    MatchColumn();
    ScrollColumns = 0;
  } else {
    ScrollColumns = column;
    outside = true;
  }
  return outside;
}

// A horizontal auto-scroll step never leaves the cursor's line.
void ScrollCursorColumns() {
  for (int32_t i = 0; i < -ScrollColumns; ++i) {
    if (GoLeft() && EditRead() == Cr) GoRight();
  }
  for (int32_t i = 0; i < ScrollColumns; ++i) {
    if (EditRead() != Cr) GoRight();
  }
  if (ScrollColumns != 0) ColumnMemory = GetColumn();
}

void ScrollCursorRows() {
  RepeatLineMove(GoUp, -ScrollRows);
  RepeatLineMove(GoDown, ScrollRows);
  if (ScrollRows != 0) MatchColumn();
}

// The selection with a line feed after every carriage return, as other programs expect.
std::string SelectionText(int32_t start, int32_t finish) {
  std::string text;
  text.reserve(static_cast<size_t>(finish - start));
  for (int32_t pos = start; pos < finish; ++pos) {
    const uint8_t byte = TextByte(pos);
    text.push_back(static_cast<char>(byte));
    if (byte == Cr) text.push_back(static_cast<char>(Lf));
  }
  return text;
}

void CopySelection() {
  int32_t start = 0;
  int32_t finish = 0;
  if (GetSelection(start, finish)) TheClipboard->SetText(SelectionText(start, finish));
}

// The clipboard's text ends at its first zero byte; its line ends become carriage returns and
// the bytes the text never holds are dropped.
void InsertClipboardText() {
  const std::string text = TheClipboard->Text();
  std::vector<uint8_t> bytes(text.begin(), std::find(text.begin(), text.end(), '\0'));
  files::CleanLoadedText(bytes);
  for (const uint8_t byte : bytes) EditInsert(byte);
}

}  // namespace

void SetClipboard(Clipboard* clipboard) {
  TheClipboard = clipboard;
}
void SetSelectTimer(SelectTimer* timer) {
  DragTimer = timer;
}

void ResetClickTimes() {
  ClickTimes[0] = 0;
  ClickTimes[1] = 500;
  ClickTimes[2] = 1000;
}

void FormKeyDown(Key key, bool shift, bool ctrl) {
  if (MouseSelecting) return;
  const KeyBinding& binding = KeyMap[static_cast<size_t>(key)];
  const Command command = binding.Columns[(shift ? 1 : 0) + (ctrl ? 2 : 0)];
  if (command == nullptr) return;
  if (!(binding.DeletesSelection && DeleteSelection())) command();
  DecFlags();
  Refresh();
}

void FormKeyPress(uint8_t character) {
  if (MouseSelecting || !IsTyped(character)) return;
  DeleteSelection();
  EditInsert(character);
  DecFlags();
  Refresh();
}

void FormMouseDown(MouseButton button, int32_t x, int32_t y, uint32_t tick) {
  const ClickKind kind = RecordPress(tick);
  int32_t column = 0;
  int32_t row = 0;
  if (button != MouseButton::Left || !MouseInColumns(x, column) || !MouseInRows(y, row)) return;
  GoToRow(row);
  ColumnMemory = column;
  MatchColumn();
  ClickActions[kind]();
  Refresh();
}

bool FormMouseMove(int32_t x, int32_t y) {
  const bool overText =
      x >= TextArea.Left && x < TextArea.Right && y >= TextArea.Top && y < TextArea.Bottom;
  if (!MouseSelecting) return overText;
  const bool outside = DragTo(x, y);
  if (!outside) Refresh();
  if (DragTimer != nullptr) DragTimer->SetEnabled(outside);
  return overText;
}

void FormMouseUp(MouseButton button) {
  if (button != MouseButton::Left) return;
  MouseSelecting = false;
  if (DragTimer != nullptr) DragTimer->SetEnabled(false);
}

void FormMouseWheel(int32_t delta) {
  const Key key = delta > 0 ? Key::Up : Key::Down;
  for (int32_t i = 0; i <= VisibleRows / 8; ++i) FormKeyDown(key, false, false);
}

void SelectTimerTick() {
  ScrollCursorColumns();
  ScrollCursorRows();
  Refresh();
}

bool MouseInColumns(int32_t x, int32_t& column) {
  if (!MouseInCells(x, TextArea.Left, MarginX, VisibleColumns, CharWidth, CharWidth / 2, column)) {
    return false;
  }
  column += LeftColumn;
  return true;
}

bool MouseInRows(int32_t y, int32_t& row) {
  return MouseInCells(y, TextArea.Top, MarginY, VisibleRows, CharHeight, 0, row);
}

void CopyToClipBoard() {
  if (TheClipboard != nullptr) CopySelection();
}

void CutToClipBoard() {
  if (TheClipboard == nullptr) return;
  CopySelection();
  DeleteSelection();
}

void PasteFromClipBoard() {
  if (TheClipboard == nullptr) return;
  DeleteSelection();
  InsertClipboardText();
}

}  // namespace editor
