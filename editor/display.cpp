#include "editor/display.h"

#include <algorithm>

#include "editor/text_buffer.h"

namespace editor {

Rect TextArea{};
int32_t CharWidth = 0;
int32_t CharHeight = 0;
int32_t MarginX = 0;
int32_t MarginY = 0;
int32_t VisibleColumns = 0;
int32_t VisibleRows = 0;
int32_t LineCells = 0;
int32_t DisplayRows = 0;

int32_t CursorRow = 0;
int32_t CursorColumn = 0;

std::vector<uint16_t> DisplayBuf;

bool DisplayEnabled = true;
bool FullRepaint = false;
uint8_t BlinkCount = 0;
bool BlinkEnabled = false;

std::string EditorFontName = DefaultEditorFontName;
int32_t EditorFontSize = DefaultEditorFontSize;

namespace {

constexpr uint16_t SelectedCell = 0x100;  // attribute 1 in a cell's high byte
constexpr uint8_t BarOnScreen = 4;        // the bit of BlinkCount
constexpr int32_t TabWidth = 8;

struct RunStyle {
  SystemColor Background;
  SystemColor Foreground;
  bool Bold;
};

// Indexed by the cell attribute: normal, selected.
constexpr RunStyle RunStyles[] = {
    {SystemColor::Window, SystemColor::WindowText, true},
    {SystemColor::Highlight, SystemColor::HighlightText, true},
};

// Nothing is drawn until the window (or a test) provides its surface.
Canvas* Surface = nullptr;

// The client area of the last resize, which the text size commands lay out again.
int32_t LastClientWidth = 0;
int32_t LastClientHeight = 0;
int32_t LastStatusBarHeight = 0;

uint8_t TextByte(int32_t pos) {
  return pos < GapPos ? TextBuf[pos] : TextBuf[pos + TextBufSize - TextLength];
}

void SetTextArea(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight) {
  TextArea = {1, 1, clientWidth - 1, clientHeight - statusBarHeight - 1};
  TextArea.Left = std::max(TextArea.Left, 0);
  TextArea.Right = std::max(TextArea.Right, TextArea.Left);
  TextArea.Top = std::max(TextArea.Top, 0);
  TextArea.Bottom = std::max(TextArea.Bottom, TextArea.Top);
}

void MeasureFont() {
  if (Surface != nullptr) {
    Surface->SetFont(EditorFontName, EditorFontSize);
    CharWidth = Surface->CharWidth();
    CharHeight = Surface->CharHeight();
  }
  // A font too small to measure still gets one-pixel cells, so the layout stays defined.
  CharWidth = std::max(CharWidth, 1);
  CharHeight = std::max(CharHeight, 1);
}

void LayOutCells() {
  const int32_t width = TextArea.Right - TextArea.Left;
  const int32_t height = TextArea.Bottom - TextArea.Top;
  MarginX = std::min(static_cast<int32_t>(static_cast<uint32_t>(CharWidth * 3) >> 3), width);
  MarginY = std::min(CharHeight * 3 / 16, height);
  VisibleColumns = (width - MarginX) / CharWidth;
  VisibleRows = (height - MarginY) / CharHeight;
  LineCells = (VisibleColumns & ~1) + 2;
  DisplayRows = VisibleRows + 1;
}

// Edits before TopPos (Replace All behind the view, a paste or a replacement over a selection
// that reaches above it) can move a line end across it; the first row then starts where the line
// now holding TopPos starts.
void KeepTopAtLineStart() {
  const int32_t cursor = CursorPos;
  CursorPos = std::min(TopPos, TextLength);
  GoHome();
  TopPos = CursorPos;
  CursorPos = cursor;
}

// The cursor line becomes the first row when it lies above the view, the last whole row when it
// lies below it; otherwise the view stays.
void ScrollToCursorLine() {
  KeepTopAtLineStart();
  GoHome();
  const int32_t lineStart = CursorPos;
  if (TopPos > lineStart) {
    TopPos = lineStart;
    return;
  }
  for (int32_t i = 1; i < VisibleRows; ++i) GoUp();
  TopPos = std::max(TopPos, CursorPos);
}

void FindCursorRow(int32_t cursor) {
  CursorPos = TopPos;
  for (int32_t row = 0; row < VisibleRows; ++row) {
    CursorRow = row;
    GoEnd();
    if (CursorPos >= cursor) break;
    GoRight();
    GoHome();
  }
  CursorPos = cursor;
}

// The cursor may stand in the column just right of the last whole one.
void ScrollToCursorColumn() {
  const int32_t column = GetColumn();
  if (column < LeftColumn) {
    LeftColumn = column;
  } else if (LeftColumn + VisibleColumns < column) {
    LeftColumn = column - VisibleColumns;
  }
  CursorColumn = column - LeftColumn;
}

// A one-pixel sunken frame just outside the text area.
void DrawFrame() {
  if (Surface == nullptr) return;
  const Rect& a = TextArea;
  Surface->DrawLine(a.Right, a.Top - 1, a.Left - 1, a.Top - 1, SystemColor::ButtonShadow);
  Surface->DrawLine(a.Left - 1, a.Top - 1, a.Left - 1, a.Bottom, SystemColor::ButtonShadow);
  Surface->DrawLine(a.Left - 1, a.Bottom, a.Right, a.Bottom, SystemColor::ButtonHighlight);
  Surface->DrawLine(a.Right, a.Bottom, a.Right, a.Top - 1, SystemColor::ButtonHighlight);
}

// Draws the scratch line as row; its last run always reaches the right edge of the text area.
void DrawRow(int32_t row) {
  if (Surface == nullptr) return;
  int32_t cell = 0;
  TextRun run;
  do {
    run = MakeTextRect(row, cell);
    const RunStyle& style = RunStyles[run.Attribute];
    Surface->DrawRun(run.X, run.Y, run.Clip, reinterpret_cast<const uint8_t*>(run.Text.data()),
                     static_cast<int32_t>(run.Text.size()), style.Background, style.Foreground,
                     style.Bold);
  } while (run.Clip.Right < TextArea.Right);
}

void DrawRows() {
  int32_t pos = TopPos;
  for (int32_t row = 0; row < DisplayRows; ++row) {
    MakeDisplayLine(pos);
    if (DisplayLineChanged(row) || FullRepaint) DrawRow(row);
  }
}

}  // namespace

void SetCanvas(Canvas* canvas) {
  Surface = canvas;
}

void ResizeDisplay(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight) {
  LastClientWidth = clientWidth;
  LastClientHeight = clientHeight;
  LastStatusBarHeight = statusBarHeight;
  SetTextArea(clientWidth, clientHeight, statusBarHeight);
  MeasureFont();
  LayOutCells();
  DisplayBuf.assign(static_cast<size_t>(DisplayRows + 1) * LineCells, 0);
  VisibleRows = std::max(VisibleRows, 1);
  FullRepaint = true;
  ShowCursor();
}

void ShowCursor() {
  if (!DisplayEnabled) return;
  const int32_t cursor = CursorPos;
  ScrollToCursorLine();
  FindCursorRow(cursor);
  ScrollToCursorColumn();
  if (FullRepaint) DrawFrame();
  DrawRows();
  ToggleCursor();
  BlinkCount = BarOnScreen;
  BlinkEnabled = true;
  FullRepaint = false;
}

// Clearing the on-screen bit as the bar goes keeps a second HideCursor from drawing it again.
void HideCursor() {
  if (!DisplayEnabled) return;
  BlinkEnabled = false;
  if ((BlinkCount & BarOnScreen) == 0) return;
  ToggleCursor();
  BlinkCount &= ~BarOnScreen;
}

// The bar is CharWidth div 8 + 1 pixels wide and straddles the left edge of the cursor's cell.
// It is the last thing every drawing path draws, so the surface is told here that it changed.
void ToggleCursor() {
  if (Surface == nullptr) return;
  const int32_t x0 = TextArea.Left + MarginX + CursorColumn * CharWidth - (CharWidth + 8) / 16;
  const int32_t top = TextArea.Top + MarginY + CursorRow * CharHeight;
  const int32_t y0 = std::min(top, TextArea.Bottom);
  const int32_t y1 = std::min(top + CharHeight, TextArea.Bottom);
  for (int32_t x = x0; x <= x0 + CharWidth / 8; ++x) {
    if (x >= TextArea.Left && x < TextArea.Right) Surface->InvertVerticalLine(x, y0, y1);
  }
  Surface->Changed();
}

// Counting on from 4 after a refresh, the bar turns off at 8 and on again at 12: 500 ms each.
void CursorTimerTick() {
  if (!DisplayEnabled || !BlinkEnabled) return;
  ++BlinkCount;
  if ((BlinkCount & 3) == 0) ToggleCursor();
}

void TextBigger() {
  EditorFontSize = std::min(EditorFontSize + 1, EditorFontSizeMax);
  ResizeDisplay(LastClientWidth, LastClientHeight, LastStatusBarHeight);
}

void TextSmaller() {
  EditorFontSize = std::max(EditorFontSize - 1, EditorFontSizeMin);
  ResizeDisplay(LastClientWidth, LastClientHeight, LastStatusBarHeight);
}

void MakeDisplayLine(int32_t& pos) {
  uint32_t selStart = std::min<uint32_t>(CursorPos, MarkPos);
  const uint32_t selEnd = std::max<uint32_t>(CursorPos, MarkPos);
  if (MarkFlags == 0) selStart = selEnd;

  uint16_t* const line = DisplayBuf.data();
  int32_t stored = 0;
  int32_t column = 0;
  auto emit = [&](uint16_t cell) {
    if (column >= LeftColumn && stored < LineCells) line[stored++] = cell;
    ++column;
  };

  // A line end passes its attribute on to the rest of the row; the end of the text does not.
  uint16_t fill = 0;
  while (pos != TextLength) {
    const uint32_t offset = static_cast<uint32_t>(pos);
    const uint16_t attribute = selStart <= offset && offset < selEnd ? SelectedCell : 0;
    const uint8_t byte = TextByte(pos++);
    if (byte == Cr) {
      fill = attribute;
      break;
    }
    if (byte != Tab) {
      emit(attribute | byte);
      continue;
    }
    do emit(attribute | ' ');
    while (column % TabWidth != 0);
  }
  std::fill(line + stored, line + LineCells, fill);
}

bool DisplayLineChanged(int32_t row) {
  uint16_t* const scratch = DisplayBuf.data();
  uint16_t* const shown = scratch + static_cast<size_t>(row + 1) * LineCells;
  if (std::equal(scratch, scratch + LineCells, shown)) return false;
  std::copy(scratch, scratch + LineCells, shown);
  return true;
}

TextRun MakeTextRect(int32_t row, int32_t& cell) {
  const uint16_t* const line = DisplayBuf.data();
  const int32_t start = cell;
  const uint8_t attribute = line[start] >> 8;
  int32_t end = start;
  while (end < LineCells && line[end] >> 8 == attribute) ++end;

  TextRun run{};
  run.Attribute = attribute;
  for (int32_t i = start; i < end && (line[i] & 0xFF) != 0; ++i) {
    run.Text.push_back(static_cast<char>(line[i] & 0xFF));
  }
  run.X = TextArea.Left + MarginX + start * CharWidth;
  run.Y = TextArea.Top + MarginY + row * CharHeight;
  run.Clip.Left = start == 0 ? TextArea.Left : run.X;
  run.Clip.Top = row == 0 ? TextArea.Top : run.Y;
  run.Clip.Right = std::min(TextArea.Left + MarginX + end * CharWidth, TextArea.Right);
  run.Clip.Bottom = std::min(TextArea.Top + MarginY + (row + 1) * CharHeight, TextArea.Bottom);
  cell = end;
  return run;
}

}  // namespace editor
