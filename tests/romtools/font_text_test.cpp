// Make 8x12 Font File on pictures written by the test: the text of a white picture and of known
// glyphs, and the pictures it refuses.
#include "romtools/font_text.h"

#include <gtest/gtest.h>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "romtools/rom_commands.h"
#include "tests/romtools/bmp_writer.h"
#include "tests/romtools/rom_test_support.h"

namespace {

using namespace romtools_test;

using FontTextTest = RomToolsTest;

constexpr const char* Zeros =
    "$00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000";

// The text's 52 lines: two empty ones, then the top, middle and bottom blocks of 16 lines of
// eight values each, with an empty line between blocks; the first line of a block names it.
std::vector<std::string> WhiteLines() {
  std::vector<std::string> lines(52, std::string("long  ") + Zeros);
  lines[0] = lines[1] = lines[18] = lines[35] = "";
  lines[2] += "  'top";
  lines[19] += "  'middle";
  lines[36] += "  'bottom";
  return lines;
}

TEST_F(FontTextTest, WhitePictureGives384ZeroValues) {
  Write("FONT_8_12.BMP", Bmp(WhiteFontPicture(), TrueColour()));
  editor::EditInsertString("kept");
  window_.Answers = {editor::Answer::No};
  ASSERT_TRUE(romtools::Make8x12Font());
  EXPECT_EQ(window_.Log, std::vector<std::string>{"confirm Save changes to <dir>/Untitled.brel2?"});
  EXPECT_EQ(Lines(EditorText(), "\r"), WhiteLines());
  // Left in the editor, unsaved, as the new file.
  EXPECT_EQ(editor::Files.FileName, Path("Untitled.brel2"));
  EXPECT_FALSE(Exists("Untitled.brel2"));
}

// Glyph n's cell starts at 9 * (n mod 32), 13 * (n div 32); its pixels lie one in from there.
// Black pixels on the cells' edges belong to no glyph.
TEST_F(FontTextTest, GlyphRowsFillTheBytesOfTheirPart) {
  Pixels picture = WhiteFontPicture();
  const std::pair<int, int> black[] = {
      {1, 1},                                   // glyph 0, row 0, pixel 0
      {10, 14},                                 // glyph 33, row 0, pixel 0
      {17, 15},                                 // glyph 33, row 1, pixel 7
      {10, 16},  {11, 16}, {12, 16}, {13, 16},  // glyph 33, row 2, all pixels
      {14, 16},  {15, 16}, {16, 16}, {17, 16},  //
      {13, 17},                                 // glyph 33, row 3, pixel 3
      {11, 19},                                 // glyph 33, row 5, pixel 1
      {10, 25},  {17, 25},                      // glyph 33, row 11, pixels 0 and 7
      {9, 14},   {18, 14}, {10, 13}, {10, 26},  // the edges around glyph 33
      {287, 51},                                // glyph 127, row 11, pixel 7
  };
  for (const auto& [x, y] : black) picture[y][x] = Black;
  Write("FONT_8_12.BMP", Bmp(picture, TrueColour()));
  ASSERT_TRUE(romtools::Make8x12Font());
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  std::vector<std::string> expected = WhiteLines();
  expected[2] =
      "long  $00000001,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000  "
      "'top";
  expected[6] =
      "long  $00000000,$08FF8001,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000";
  expected[23] =
      "long  $00000000,$00000200,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000";
  expected[40] =
      "long  $00000000,$81000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000";
  expected[51] =
      "long  $00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$80000000";
  EXPECT_EQ(Lines(EditorText(), "\r"), expected);
}

TEST_F(FontTextTest, PictureThatCannotBeUsedGivesTheErrorBox) {
  struct RefusedCase {
    const char* Name;
    std::string File;  // empty: no picture
    std::string Error;
  };
  const RefusedCase cases[] = {
      {"no picture", "", "error <dir>/FONT_8_12.BMP: No such file or directory"},
      {"not a picture", "BM", "error <dir>/FONT_8_12.BMP: not a .BMP picture"},
      {"a column short", Bmp(Pixels(52, std::vector<uint32_t>(287, White)), TrueColour()),
       "error <dir>/FONT_8_12.BMP: the picture is 287 x 52 pixels, smaller than the 288 x 52 "
       "pixels of the character grid"},
      {"a row short", Bmp(Pixels(51, std::vector<uint32_t>(288, White)), TrueColour()),
       "error <dir>/FONT_8_12.BMP: the picture is 288 x 51 pixels, smaller than the 288 x 52 "
       "pixels of the character grid"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Path("FONT_8_12.BMP"));
    if (!c.File.empty()) Write("FONT_8_12.BMP", c.File);
    window_.Log.clear();
    EXPECT_FALSE(romtools::Make8x12Font());
    EXPECT_EQ(window_.Log, std::vector<std::string>{c.Error});
    EXPECT_EQ(EditorText(), "");
  }
}

}  // namespace
