// The pin instructions: DIRx, OUTx, FLTx and DRVx on one pin or a range of them, TESTP and
// TESTPN.
#include <bit>
#include <iterator>
#include <vector>

#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

using PinValue = FillValue;
// All but Dir write the output register; Float and Drive also clear or set the direction.
enum class PinTarget { Dir, Out, Float, Drive };

// The pins of D: pin D[5:0] and the D[10:6] after it, wrapping within its 32-pin port.
struct PinRange {
  uint32_t Port;  // 0: pins 0-31 (DIRA, OUTA), 1: pins 32-63
  uint32_t Mask;
  uint32_t First;
};

PinRange RangeOf(uint32_t d) {
  // The field holds the number of extra pins, so 0 means one pin and 31 the whole port.
  const uint32_t count = (d >> 6 & 31) + 1;
  // A full port is made apart because shifting a 32-bit one by 32 is undefined.
  const uint32_t run = count == 32 ? ~0u : (uint32_t{1} << count) - 1;
  // Rotating makes the run wrap within the port: D = $9E is three pins from pin 30, so 7 rotated
  // by 30 gives $C0000001, pins 30, 31 and 0.
  return {d >> 5 & 1, std::rotl(run, static_cast<int>(d & 31)), d & 31};
}

template <PinTarget Target, PinValue Value>
void PinOp(Cog& cog, const Decoded& code) {
  const PinRange range = RangeOf(DValue(cog, code));
  // Adding the port number relies on the registers of pins 32-63 directly following those of pins
  // 0-31.
  uint32_t& dir = cog.Reg[Dira + range.Port];
  uint32_t& out = cog.Reg[Outa + range.Port];
  uint32_t& changed = Target == PinTarget::Dir ? dir : out;
  // Worked out from the register before it is written, since some values, such as Invert, depend
  // on its present bits.
  const uint32_t bits = FillBits(cog, Value, changed);
  changed = (changed & ~range.Mask) | (bits & range.Mask);
  if (Target == PinTarget::Float) dir &= ~range.Mask;
  if (Target == PinTarget::Drive) dir |= range.Mask;
  // Both flags take the new bit of the pin D names, which after wrapping need not be the lowest
  // pin of the range.
  const bool first = (bits >> range.First & 1) != 0;
  SetCZ(cog, code, first, first);
  // Called once, after both registers are written, so the pins never show the new output with the
  // old direction.
  UpdatePins(*cog.Chip, cog.Clock);
}

template <bool Inverted>
void Testp(Cog& cog, const Decoded& code) {
  const uint32_t pin = DValue(cog, code) & 63;
  // Pin 40 is bit 8 of INB: the port is picked by the pin's size, the bit by its low five bits.
  const uint32_t port = pin < 32 ? cog.Reg[Ina] : cog.Reg[Inb];
  CombineFlags(cog, code, ((port >> (pin & 31) & 1) != 0) != Inverted);
}

// The eight values in the order of the mnemonics below.
template <PinTarget Target>
constexpr Handler Values[] = {
    PinOp<Target, PinValue::Low>,    PinOp<Target, PinValue::High>,   PinOp<Target, PinValue::C>,
    PinOp<Target, PinValue::NotC>,   PinOp<Target, PinValue::Z>,      PinOp<Target, PinValue::NotZ>,
    PinOp<Target, PinValue::Random>, PinOp<Target, PinValue::Invert>,
};

// Names and Runs are matched by index, so the names must keep the order of Values.
struct Group {
  const char* Names[8];
  const Handler* Runs;
};
constexpr Group Groups[] = {
    {{"DIRL", "DIRH", "DIRC", "DIRNC", "DIRZ", "DIRNZ", "DIRRND", "DIRNOT"},
     Values<PinTarget::Dir>},
    {{"OUTL", "OUTH", "OUTC", "OUTNC", "OUTZ", "OUTNZ", "OUTRND", "OUTNOT"},
     Values<PinTarget::Out>},
    {{"FLTL", "FLTH", "FLTC", "FLTNC", "FLTZ", "FLTNZ", "FLTRND", "FLTNOT"},
     Values<PinTarget::Float>},
    {{"DRVL", "DRVH", "DRVC", "DRVNC", "DRVZ", "DRVNZ", "DRVRND", "DRVNOT"},
     Values<PinTarget::Drive>},
};

std::vector<NamedHandler> BuildHandlers() {
  std::vector<NamedHandler> handlers;
  for (const Group& group : Groups) {
    for (size_t v = 0; v < std::size(group.Names); ++v) {
      handlers.push_back({group.Names[v], InstructionForm::Plain, group.Runs[v]});
    }
  }
  handlers.push_back({"TESTP", InstructionForm::Plain, Testp<false>});
  handlers.push_back({"TESTPN", InstructionForm::Plain, Testp<true>});
  return handlers;
}

}  // namespace

std::span<const NamedHandler> PinHandlers() {
  // Built on the first call and kept static, because the returned span refers to the vector's
  // storage.
  static const std::vector<NamedHandler> handlers = BuildHandlers();
  return handlers;
}

}  // namespace simulator
