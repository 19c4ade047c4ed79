// CON blocks: named constants and enumerations, defined in both entry points.
#pragma once

#include <cstdint>

namespace compiler {

void CompileConBlocks(uint8_t finalPass);

}  // namespace compiler
