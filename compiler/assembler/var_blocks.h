// VAR blocks and the object's variable space.
#pragma once

#include <cstdint>

namespace compiler {

struct VarState {
  // Bytes of variable space the object declares; the object assembly adds the sub-objects'
  // space.
  uint32_t VarSpace;
};
extern VarState Var;
constexpr uint32_t VarSpaceLimit = 0x100000;

void CompileVarBlocks();

}  // namespace compiler
