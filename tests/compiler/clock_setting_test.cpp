/*
 * Compiles short sources whose constants describe a clock, then checks either the mode byte and
 * frequency left in the global Interface or the error that stopped the compile. The tables pair
 * constants with results, and each loop turns one row into a source, compiles it and compares
 * before the next compile overwrites Interface. The success tests cover the derivation of both
 * values and constants spread over several blocks. The failure tests fix which message wins when
 * several apply, and where it points.
 */
#include "compiler/assembler/clock_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

// A source with one comment line before its CON block, so that the clock errors point at
// offset 8, where the designator starts.
std::string ClockSource(const char* constants) {
  return test::Lines({"' clock", "CON", constants});
}
// The comment line is 7 characters plus its line end, so CON starts at offset 8.
constexpr uint32_t ConDesignator = 8;

TEST(ClockSetting, ModeAndFrequencyFollowTheClockConstants) {
  struct Case {
    const char* Constants;
    uint8_t ClkMode;
    // The final frequency after any PLL multiplication, not the _XINFREQ value.
    uint32_t ClkFreq;
  };
  // In the rows with a PLL bit the mode byte is that of the source alone, plus $40, plus 1 to 5
  // for the multiplier. For $108, $08 alone gives $2A, and the third PLL bit makes it $2A + $40 +
  // 3 = $6D and 20 MHz * 4 = 80 MHz. With both low bits set, as in 3, the result is that of 1,
  // which is also the result without any clock constants.
  const Case cases[] = {
      {"_CLKMODE = 2", 0x01, 20000},
      {"", 0x00, 12000000},
      {"_CLKMODE = $04, _XINFREQ = 10_000_000", 0x22, 10000000},
      {"_CLKMODE = 1", 0x00, 12000000},
      {"_CLKMODE = $08, _XINFREQ = 20_000_000", 0x2A, 20000000},
      {"_CLKMODE = 3", 0x00, 12000000},
      {"_CLKMODE = $10, _XINFREQ = 20_000_000", 0x32, 20000000},
      {"_CLKMODE = $20, _XINFREQ = 20_000_000", 0x3A, 20000000},
      // The PLL multiplies by 1, 2, 4, 8 or 16.
      {"_CLKMODE = $48, _XINFREQ = 20_000_000", 0x6B, 20000000},
      {"_CLKMODE = $88, _XINFREQ = 20_000_000", 0x6C, 40000000},
      {"_CLKMODE = $108, _XINFREQ = 20_000_000", 0x6D, 80000000},
      {"_CLKMODE = $208, _XINFREQ = 20_000_000", 0x6E, 160000000},
      {"_CLKMODE = $408, _XINFREQ = 20_000_000", 0x6F, 320000000},
      {"_CLKMODE = $44, _XINFREQ = 1", 0x63, 1},
      {"_CLKMODE = $420, _XINFREQ = 25_000_000", 0x7F, 400000000},
      // The multiplication wraps around 32 bits.
      {"_CLKMODE = $410, _XINFREQ = $1000_0001", 0x77, 0x00000010},
      // _CLKFREQ is taken as it is, whatever the source and the PLL.
      {"_CLKMODE = $108, _CLKFREQ = 80_000_000", 0x6D, 80000000},
      {"_CLKMODE = $408, _CLKFREQ = 12_345", 0x6F, 12345},
      {"XTAL1 = 1 << 3, PLL4 = 1 << 8, _clkmode = XTAL1 | PLL4, _XinFreq = 20_000_000", 0x6D,
       80000000},
  };
  for (const Case& c : cases) {
    std::string text = ClockSource(c.Constants);
    auto error = test::Compile(text, 1);
    // A failed assertion leaves the whole test, so the rows after it don't run; the message is
    // read only when there is an error.
    ASSERT_FALSE(error) << text << ": " << error->Message;
    EXPECT_EQ(Interface.ClkMode, c.ClkMode) << text;
    EXPECT_EQ(Interface.ClkFreq, c.ClkFreq) << text;
  }
}

TEST(ClockSetting, ClockConstantsMayComeFromAnyConBlock) {
  // Text before the first designator is a CON block, and a constant may refer forward.
  std::string text = test::Lines(
      {"_CLKMODE = MODE", "VAR", "  LONG x", "CON", "  MODE = $88", "  _XINFREQ = 12_000_000"});
  ASSERT_FALSE(test::Compile(text, 1));
  EXPECT_EQ(Interface.ClkMode, 0x6C);
  // $88 holds the times-two PLL bit, so 12 MHz becomes 24 MHz.
  EXPECT_EQ(Interface.ClkFreq, 24000000u);
}

