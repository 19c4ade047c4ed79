#include "compiler/assembler/clock_setting.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

constexpr const char* ClockTypeMessage =
    "Symbols _CLKMODE, _CLKFREQ, _XINFREQ can only be used as integer constants";
constexpr const char* InvalidModeMessage = "Invalid _CLKMODE specified";

// A group of _CLKMODE bits.
struct ModeField {
  uint32_t Shift;
  uint32_t Width;
};
constexpr ModeField RcBits{0, 2};      // bit 0 RCFAST, bit 1 RCSLOW
constexpr ModeField SourceBits{2, 4};  // XINPUT, XTAL1, XTAL2, XTAL3
constexpr ModeField PllBits{6, 5};     // multipliers 1, 2, 4, 8, 16
constexpr uint32_t ModeBitsMask = 0x7FF;

constexpr uint32_t FieldOf(uint32_t mode, ModeField field) {
  return mode >> field.Shift & ((1u << field.Width) - 1);
}

// The internal oscillators, chosen by the RC bits: RCFAST wins when both are set.
struct RcClock {
  uint8_t Mode;
  uint32_t Frequency;
};
constexpr RcClock RcFast{0x00, 12000000};
constexpr RcClock RcSlow{0x01, 20000};

// ClkMode bits for an external source s (0-3): $22 + 8 x s, and with the PLL at index p (0-4)
// $41 + p more.
constexpr uint8_t SourceModeBase = 0x22;
constexpr uint8_t SourceModeStep = 8;
constexpr uint8_t PllModeBase = 0x41;

// The value of the integer constant called name; nullopt when the name is not defined. Any
// other kind of symbol stops the compile with message.
std::optional<uint32_t> IntegerConstant(const char* name, const char* message) {
  std::strcpy(Symbols.FindScratch, name);
  Symbol symbol = FindSymbol();
  if (symbol.Type == TypeUndefined) return std::nullopt;
  if (symbol.Type != TypeConInt) ErrorAbort(message);
  return symbol.Value;
}

// The index of the one set bit of a field; a field with several bits set is invalid.
uint32_t SingleBitIndex(uint32_t bits) {
  if (!std::has_single_bit(bits)) ErrorAbort(InvalidModeMessage);
  return static_cast<uint32_t>(std::countr_zero(bits));
}

// mode has only bits 0-10 and at least one RC bit set.
void SetRcClock(uint32_t mode, bool frequencyGiven) {
  if (mode >> SourceBits.Shift != 0) ErrorAbort(InvalidModeMessage);
  if (frequencyGiven) ErrorAbort("_CLKFREQ/_XINFREQ not allowed with RCFAST/RCSLOW");
  const RcClock& clock = (mode & 1) != 0 ? RcFast : RcSlow;
  Interface.ClkMode = clock.Mode;
  Interface.ClkFreq = clock.Frequency;
}

// An external source, optionally through the PLL; returns the PLL index (0 without the PLL). A
// mode without a source bit, 0 included, is invalid.
uint32_t SetSourceMode(uint32_t mode) {
  uint32_t source = SingleBitIndex(FieldOf(mode, SourceBits));
  Interface.ClkMode = SourceModeBase + SourceModeStep * source;
  uint32_t pll = FieldOf(mode, PllBits);
  if (pll == 0) return 0;
  uint32_t index = SingleBitIndex(pll);
  Interface.ClkMode += PllModeBase + index;
  return index;
}

}  // namespace

void SetClock() {
  Interface.ClkMode = RcFast.Mode;
  Interface.ClkFreq = RcFast.Frequency;
  std::optional<uint32_t> mode = IntegerConstant("_CLKMODE", ClockTypeMessage);
  std::optional<uint32_t> clkFreq = IntegerConstant("_CLKFREQ", ClockTypeMessage);
  std::optional<uint32_t> xinFreq = IntegerConstant("_XINFREQ", ClockTypeMessage);
  if (!mode && !clkFreq && !xinFreq) return;
  if (!mode) ErrorAbort("_CLKFREQ/_XINFREQ specified without _CLKMODE");
  if (clkFreq && xinFreq) ErrorAbort("Either _CLKFREQ or _XINFREQ must be specified, but not both");
  if ((*mode & ~ModeBitsMask) != 0) ErrorAbort(InvalidModeMessage);
  if (FieldOf(*mode, RcBits) != 0) {
    SetRcClock(*mode, clkFreq || xinFreq);
    return;
  }
  uint32_t pllIndex = SetSourceMode(*mode);
  if (!clkFreq && !xinFreq) ErrorAbort("_CLKFREQ or _XINFREQ must be specified");
  Interface.ClkFreq = clkFreq ? *clkFreq : *xinFreq << pllIndex;
}

void SetDebug() {
  Interface.DebugValue =
      IntegerConstant("_DEBUG", "Symbol _DEBUG can only be used as an integer constant")
          .value_or(0);
}

}  // namespace compiler
