// The display's syntax colours, line-number gutter, error mark and Go to Line, and the line index
// they read, kept in step with edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/go_to_line.h"
#include "editor/line_index.h"
#include "editor/syntax_colours.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"
#include "tests/editor/scripted_window.h"
#include "tests/editor/text_fixtures.h"

namespace editor {
namespace {

// 8 x 16 cells: text area (1, 1, 399, 279) without the gutter, 17 whole rows.
constexpr int32_t Width = 400;
constexpr int32_t Height = 300;
constexpr int32_t StatusBar = 20;

class SyntaxDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetText();
    View.DisplayEnabled = true;
    View.ErrorLine = -1;
    View.SyntaxColours = true;
    View.LineNumbers = false;
  }
  void TearDown() override {
    View.LineNumbers = false;
    View.ErrorLine = -1;
  }

  static void SetText(const std::string& text) {
    ResetText();
    EditInsertString(text.c_str());
    Text.CursorPos = 0;
  }

  void Show() {
    ResizeDisplay(Width, Height, StatusBar);
    canvas_.Clear();
  }

  // The runs drawn in the gutter (or, without it, the margin), in order.
  std::vector<RecordedRun> GutterRuns() const {
    std::vector<RecordedRun> runs;
    for (const RecordedRun& run : canvas_.Runs) {
      if (run.Clip.Left < View.TextArea.Left || (run.Text.empty() && run.Clip.Right <= 4)) {
        runs.push_back(run);
      }
    }
    return runs;
  }

  RecordingCanvas canvas_;
  CanvasScope canvasScope_{canvas_};
};

// One letter a cell: . plain, # selected, then Block, Keyword, Instruction, Register, Number,
// String, Comment, DocComment.
std::string RowClasses(int32_t& pos) {
  MakeDisplayLine(pos);
  const std::string letters = ".#BKIRNSCD";
  std::string row;
  for (int32_t i = 0; i < View.LineCells; ++i) {
    const uint16_t cell = View.DisplayBuf[i];
    if ((cell & 0xFF) == 0) break;
    row += letters[cell >> 8];
  }
  return row;
}

TEST_F(SyntaxDisplayTest, ColoursEveryTokenClassAndCommentsAcrossLines) {
  struct LineCase {
    const char* Line;
    const char* Classes;
  };
  const std::vector<LineCase> cases = {
      {"CON rate = 80_000_000 ' clock", "BBB........NNNNNNNNNN.CCCCCCC"},
      {"PUB main | x", "BBB........."},
      {"  repeat x from 0 to $1F step %%3", "..KKKKKK...KKKK.N.KK.NNN.KKKK.NNN"},
      {"    x := string(\"hi\") + 1.5e-3 ''doc", ".........KKKKKK.SSSS....NNNNNN.DDDDD"},
      {"  if outa and not ina", "..KK.RRRR.KKK.KKK.RRR"},
      {"  x := 3..5 + %10", ".......N..N...NNN"},
      {"{ open { nested", "CCCCCCCCCCCCCCC"},
      {"  still } closed } x", "CCCCCCCCCCCCCCCCCC.."},
      {"{{", "DD"},
      {"doc { not nested }", "DDDDDDDDDDDDDDDDDD"},
      {"end }} \"s", "DDDDDD.SS"},
      {"DAT", "BBB"},
      {"entry   if_z and x, #5 wc", "........IIII.III.....N.II"},
      {"        mov outa, ##$FF", "........III.RRRR....NNN"},
      {"        byte 1, 2", "........KKKK.N..N"},
      {"        res 4 { to } 'end", "........III.N.CCCCCC.CCCC"},
  };
  std::string text;
  for (const LineCase& c : cases) text += std::string(c.Line) + "\r";
  SetText(text);
  Show();
  int32_t pos = 0;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(RowClasses(pos), c.Classes);
  }
}

