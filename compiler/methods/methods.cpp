#include "compiler/methods/methods.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

// TODO(issue 4): method headers, the method table and the public list. Until then only the
// presence of a PUB method is checked.
void ScanMethods() {
  ResetElement();
  bool pubFound = NextBlock(BlockPub);
  if (!pubFound && Interface.KasmMode == 0) ErrorAbort("No PUB routines found");
}

// TODO(issue 5): method bodies.
void CompileMethods() {}

}  // namespace compiler
