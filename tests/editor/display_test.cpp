/*
 * Checks how the display lays out, scrolls and paints text by setting the shared Text and View
 * state, calling into the display and comparing what a recording canvas noted. The usual path is
 * to fix the window size, replace the text, set the cursor or selection and refresh; sizing comes
 * first because it decides the columns and rows that scrolling and drawing work with. Edits after
 * a first refresh are mostly made between HideCursor and ShowCursor, as ShowCursor scrolls and
 * repaints. Expected pixels follow from the cell size the canvas reports, with the text origin one
 * frame pixel plus a margin from the corner.
 */
#include "editor/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/find_replace.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"
#include "tests/editor/text_fixtures.h"

namespace editor {
namespace {

// The window most tests use: 8 x 16 cells, text area (1, 1, 399, 279), margins 3 and 3,
// 49 whole columns, 17 whole rows, 50 cells a line and 18 rows drawn.
constexpr int32_t StandardWidth = 400;
// The area ends at 300 - 20 - 1 = 279. From the first row at y = 4, seventeen rows of 16 reach y =
// 276, so the eighteenth is drawn with only three pixels left for it.
constexpr int32_t StandardHeight = 300;
constexpr int32_t StandardStatusBar = 20;

using editor_test::NumberedLines;

// Text and View are globals that outlive a test, so SetUp puts back the fields the tests change.
// It does not set the window size: a test calls Resize or ResizeDisplay itself before it relies on
// rows or columns.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetText();
    View.DisplayEnabled = true;
    View.FullRepaint = false;
    View.BlinkCount = 0;
    View.BlinkEnabled = false;
    View.CursorRow = 0;
    View.CursorColumn = 0;
    View.EditorFontName = DefaultEditorFontName;
    View.EditorFontSize = DefaultEditorFontSize;
  }

  // Resizing itself paints the frame, the rows and the cursor bar. Clearing the canvas afterwards
  // leaves just what the test goes on to cause.
  void Resize(int32_t width = StandardWidth, int32_t height = StandardHeight,
              int32_t statusBar = StandardStatusBar) {
    ResizeDisplay(width, height, statusBar);
    canvas_.Clear();
  }

  // Replaces the text, with the gap at gap and the cursor at cursor.
  static void SetText(const std::string& text, int32_t gap, int32_t cursor) {
    ResetText();
    EditInsertString(text.c_str());
    // EditSlice takes no argument and splits the text at the cursor, so the cursor is first put
    // where the gap should be and then moved to its real place.
    Text.CursorPos = gap;
    EditSlice();
    Text.CursorPos = cursor;
  }

  // The rows the recorded runs were drawn in, in the standard window.
  std::set<int32_t> RedrawnRows() const {
    std::set<int32_t> rows;
    // A row's text starts at y = 4 + 16 * row: one pixel of frame, a margin of 3, then cells 16
    // high. A run at y = 84 is therefore row 5. With another font the division would give wrong
    // rows.
    for (const RecordedRun& run : canvas_.Runs) rows.insert((run.Y - 4) / 16);
    return rows;
  }

  // The canvas is declared before the scope that refers to it, so it is built first and destroyed
  // last.
  RecordingCanvas canvas_;
  CanvasScope canvasScope_{canvas_};
};

using DisplayGeometry = DisplayTest;
using DisplayScroll = DisplayTest;
using DisplayRowBuilding = DisplayTest;
using DisplayDrawing = DisplayTest;
using DisplayCursorBar = DisplayTest;
using DisplayTextSize = DisplayTest;

