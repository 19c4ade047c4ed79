// The hardware versions of the Kestrix 2 that the simulator builds: how many cogs, how much hub
// memory, which pins are smart pins and whether the chip has its CORDIC unit. Every version runs
// at 80 MHz.
#pragma once

#include <cstdint>

namespace simulator {

constexpr uint32_t ClockHz = 80'000'000;
constexpr uint32_t MaxCogs = 16;
constexpr uint32_t PinCount = 64;
constexpr uint32_t MaxHubBytes = 1024 * 1024;  // the largest hub memory of any version

struct ChipVersion {
  char Letter;
  uint32_t Cogs;
  uint32_t HubBytes;
  uint64_t SmartPins;  // bit n set: pin n is a smart pin
  bool Cordic;
};

// The version of letter 'A' to 'F', or nullptr for any other letter.
const ChipVersion* FindChipVersion(char letter);

}  // namespace simulator
