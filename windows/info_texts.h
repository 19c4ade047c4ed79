// What the object info window shows, computed without a window: the caption, the three RAM
// sizes, the usage bar's segments and the clock texts, with the locale's thousands separator
// passed in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace windows {

// Longs of RAM shared by the program, its variables and the stack.
constexpr int32_t RamLongs = 8188;

// The name part of fileName with its extension replaced by "BIN", in upper case.
std::string BinCaption(const std::string& fileName);

// value in decimal with separator between groups of three digits, right-aligned in at least
// width characters.
std::string FormatNumber(int64_t value, int32_t width, const std::string& separator);

// Sizes in longs; Free is negative when the program and its variables do not fit. A Brel2
// object gives them in its header's two size words; a KASM2 program has no header and no
// variable space, so its program is the whole object of objLength bytes.
struct RamSizes {
  int32_t Program;
  int32_t Variable;
  int32_t Free;
};
RamSizes ReadRamSizes(const uint8_t* obj, uint32_t objLength, bool kasm);

// A size as its value label shows it.
std::string SizeText(int32_t longs, const std::string& separator);

// The horizontal pixel ranges [Left, Right) of the bar's program, variable and free parts on a
// picture width pixels wide; a range may reach past the picture's right edge.
struct BarSegment {
  int32_t Left;
  int32_t Right;
};
enum BarPart : uint8_t { BarProgram, BarVariable, BarFree, BarPartCount };
std::array<BarSegment, BarPartCount> UsageBar(int32_t width, const RamSizes& sizes);

struct ClockTexts {
  std::string Mode;
  std::string Freq;
  std::string InputFreq;
};
ClockTexts DescribeClock(uint8_t clkMode, uint32_t clkFreq, const std::string& separator);

// The window's six rows: their names, and their values for sizes and a clock setting.
constexpr size_t InfoRowCount = 6;
constexpr std::array<const char*, InfoRowCount> InfoRowNames = {
    "Program :", "Variable :", "Stack / Free :", "Clock Mode :", "Clock Freq :", "XIN Freq :",
};
std::array<std::string, InfoRowCount> InfoValues(const RamSizes& sizes, uint8_t clkMode,
                                                 uint32_t clkFreq, const std::string& separator);

}  // namespace windows
