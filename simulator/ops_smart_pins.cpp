// The smart pin instructions: WRPIN, WXPIN, WYPIN on a pin or a range of pins, RDPIN, RQPIN,
// AKPIN.
#include <bit>

#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

// The pins of S: pin S[5:0] and the S[10:6] after it, wrapping within its 32-pin port.
template <typename Action>
bool ForPins(Cog& cog, uint32_t s, Action action) {
  const uint32_t port = s & 32;
  const uint32_t count = (s >> 6 & 31) + 1;
  for (uint32_t i = 0; i < count; ++i) {
    if (!action(port | ((s + i) & 31))) return false;
  }
  UpdatePins(*cog.Chip, cog.Clock);
  return true;
}

bool HasSmartPin(Cog& cog, uint32_t pin) {
  if (cog.Chip->Pins.HasSmartPin(pin)) return true;
  Fail(cog, "pin " + std::to_string(pin) + " has no smart pin on hardware version " +
                std::string(1, cog.Chip->Version.Letter));
  return false;
}

// WRPIN D, S: D is the pin's mode; a pin without a smart pin takes only 0.
void Wrpin(Cog& cog, const Decoded& code) {
  const uint32_t value = DValue(cog, code);
  PinBank& pins = cog.Chip->Pins;
  ForPins(cog, SValue(cog, code), [&](uint32_t pin) {
    if (!pins.HasSmartPin(pin) && value == 0) return true;
    if (!HasSmartPin(cog, pin)) return false;
    if (auto reason = pins.Smart(pin).SetMode(value, cog.Clock)) {
      Fail(cog, *reason);
      return false;
    }
    pins.Touched(pin, cog.Clock);
    return true;
  });
}

template <bool X>
void WritePin(Cog& cog, const Decoded& code) {
  const uint32_t value = DValue(cog, code);
  PinBank& pins = cog.Chip->Pins;
  ForPins(cog, SValue(cog, code), [&](uint32_t pin) {
    if (!HasSmartPin(cog, pin)) return false;
    if (X) {
      pins.Smart(pin).SetX(value, cog.Clock);
    } else {
      pins.Smart(pin).SetY(value, cog.Clock);
    }
    pins.Touched(pin, cog.Clock);
    return true;
  });
}

// RDPIN D, S: Z of pin S[5:0] into D, acknowledged; RQPIN reads it alone. C = bit 31 of Z.
template <bool Acknowledge>
void ReadPin(Cog& cog, const Decoded& code) {
  const uint32_t pin = SValue(cog, code) & 63;
  if (!HasSmartPin(cog, pin)) return;
  PinBank& pins = cog.Chip->Pins;
  const uint32_t value = pins.Smart(pin).Read();
  if (Acknowledge) {
    pins.Smart(pin).Acknowledge();
    pins.Touched(pin, cog.Clock);
    UpdatePins(*cog.Chip, cog.Clock);
  }
  SetC(cog, code, Msb(value));
  Result(cog, code, value);
}

void Akpin(Cog& cog, const Decoded& code) {
  PinBank& pins = cog.Chip->Pins;
  ForPins(cog, SValue(cog, code), [&](uint32_t pin) {
    if (!HasSmartPin(cog, pin)) return false;
    pins.Smart(pin).Acknowledge();
    pins.Touched(pin, cog.Clock);
    return true;
  });
}

constexpr NamedHandler Handlers[] = {
    {"WRPIN", InstructionForm::Plain, Wrpin},
    {"WXPIN", InstructionForm::Plain, WritePin<true>},
    {"WYPIN", InstructionForm::Plain, WritePin<false>},
    {"RDPIN", InstructionForm::Plain, ReadPin<true>},
    {"RQPIN", InstructionForm::Plain, ReadPin<false>},
    {"AKPIN", InstructionForm::Plain, Akpin},
};

}  // namespace

std::span<const NamedHandler> SmartPinHandlers() {
  return Handlers;
}

}  // namespace simulator
