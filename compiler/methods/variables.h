// Variables of Brel2 code: registers, locals, VAR and DAT memory and computed addresses, with
// their index and bitfield brackets.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"

namespace compiler {

enum class VarKind : uint8_t { Register, Local, VarMemory, DatMemory, Computed };
enum class Access : uint8_t { Read, Write, Operation };

struct VariableRef {
  VarKind Kind;
  uint8_t Size;    // 0 byte, 1 word, 2 long for memory; 0 for registers and locals
  uint32_t Value;  // register number, local index or byte offset
  bool Indexed;
  bool Bitfield;
  uint32_t ScanPosition;  // after the first element, where the brackets (address first) begin
  SourceSpan Span;        // the whole variable, brackets included, for errors about it
};

// Whether element, the element just read, starts a variable; if so passes over its brackets and
// fills ref. Emits nothing that stays.
bool ParseVariable(const Element& element, VariableRef& ref);
// Reads the next element, which must start a variable, else "Expected a variable".
VariableRef ExpectVariable();
// Emits the access (an operation appends subOp), compiling the brackets again from the
// remembered position; the scan position is restored afterwards.
void CompileVariable(const VariableRef& ref, Access access, uint8_t subOp = 0);
// The address of a variable ("@" before it).
void CompileVariableAddress(const VariableRef& ref);

}  // namespace compiler
