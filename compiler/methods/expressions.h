// Brel2 statements and expressions compiled to interpreter bytecode.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/methods/strings.h"

namespace compiler {

// One statement that is not flow control (and NEXT, QUIT, RETURN, ABORT, which it hands to the
// block compiler); first is the line's first element, already read.
void CompileStatement(const Element& first);
// One expression from the current scan position; leaves one value on the interpreter stack.
void CompileExpression();

// Pushes a constant in its shortest form.
void EmitConstant(uint32_t value);
// A value of up to 17 bits in 7-bit groups, low group first, bit 7 set when more follow.
void EmitPacked(uint32_t value);

// "(", count expressions separated by ",", ")": the arguments of a built-in method.
void CompileArgumentList(uint32_t count);
// Whether op, the element after a variable, is a binary operator that combines with a following
// "=" into an in-place assignment; the "=" is consumed when it is.
bool CheckAssignmentOperator(const Element& op);

// Compiles a construct to move the scan past it, then drops its bytes: ObjLength and
// RecordStrings are restored.
template <class Construct>
void TrialCompile(Construct construct) {
  uint32_t length = Interface.ObjLength;
  bool record = Strings.RecordStrings;
  Strings.RecordStrings = false;
  construct();
  Interface.ObjLength = length;
  Strings.RecordStrings = record;
}

}  // namespace compiler
