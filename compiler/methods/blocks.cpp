#include "compiler/methods/blocks.h"

#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

void ResetBlockNest() {}

// TODO(issue 5): statements and flow-control blocks. Until then a body is passed over up to the
// next block designator.
void CompileBlock(uint32_t) {
  for (;;) {
    Element element = GetElement();
    if (element.EndOfFile) return;
    if (element.Type == TypeBlock) {
      BackElement();
      return;
    }
  }
}

}  // namespace compiler
