// VAR blocks and the object's variable space.
#pragma once

namespace compiler {

void CompileVarBlocks();

}  // namespace compiler
