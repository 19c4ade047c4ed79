// The self-drawn display: geometry, the row cache, the refresh that scrolls to the cursor and
// redraws changed rows, and the blinking bar cursor. Draws only through a Canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/canvas.h"
#include "files/scoped_assignment.h"

namespace editor {

constexpr const char* DefaultEditorFontName = "Courier New";
constexpr int32_t DefaultEditorFontSize = 10;
constexpr int32_t EditorFontSizeMin = 1;
constexpr int32_t EditorFontSizeMax = 72;

struct ViewState {
  // Geometry, recomputed by ResizeDisplay.
  Rect TextArea{};
  int32_t CharWidth = 0;
  int32_t CharHeight = 0;
  int32_t MarginX = 0;
  int32_t MarginY = 0;
  int32_t VisibleColumns = 0;
  int32_t VisibleRows = 0;
  int32_t LineCells = 0;
  int32_t DisplayRows = 0;

  // Cursor position on screen, relative to the first row and to LeftColumn.
  int32_t CursorRow = 0;
  int32_t CursorColumn = 0;

  // Row cache: DisplayRows + 1 lines of LineCells cells; a cell's low byte is the character (0 =
  // nothing), its high byte the attribute (1 = selected). Line 0 is the scratch line, line r + 1
  // what row r shows.
  std::vector<uint16_t> DisplayBuf;

  bool DisplayEnabled = true;
  bool FullRepaint = false;
  uint8_t BlinkCount = 0;  // bit 2 set while the bar is on screen
  bool BlinkEnabled = false;

  std::string EditorFontName = DefaultEditorFontName;
  int32_t EditorFontSize = DefaultEditorFontSize;

  // Syntax colours, and the line-number gutter left of the text (GutterWidth pixels wide, 0
  // without it), which the window sets from its settings.
  bool SyntaxColours = true;
  bool LineNumbers = false;
  int32_t GutterWidth = 0;
  // The line of the last compile error (-1: none), marked until the next edit.
  int32_t ErrorLine = -1;
  // What the gutter of each row shows, so that a row is drawn again when its number or mark
  // changes although its text did not.
  std::vector<int32_t> GutterShown;

  // The client area of the last resize, which the text size commands lay out again.
  int32_t LastClientWidth = 0;
  int32_t LastClientHeight = 0;
  int32_t LastStatusBarHeight = 0;
};
extern ViewState View;

// Makes canvas the surface the display draws on while the scope lasts (the window's lifetime, or
// a test's); without one nothing is drawn.
class CanvasScope : files::ScopedAssignment<Canvas*> {
 public:
  explicit CanvasScope(Canvas& canvas);
};

// Hides the bar cursor and shows it again at the cursor, redrawing the rows that changed.
void Refresh();
// Refresh that redraws every row and the frame.
void RepaintAll();

// Recomputes the geometry for a client area and the font, reallocates the row cache, sets
// FullRepaint and refreshes.
void ResizeDisplay(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight);
// Scrolls to the cursor, redraws the rows that changed (all with FullRepaint), draws the bar.
void ShowCursor();
void HideCursor();
void ToggleCursor();
// The 125 ms cursor timer.
void CursorTimerTick();
// Text Bigger and Text Smaller; both redraw.
void TextBigger();
void TextSmaller();

// The gutter switched on or off, and the colours; both redraw.
void ShowLineNumbers(bool shown);
void ShowSyntaxColours(bool shown);
// Marks the line holding pos as the compile error's until the next edit.
void MarkErrorLine(int32_t pos);
// The cursor's line, counting from 1.
int32_t CursorLine();

// Row building, exposed for tests: builds the row starting at pos into the scratch line and
// moves pos to the next line's start (or TextLength). A cell's attribute is 0 for plain text, 1
// for selected text, and 1 + the SyntaxClass for coloured text.
void MakeDisplayLine(int32_t& pos);
// Copies the scratch line into cache line row + 1 when they differ; returns whether they did.
bool DisplayLineChanged(int32_t row);
// The run of equal-attribute cells of the scratch line from cell on: its text, attribute, clip
// rectangle and text origin; cell moves past the run.
struct TextRun {
  std::string Text;
  uint8_t Attribute;
  Rect Clip;
  int32_t X;
  int32_t Y;
};
TextRun MakeTextRect(int32_t row, int32_t& cell);

}  // namespace editor
