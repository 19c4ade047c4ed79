/*
 * Holds the table of chip versions, their smart pin masks built at compile time, and looks a
 * version up by its letter.
 */
#include "simulator/chip_version.h"

namespace simulator {

namespace {

// Both ends are included, so Pins(0, 3) is $F; last must stay below 64, or the shift is undefined.
constexpr uint64_t Pins(uint32_t first, uint32_t last) {
  uint64_t mask = 0;
  for (uint32_t pin = first; pin <= last; ++pin) mask |= uint64_t{1} << pin;
  return mask;
}

constexpr uint64_t SerialPins = Pins(62, 63);

constexpr ChipVersion Versions[] = {
    {'A', 16, 1024 * 1024, SerialPins | Pins(32, 33) | Pins(0, 3), true},
    {'B', 4, 256 * 1024, Pins(56, 63) | Pins(0, 15), true},
    {'C', 1, 32 * 1024, SerialPins | Pins(0, 5), false},
    {'D', 1, 128 * 1024, SerialPins | Pins(0, 5), false},
    {'E', 4, 512 * 1024, SerialPins | Pins(0, 35), true},
    {'F', 8, 512 * 1024, Pins(0, 63), true},
};

}  // namespace

const ChipVersion* FindChipVersion(char letter) {
  for (const ChipVersion& version : Versions) {
    if (version.Letter == letter) return &version;
  }
  return nullptr;
}

}  // namespace simulator