TEST_F(SyntaxDisplayTest, SelectionAndSwitchingOffOverrideTheColours) {
  SetText("CON x = 1\r");
  Show();
  Text.MarkPos = 0;
  Text.CursorPos = 3;
  Text.MarkFlags = 1;
  int32_t pos = 0;
  EXPECT_EQ(RowClasses(pos), "###.....N");
  Text.MarkFlags = 0;
  ShowSyntaxColours(false);
  pos = 0;
  EXPECT_EQ(RowClasses(pos), ".........");
  ShowSyntaxColours(true);
  pos = 0;
  EXPECT_EQ(RowClasses(pos), "BBB.....N");
}

TEST_F(SyntaxDisplayTest, GutterHoldsTheLineNumbersRightAligned) {
  SetText(editor_test::NumberedLines(20));
  View.LineNumbers = true;
  Show();
  // Three digits and half a cell each side: 32 pixels, the frame at 32, the text from 33.
  EXPECT_EQ(View.GutterWidth, 32);
  EXPECT_EQ(View.TextArea.Left, 33);
  EXPECT_EQ(View.VisibleColumns, (399 - 33 - 3) / 8);
  RepaintAll();
  const std::vector<RecordedRun> gutter = GutterRuns();
  ASSERT_EQ(gutter.size(), 18u);  // 17 whole rows and the cut one
  EXPECT_EQ(gutter[0].Text, "1");
  EXPECT_EQ(gutter[0].X, 4 + 2 * 8);
  EXPECT_EQ(gutter[0].Clip, (Rect{0, 0, 32, 20}));
  EXPECT_EQ(gutter[0].Background, SystemColor::Gutter);
  EXPECT_EQ(gutter[0].Foreground, SystemColor::GutterText);
  EXPECT_EQ(gutter[11].Text, "12");
  EXPECT_EQ(gutter[11].X, 4 + 8);
  EXPECT_EQ(gutter[11].Y, 1 + 3 + 11 * 16);

  // Scrolling redraws the numbers even of rows whose text stays the same.
  SetText(std::string(30, '\r'));
  RepaintAll();
  Text.CursorPos = 25;
  canvas_.Clear();
  Refresh();
  EXPECT_EQ(GutterRuns().front().Text, "10");

  // A thousand lines take a fourth digit.
  SetText(std::string(999, '\r'));
  Refresh();
  EXPECT_EQ(View.GutterWidth, 40);
  EXPECT_EQ(View.TextArea.Left, 41);
  ShowLineNumbers(false);
  EXPECT_EQ(View.GutterWidth, 0);
  EXPECT_EQ(View.TextArea.Left, 1);
}

// A window narrower than the gutter would be keeps its layout: a refresh redraws nothing.
TEST_F(SyntaxDisplayTest, NarrowGutterStaysLaidOutAcrossRefreshes) {
  SetText("x");
  View.LineNumbers = true;
  ResizeDisplay(20, Height, StatusBar);
  EXPECT_EQ(View.GutterWidth, 18);
  canvas_.Clear();
  Refresh();
  EXPECT_TRUE(canvas_.Lines.empty());
  EXPECT_TRUE(canvas_.Runs.empty());
}

TEST_F(SyntaxDisplayTest, ErrorLineIsMarkedUntilTheNextEdit) {
  for (bool numbers : {true, false}) {
    SCOPED_TRACE(numbers ? "with the gutter" : "without it");
    SetText(editor_test::NumberedLines(5));
    View.LineNumbers = numbers;
    Show();
    MarkErrorLine(9);  // in line 3
    RepaintAll();
    std::vector<RecordedRun> marks;
    for (const RecordedRun& run : GutterRuns()) {
      if (run.Background == SystemColor::ErrorMark) marks.push_back(run);
    }
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Y, 1 + 3 + 2 * 16);
    EXPECT_EQ(marks[0].Text, numbers ? "3" : "");
    if (!numbers) {
      EXPECT_EQ(marks[0].Clip, (Rect{1, 36, 4, 52}));
    }

    // The cursor moving keeps the mark; the next edit takes it away and redraws the row.
    Text.CursorPos = 2;
    Refresh();
    EXPECT_EQ(View.ErrorLine, 2);
    canvas_.Clear();
    EditInsert('x');
    Refresh();
    EXPECT_EQ(View.ErrorLine, -1);
    bool rowRedrawn = false;
    for (const RecordedRun& run : canvas_.Runs) {
      EXPECT_NE(run.Background, SystemColor::ErrorMark);
      rowRedrawn |= run.Y == 1 + 3 + 2 * 16;
    }
    EXPECT_TRUE(rowRedrawn);
  }
}

