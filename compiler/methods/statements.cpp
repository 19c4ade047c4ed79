/*
 * Compiles one statement, chosen by the type of its first element. Types listed in StatementKinds
 * go to their handler; the others must start a variable, and the operator after it decides between
 * a write and an operation in place. Prefix operators and the parenthesised math forms end in
 * InPlace, which reads the variable itself. A value to store or combine is compiled before the
 * variable's access code.
 */
#include "compiler/core/symbol_types.h"
#include "compiler/methods/blocks.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/calls.h"
#include "compiler/methods/expressions.h"
#include "compiler/methods/variables.h"

namespace compiler {

namespace {

void InPlace(uint8_t subOp) {
  CompileVariable(ExpectVariable(), Access::Operation, subOp);
}

// SQRT, RNDF or RNDR of a variable in parentheses, applied in place.
void MathStatement(uint32_t bytecode) {
  ExpectElement(TypeLeftParen);
  // The sub-operation is the bytecode times 4; the assignment form in VariableStatement adds 1, so
  // a bytecode of 5 gives 20 here and 21 there. Bytecodes must stay below 64 to fit the byte.
  InPlace(bytecode * 4);
  ExpectElement(TypeRightParen);
}

// The low byte of value is the bytecode and the rest goes to CompileArgumentList: 0x0234 passes 2
// and emits 0x34 after the arguments.
void ProcedureStatement(uint32_t value) {
  CompileArgumentList(value >> 8);
  EmitByte(value & 0xFF);
}

// A unary operator before a variable applies in place; so does a "-", as the negation.
void UnaryStatement(uint32_t word) {
  InPlace(OperatorBytecode(word) * 4);
}

void VariableStatement(const Element& first);

void BinaryStatement(const Element& first) {
  if (OperatorCodeOf(first.Value) == OpSubtract) return UnaryStatement(NegateOperator);
  VariableStatement(first);
}

// A constant stored by "~" (0) and "~~" (-1) after a variable.
struct Store {
  uint8_t Type;
  uint8_t Constant;
};

constexpr Store Stores[] = {{TypeTilde, BcConZero}, {TypeTildeTilde, BcConNeg1}};

struct Step {
  uint8_t Type;
  uint8_t SubOp;
};

constexpr Step Steps[] = {{TypeIncrement, SubInc}, {TypeDecrement, SubDec}};

// A variable and the operator after it.
void VariableStatement(const Element& first) {
  VariableRef ref;
  // ParseVariable passes over the brackets and leaves no code, so the operator can be read before
  // the access is chosen; CompileVariable goes back to the brackets for the real code.
  if (!ParseVariable(first, ref)) ErrorAbort("Expected an instruction or variable");
  Element next = GetElement();
  for (const Step& step : Steps) {
    if (next.Type == step.Type) return CompileVariable(ref, Access::Operation, step.SubOp);
  }
  for (const Store& store : Stores) {
    if (next.Type != store.Type) continue;
    EmitByte(store.Constant);
    return CompileVariable(ref, Access::Write);
  }
  if (next.Type == TypeUnary && OperatorCodeOf(next.Value) == OpBitNot) {
    return CompileVariable(ref, Access::Operation, SubNotAfterStatement);
  }
  if (next.Type == TypeAssign) {
    CompileExpression();
    return CompileVariable(ref, Access::Write);
  }
  if (CheckAssignmentOperator(next)) {
    CompileExpression();
    return CompileVariable(ref, Access::Operation, OperatorBytecode(next.Value) * 4 + 1);
  }
  // The element after the variable has been read by now, so the span is set back to the variable
  // itself.
  SetSpan(ref.Span);
  ErrorAbort("Variable needs an operator");
}

using StatementHandler = void (*)(const Element& first);

struct StatementKind {
  uint8_t Type;
  StatementHandler Handler;
};

// A leading TypeTilde starts a call; it stores 0 only after a variable, in VariableStatement.
constexpr StatementKind StatementKinds[] = {
    {TypeBackslash, [](const Element&) { CompileTrappedCall(BcFrameTrap); }},
    {TypeObject, [](const Element& e) { CompileCall(BcFrame, e); }},
    {TypeMethod, [](const Element& e) { CompileCall(BcFrame, e); }},
    {TypeTilde, [](const Element& e) { CompileCall(BcFrame, e); }},
    {TypeNextQuit, [](const Element& e) { CompileNextQuit(e.Value); }},
    {TypeReturn, [](const Element& e) { CompileReturn(e.Value); }},
    {TypeBuiltinMath, [](const Element& e) { MathStatement(e.Value); }},
    {TypeBuiltinProc, [](const Element& e) { ProcedureStatement(e.Value); }},
    {TypeIncrement, [](const Element&) { InPlace(SubInc); }},
    {TypeDecrement, [](const Element&) { InPlace(SubDec); }},
    {TypeUnary, [](const Element& e) { UnaryStatement(e.Value); }},
    {TypeBinary, BinaryStatement},
};

}  // namespace

void CompileStatement(const Element& first) {
  for (const StatementKind& kind : StatementKinds) {
    if (kind.Type == first.Type) return kind.Handler(first);
  }
  VariableStatement(first);
}

}  // namespace compiler
