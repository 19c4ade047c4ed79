// VAR blocks and the object's variable space.
#pragma once

#include <cstdint>

namespace compiler {

// Bytes of variable space the object declares; the object assembly adds the sub-objects' space.
extern uint32_t VarSpace;
constexpr uint32_t VarSpaceLimit = 0x100000;

void CompileVarBlocks();

}  // namespace compiler