// The rows fix this order: non-integer constants, a frequency without a mode, both frequencies, an
// invalid mode, a frequency with an RC mode, and last a missing frequency. So _CLKMODE = 0 with
// both frequencies reports the pair, but with one it reports the mode.
TEST(ClockSetting, InconsistentConstantsStopTheCompile) {
  constexpr const char* NotInteger =
      "Symbols _CLKMODE, _CLKFREQ, _XINFREQ can only be used as integer constants";
  constexpr const char* WithoutMode = "_CLKFREQ/_XINFREQ specified without _CLKMODE";
  constexpr const char* Both = "Either _CLKFREQ or _XINFREQ must be specified, but not both";
  // Covers zero, bits above $400, an RC bit combined with higher bits, two source bits, two PLL
  // bits, and a PLL bit without a source.
  constexpr const char* Invalid = "Invalid _CLKMODE specified";
  constexpr const char* WithRc = "_CLKFREQ/_XINFREQ not allowed with RCFAST/RCSLOW";
  constexpr const char* NoFrequency = "_CLKFREQ or _XINFREQ must be specified";
  struct Case {
    const char* Constants;
    const char* Message;
  };
  // Each row also shows which check comes first when several apply.
  const Case cases[] = {
      {"_CLKMODE = 1.0", NotInteger},
      {"_CLKMODE = $108, _CLKFREQ = 1.0E6", NotInteger},
      {"_XINFREQ = 5.0", NotInteger},
      {"_CLKFREQ = 80_000_000", WithoutMode},
      {"_XINFREQ = 20_000_000", WithoutMode},
      {"_CLKFREQ = 1, _XINFREQ = 1", WithoutMode},
      {"_CLKMODE = $108, _CLKFREQ = 80_000_000, _XINFREQ = 20_000_000", Both},
      {"_CLKMODE = 0, _CLKFREQ = 1, _XINFREQ = 1", Both},
      {"_CLKMODE = 0", Invalid},
      {"_CLKMODE = 0, _XINFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $800", Invalid},
      {"_CLKMODE = $801", Invalid},
      {"_CLKMODE = $8000_0008, _XINFREQ = 1", Invalid},
      {"_CLKMODE = -1", Invalid},
      {"_CLKMODE = $05", Invalid},
      {"_CLKMODE = $402", Invalid},
      {"_CLKMODE = $41, _XINFREQ = 1", Invalid},
      {"_CLKMODE = 1, _XINFREQ = 5_000_000", WithRc},
      {"_CLKMODE = 2, _CLKFREQ = 20_000", WithRc},
      {"_CLKMODE = 3, _XINFREQ = 1", WithRc},
      {"_CLKMODE = $0C, _XINFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $3C, _XINFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $40, _XINFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $188, _XINFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $7C8, _CLKFREQ = 20_000_000", Invalid},
      {"_CLKMODE = $188", Invalid},
      {"_CLKMODE = $08", NoFrequency},
      {"_CLKMODE = $108", NoFrequency},
  };
  for (const Case& c : cases) {
    std::string text = ClockSource(c.Constants);
    auto error = test::Compile(text, 1);
    // Must stop the test here, because the lines below dereference the optional.
    ASSERT_TRUE(error) << text;
    EXPECT_EQ(error->Message, c.Message) << text;
    EXPECT_EQ(error->Start, ConDesignator) << text;
    // Start and finish are equal: the error marks a position, not a span of text.
    EXPECT_EQ(error->Finish, ConDesignator) << text;
  }
}

// Without a CON designator the position is the text's length, 14 in the first row. In the second,
// the line end moves the first CON to 15, and the later one at 19 is ignored.
TEST(ClockSetting, ErrorsPointAtTheFirstConDesignatorOrTheEndOfTheSource) {
  struct Case {
    std::string Text;
    const char* Message;
    uint32_t Position;
  };
  const Case cases[] = {
      {"_CLKMODE = $0C", "Invalid _CLKMODE specified", 14},
      {"_CLKMODE = $0C\rCON\rCON", "Invalid _CLKMODE specified", 15},
      // A clock name that is not a constant at all.
      {"VAR LONG _XINFREQ\rCON _CLKMODE = $08",
       "Symbols _CLKMODE, _CLKFREQ, _XINFREQ can only be used as integer constants", 18},
  };
  for (const Case& c : cases) {
    auto error = test::Compile(c.Text, 1);
    ASSERT_TRUE(error) << c.Text;
    EXPECT_EQ(error->Message, c.Message) << c.Text;
    EXPECT_EQ(error->Start, c.Position) << c.Text;
    EXPECT_EQ(error->Finish, c.Position) << c.Text;
  }
}

}  // namespace