// One margin is taken off before dividing: (398 - 3) / 8 gives 49 columns, and a width of 405
// gives (403 - 3) / 8 = 50. A line holds one cell more than the whole columns, rounded up to an
// even number, so 49 gives 50 and 50 gives 52. Margins shrink to fit a tiny area, columns may fall
// to 0, but rows stay at 1 or more.
TEST_F(DisplayGeometry, FollowsTheClientAreaAndTheFont) {
  struct Case {
    const char* Name;
    int32_t ClientWidth, ClientHeight, StatusBar;
    int32_t Width, Height;
    Rect Area;
    int32_t MarginX, MarginY, Columns, Rows, Cells, Drawn;
  };
  const Case cases[] = {
      {"standard", 400, 300, 20, 8, 16, {1, 1, 399, 279}, 3, 3, 49, 17, 50, 18},
      {"even column count", 405, 300, 20, 8, 16, {1, 1, 404, 279}, 3, 3, 50, 17, 52, 18},
      {"other font", 400, 300, 20, 7, 13, {1, 1, 399, 279}, 2, 2, 56, 21, 58, 22},
      {"no whole row", 20, 15, 0, 8, 16, {1, 1, 19, 14}, 3, 3, 1, 1, 2, 1},
      {"margins capped", 3, 3, 0, 8, 16, {1, 1, 2, 2}, 1, 1, 0, 1, 2, 1},
      {"no area left", 0, 10, 30, 8, 16, {1, 1, 1, 1}, 0, 0, 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The canvas reports this size as the cell size of the selected font, so it must be set before
    // ResizeDisplay lays out the window.
    canvas_.Width = c.Width;
    canvas_.Height = c.Height;
    canvas_.Clear();
    ResizeDisplay(c.ClientWidth, c.ClientHeight, c.StatusBar);
    EXPECT_EQ(View.TextArea, c.Area);
    EXPECT_EQ(View.CharWidth, c.Width);
    EXPECT_EQ(View.CharHeight, c.Height);
    EXPECT_EQ(View.MarginX, c.MarginX);
    EXPECT_EQ(View.MarginY, c.MarginY);
    EXPECT_EQ(View.VisibleColumns, c.Columns);
    EXPECT_EQ(View.VisibleRows, c.Rows);
    EXPECT_EQ(View.LineCells, c.Cells);
    EXPECT_EQ(View.DisplayRows, c.Drawn);
    // The buffer has one line more than the rows drawn: 19 * 50 = 950 cells in the standard
    // window. MakeDisplayLine leaves its result in the first line, where the row-building test
    // reads it.
    EXPECT_EQ(View.DisplayBuf.size(), static_cast<size_t>((c.Drawn + 1) * c.Cells));
    EXPECT_EQ(canvas_.Fonts, (std::vector<RecordedFont>{{"Courier New", 10}}));
    // The empty text: one blank run a row, every row drawn.
    EXPECT_EQ(canvas_.Runs.size(), static_cast<size_t>(c.Drawn));
    EXPECT_FALSE(View.FullRepaint);
  }
}

// One whole column gives two cells a line, so "ab" is drawn and "c" is not. The row and the bar
// would reach y = 20 but end at the area's bottom, 14. ResizeDisplay is called directly because
// the Resize helper would clear the recording.
TEST_F(DisplayGeometry, WindowTooSmallForARowDrawsOneClippedRow) {
  SetText("abc", 3, 0);
  ResizeDisplay(20, 15, 0);
  EXPECT_EQ(canvas_.Runs,
            (std::vector<RecordedRun>{
                {4, 4, {1, 1, 19, 14}, "ab", SystemColor::Window, SystemColor::WindowText, true}}));
  EXPECT_EQ(canvas_.Inversions, (std::vector<RecordedInversion>{{3, 4, 14}, {4, 4, 14}}));
}

TEST_F(DisplayScroll, BringsTheCursorLineIntoTheWholeRows) {
  struct Case {
    const char* Name;
    int32_t ClientHeight;  // 85: 5 whole rows; 20: none
    int32_t TopLine;
    int32_t Cursor;
    int32_t ExpectedTopLine;
    int32_t ExpectedRow;
  };
  const Case cases[] = {
      {"inside the view", 85, 0, 4 * 3 + 1, 0, 3},
      {"on the last whole row", 85, 0, 4 * 4, 0, 4},
      {"on a line end", 85, 0, 4 * 2 + 3, 0, 2},
      {"just below the last whole row", 85, 0, 4 * 5 + 2, 1, 4},
      {"far below", 85, 0, 4 * 15, 11, 4},
      {"at the end of the text", 85, 0, 4 * 20 - 1, 15, 4},
      {"above the first row", 85, 10, 4 * 2 + 3, 2, 0},
      {"below a scrolled view, still inside", 85, 2, 4 * 6, 2, 4},
      {"no whole row", 20, 0, 4 * 3 + 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Resize(StandardWidth, c.ClientHeight, 0);
    SetText(NumberedLines(20), 0, c.Cursor);
    Text.TopPos = 4 * c.TopLine;
    Refresh();
    EXPECT_EQ(Text.TopPos, 4 * c.ExpectedTopLine);
    EXPECT_EQ(View.CursorRow, c.ExpectedRow);
    EXPECT_EQ(Text.CursorPos, c.Cursor);
  }
}

// Replace All behind the view, and F4 over a selection reaching above it, change the text before
// TopPos while the cursor ends below it: the first row starts at the start of its line again.
TEST_F(DisplayScroll, EditsBeforeTheFirstRowKeepItAtALineStart) {
  // In the first case two replacements before the view shorten the text by two, so the line at 8
  // now starts at 6. In the second, offsets 1 to 3 are replaced and offset 3 falls inside "aXYZ",
  // so the first row moves back to 0 and the cursor, after the inserted line end, is on row 1.
  struct Case {
    const char* Name;
    std::string Text;
    int32_t Top;
    int32_t SelectionStart;  // the selection ends at the first row's start
    FindReplaceState Settings;
    const char* (*Command)();
    std::string Result;
    int32_t ExpectedTop;
    int32_t ExpectedRow;
  };
  const Case cases[] = {
      {"replace all",
       "abc abc\rL00\rL01\rabc",
       8,
       8,
       {"abc", "xy", true, false},
       ReplaceAllCommand,
       "xy xy\rL00\rL01\rxy",
       6,
       2},
      {"replace",
       "ab\rcd\ref",
       3,
       1,
       {"", "XYZ\r", false, false},
       ReplaceCommand,
       "aXYZ\rcd\ref",
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Resize();
    SetText(c.Text, 0, c.Top);
    Text.TopPos = c.Top;
    Refresh();
    // The command must start from a view that really begins at Top; if this refresh had scrolled,
    // the expected positions would mean nothing.
    ASSERT_EQ(Text.TopPos, c.Top);
    Text.MarkPos = c.SelectionStart;
    Text.MarkFlags = 1;
    FindReplace = c.Settings;
    HideCursor();
    c.Command();
    ShowCursor();
    EXPECT_EQ(editor_test::EditorText(), c.Result);
    EXPECT_EQ(Text.TopPos, c.ExpectedTop);
    EXPECT_EQ(View.CursorRow, c.ExpectedRow);
  }
  // The search settings are global and SetUp does not reset them, so they are cleared for the
  // tests that follow.
  FindReplace = {};
}

// Scrolling counts screen columns, not characters: three tabs put the cursor at column 24, and 24
// - 20 = 4 becomes the left column. The cursor may stand at column 20, one past the last whole
// column, because the bar straddles the left edge of its cell.
TEST_F(DisplayScroll, BringsTheCursorColumnIntoView) {
  struct Case {
    const char* Name;
    std::string Line;
    int32_t Cursor;
    int32_t LeftColumn;
    int32_t ExpectedLeftColumn;
    int32_t ExpectedCursorColumn;
  };
  // 20 whole columns.
  const Case cases[] = {
      {"three tabs", "\t\t\t", 3, 0, 4, 20},
      {"just right of the last whole column", std::string(20, 'x'), 20, 0, 0, 20},
      {"one further", std::string(21, 'x'), 21, 0, 1, 20},
      {"left of the view", "abcdef", 3, 10, 3, 0},
      {"inside a scrolled view", "abcdef", 3, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The area is 163 pixels wide, and (163 - 3) / 8 is 20 columns.
    Resize(165, StandardHeight, StandardStatusBar);
    ASSERT_EQ(View.VisibleColumns, 20);
    SetText(c.Line, 0, c.Cursor);
    Text.LeftColumn = c.LeftColumn;
    Refresh();
    EXPECT_EQ(Text.LeftColumn, c.ExpectedLeftColumn);
    EXPECT_EQ(View.CursorColumn, c.ExpectedCursorColumn);
  }
}

// Selecting a line end also selects the blank rest of its row: with the mark at 2 and the cursor
// at 7, "abcd" ends in a selected fill, but the next row, selected up to "ef", does not. Flags 1
// goes with a mark before the cursor and 2 with a mark after it. A cut line still moves on past
// its line end, so 60 characters and a CR give 61.
TEST_F(DisplayRowBuilding, BuildsCellsFromTheText) {
  struct Case {
    const char* Name;
    std::string Text;
    int32_t Gap;
    int32_t Pos;
    int32_t LeftColumn;
    int32_t Cursor, Mark;
    uint8_t Flags;
    std::string Chars;       // the cells before the fill
    std::string Attributes;  // '1' for a selected cell; empty: none
    uint16_t Fill;           // the rest of the line: character 0 with this attribute
    int32_t NextPos;
  };
  const std::string cut(60, 'x');
  const Case cases[] = {
      {"three tabs", "\t\t\t", 0, 0, 0, 0, 0, 0, std::string(24, ' '), "", 0, 3},
      {"tab to the next multiple of 8", "ab\tc", 0, 0, 0, 0, 0, 0, "ab      c", "", 0, 4},
      {"left column inside a tab", "a\tb", 0, 0, 3, 0, 0, 0, "     b", "", 0, 3},
      {"left column past the line end", "abc", 0, 0, 5, 0, 0, 0, "", "", 0, 3},
      {"control and high bytes", "\x01\xe9", 0, 0, 0, 0, 0, 0, "\x01\xe9", "", 0, 2},
      {"gap inside the row", "abcdef", 3, 0, 0, 0, 0, 0, "abcdef", "", 0, 6},
      {"first line", "ab\rcd", 0, 0, 0, 0, 0, 0, "ab", "", 0, 3},
      {"last line", "ab\rcd", 2, 3, 0, 0, 0, 0, "cd", "", 0, 5},
      {"long line cut", cut + "\ry", 30, 0, 0, 0, 0, 0, std::string(50, 'x'), "", 0, 61},
      {"selection into the line end", "abcd\refgh", 0, 0, 0, 7, 2, 1, "abcd", "0011", 1, 5},
      {"selection from the line start", "abcd\refgh", 0, 5, 0, 7, 2, 1, "efgh", "1100", 0, 9},
      {"selection backwards", "abcd\refgh", 0, 0, 0, 2, 7, 2, "abcd", "0011", 1, 5},
      {"no selection with flags 0", "abcd\refgh", 0, 0, 0, 7, 2, 0, "abcd", "", 0, 5},
      {"selected tab", "a\tb", 0, 0, 0, 2, 1, 1, "a       b", "011111110", 0, 3},
      {"selection to the end of text", "ab", 0, 0, 0, 2, 0, 1, "ab", "11", 0, 2},
      {"row after the end of text", "ab", 0, 2, 0, 2, 0, 1, "", "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(c.Attributes.empty() || c.Attributes.size() == c.Chars.size());
    Resize();
    SetText(c.Text, c.Gap, c.Cursor);
    Text.MarkPos = c.Mark;
    Text.MarkFlags = c.Flags;
    Text.LeftColumn = c.LeftColumn;
    std::vector<uint16_t> expected(View.LineCells, static_cast<uint16_t>(c.Fill << 8));
    for (size_t i = 0; i < c.Chars.size(); ++i) {
      const bool selected = !c.Attributes.empty() && c.Attributes[i] == '1';
      // A cell holds the attribute in its high byte and the character in its low byte. Without the
      // cast to uint8_t, a byte such as E9 could be sign-extended over the attribute.
      expected[i] =
          static_cast<uint16_t>((selected ? 0x100 : 0) | static_cast<uint8_t>(c.Chars[i]));
    }
    int32_t pos = c.Pos;
    // The position is passed by reference and comes back as the start of the next line, or as the
    // text length on the last one.
    MakeDisplayLine(pos);
    EXPECT_EQ(
        std::vector<uint16_t>(View.DisplayBuf.begin(), View.DisplayBuf.begin() + View.LineCells),
        expected);
    EXPECT_EQ(pos, c.NextPos);
  }
}

TEST_F(DisplayDrawing, DrawsEachRowAsRunsOfEqualAttribute) {
  Resize();
  SetText("abcd\refgh", 9, 7);
  Text.MarkPos = 2;
  Text.MarkFlags = 1;
  // Resize already drew the empty text, so the blank rows would count as unchanged and be left out
  // without a full repaint.
  View.FullRepaint = true;
  Refresh();
  const auto normal = [](int32_t x, int32_t y, Rect clip, std::string text) {
    return RecordedRun{x, y, clip, text, SystemColor::Window, SystemColor::WindowText, true};
  };
  const auto selected = [](int32_t x, int32_t y, Rect clip, std::string text) {
    return RecordedRun{x, y, clip, text, SystemColor::Highlight, SystemColor::HighlightText, true};
  };
  // The outer runs also cover the margins, so the first clip starts at 1, not 4. The colour
  // changes at x = 4 + 2 * 8 = 20. "cd" is clipped at the right edge, 399, because its selected
  // line end colours the rest of the row.
  std::vector<RecordedRun> expected = {
      normal(4, 4, {1, 1, 20, 20}, "ab"),
      selected(20, 4, {20, 1, 399, 20}, "cd"),
      selected(4, 20, {1, 20, 20, 36}, "ef"),
      normal(20, 20, {20, 20, 399, 36}, "gh"),
  };
  // The rows after the text are blank and unselected; the last one is cut by the bottom edge.
  for (int32_t row = 2; row < 18; ++row) {
    const int32_t y = 4 + 16 * row;
    expected.push_back(normal(4, y, {1, y, 399, std::min(y + 16, 279)}, ""));
  }
  EXPECT_EQ(canvas_.Runs, expected);
}

TEST_F(DisplayDrawing, FullRepaintDrawsTheSunkenFrameAndEveryRow) {
  Resize();
  SetText(NumberedLines(3), 0, 0);
  View.FullRepaint = true;
  Refresh();
  const std::vector<RecordedLine> frame = {
      {399, 0, 0, 0, SystemColor::ButtonShadow},
      {0, 0, 0, 279, SystemColor::ButtonShadow},
      {0, 279, 399, 279, SystemColor::ButtonHighlight},
      {399, 279, 399, 0, SystemColor::ButtonHighlight},
  };
  EXPECT_EQ(canvas_.Lines, frame);
  EXPECT_EQ(RedrawnRows().size(), 18u);
  EXPECT_FALSE(View.FullRepaint);

  canvas_.Clear();
  Refresh();
  EXPECT_TRUE(canvas_.Lines.empty());
  EXPECT_TRUE(canvas_.Runs.empty());
}

TEST_F(DisplayDrawing, RedrawsOnlyTheRowsThatChanged) {
  struct Case {
    const char* Name;
    std::function<void()> Change;
    std::set<int32_t> Rows;
  };
  std::set<int32_t> below5, all;
  for (int32_t row = 0; row < 18; ++row) {
    all.insert(row);
    if (row >= 5) below5.insert(row);
  }
  const Case cases[] = {
      {"cursor moved along a line", [] { Text.CursorPos = 2; }, {}},
      {"character typed",
       [] {
         Text.CursorPos = 4 * 2 + 1;
         EditInsert('x');
       },
       {2}},
      {"selection over two lines",
       [] {
         Text.MarkPos = 4 * 3 + 1;
         Text.MarkFlags = 1;
         Text.CursorPos = 4 * 4 + 1;
       },
       {3, 4}},
      {"line end deleted", [] { EditDelete(4 * 5 + 3, 4 * 5 + 4); }, below5},
      {"scrolled by one line", [] { Text.CursorPos = 4 * 17; }, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Resize();
    SetText(NumberedLines(30), 0, 0);
    View.FullRepaint = true;
    Refresh();
    canvas_.Clear();
    HideCursor();
    c.Change();
    ShowCursor();
    EXPECT_EQ(RedrawnRows(), c.Rows);
  }
}

TEST_F(DisplayDrawing, DisabledDisplayNeitherScrollsNorDraws) {
  Resize(StandardWidth, 85, 0);
  SetText(NumberedLines(20), 0, 4 * 15);
  View.DisplayEnabled = false;
  HideCursor();
  ShowCursor();
  // Eight ticks are a full blink cycle, so a bar that ignored the disabled display would have been
  // toggled by now.
  for (int tick = 0; tick < 8; ++tick) CursorTimerTick();
  EXPECT_EQ(Text.TopPos, 0);
  EXPECT_TRUE(canvas_.Runs.empty());
  EXPECT_TRUE(canvas_.Inversions.empty());

  View.DisplayEnabled = true;
  View.FullRepaint = true;
  ShowCursor();
  EXPECT_EQ(Text.TopPos, 4 * 11);
  EXPECT_EQ(canvas_.Lines.size(), 4u);
  EXPECT_EQ(canvas_.Inversions.size(), 2u);
}

// The bar is placed around x = 4 + 8 * column in the standard font: column 2 gives 20, so pixels
// 19 and 20 are inverted. The area's right and bottom edges are exclusive: at column 20 of the
// narrow window x is 164, which is the edge itself, and just 163 remains.
TEST_F(DisplayCursorBar, StraddlesTheLeftEdgeOfTheCursorCell) {
  struct Case {
    const char* Name;
    int32_t ClientWidth, ClientHeight, StatusBar;
    int32_t Width, Height;
    int32_t Row, Column;
    std::vector<RecordedInversion> Bar;
  };
  const Case cases[] = {
      {"first cell", 400, 300, 20, 8, 16, 0, 0, {{3, 4, 20}, {4, 4, 20}}},
      {"row 1, column 2", 400, 300, 20, 8, 16, 1, 2, {{19, 20, 36}, {20, 20, 36}}},
      {"narrow font, one pixel", 400, 300, 20, 7, 13, 0, 1, {{10, 3, 16}}},
      {"wide font, three pixels",
       400,
       300,
       20,
       16,
       32,
       0,
       1,
       {{22, 7, 39}, {23, 7, 39}, {24, 7, 39}}},
      {"cut by the right edge", 165, 300, 20, 8, 16, 0, 20, {{163, 4, 20}}},
      {"cut by the bottom edge", 20, 15, 0, 8, 16, 0, 1, {{11, 4, 14}, {12, 4, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas_.Width = c.Width;
    canvas_.Height = c.Height;
    Resize(c.ClientWidth, c.ClientHeight, c.StatusBar);
    // The position is written straight into View, since ToggleCursor works from the row and column
    // there and not from the text.
    View.CursorRow = c.Row;
    View.CursorColumn = c.Column;
    ToggleCursor();
    EXPECT_EQ(canvas_.Inversions, c.Bar);
  }
}

TEST_F(DisplayCursorBar, BlinksOnAndOffEveryFourTicks) {
  Resize();
  SetText("abc", 0, 1);
  Refresh();
  canvas_.Clear();
  // Ticks 1..16 at 125 ms: whether the bar is on screen after each.
  const std::string onScreen = "1110000111100001";
  for (size_t tick = 0; tick < onScreen.size(); ++tick) {
    SCOPED_TRACE(tick + 1);
    CursorTimerTick();
    // Each toggle inverts the two pixel columns of the bar and shows the image again.
    const int32_t toggles = static_cast<int32_t>(canvas_.Inversions.size()) / 2;
    EXPECT_EQ(canvas_.ChangedCount, toggles);
    // The bar was on when the recording was cleared, so an even number of toggles means it is on
    // now.
    EXPECT_EQ(toggles % 2 == 0, onScreen[tick] == '1');
    EXPECT_EQ((View.BlinkCount & 4) != 0, onScreen[tick] == '1');
  }
  for (const RecordedInversion& line : canvas_.Inversions) {
    EXPECT_TRUE(line.X == 11 || line.X == 12) << line.X;
  }
}

// Erasing is another inversion, so hiding a bar that is already off would draw it instead. That is
// why a second hide, or a hide in the off phase, must leave the canvas alone.
TEST_F(DisplayCursorBar, HideErasesTheBarOnlyWhileItIsOnScreen) {
  struct Case {
    const char* Name;
    int32_t TicksBefore;
    int32_t Hides;
    size_t Inversions;
  };
  const Case cases[] = {
      {"bar on", 0, 1, 2},
      {"bar blinked off", 4, 1, 0},
      {"bar on again", 8, 1, 2},
      {"hidden twice", 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Resize();
    SetText("abc", 0, 1);
    Refresh();
    for (int32_t tick = 0; tick < c.TicksBefore; ++tick) CursorTimerTick();
    canvas_.Clear();
    for (int32_t hide = 0; hide < c.Hides; ++hide) HideCursor();
    EXPECT_EQ(canvas_.Inversions.size(), c.Inversions);
    EXPECT_FALSE(View.BlinkEnabled);
    // Hiding also stops the blinking; otherwise these eight ticks would add two toggles.
    for (int32_t tick = 0; tick < 8; ++tick) CursorTimerTick();
    EXPECT_EQ(canvas_.Inversions.size(), c.Inversions);
  }
}

TEST_F(DisplayCursorBar, MovesWithTheCursorFromOneRefreshToTheNext) {
  Resize();
  SetText("abc\rdef", 0, 1);
  Refresh();
  canvas_.Clear();
  HideCursor();
  Text.CursorPos = 6;
  ShowCursor();
  // The first pair erases the bar at column 1 of row 0. The second draws it at offset 6, which is
  // column 2 of row 1: x = 4 + 16 = 20, y from 20 to 36.
  const std::vector<RecordedInversion> expected = {
      {11, 4, 20}, {12, 4, 20}, {19, 20, 36}, {20, 20, 36}};
  EXPECT_EQ(canvas_.Inversions, expected);
  EXPECT_EQ(View.BlinkCount, 4);
  EXPECT_TRUE(View.BlinkEnabled);
}

// At either end of the range the size stays as it is, yet the font is selected and the whole
// window painted again. The canvas keeps reporting 8 x 16 cells, so 18 rows are expected at every
// size.
TEST_F(DisplayTextSize, ChangesTheSizeWithinItsRangeAndAlwaysRedraws) {
  struct Case {
    const char* Name;
    int32_t Size;
    void (*Command)();
    int32_t Expected;
  };
  const Case cases[] = {
      {"bigger", 10, TextBigger, 11},
      {"bigger at 72", 72, TextBigger, 72},
      {"smaller", 10, TextSmaller, 9},
      {"smaller at 1", 1, TextSmaller, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Resize();
    View.EditorFontSize = c.Size;
    c.Command();
    EXPECT_EQ(View.EditorFontSize, c.Expected);
    EXPECT_EQ(canvas_.Fonts, (std::vector<RecordedFont>{{"Courier New", c.Expected}}));
    EXPECT_EQ(canvas_.Lines.size(), 4u);
    EXPECT_EQ(RedrawnRows().size(), 18u);
  }
}

// The command is given no window size, so the display must reuse the last one. With cells of 16 x
// 32 the margins grow to 6, hence the 6 taken off both ways.
TEST_F(DisplayTextSize, LaysOutTheSameClientAreaInTheNewFont) {
  Resize();
  canvas_.Width = 16;
  canvas_.Height = 32;
  TextBigger();
  EXPECT_EQ(View.TextArea, (Rect{1, 1, 399, 279}));
  EXPECT_EQ(View.VisibleColumns, (398 - 6) / 16);
  EXPECT_EQ(View.VisibleRows, (278 - 6) / 32);
}

}  // namespace
}  // namespace editor
