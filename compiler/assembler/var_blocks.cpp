#include "compiler/assembler/var_blocks.h"

namespace compiler {

// TODO(issue 3): variables and VarSpace.
void CompileVarBlocks() {}

}  // namespace compiler
