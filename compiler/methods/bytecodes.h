// The interpreter's bytecodes that the method compiler emits.
#pragma once

#include <cstdint>

namespace compiler {

constexpr uint8_t BcReturn = 0xD4;  // plain return: every method ends with it

}  // namespace compiler
