/*
 * Turns the raw results of a compile into display texts and pixel ranges, with no state and no use
 * of Qt. ReadRamSizes yields the sizes that both UsageBar and InfoValues start from; InfoValues
 * adds the clock texts of DescribeClock and returns everything in row order. Numbers pass through
 * FormatNumber, which does the grouping and padding.
 */
#include "windows/info_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace windows {

namespace {

// Room for "8,188", the whole of RAM, and for a frequency such as "80,000,000".
constexpr int32_t SizeWidth = 5;
constexpr int32_t FreqWidth = 10;
// Modes 0 and 1 are the internal oscillators, 2 is the plain input, and from 3 on each mode
// doubles the PLL factor.
constexpr int32_t PllModeFirst = 3;

constexpr std::array<const char*, 4> SourceNames = {"XINPUT", "XTAL1", "XTAL2", "XTAL3"};

// The two internal oscillators, whose frequency the compiler does not know.
struct RcClock {
  const char* Mode;
  const char* Freq;
};
constexpr std::array<RcClock, 2> RcClocks = {{{"RCFAST", "~ 12 MHz"}, {"RCSLOW", "~ 20 KHz"}}};
constexpr const char* IgnoredInput = "<ignored>";

// Low byte first: the bytes 0x10, 0x01 give 0x0110.
uint32_t ReadWord(const uint8_t* bytes) {
  return bytes[0] | uint32_t{bytes[1]} << 8;
}

std::string FreqText(uint32_t hertz, const std::string& separator) {
  return FormatNumber(hertz, FreqWidth, separator) + " Hz";
}

}  // namespace

std::string BinCaption(const std::string& fileName) {
  // The directory goes first, so that a dot in it is not taken for the extension:
  // "/a.b/blink.spin" gives "BLINK.BIN". Without a slash, npos + 1 wraps to 0 and the whole name
  // is kept.
  std::string name = fileName.substr(fileName.find_last_of('/') + 1);
  name = name.substr(0, name.find_last_of('.')) + ".BIN";
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

std::string FormatNumber(int64_t value, int32_t width, const std::string& separator) {
  const std::string digits = std::to_string(std::llabs(value));
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes where the number of digits left is a multiple of three: in 12345 before the
    // 3, giving "12,345". The test on i keeps one from leading the text.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separator;
    text += digits[i];
  }
  if (value < 0) text.insert(0, 1, '-');
  // The width counts characters, and a separator may take several bytes.
  const auto characters = static_cast<int32_t>(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
  if (characters < width) text.insert(0, width - characters, ' ');
  return text;
}

RamSizes ReadRamSizes(const uint8_t* obj, uint32_t objLength, bool kasm) {
  if (kasm) {
    // Bytes are rounded up to whole longs: 10 bytes take 3.
    const auto program = static_cast<int32_t>((objLength + 3) / 4);
    return {program, 0, RamLongs - program};
  }
  // The variable size comes first in the header, the program size two bytes later; obj must hold
  // at least these four bytes.
  const auto variable = static_cast<int32_t>(ReadWord(obj) * 4);
  const auto program = static_cast<int32_t>(ReadWord(obj + 2) * 4);
  return {program, variable, RamLongs - program - variable};
}

std::string SizeText(int32_t longs, const std::string& separator) {
  return FormatNumber(longs, SizeWidth, separator) + " Longs";
}

std::array<BarSegment, BarPartCount> UsageBar(int32_t width, const RamSizes& sizes) {
  const int32_t programEnd = width * sizes.Program / RamLongs;
  // Scaled from the sum, not added to programEnd, so rounding does not build up. With a width of
  // 281, a program of 4094 and variables of 2047 longs, the parts end at 140, 210 and 281.
  const int32_t variableEnd = width * (sizes.Program + sizes.Variable) / RamLongs;
  return {{{0, programEnd}, {programEnd, variableEnd}, {variableEnd, width}}};
}

ClockTexts DescribeClock(uint8_t clkMode, uint32_t clkFreq, const std::string& separator) {
  const uint32_t mode = clkMode & 7;
  const std::string source = SourceNames[clkMode >> 3 & 3];
  // The internal oscillators return here, before clkFreq is looked at.
  if (mode < RcClocks.size()) return {RcClocks[mode].Mode, RcClocks[mode].Freq, IgnoredInput};
  const std::string freq = FreqText(clkFreq, separator);
  if (mode < PllModeFirst) return {source, freq, freq};
  // A clkMode of 0x6F has mode 7 and source 1, so the shift is 4: "XTAL1 + PLL16X", and a clkFreq
  // of 80,000,000 gives an input of 5,000,000.
  const uint32_t shift = mode - PllModeFirst;
  return {source + " + PLL" + std::to_string(1u << shift) + "X", freq,
          FreqText(clkFreq >> shift, separator)};
}

std::array<std::string, InfoRowCount> InfoValues(const RamSizes& sizes, uint8_t clkMode,
                                                 uint32_t clkFreq, const std::string& separator) {
  const ClockTexts clock = DescribeClock(clkMode, clkFreq, separator);
  return {SizeText(sizes.Program, separator),
          SizeText(sizes.Variable, separator),
          SizeText(sizes.Free, separator),
          clock.Mode,
          clock.Freq,
          clock.InputFreq};
}

}  // namespace windows
