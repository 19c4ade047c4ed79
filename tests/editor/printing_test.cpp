// The print layout, its labels, and the pages that DoPrint draws from the text.
#include "editor/printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text_buffer.h"

namespace editor {
namespace {

// Tests the page arithmetic and its labels, and the whole job that DoPrint sends to a PrintHost.
// Layout tests put line counts into Print, call Apply and read the labels. Job tests fill the
// buffer with Load, run DoPrint against a RecordingPrintHost and compare the recorded strings. In
// a job the host's settings step calls Apply itself, so a test chooses the geometry in the host
// beforehand. Text and Print are shared globals, which is why the fixture resets the text and
// several Print fields after each test.
void Load(const std::string& text) {
  ResetText();
  for (char c : text) EditInsert(static_cast<uint8_t>(c));
  Text.CursorPos = 0;
  Text.MarkPos = 0;
  Text.MarkFlags = 0;
}

// The mark is one end and the cursor the other, so start may lie after finish. Call it after Load,
// which clears the mark.
void Select(int32_t start, int32_t finish) {
  Text.MarkPos = start;
  Text.CursorPos = finish;
  Text.MarkFlags = 1;
}

// Lines "1", "2", ... "count", joined by CR.
std::string CountedLines(int count) {
  std::string text;
  // The return goes before each number but the first, so none ends the text; DoPrint counts a
  // final return as opening one more, empty line.
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
  return text;
}

struct Geometry {
  int32_t CharWidth;
  int32_t CharHeight;
  int32_t PageWidth;
  int32_t PageHeight;
  int32_t Sections;
};

// The character size and the sections must be in Print first, as ComputePrintLayout gets only the
// page size and the range as arguments.
void Apply(const Geometry& geometry, uint8_t range) {
  Print.PrintCharWidth = geometry.CharWidth;
  Print.PrintCharHeight = geometry.CharHeight;
  Print.Sections = geometry.Sections;
  ComputePrintLayout(geometry.PageWidth, geometry.PageHeight, range);
}

// Records a job as lines of text; its settings window applies geometry and range, or cancels.
class RecordingPrintHost final : public PrintHost {
 public:
  // This page gives 80 columns and 50 lines with 5 pixels left over across and 10 down, hence a
  // left margin of 2 and a top margin of 5.
  Geometry Page{10, 20, 805, 1010, 1};
  uint8_t Range = 0;
  bool Okay = true;
  int CancelAfterReads = -1;  // Cancel is pressed after this many characters were read
  std::vector<std::string> Events;

  bool ShowPrintSettings() override {
    // Recorded before Apply, so the event shows the line counts DoPrint had ready when it opened
    // the settings.
    Events.push_back("settings " + std::to_string(Print.AllLines) + " " +
                     std::to_string(Print.SelectionLines));
    Apply(Page, Range);
    return Okay;
  }
  void BeginDocument() override { Events.push_back("begin"); }
  void NewPage() override { Events.push_back("new page"); }
  void EndDocument(bool cancelled) override { Events.push_back(cancelled ? "abort" : "end"); }
  void NextPage() override { Events.push_back("page"); }
  // The count is compared before it grows, so with 3 the first three calls return false and the
  // fourth true. A negative limit short-circuits and the job is not cancelled.
  bool Cancelled() override { return CancelAfterReads >= 0 && reads_++ >= CancelAfterReads; }
  void DrawRule(int32_t x, int32_t y0, int32_t y1, int32_t penWidth) override {
    Events.push_back("rule " + std::to_string(x) + " " + std::to_string(y0) + ".." +
                     std::to_string(y1) + " pen " + std::to_string(penWidth));
  }
  void DrawText(int32_t x, int32_t y, std::string_view text) override {
    Events.push_back(std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) +
                     "\"");
  }

  // The texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& event : Events) {
      // Only DrawText events contain a quote. In 12,5 "abc" it is at index 5 of 10 characters, so
      // 10 - 5 - 2 = 3 are taken, which drops the closing quote and keeps quotes inside the text.
      const size_t quote = event.find('"');
      if (quote != std::string::npos)
        texts.push_back(event.substr(quote + 1, event.size() - quote - 2));
    }
    return texts;
  }

 private:
  int reads_ = 0;
};

class PrintingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetText();
    Print.Sections = MinSections;
    Print.FontSize = StartFontSize;
    Print.SelectionLines = 0;
    Print.AllLines = 0;
  }
};

