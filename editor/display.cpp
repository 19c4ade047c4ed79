#include "editor/display.h"

#include <algorithm>
#include <climits>

#include "editor/file_modes.h"
#include "editor/line_index.h"
#include "editor/syntax_colours.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"

namespace editor {

ViewState View;

namespace {

constexpr uint16_t SelectedCell = 0x100;  // attribute 1 in a cell's high byte
constexpr uint8_t BarOnScreen = 4;        // the bit of BlinkCount
constexpr int32_t TabWidth = 8;

struct RunStyle {
  SystemColor Background;
  SystemColor Foreground;
  bool Bold;
};

// Indexed by the cell attribute: normal, selected, then the coloured syntax classes.
constexpr RunStyle RunStyles[] = {
    {SystemColor::Window, SystemColor::WindowText, true},
    {SystemColor::Highlight, SystemColor::HighlightText, true},
    {SystemColor::Window, SystemColor::BlockText, true},
    {SystemColor::Window, SystemColor::KeywordText, true},
    {SystemColor::Window, SystemColor::InstructionText, true},
    {SystemColor::Window, SystemColor::RegisterText, true},
    {SystemColor::Window, SystemColor::NumberText, true},
    {SystemColor::Window, SystemColor::StringText, true},
    {SystemColor::Window, SystemColor::CommentText, true},
    {SystemColor::Window, SystemColor::DocCommentText, true},
};
static_assert(std::size(RunStyles) == static_cast<size_t>(SyntaxClass::Count) + 1);

constexpr int32_t GutterDigitsMin = 3;
constexpr int32_t NoGutterShown = INT_MIN;  // forces a row's redraw

// The classes of the row being built, kept between rows so that building allocates nothing.
std::vector<SyntaxClass> RowClasses;

// Plain text keeps attribute 0; the other classes follow the selection's 1.
uint16_t ClassAttribute(SyntaxClass cls) {
  return cls == SyntaxClass::Plain ? 0 : static_cast<uint16_t>((static_cast<int>(cls) + 1) << 8);
}

// Nothing is drawn until the window (or a test) provides its surface.
Canvas* Surface = nullptr;

// Room for the last line's number and half a cell each side.
int32_t NeededGutterWidth() {
  if (!View.LineNumbers) return 0;
  int32_t digits = 1;
  for (int32_t n = LineCount(); n >= 10; n /= 10) ++digits;
  return (std::max(digits, GutterDigitsMin) + 1) * View.CharWidth;
}

// The gutter as wide as it needs, within a client area clientWidth wide.
int32_t FittedGutterWidth(int32_t clientWidth) {
  return std::min(NeededGutterWidth(), std::max(clientWidth - 2, 0));
}

void SetTextArea(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight) {
  View.GutterWidth = FittedGutterWidth(clientWidth);
  View.TextArea = {1 + View.GutterWidth, 1, clientWidth - 1, clientHeight - statusBarHeight - 1};
  View.TextArea.Left = std::max(View.TextArea.Left, 0);
  View.TextArea.Right = std::max(View.TextArea.Right, View.TextArea.Left);
  View.TextArea.Top = std::max(View.TextArea.Top, 0);
  View.TextArea.Bottom = std::max(View.TextArea.Bottom, View.TextArea.Top);
}

void MeasureFont() {
  if (Surface != nullptr) {
    Surface->SetFont(View.EditorFontName, View.EditorFontSize);
    View.CharWidth = Surface->CharWidth();
    View.CharHeight = Surface->CharHeight();
  }
  // A font too small to measure still gets one-pixel cells, so the layout stays defined.
  View.CharWidth = std::max(View.CharWidth, 1);
  View.CharHeight = std::max(View.CharHeight, 1);
}

void LayOutCells() {
  const int32_t width = View.TextArea.Right - View.TextArea.Left;
  const int32_t height = View.TextArea.Bottom - View.TextArea.Top;
  View.MarginX =
      std::min(static_cast<int32_t>(static_cast<uint32_t>(View.CharWidth * 3) >> 3), width);
  View.MarginY = std::min(View.CharHeight * 3 / 16, height);
  View.VisibleColumns = (width - View.MarginX) / View.CharWidth;
  View.VisibleRows = (height - View.MarginY) / View.CharHeight;
  View.LineCells = (View.VisibleColumns & ~1) + 2;
  View.DisplayRows = View.VisibleRows + 1;
}

// Edits before TopPos (Replace All behind the view, a paste or a replacement over a selection
// that reaches above it) can move a line end across it; the first row then starts where the line
// now holding TopPos starts.
void KeepTopAtLineStart() {
  const int32_t cursor = Text.CursorPos;
  Text.CursorPos = std::min(Text.TopPos, Text.TextLength);
  GoHome();
  Text.TopPos = Text.CursorPos;
  Text.CursorPos = cursor;
}

// The cursor line becomes the first row when it lies above the view, the last whole row when it
// lies below it; otherwise the view stays.
void ScrollToCursorLine() {
  KeepTopAtLineStart();
  GoHome();
  const int32_t lineStart = Text.CursorPos;
  if (Text.TopPos > lineStart) {
    Text.TopPos = lineStart;
    return;
  }
  for (int32_t i = 1; i < View.VisibleRows; ++i) GoUp();
  Text.TopPos = std::max(Text.TopPos, Text.CursorPos);
}

void FindCursorRow(int32_t cursor) {
  Text.CursorPos = Text.TopPos;
  for (int32_t row = 0; row < View.VisibleRows; ++row) {
    View.CursorRow = row;
    GoEnd();
    if (Text.CursorPos >= cursor) break;
    GoRight();
    GoHome();
  }
  Text.CursorPos = cursor;
}

// The cursor may stand in the column just right of the last whole one.
void ScrollToCursorColumn() {
  const int32_t column = GetColumn();
  if (column < Text.LeftColumn) {
    Text.LeftColumn = column;
  } else if (Text.LeftColumn + View.VisibleColumns < column) {
    Text.LeftColumn = column - View.VisibleColumns;
  }
  View.CursorColumn = column - Text.LeftColumn;
}

// Where a column's and a row's cells start. A row's area (RowTop to RowBottom) also takes the
// margin above the first row, and ends at the text area's bottom.
int32_t CellX(int32_t column) {
  return View.TextArea.Left + View.MarginX + column * View.CharWidth;
}

int32_t RowY(int32_t row) {
  return View.TextArea.Top + View.MarginY + row * View.CharHeight;
}

int32_t RowTop(int32_t row) {
  return row == 0 ? View.TextArea.Top : RowY(row);
}

int32_t RowBottom(int32_t row) {
  return std::min(RowY(row + 1), View.TextArea.Bottom);
}

// A one-pixel sunken frame just outside the text area.
void DrawFrame() {
  if (Surface == nullptr) return;
  const Rect& a = View.TextArea;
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
  } while (run.Clip.Right < View.TextArea.Right);
}

bool Colouring() {
  return View.SyntaxColours && !Files.ExtFileMode;
}

// Colours the line from pos on, starting in state, into RowClasses; state moves to the next line.
void ColourRow(int32_t pos, ColourState& state) {
  const int32_t end = LineEnd(pos);
  RowClasses.resize(end - pos);
  state = ColourLine(state, LineBytes(pos, end), end - pos, RowClasses.data());
}

// Edits take the error mark away.
void TakeChanges() {
  if (TakeTextChanges()) View.ErrorLine = -1;
}

// The line's number, right-aligned in the gutter; without the gutter only the error mark, in the
// margin left of the text.
void DrawGutter(int32_t row, int32_t line, bool marked) {
  if (Surface == nullptr) return;
  const int32_t y = RowY(row);
  if (!View.LineNumbers) {
    if (!marked) return;
    const Rect clip{View.TextArea.Left, RowTop(row), View.TextArea.Left + View.MarginX,
                    RowBottom(row)};
    Surface->DrawRun(clip.Left, y, clip, nullptr, 0, SystemColor::ErrorMark,
                     SystemColor::GutterText, true);
    return;
  }
  const std::string number = line < 0 ? "" : std::to_string(line + 1);
  const int32_t cells = View.GutterWidth / View.CharWidth - 1;
  const int32_t x =
      View.CharWidth / 2 + (cells - static_cast<int32_t>(number.size())) * View.CharWidth;
  const Rect clip{0, row == 0 ? 0 : RowTop(row), View.GutterWidth, RowBottom(row)};
  Surface->DrawRun(x, y, clip, reinterpret_cast<const uint8_t*>(number.data()),
                   static_cast<int32_t>(number.size()),
                   marked ? SystemColor::ErrorMark : SystemColor::Gutter, SystemColor::GutterText,
                   true);
}

// What a row's gutter shows: its line number (with the gutter) and the error mark.
int32_t GutterKey(int32_t line, bool marked) {
  return (View.LineNumbers ? line * 2 : 0) + (marked ? 1 : 0);
}

void BuildDisplayLine(int32_t& pos, ColourState& state) {
  const bool colouring = Colouring();
  if (colouring) ColourRow(pos, state);
  const int32_t lineStart = pos;
  uint32_t selStart = std::min<uint32_t>(Text.CursorPos, Text.MarkPos);
  const uint32_t selEnd = std::max<uint32_t>(Text.CursorPos, Text.MarkPos);
  if (Text.MarkFlags == 0) selStart = selEnd;

  uint16_t* const line = View.DisplayBuf.data();
  int32_t stored = 0;
  int32_t column = 0;
  auto emit = [&](uint16_t cell) {
    if (column >= Text.LeftColumn && stored < View.LineCells) line[stored++] = cell;
    ++column;
  };

  // A line end passes its attribute on to the rest of the row; the end of the text does not.
  uint16_t fill = 0;
  while (pos != Text.TextLength) {
    const uint32_t offset = static_cast<uint32_t>(pos);
    uint16_t attribute = selStart <= offset && offset < selEnd ? SelectedCell : 0;
    if (attribute == 0 && colouring && pos - lineStart < static_cast<int32_t>(RowClasses.size())) {
      attribute = ClassAttribute(RowClasses[pos - lineStart]);
    }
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
  std::fill(line + stored, line + View.LineCells, fill);
}

void LayOut(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight) {
  View.LastClientWidth = clientWidth;
  View.LastClientHeight = clientHeight;
  View.LastStatusBarHeight = statusBarHeight;
  MeasureFont();
  SetTextArea(clientWidth, clientHeight, statusBarHeight);
  LayOutCells();
  View.DisplayBuf.assign(static_cast<size_t>(View.DisplayRows + 1) * View.LineCells, 0);
  View.GutterShown.assign(View.DisplayRows, NoGutterShown);
  View.VisibleRows = std::max(View.VisibleRows, 1);
  View.FullRepaint = true;
}

void DrawRows() {
  int32_t pos = Text.TopPos;
  const int32_t topLine = LineOfOffset(pos);
  ColourState state = Colouring() ? ColourStateAt(pos) : ColourState{};
  for (int32_t row = 0; row < View.DisplayRows; ++row) {
    const int32_t line = topLine + row < LineCount() ? topLine + row : -1;
    const bool marked = line >= 0 && line == View.ErrorLine;
    const int32_t key = GutterKey(line, marked);
    BuildDisplayLine(pos, state);
    const bool gutterChanged = View.GutterShown[row] != key;
    if (DisplayLineChanged(row) || View.FullRepaint || gutterChanged) {
      DrawRow(row);
      DrawGutter(row, line, marked);
      View.GutterShown[row] = key;
    }
  }
}

// The last client area laid out again, for another font size or gutter width.
void LayOutAgain() {
  LayOut(View.LastClientWidth, View.LastClientHeight, View.LastStatusBarHeight);
}

// Lays the display out again when the gutter needs another width (more lines, or switched).
void FitGutter() {
  if (FittedGutterWidth(View.LastClientWidth) != View.GutterWidth) LayOutAgain();
}

}  // namespace

CanvasScope::CanvasScope(Canvas& canvas) : ScopedAssignment(Surface, &canvas) {}

void Refresh() {
  HideCursor();
  ShowCursor();
}

void RepaintAll() {
  View.FullRepaint = true;
  Refresh();
}

void ResizeDisplay(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight) {
  LayOut(clientWidth, clientHeight, statusBarHeight);
  ShowCursor();
}

// Every command ends here, so this is where the changes it made become one undo step.
void ShowCursor() {
  CloseUndoStep();
  if (!View.DisplayEnabled) return;
  TakeChanges();
  FitGutter();
  const int32_t cursor = Text.CursorPos;
  ScrollToCursorLine();
  FindCursorRow(cursor);
  ScrollToCursorColumn();
  if (View.FullRepaint) DrawFrame();
  DrawRows();
  ToggleCursor();
  View.BlinkCount = BarOnScreen;
  View.BlinkEnabled = true;
  View.FullRepaint = false;
}

// Clearing the on-screen bit as the bar goes keeps a second HideCursor from drawing it again.
void HideCursor() {
  if (!View.DisplayEnabled) return;
  View.BlinkEnabled = false;
  if ((View.BlinkCount & BarOnScreen) == 0) return;
  ToggleCursor();
  View.BlinkCount &= ~BarOnScreen;
}

// The bar is CharWidth div 8 + 1 pixels wide and straddles the left edge of the cursor's cell.
// It is the last thing every drawing path draws, so the surface is told here that it changed.
void ToggleCursor() {
  if (Surface == nullptr) return;
  const int32_t x0 = CellX(View.CursorColumn) - (View.CharWidth + 8) / 16;
  const int32_t top = RowY(View.CursorRow);
  const int32_t y0 = std::min(top, View.TextArea.Bottom);
  const int32_t y1 = std::min(top + View.CharHeight, View.TextArea.Bottom);
  for (int32_t x = x0; x <= x0 + View.CharWidth / 8; ++x) {
    if (x >= View.TextArea.Left && x < View.TextArea.Right) Surface->InvertVerticalLine(x, y0, y1);
  }
  Surface->Changed();
}

// Counting on from 4 after a refresh, the bar turns off at 8 and on again at 12: 500 ms each.
void CursorTimerTick() {
  if (!View.DisplayEnabled || !View.BlinkEnabled) return;
  ++View.BlinkCount;
  if ((View.BlinkCount & 3) == 0) ToggleCursor();
}

void ShowLineNumbers(bool shown) {
  View.LineNumbers = shown;
  LayOutAgain();
  ShowCursor();
}

void ShowSyntaxColours(bool shown) {
  View.SyntaxColours = shown;
  RepaintAll();
}

void MarkErrorLine(int32_t pos) {
  TakeChanges();
  View.ErrorLine = LineOfOffset(pos);
}

int32_t CursorLine() {
  TakeChanges();
  return LineOfOffset(Text.CursorPos) + 1;
}

void TextBigger() {
  View.EditorFontSize = std::min(View.EditorFontSize + 1, EditorFontSizeMax);
  LayOutAgain();
  ShowCursor();
}

void TextSmaller() {
  View.EditorFontSize = std::max(View.EditorFontSize - 1, EditorFontSizeMin);
  LayOutAgain();
  ShowCursor();
}

void MakeDisplayLine(int32_t& pos) {
  TakeChanges();
  ColourState state = Colouring() ? ColourStateAt(pos) : ColourState{};
  BuildDisplayLine(pos, state);
}

bool DisplayLineChanged(int32_t row) {
  uint16_t* const scratch = View.DisplayBuf.data();
  uint16_t* const shown = scratch + static_cast<size_t>(row + 1) * View.LineCells;
  if (std::equal(scratch, scratch + View.LineCells, shown)) return false;
  std::copy(scratch, scratch + View.LineCells, shown);
  return true;
}

TextRun MakeTextRect(int32_t row, int32_t& cell) {
  const uint16_t* const line = View.DisplayBuf.data();
  const int32_t start = cell;
  const uint8_t attribute = line[start] >> 8;
  int32_t end = start;
  while (end < View.LineCells && line[end] >> 8 == attribute) ++end;

  TextRun run{};
  run.Attribute = attribute;
  for (int32_t i = start; i < end && (line[i] & 0xFF) != 0; ++i) {
    run.Text.push_back(static_cast<char>(line[i] & 0xFF));
  }
  run.X = CellX(start);
  run.Y = RowY(row);
  run.Clip.Left = start == 0 ? View.TextArea.Left : run.X;
  run.Clip.Top = RowTop(row);
  run.Clip.Right = std::min(CellX(end), View.TextArea.Right);
  run.Clip.Bottom = RowBottom(row);
  cell = end;
  return run;
}

}  // namespace editor
