#include "editor/input.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "editor/display.h"
#include "editor/text_buffer.h"
#include "files/source_text.h"

namespace editor {

InputState Input;

namespace {

// Presses closer together than this make a double click, three of them a triple click.
constexpr uint32_t MultiClickTime = 500;

Clipboard* TheClipboard = nullptr;
SelectTimer* DragTimer = nullptr;

using Command = void (*)();

// An empty range deletes nothing, so the text is not marked modified.
void DeleteRange(int32_t start, int32_t finish) {
  if (start < finish) EditDelete(start, finish);
}

void DeleteBack() {
  if (Text.CursorPos > 0) EditDelete(Text.CursorPos - 1, Text.CursorPos);
}

void DeleteForward() {
  if (Text.CursorPos < Text.TextLength) EditDelete(Text.CursorPos, Text.CursorPos + 1);
}

void DeleteToLineStart() {
  const int32_t finish = Text.CursorPos;
  GoHome();
  DeleteRange(Text.CursorPos, finish);
}

void DeleteToLineEnd() {
  const int32_t start = Text.CursorPos;
  GoEnd();
  DeleteRange(start, Text.CursorPos);
}

// The line with its carriage return; the last line has none, so only its text goes.
void DeleteLine() {
  GoHome();
  const int32_t start = Text.CursorPos;
  GoEnd();
  GoRight();
  DeleteRange(start, Text.CursorPos);
}

void DeleteToTextStart() {
  DeleteRange(0, Text.CursorPos);
}
void DeleteToTextEnd() {
  DeleteRange(Text.CursorPos, Text.TextLength);
}

void MoveLeft() {
  GoLeft();
}
void MoveRight() {
  GoRight();
}
void MoveToTextStart() {
  Text.CursorPos = 0;
}
void MoveToTextEnd() {
  Text.CursorPos = Text.TextLength;
}

// IsWord leaves the cursor after the word and MarkPos at its start; swapping them lands on the
// start. A cursor already on that start goes on to the previous word.
void WordLeft() {
  const int32_t origin = Text.CursorPos;
  for (;;) {
    if (IsWord()) {
      std::swap(Text.CursorPos, Text.MarkPos);
      if (Text.CursorPos != origin) return;
    }
    if (!GoLeft()) {
      Text.MarkFlags = 0;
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
      Text.MarkFlags = 0;
      return;
    }
  }
}

// The first of consecutive vertical moves fixes the column the following ones aim for.
void KeepColumn() {
  if (Text.ColumnFlags == 0) Text.ColumnMemory = GetColumn();
  Text.ColumnFlags = 2;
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
    const int32_t before = Text.CursorPos;
    move();
    if (Text.CursorPos == before) return;
  }
}

void PageUp() {
  if (Text.CursorPos != Text.TopPos) {
    Text.CursorPos = Text.TopPos;
    return;
  }
  RepeatLineMove(GoUp, View.VisibleRows);
}

// First to the last whole row; from there, or below it, a page further.
void PageDown() {
  const int32_t cursor = Text.CursorPos;
  Text.CursorPos = Text.TopPos;
  RepeatLineMove(GoDown, View.VisibleRows - 1);
  if (cursor < Text.CursorPos) return;
  RepeatLineMove(GoDown, View.VisibleRows);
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
  Input.ClickTimes[2] = Input.ClickTimes[1];
  Input.ClickTimes[1] = Input.ClickTimes[0];
  Input.ClickTimes[0] = tick;
  if (Input.ClickTimes[0] - Input.ClickTimes[1] >= MultiClickTime) return SingleClick;
  return Input.ClickTimes[1] - Input.ClickTimes[2] < MultiClickTime ? TripleClick : DoubleClick;
}

void StartDrag() {
  Text.ColumnFlags = 0;
  Text.MarkFlags = 1;
  Text.MarkPos = Text.CursorPos;
  Text.MouseSelecting = true;
}

void SelectWord() {
  Text.MarkFlags = IsWord() ? 1 : 0;
}

void SelectLine() {
  GoHome();
  Text.MarkPos = Text.CursorPos;
  GoEnd();
  GoRight();
  Text.MarkFlags = 1;
}

// Indexed by ClickKind.
constexpr Command ClickActions[] = {StartDrag, SelectWord, SelectLine};

// The start of the line shown in row (the last line when row lies below the text).
void GoToRow(int32_t row) {
  Text.CursorPos = Text.TopPos;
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
    Text.ColumnMemory = GetColumn();
    GoToRow(row);
    MatchColumn();
    Input.ScrollRows = 0;
  } else {
    Input.ScrollRows = row;
    outside = true;
  }
  int32_t column = 0;
  if (MouseInColumns(x, column)) {
    Text.ColumnMemory = column;
    MatchColumn();
    Input.ScrollColumns = 0;
  } else {
    Input.ScrollColumns = column;
    outside = true;
  }
  return outside;
}