TEST_F(PrintingTest, LayoutAndLabels) {
  struct Case {
    const char* Name;
    Geometry Page;
    int32_t Lines;
    int32_t Left;
    int32_t Top;
    const char* Columns;
    const char* Pixels;
    const char* Pages;
    bool Okay;
  };
  // With two sections, 3 of the 80 columns go to rules and the other 77 give 38 each. That uses 79
  // columns, or 790 pixels, and half of the remaining 15 is the left margin of 7. Sections
  // multiply the lines of a page: 2 * 50 = 100. With 24 sections the 25 rules alone take 250
  // pixels, so a page 10 wide has a left margin of (10 - 250) / 2 = -120, while the column count
  // stops at 0. A zero width or zero lines per page must yield 0 in the label, not a division by
  // zero.
  const Case cases[] = {
      {"one section",
       {10, 20, 805, 1010, 1},
       120,
       2,
       5,
       "80 Column x 50 Line Page",
       "10 x 20 Pixel Characters",
       "120 Lines = 3 Pages",
       true},
      {"exactly one page",
       {10, 20, 805, 1010, 1},
       50,
       2,
       5,
       "80 Column x 50 Line Page",
       "10 x 20 Pixel Characters",
       "50 Lines = 1 Page",
       true},
      {"one line more",
       {10, 20, 805, 1010, 1},
       51,
       2,
       5,
       "80 Column x 50 Line Page",
       "10 x 20 Pixel Characters",
       "51 Lines = 2 Pages",
       true},
      {"two sections keep a column for each rule",
       {10, 20, 805, 1010, 2},
       150,
       7,
       5,
       "38 Column x 100 Line Page",
       "10 x 20 Pixel Characters",
       "150 Lines = 2 Pages",
       true},
      {"an empty text",
       {10, 20, 805, 1010, 1},
       0,
       2,
       5,
       "80 Column x 50 Line Page",
       "10 x 20 Pixel Characters",
       "0 Lines = 0 Pages",
       false},
      {"sections narrower than a character",
       {10, 20, 300, 1010, 24},
       10,
       25,
       5,
       "0 Column x 1200 Line Page",
       "10 x 20 Pixel Characters",
       "10 Lines = 1 Page",
       false},
      {"more rules than columns",
       {10, 20, 10, 1010, 24},
       10,
       -120,
       5,
       "0 Column x 1200 Line Page",
       "10 x 20 Pixel Characters",
       "10 Lines = 1 Page",
       false},
      {"a font taller than the page",
       {10, 20, 805, 19, 1},
       10,
       2,
       9,
       "80 Column x 0 Line Page",
       "10 x 20 Pixel Characters",
       "10 Lines = 0 Pages",
       false},
      {"a font without a width",
       {0, 20, 805, 1010, 1},
       10,
       402,
       5,
       "0 Column x 50 Line Page",
       "0 x 20 Pixel Characters",
       "10 Lines = 1 Page",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Print.AllLines = c.Lines;
    Apply(c.Page, 0);
    EXPECT_EQ(Print.PrintLeft, c.Left);
    EXPECT_EQ(Print.PrintTop, c.Top);
    EXPECT_EQ(ColumnsLabel(), c.Columns);
    EXPECT_EQ(PixelsLabel(), c.Pixels);
    EXPECT_EQ(PagesLabel(), c.Pages);
    EXPECT_EQ(CanPrint(), c.Okay);
  }
}

TEST_F(PrintingTest, TheRangeChoosesTheLinesToPrint) {
  Print.AllLines = 120;
  Print.SelectionLines = 3;
  Apply({10, 20, 805, 1010, 1}, 1);
  EXPECT_EQ(PagesLabel(), "3 Lines = 1 Page");
  EXPECT_EQ(Print.RangeSelection, 1);
  // An empty selection cannot be printed although the text has 120 lines; range 0 then goes back
  // to AllLines.
  Print.SelectionLines = 0;
  Apply({10, 20, 805, 1010, 1}, 1);
  EXPECT_FALSE(CanPrint());
  Apply({10, 20, 805, 1010, 1}, 0);
  EXPECT_EQ(PagesLabel(), "120 Lines = 3 Pages");
  EXPECT_EQ(Print.RangeSelection, 0);
}

TEST_F(PrintingTest, LinesOfTheTextAndOfTheSelection) {
  // Lines 1 to 6 of "line1\r..." start at offset 6 * (n - 1).
  const std::string text = "line1\rline2\rline3\rline4\rline5\rline6";
  struct Case {
    const char* Name;
    int32_t Start;
    int32_t Finish;  // Start = Finish: no selection
    int32_t SelectionLines;
    std::vector<std::string> Printed;
  };
  const Case cases[] = {
      {"no selection prints all", 0, 0, 0, {"line1", "line2", "line3", "line4", "line5", "line6"}},
      {"middle of line 3 to middle of line 5", 14, 27, 3, {"line3", "line4", "line5"}},
      {"ending just after the return of line 4", 14, 24, 2, {"line3", "line4"}},
      {"within one line", 1, 3, 1, {"line1"}},
      {"to the end of the text", 31, 35, 1, {"line6"}},
      {"selected backwards", 27, 14, 3, {"line3", "line4", "line5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(text);
    if (c.Start != c.Finish) Select(c.Start, c.Finish);
    const int32_t cursor = Text.CursorPos;
    RecordingPrintHost host;
    host.Range = c.SelectionLines > 0 ? 1 : 0;
    DoPrint(host);
    EXPECT_EQ(host.Events.front(), "settings 6 " + std::to_string(c.SelectionLines));
    EXPECT_EQ(host.Texts(), c.Printed);
    EXPECT_EQ(Text.CursorPos, cursor);
    EXPECT_EQ(Text.TextLength, static_cast<int32_t>(text.size()));
  }
}

TEST_F(PrintingTest, SectionsFillTopToBottomThenLeftToRight) {
  Load(CountedLines(8));
  RecordingPrintHost host;
  // The 17 columns beside the 3 rules give 8 per section and 1 spare, so the left margin is 5. A
  // rule stands in the middle of its column, at 5 + 5 = 10, and text starts after that column, at
  // 15. The next section lies 9 columns, or 90 pixels, further right.
  host.Page = {10, 20, 200, 70, 2};  // 20 columns: 2 sections of 8, 3 lines
  DoPrint(host);
  const std::vector<std::string> expected = {
      "settings 8 0",
      "begin",
      "page",
      "rule 10 5..65 pen 2",
      "rule 100 5..65 pen 2",
      "rule 190 5..65 pen 2",
      "15,5 \"1\"",
      "15,25 \"2\"",
      "15,45 \"3\"",
      "105,5 \"4\"",
      "105,25 \"5\"",
      "105,45 \"6\"",
      "new page",
      "page",
      "rule 10 5..65 pen 2",
      "rule 100 5..65 pen 2",
      "rule 190 5..65 pen 2",
      "15,5 \"7\"",
      "15,25 \"8\"",
      "end",
  };
  EXPECT_EQ(host.Events, expected);
}

TEST_F(PrintingTest, OneHundredFiftyLinesInTwoSectionsOfFifty) {
  Load(CountedLines(150));
  RecordingPrintHost host;
  host.Page = {10, 20, 805, 1000, 2};
  DoPrint(host);
  std::vector<std::string> firsts;  // the first line of each section of each page
  for (const std::string& event : host.Events) {
    // A height of 1000 leaves no top margin, so the first row of a section is the one drawn at y
    // 0; the comma before the zero keeps out rows such as 100.
    if (event.find(",0 \"") != std::string::npos) firsts.push_back(event);
  }
  EXPECT_EQ(firsts, (std::vector<std::string>{"17,0 \"1\"", "407,0 \"51\"", "17,0 \"101\""}));
  EXPECT_EQ(std::count(host.Events.begin(), host.Events.end(), "page"), 2);
  EXPECT_EQ(host.Texts().back(), "150");
}

TEST_F(PrintingTest, TabsExpandAndLongLinesAreCut) {
  struct Case {
    const char* Name;
    std::string Line;
    std::string Printed;
  };
  // The page is 10 columns wide and tab stops are 8 apart. A tab at column 8 runs to 16, but only
  // 2 of its spaces fit, so X is lost.
  const Case cases[] = {
      {"tab at column 3", "abc\tX", "abc     X"},
      {"tab at column 0", "\tX", "        X"},
      {"tab at a tab stop", "12345678\tX", "12345678  "},
      {"cut at the section's width", "0123456789ABC", "0123456789"},
      {"tab reaching past the width", "123456789\tX", "123456789 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The second line shows that the rest of a cut line is skipped, not wrapped onto the next row.
    Load(c.Line + "\rnext");
    RecordingPrintHost host;
    host.Page = {10, 20, 100, 1000, 1};
    DoPrint(host);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{c.Printed, "next"}));
  }
}

TEST_F(PrintingTest, EmptyLinesDrawNothingButTakeTheirRow) {
  // The last return opens a fifth, empty line. The b is in the fourth row, at 5 + 3 * 20 = 65.
  Load("a\r\r\rb\r");
  RecordingPrintHost host;
  DoPrint(host);
  const std::vector<std::string> expected = {"settings 5 0", "begin",       "page",
                                             "12,5 \"a\"",   "12,65 \"b\"", "end"};
  EXPECT_EQ(host.Events, expected);
}

TEST_F(PrintingTest, CancelPrintsTheLineSoFarAndAbortsTheJob) {
  Load("abcdef\rghi");
  RecordingPrintHost host;
  host.CancelAfterReads = 3;
  DoPrint(host);
  const std::vector<std::string> expected = {"settings 2 0", "begin", "page", "12,5 \"abc\"",
                                             "abort"};
  EXPECT_EQ(host.Events, expected);
  EXPECT_EQ(Text.CursorPos, 0);
}

TEST_F(PrintingTest, CancelledSettingsPrintNothing) {
  Load("abc\rdef");
  // A cursor away from the start shows that counting the lines for the settings leaves it in place
  // too.
  Text.CursorPos = 5;
  RecordingPrintHost host;
  host.Okay = false;
  DoPrint(host);
  EXPECT_EQ(host.Events, (std::vector<std::string>{"settings 2 0"}));
  EXPECT_EQ(Text.CursorPos, 5);
}

}  // namespace
}  // namespace editor
