// The Pascal unit that declares the interpreter's bytes from hub address $E80 on, where the RAM
// composer places the interpreter, for the tools that build the ROM and the loader.
#pragma once

#include <cstdint>

#include "romtools/interpreter_image.h"

namespace romtools {

constexpr const char* InterpreterUnitName = "InterpreterUnit.pas";

// Inserts the unit for the RAM image's bytes $E80..length-1 at the editor's cursor. The array's
// upper bound is length itself, with an extra element 0, so length must be at least $E80.
void InsertInterpreterUnit(uint32_t length);

}  // namespace romtools
