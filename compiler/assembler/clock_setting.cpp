#include "compiler/assembler/clock_setting.h"

#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

// TODO(issue 3): the clock setup.
void SetClock() {}

void SetDebug() {
  std::strcpy(FindScratch, "_DEBUG");
  Symbol debug = FindSymbol();
  Interface.DebugValue = 0;
  if (debug.Type == TypeUndefined) return;
  if (debug.Type != TypeConInt) ErrorAbort("Symbol _DEBUG can only be used as an integer constant");
  Interface.DebugValue = debug.Value;
}

}  // namespace compiler
