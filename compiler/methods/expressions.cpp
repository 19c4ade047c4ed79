#include "compiler/methods/expressions.h"

#include <optional>

#include "compiler/core/constant_resolver.h"
#include "compiler/core/object_members.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/calls.h"
#include "compiler/methods/strings.h"
#include "compiler/methods/variables.h"

namespace compiler {

namespace {

constexpr int TermLevel = -1;
constexpr int TopLevel = 11;               // condition ? value : value
constexpr uint8_t AssignmentLimit = 0x3E;  // binary operators below this bytecode combine with "="
constexpr uint32_t SignBit = 0x80000000;
constexpr uint32_t MaskForms = 128;
constexpr uint8_t MaskInvert = 0x20;
constexpr uint8_t MaskMinusOne = 0x40;
// Parentheses, unary operators and nested calls recurse; deeper nesting than this is refused
// instead of exhausting the machine's stack.
constexpr uint32_t TermNestingLimit = 256;

struct ExpressionState {
  uint32_t TermNesting;
};
ExpressionState Expressions;

struct NestedTerm {
  NestedTerm() {
    if (Expressions.TermNesting == TermNestingLimit) ErrorAbort("Expression is too complex");
    Expressions.TermNesting++;
  }
  ~NestedTerm() { Expressions.TermNesting--; }
  NestedTerm(const NestedTerm&) = delete;
  NestedTerm& operator=(const NestedTerm&) = delete;
};

bool IsOperator(const Element& element, uint8_t code) {
  return element.Type == TypeBinary && OperatorCodeOf(element.Value) == code;
}

bool IsPostNot(const Element& element) {
  return element.Type == TypeUnary && OperatorCodeOf(element.Value) == OpBitNot;
}

// ---- Constants.

void EmitBigEndian(uint32_t value, uint32_t bytes) {
  while (bytes-- > 0) EmitByte(value >> (8 * bytes) & 0xFF);
}

// The pattern of a mask form m: 2 to the power of bits 0-4, minus 1 when bit 6 is set, inverted
// when bit 5 is set.
constexpr uint32_t MaskPattern(uint32_t m) {
  uint32_t pattern = 1u << (m & 31);
  if (m & MaskMinusOne) pattern--;
  if (m & MaskInvert) pattern = ~pattern;
  return pattern;
}

std::optional<uint32_t> MaskForm(uint32_t value) {
  for (uint32_t m = 0; m < MaskForms; m++) {
    if (MaskPattern(m) == value) return m;
  }
  return std::nullopt;
}

// ---- Terms.

void CompileOperand(int level);

// "-" directly before a numeric constant or a constant name: the negated constant.
bool FoldNegation() {
  Element next = GetElement();
  if (next.Type == TypeConInt) {
    EmitConstant(0u - next.Value);
    return true;
  }
  if (next.Type == TypeConFloat) {
    EmitConstant(next.Value ^ SignBit);
    return true;
  }
  BackElement();
  return false;
}

void ConstantTerm() {
  ExpectElement(TypeLeftParen);
  EmitConstant(GetConstant(0).Value);
  ExpectElement(TypeRightParen);
}

// FLOAT, ROUND and TRUNC hand the rest of the expression, from the word on, to the resolver.
void ResolvedTerm() {
  BackElement();
  EmitConstant(GetConstant(0).Value);
}

void ObjectTerm(const Element& object) {
  if (!CheckElement(TypePound)) return CompileCall(BcFrameResult, object);
  EmitConstant(FindObjMember(MemberConstant, object.Value >> 8 & 0xFF).Value);
}

void BuiltinFunctionTerm(uint32_t value) {
  CompileArgumentList(value >> 8);
  EmitByte(value & 0xFF);
}

void AddressTerm() {
  Element next = GetElement();
  if (next.Type == TypeMethod || next.Type == TypeObject) return CompileMethodPointer(next);
  VariableRef ref;
  if (!ParseVariable(next, ref)) ErrorAbort("Expected a variable");
  CompileVariableAddress(ref);
}

void PreStepTerm(uint8_t subOp) {
  CompileVariable(ExpectVariable(), Access::Operation, subOp);
}

struct Suffix {
  uint8_t Type;
  uint8_t SubOp;
};

constexpr Suffix TermSuffixes[] = {
    {TypeIncrement, SubPostInc},
    {TypeDecrement, SubPostDec},
    {TypeTilde, SubPostClear},
    {TypeTildeTilde, SubPostSet},
};

// A variable, read or changed in place by what follows it.
void VariableTerm(const Element& element) {
  VariableRef ref;
  if (!ParseVariable(element, ref)) ErrorAbort("Expected an expression term");
  Element next = GetElement();
  for (const Suffix& suffix : TermSuffixes) {
    if (next.Type == suffix.Type) return CompileVariable(ref, Access::Operation, suffix.SubOp);
  }
  if (IsPostNot(next)) return CompileVariable(ref, Access::Operation, SubPostNot);
  if (next.Type == TypeAssign) {
    CompileExpression();
    return CompileVariable(ref, Access::Operation, SubAssignKeep);
  }
  if (CheckAssignmentOperator(next)) {
    CompileExpression();
    return CompileVariable(ref, Access::Operation, OperatorBytecode(next.Value) * 4 + 3);
  }
  BackElement();
  CompileVariable(ref, Access::Read);
}

using TermHandler = void (*)(const Element& element);

struct TermKind {
  uint8_t Type;
  TermHandler Handler;
};

constexpr TermKind TermKinds[] = {
    {TypeConInt, [](const Element& e) { EmitConstant(e.Value); }},
    {TypeConFloat, [](const Element& e) { EmitConstant(e.Value); }},
    {TypeConstant, [](const Element&) { ConstantTerm(); }},
    {TypeFloat, [](const Element&) { ResolvedTerm(); }},
    {TypeRound, [](const Element&) { ResolvedTerm(); }},
    {TypeTrunc, [](const Element&) { ResolvedTerm(); }},
    {TypeString, [](const Element&) { CompileString(); }},
    {TypeBackslash, [](const Element&) { CompileTrappedCall(BcFrameTrapResult); }},
    {TypeObject, [](const Element& e) { ObjectTerm(e); }},
    {TypeMethod, [](const Element& e) { CompileCall(BcFrameResult, e); }},
    {TypeTilde, [](const Element& e) { CompileCall(BcFrameResult, e); }},
    {TypeLookup, [](const Element& e) { CompileLookup(e.Value); }},
    {TypeBuiltinMath, [](const Element& e) { EmitByte(e.Value); }},
    {TypeBuiltinFunc, [](const Element& e) { BuiltinFunctionTerm(e.Value); }},
    {TypeAt, [](const Element&) { AddressTerm(); }},
    {TypeIncrement, [](const Element&) { PreStepTerm(SubPreInc); }},
    {TypeDecrement, [](const Element&) { PreStepTerm(SubPreDec); }},
};

void CompileTerm(const Element& element) {
  for (const TermKind& kind : TermKinds) {
    if (kind.Type == element.Type) return kind.Handler(element);
  }
  VariableTerm(element);
}

void CompileUnary(uint32_t word) {
  CompileOperand(OperatorPrecedence(word) - 1);
  EmitByte(OperatorBytecode(word));
}

void CompileTermLevel();

void CompileNestedTerm() {
  Element element = GetElement();
  while (IsOperator(element, OpAdd)) element = GetElement();
  if (IsOperator(element, OpSubtract)) {
    if (FoldNegation()) return;
    element = {TypeUnary, NegateOperator, false};
  }
  if (element.Type == TypeAtAt) {
    CompileTermLevel();
    EmitByte(BcAtAt);
    EmitByte(0);
  } else if (element.Type == TypeUnary) {
    CompileUnary(element.Value);
  } else if (element.Type == TypeLeftParen) {
    CompileExpression();
    ExpectElement(TypeRightParen);
  } else {
    CompileTerm(element);
  }
}

void CompileTermLevel() {
  NestedTerm nested;
  CompileNestedTerm();
}

// "?" after the condition: the two values and the choice.
void CompileChoice() {
  CompileExpression();
  ExpectElement(TypeColon);
  CompileExpression();
  EmitByte(BcTernary);
}

// Operands of level - 1 joined by the binary operators of level, left to right. Returns the
// element that ends them, read and backed up. The element after a first operand that is not a
// term is the one that ended the level below, just backed up there: this level takes it from
// there instead of reading it again, which would change nothing.
Element CompileLevel(int level) {
  bool read = level == 0;  // the element is read here and not yet backed up
  Element element;
  if (read) {
    CompileTermLevel();
    element = GetElement();
  } else {
    element = CompileLevel(level - 1);
  }
  for (;;) {
    bool binary = element.Type == TypeBinary && OperatorPrecedence(element.Value) == level;
    bool choice = element.Type == TypeQuestion && level == TopLevel;
    if (!binary && !choice) {
      if (read) BackElement();
      return element;
    }
    if (!read) GetElement();
    if (choice) {
      CompileChoice();
      return element;
    }
    CompileOperand(level - 1);
    EmitByte(OperatorBytecode(element.Value));
    element = GetElement();
    read = true;
  }
}

// An expression of levels 0 to level; a single term for TermLevel.
void CompileOperand(int level) {
  if (level == TermLevel) {
    CompileTermLevel();
  } else {
    CompileLevel(level);
  }
}

}  // namespace

void CompileExpression() {
  CompileLevel(TopLevel);
}

void EmitConstant(uint32_t value) {
  if (value == 0xFFFFFFFF || value <= 1) {
    EmitByte((BcConZero + value) & 0xFF);  // -1, 0 and 1 have opcodes of their own
  } else if (value < 0x100) {
    EmitByte(BcConByte);
    EmitByte(value);
  } else if (value < 0x200) {
    EmitByte(BcConByte256);
    EmitByte(value & 0xFF);
  } else if (~value < 0x100) {
    EmitByte(BcConNotByte);
    EmitByte(~value);
  } else if (std::optional<uint32_t> m = MaskForm(value)) {
    EmitByte(BcConMask);
    EmitByte(*m);
  } else if (value < 0x10000) {
    EmitByte(BcConWord);
    EmitBigEndian(value, 2);
  } else if (~value < 0x10000) {
    EmitByte(BcConNotWord);
    EmitBigEndian(~value, 2);
  } else {
    EmitByte(BcConLong);
    EmitBigEndian(value, 4);
  }
}

void EmitPacked(uint32_t value) {
  for (;;) {
    uint32_t rest = value >> 7;
    EmitByte((value & 0x7F) | (rest != 0 ? 0x80 : 0));
    if (rest == 0) return;
    value = rest;
  }
}

void CompileArgumentList(uint32_t count) {
  ExpectElement(TypeLeftParen);
  for (uint32_t i = 0; i < count; i++) {
    if (i > 0) ExpectElement(TypeComma);
    CompileExpression();
  }
  ExpectElement(TypeRightParen);
}

bool CheckAssignmentOperator(const Element& op) {
  if (op.Type != TypeBinary || OperatorBytecode(op.Value) >= AssignmentLimit) return false;
  return CheckElement(TypeEqual);
}

}  // namespace compiler
