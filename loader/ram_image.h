// The RAM image that the compositions fill and the loader sends.
#pragma once

#include <cstdint>

namespace loader {

constexpr uint32_t RamImageSize = 1048576;
extern uint8_t RamImage[RamImageSize];

}  // namespace loader
