// The object info window's texts and bar, computed without a window.
#include "windows/info_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using windows::BarFree;
using windows::BarProgram;
using windows::BarVariable;

TEST(InfoTexts, CaptionIsTheNameWithBinInUpperCase) {
  // Only the part after the last dot of the file name is replaced, so "archive.v2" keeps its inner
  // dot. A dot in a folder name does not count as an extension, as "/a.b/noext" shows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/u/sensor.brel2", "SENSOR.BIN"},
      {"blink.Kasm2", "BLINK.BIN"},
      {"/a.b/archive.v2.brel2", "ARCHIVE.V2.BIN"},
      {"/a.b/noext", "NOEXT.BIN"},
  };
  for (const auto& [file, caption] : cases) EXPECT_EQ(windows::BinCaption(file), caption) << file;
}

TEST(InfoTexts, NumbersGroupThousandsAndFillTheWidth) {
  struct Case {
    // The value is 64 bits wide so that 4294967295, the largest unsigned 32-bit number, stays
    // positive.
    int64_t Value;
    int32_t Width;
    std::string Separator;
    std::string Text;
  };
  // The width is a minimum that counts the sign and the separators. -4 in 5 gets three leading
  // spaces, while 123456 becomes seven characters and is not cut.
  const std::vector<Case> cases = {
      {0, 5, ",", "    0"},
      {999, 5, ",", "  999"},
      {1000, 5, ",", "1,000"},
      {8188, 5, ".", "8.188"},
      {123456, 5, ",", "123,456"},
      {-4, 5, ",", "   -4"},
      {-57348, 5, ",", "-57,348"},
      {80000000, 10, ",", "80,000,000"},
      {20000000, 10, ".", "20.000.000"},
      {4294967295, 10, ",", "4,294,967,295"},
      {1234567, 10, "", "   1234567"},
      // A separator of several bytes still counts as one character of the width.
      {1000, 6, "\u202F", " 1\u202F000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows::FormatNumber(c.Value, c.Width, c.Separator), c.Text) << c.Value;
  }
}

TEST(InfoTexts, SizesComeFromTheHeaderWords) {
  // Variables 0x0102 and code 0x0030 units of 16 bytes.
  const std::array<uint8_t, 4> header = {0x02, 0x01, 0x30, 0x00};
  // The words are stored low byte first and count units of 16 bytes, or 4 longs: 0x0102 is 258
  // units, so 1032 longs, and 0x0030 is 48 units, so 192 longs. The length of 64 bytes does not
  // limit the program size here.
  const windows::RamSizes sizes = windows::ReadRamSizes(header.data(), 64, false);
  EXPECT_EQ(sizes.Variable, 1032);
  EXPECT_EQ(sizes.Program, 192);
  EXPECT_EQ(sizes.Free, 8188 - 192 - 1032);
  EXPECT_EQ(windows::SizeText(sizes.Variable, ","), "1,032 Longs");
  EXPECT_EQ(windows::SizeText(sizes.Program, ","), "  192 Longs");
}

// A KASM2 program's first bytes are an instruction, not size words: its program is the whole
// object, rounded up to longs.
TEST(InfoTexts, KasmProgramIsTheWholeObject) {
  // Read as size words, the first two bytes would be 0x0E00 units, or 14336 longs of variables, so
  // a wrong use of the header would show at once.
  const std::array<uint8_t, 4> instruction = {0x00, 0x0E, 0x04, 0xF6};
  // 1044 bytes are exactly 261 longs, while 13 bytes need a fourth, partly filled long.
  for (const auto& [length, longs] : {std::pair{1044u, 261}, std::pair{13u, 4}}) {
    const windows::RamSizes sizes = windows::ReadRamSizes(instruction.data(), length, true);
    EXPECT_EQ(sizes.Program, longs) << length;
    EXPECT_EQ(sizes.Variable, 0);
    EXPECT_EQ(sizes.Free, 8188 - longs);
  }
}

TEST(InfoTexts, OversizedObjectLeavesANegativeFreeSize) {
  // Both words are 0x0400, so 1024 units or 4096 longs each, together 4 longs more than the 8188
  // there are. The free size is not clamped at zero.
  const std::array<uint8_t, 4> header = {0x00, 0x04, 0x00, 0x04};
  const windows::RamSizes sizes = windows::ReadRamSizes(header.data(), 64, false);
  EXPECT_EQ(sizes.Free, 8188 - 8192);
  EXPECT_EQ(windows::SizeText(sizes.Free, ","), "   -4 Longs");
}

TEST(InfoTexts, BarSplitsThePictureInProportion) {
  struct Case {
    windows::RamSizes Sizes;
    std::array<windows::BarSegment, 3> Segments;
  };
  // Each edge is the running sum of the sizes scaled to the picture's width and rounded down: 2047
  // of 8188 longs at 281 pixels is 70.25, so 70, and 6141 is 210.75, so 210. A part begins where
  // the one before it ends, which leaves no gaps.
  const std::vector<Case> cases = {
      {{0, 0, 8188}, {{{0, 0}, {0, 0}, {0, 281}}}},
      {{2047, 4094, 2047}, {{{0, 70}, {70, 210}, {210, 281}}}},
      {{8188, 0, 0}, {{{0, 281}, {281, 281}, {281, 281}}}},
      // More than fits: the free part starts right of the picture.
      {{4096, 8192, -4100}, {{{0, 140}, {140, 421}, {421, 281}}}},
  };
  for (const Case& c : cases) {
    const auto segments = windows::UsageBar(281, c.Sizes);
    for (const auto part : {BarProgram, BarVariable, BarFree}) {
      // The unary plus prints the part as a number.
      EXPECT_EQ(segments[part].Left, c.Segments[part].Left) << c.Sizes.Program << " " << +part;
      EXPECT_EQ(segments[part].Right, c.Segments[part].Right) << c.Sizes.Program << " " << +part;
    }
  }
}

TEST(InfoTexts, ClockTextsFollowTheModeAndSource) {
  struct Case {
    uint8_t ClkMode;
    uint32_t ClkFreq;
    windows::ClockTexts Texts;
  };
  // The low three bits choose the source and the PLL factor, the next two the kind of input. 0x0D
  // is 01 101 in binary, XTAL1 with PLL4X, so the input is 80,000,000 / 4 = 20,000,000 Hz. Without
  // a PLL both frequencies are equal, and the two internal RC modes ignore the given frequency,
  // even zero.
  const std::vector<Case> cases = {
      {0x00, 80000000, {"RCFAST", "~ 12 MHz", "<ignored>"}},
      {0x19, 0, {"RCSLOW", "~ 20 KHz", "<ignored>"}},
      {0x02, 5000000, {"XINPUT", " 5,000,000 Hz", " 5,000,000 Hz"}},
      {0x1A, 10000000, {"XTAL3", "10,000,000 Hz", "10,000,000 Hz"}},
      {0x0B, 6000000, {"XTAL1 + PLL1X", " 6,000,000 Hz", " 6,000,000 Hz"}},
      {0x0D, 80000000, {"XTAL1 + PLL4X", "80,000,000 Hz", "20,000,000 Hz"}},
      {0x17, 80000000, {"XTAL2 + PLL16X", "80,000,000 Hz", " 5,000,000 Hz"}},
      // Bits above the source do not change the texts.
      {0xE4, 100000, {"XINPUT + PLL2X", "   100,000 Hz", "    50,000 Hz"}},
  };
  for (const Case& c : cases) {
    const windows::ClockTexts texts = windows::DescribeClock(c.ClkMode, c.ClkFreq, ",");
    // The mode is a uint8_t, which a stream would print as a character, so the plus promotes it to
    // a number.
    EXPECT_EQ(texts.Mode, c.Texts.Mode) << +c.ClkMode;
    EXPECT_EQ(texts.Freq, c.Texts.Freq) << +c.ClkMode;
    EXPECT_EQ(texts.InputFreq, c.Texts.InputFreq) << +c.ClkMode;
  }
}

}  // namespace