TEST_F(SyntaxDisplayTest, GoToLineMovesTheCursorAndScrollsByTheDisplaysRule) {
  editor_test::ScriptedWindow window;
  EditorHostScope host(window);
  SetText(editor_test::NumberedLines(40));
  Text.CursorPos = 5;
  Show();
  struct GoCase {
    std::optional<int32_t> Answer;
    int32_t Cursor;
    int32_t TopPos;
    const char* Logged;
  };
  const std::vector<GoCase> cases = {
      {30, 29 * 4, 13 * 4, "go to line 2 of 40"},   // below: the last whole row
      {20, 19 * 4, 13 * 4, "go to line 30 of 40"},  // in view: no scroll
      {5, 4 * 4, 4 * 4, "go to line 20 of 40"},     // above: the first row
      {std::nullopt, 4 * 4, 4 * 4, "go to line 5 of 40"},
      {99, 39 * 4, 23 * 4, "go to line 5 of 40"},  // beyond the end: the last line
  };
  for (const GoCase& c : cases) {
    SCOPED_TRACE(c.Logged);
    window.LineNumbers.push_back(c.Answer);
    window.Log.clear();
    GoToLineCommand();
    EXPECT_EQ(window.Log, std::vector<std::string>{c.Logged});
    EXPECT_EQ(Text.CursorPos, c.Cursor);
    EXPECT_EQ(Text.TopPos, c.TopPos);
    EXPECT_FALSE(IsSelection());
  }
}

// The index, after every edit of a table, against a count from the text's start.
TEST_F(SyntaxDisplayTest, LineIndexFollowsEditsAcrossItsCheckpoints) {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += i % 97 == 0 ? "{ open\r" : i % 89 == 0 ? "} x\r" : "  x := 1\r";
  SetText(text);
  TakeTextChanges();
  struct Edit {
    const char* Name;
    int32_t At;
    int32_t Delete;  // bytes deleted at At, then inserted
    const char* Insert;
  };
  const std::vector<Edit> edits = {
      {"a comment opened at the start", 0, 0, "{"},
      {"and closed again", 0, 1, ""},
      {"a line split in the middle", 12000, 0, "\r"},
      {"lines deleted across checkpoints", 5000, 9000, ""},
      {"a doc comment opened near the end", 12000, 0, "{{"},
      {"text appended", -1, 0, "\rDAT\r{ a }"},
      {"everything after the start deleted", 1, -1, ""},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.Name);
    const int32_t at = edit.At < 0 ? Text.TextLength : edit.At;
    const int32_t deleted = edit.Delete < 0 ? Text.TextLength - at : edit.Delete;
    if (deleted > 0) EditDelete(at, at + deleted);
    Text.CursorPos = at;
    EditInsertString(edit.Insert);
    TakeTextChanges();

    ColourState state;
    int32_t line = 0;
    int32_t start = 0;
    for (int32_t pos = 0; pos <= Text.TextLength; ++pos) {
      if (pos < Text.TextLength && TextByte(pos) != Cr) continue;
      if (line % 37 == 0 || pos == Text.TextLength) {
        ASSERT_EQ(LineStart(line), start) << "line " << line;
        ASSERT_EQ(LineOfOffset(pos), line) << "offset " << pos;
        ASSERT_EQ(ColourStateAt(start), state) << "line " << line;
      }
      state = ColourLine(state, LineBytes(start, pos), pos - start, nullptr);
      ++line;
      start = pos + 1;
    }
    EXPECT_EQ(LineCount(), line);
  }
}

}  // namespace
}  // namespace editor
