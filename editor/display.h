// The self-drawn display: geometry, the row cache, the refresh that scrolls to the cursor and
// redraws changed rows, and the blinking bar cursor. Draws only through a Canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/canvas.h"

namespace editor {

// Geometry, recomputed by ResizeDisplay.
extern Rect TextArea;
extern int32_t CharWidth;
extern int32_t CharHeight;
extern int32_t MarginX;
extern int32_t MarginY;
extern int32_t VisibleColumns;
extern int32_t VisibleRows;
extern int32_t LineCells;
extern int32_t DisplayRows;

// Cursor position on screen, relative to the first row and to LeftColumn.
extern int32_t CursorRow;
extern int32_t CursorColumn;

// Row cache: DisplayRows + 1 lines of LineCells cells; a cell's low byte is the character (0 =
// nothing), its high byte the attribute (1 = selected). Line 0 is the scratch line, line r + 1
// what row r shows.
extern std::vector<uint16_t> DisplayBuf;

extern bool DisplayEnabled;
extern bool FullRepaint;
extern uint8_t BlinkCount;  // bit 2 set while the bar is on screen
extern bool BlinkEnabled;

constexpr const char* DefaultEditorFontName = "Courier New";
constexpr int32_t DefaultEditorFontSize = 10;
constexpr int32_t EditorFontSizeMin = 1;
constexpr int32_t EditorFontSizeMax = 72;
extern std::string EditorFontName;
extern int32_t EditorFontSize;

// The surface the display draws on; set once by the window (or a test).
void SetCanvas(Canvas* canvas);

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

// Row building, exposed for tests: builds the row starting at pos into the scratch line and
// moves pos to the next line's start (or TextLength).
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
