// Method bodies: the block compiler that turns a body's lines into bytecode.
#pragma once

#include <cstdint>

namespace compiler {

// Empties the block nest before a method body.
void ResetBlockNest();
// Compiles the lines indented deeper than column, up to the next block designator.
void CompileBlock(uint32_t column);

}  // namespace compiler
