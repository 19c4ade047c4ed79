// The DAT assembler's state and its local labels. They lie below the assembler because the
// constant resolver reads them too: "$" is the current address, and "." with a name in an
// operand is a local label of the current scope.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"

namespace compiler {

// The new name that began the current line, entered once the line's statement decides its
// address and size.
struct PendingLabel {
  bool Present;
  bool Res;
  char Name[ScratchSize];
  SourceSpan Span;
};

struct DatState {
  uint8_t DatPass;      // 0 first pass, 1 final pass
  uint8_t HubMode;      // 1 hub addressing, 0 cog addressing
  uint32_t CogOrigin;   // current cog address in bytes
  uint32_t CogLimit;    // highest value CogOrigin may reach, in bytes
  uint8_t DatSize;      // size code of the current line for its label
  uint32_t LocalScope;  // global labels met in this pass: two 5-bit counters, low first
  PendingLabel Pending;
  SourceSpan DirectiveSpan;  // the directive of the current line
};
extern DatState Dat;

// Reads the name after a "." and looks up the local label it names in the current local scope;
// the qualified name is left in the find scratch.
Element ReadLocalLabel();

}  // namespace compiler