// A horizontal auto-scroll step never leaves the cursor's line.
void ScrollCursorColumns() {
  for (int32_t i = 0; i < -Input.ScrollColumns; ++i) {
    if (GoLeft() && EditRead() == Cr) GoRight();
  }
  for (int32_t i = 0; i < Input.ScrollColumns; ++i) {
    if (EditRead() != Cr) GoRight();
  }
  if (Input.ScrollColumns != 0) Text.ColumnMemory = GetColumn();
}

void ScrollCursorRows() {
  RepeatLineMove(GoUp, -Input.ScrollRows);
  RepeatLineMove(GoDown, Input.ScrollRows);
  if (Input.ScrollRows != 0) MatchColumn();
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

ClipboardScope::ClipboardScope(Clipboard& clipboard) : ScopedAssignment(TheClipboard, &clipboard) {}
SelectTimerScope::SelectTimerScope(SelectTimer& timer) : ScopedAssignment(DragTimer, &timer) {}

void ResetClickTimes() {
  Input.ClickTimes = InputState{}.ClickTimes;
}

void FormKeyDown(Key key, bool shift, bool ctrl) {
  if (Text.MouseSelecting) return;
  const KeyBinding& binding = KeyMap[static_cast<size_t>(key)];
  const Command command = binding.Columns[(shift ? 1 : 0) + (ctrl ? 2 : 0)];
  if (command == nullptr) return;
  if (!(binding.DeletesSelection && DeleteSelection())) command();
  DecFlags();
  Refresh();
}

void FormKeyPress(uint8_t character) {
  if (Text.MouseSelecting || !IsTyped(character)) return;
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
  Text.ColumnMemory = column;
  MatchColumn();
  ClickActions[kind]();
  Refresh();
}

bool FormMouseMove(int32_t x, int32_t y) {
  const bool overText = x >= View.TextArea.Left && x < View.TextArea.Right &&
                        y >= View.TextArea.Top && y < View.TextArea.Bottom;
  if (!Text.MouseSelecting) return overText;
  const bool outside = DragTo(x, y);
  if (!outside) Refresh();
  if (DragTimer != nullptr) DragTimer->SetEnabled(outside);
  return overText;
}

void FormMouseUp(MouseButton button) {
  if (button != MouseButton::Left) return;
  Text.MouseSelecting = false;
  if (DragTimer != nullptr) DragTimer->SetEnabled(false);
}

void FormMouseWheel(int32_t delta) {
  const Key key = delta > 0 ? Key::Up : Key::Down;
  for (int32_t i = 0; i <= View.VisibleRows / 8; ++i) FormKeyDown(key, false, false);
}

void SelectTimerTick() {
  ScrollCursorColumns();
  ScrollCursorRows();
  Refresh();
}

bool MouseInColumns(int32_t x, int32_t& column) {
  if (!MouseInCells(x, View.TextArea.Left, View.MarginX, View.VisibleColumns, View.CharWidth,
                    View.CharWidth / 2, column)) {
    return false;
  }
  column += Text.LeftColumn;
  return true;
}

bool MouseInRows(int32_t y, int32_t& row) {
  return MouseInCells(y, View.TextArea.Top, View.MarginY, View.VisibleRows, View.CharHeight, 0,
                      row);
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
