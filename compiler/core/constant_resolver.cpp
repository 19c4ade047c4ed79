/*
 * Parses and evaluates a constant expression in one pass over the scanner's elements, leaving a
 * 32-bit value. Resolve clears the shared state and starts ResolveLevel at the top; each level
 * asks the one below for its operands, down to ResolveTerm, which leaves one value on a small
 * stack that the operators then consume. The first value or integer-only operator fixes the
 * expression as integer or floating-point, and mixing the two needs FLOAT, ROUND or TRUNC. An
 * undefined name turns evaluation off while parsing goes on. The element that ends the expression
 * is left unread for the caller.
 */
#include "compiler/core/constant_resolver.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/dat_state.h"
#include "compiler/core/float32.h"
#include "compiler/core/object_members.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

// Values waiting for an operator. A chain such as a + b + c never holds more than two; operands
// held back by parentheses or weaker operators are what fill the stack.
constexpr uint32_t StackLimit = 16;
// Precedence 0 minus 1: the operand of a tightest-binding unary operator such as ! is a single
// term.
constexpr int TermLevel = -1;
constexpr int TopLevel = 11;  // condition ? value : value
// Operator codes from here up have no Float function in the Operators table, so an operator that
// works in both modes needs a code below this one.
constexpr uint8_t FirstIntegerOnly = OpBitNot;
constexpr uint32_t IntegerTrue = 0xFFFFFFFF;
constexpr uint32_t FloatTrue = 0x3F800000;  // 1.0
constexpr uint32_t SignBit = 0x80000000;
constexpr uint32_t HubAddressMask = 0x000FFFFF;
constexpr uint32_t HubLabelCog = 0xFFF;  // cog field of a label defined in hub addressing
// Parentheses, conversions and unary operators nest by recursion; deeper nesting than this is
// refused like a full value stack instead of exhausting the machine's stack.
constexpr uint32_t TermNestingLimit = 256;

enum class Mode { Undecided, Integer, Float };

// The expression being resolved, and the span of the last one resolved.
struct ResolverState {
  uint8_t Flags;
  Mode CurrentMode;
  bool UndefinedMet;
  uint32_t Stack[StackLimit];
  uint32_t Depth;
  uint32_t TermNesting;
  SourceSpan ExpressionSpan;
};
// One instance, cleared by each Resolve, so GetConstant and GetIntConstant must not be called
// while another expression is being resolved; nested parts recurse through ResolveLevel instead.
ResolverState Resolver;

bool Allowed(uint8_t flag) {
  return (Resolver.Flags & flag) != 0;
}

void Push(uint32_t value) {
  if (Resolver.Depth == StackLimit) ErrorAbort("Expression is too complex");
  Resolver.Stack[Resolver.Depth++] = value;
}

// Needs Depth above 0, which holds after a term, because a term either leaves one value or aborts.
uint32_t& Top() {
  return Resolver.Stack[Resolver.Depth - 1];
}

// ---- Integer operators: 32-bit two's complement, wrapping, with no undefined behaviour.

int32_t Signed(uint32_t value) {
  return static_cast<int32_t>(value);
}
uint32_t IntegerBool(bool condition) {
  return condition ? IntegerTrue : 0;
}
// Shift counts wrap at 32, so a count of 33 shifts by 1. C++ leaves shifts of 32 or more undefined
// for a 32-bit value.
uint32_t Count(uint32_t y) {
  return y & 31;
}

void CheckDivisor(uint32_t y) {
  if (y == 0) ErrorAbort("Divide by zero");
}

// $80000000 / -1 wraps to $80000000, and its remainder is 0.
bool Wraps(uint32_t x, uint32_t y) {
  return x == SignBit && y == IntegerTrue;
}

uint32_t Divide(uint32_t x, uint32_t y) {
  CheckDivisor(y);
  // Division rounds towards zero: -7 / 2 gives -3, and Remainder gives -1. The wrapping case is
  // answered first because the C++ division would be undefined there.
  return Wraps(x, y) ? x : static_cast<uint32_t>(Signed(x) / Signed(y));
}

uint32_t Remainder(uint32_t x, uint32_t y) {
  CheckDivisor(y);
  return Wraps(x, y) ? 0 : static_cast<uint32_t>(Signed(x) % Signed(y));
}

uint32_t Scale(uint32_t x, uint32_t y) {
  CheckDivisor(y);
  // The quotient of x * 2^32 by y fits 32 bits only when x is below y, both unsigned. 1 and 2 give
  // 0x80000000; 2 and 2 would need a 33rd bit.
  if (x >= y) ErrorAbort("Division overflow");
  return static_cast<uint32_t>((static_cast<uint64_t>(x) << 32) / y);
}

uint32_t SignedShiftLeft(uint32_t x, uint32_t y) {
  // Each step copies bit 0 into the freed place, so 5 <~ 2 goes from 101 to 1011 to 10111, which
  // is 23.
  for (uint32_t i = 0; i < Count(y); i++) x = x << 1 | (x & 1);
  return x;
}

uint32_t Reverse(uint32_t x, uint32_t y) {
  // Unlike the shifts, the count is capped, not wrapped: 40 reverses all 32 bits. Bits of x above
  // the count are dropped, so 1 >< 4 is 8, and a count of 0 gives 0.
  uint32_t bits = std::min<uint32_t>(y, 32);
  uint32_t reversed = 0;
  for (uint32_t i = 0; i < bits; i++) reversed |= (x >> i & 1) << (bits - 1 - i);
  return reversed;
}

// ---- Floating-point operators on binary32 patterns.

uint32_t Checked(FloatResult result) {
  if (result.Overflow) ErrorAbort("Floating-point overflow");
  return result.Bits;
}

uint32_t FloatBool(bool condition) {
  return condition ? FloatTrue : 0;
}

// Comparisons and limits test the sign bit and zero-ness of x - y.
struct Difference {
  bool Negative;
  bool Zero;
};

Difference Compare(uint32_t x, uint32_t y) {
  // If the subtraction overflows, the comparison itself stops the compile.
  uint32_t d = Checked(FloatSubtract(x, y));
  return {(d & SignBit) != 0, d == 0};
}

using Evaluation = uint32_t (*)(uint32_t x, uint32_t y);  // y is 0 for unary operators

struct Operator {
  Evaluation Integer;
  Evaluation Float;  // null for integer-only operators
};

using Word = uint32_t;

// Indexed by operator code, so a row's position is its meaning; the numbers in the comments below
// are the codes.
constexpr Operator Operators[] = {
    // 0 negate, 1 absolute value
    {[](Word x, Word) { return 0 - x; }, [](Word x, Word) { return x ^ SignBit; }},
    {[](Word x, Word) { return Signed(x) < 0 ? 0 - x : x; },
     [](Word x, Word) { return x & ~SignBit; }},
    // 2 * 3 / 4 + 5 -
    {[](Word x, Word y) { return x * y; },
     [](Word x, Word y) { return Checked(FloatMultiply(x, y)); }},
    {Divide, [](Word x, Word y) { return Checked(FloatDivide(x, y)); }},
    {[](Word x, Word y) { return x + y; }, [](Word x, Word y) { return Checked(FloatAdd(x, y)); }},
    {[](Word x, Word y) { return x - y; },
     [](Word x, Word y) { return Checked(FloatSubtract(x, y)); }},
    // 6 #> 7 <#
    {[](Word x, Word y) { return Signed(x) >= Signed(y) ? x : y; },
     [](Word x, Word y) { return !Compare(x, y).Negative ? x : y; }},
    {[](Word x, Word y) { return Signed(x) <= Signed(y) ? x : y; },
     [](Word x, Word y) {
       Difference d = Compare(x, y);
       return d.Negative || d.Zero ? x : y;
     }},
    // 8 < 9 > 10 <> 11 == 12 <= 13 >=
    {[](Word x, Word y) { return IntegerBool(Signed(x) < Signed(y)); },
     [](Word x, Word y) { return FloatBool(Compare(x, y).Negative); }},
    {[](Word x, Word y) { return IntegerBool(Signed(x) > Signed(y)); },
     [](Word x, Word y) {
       Difference d = Compare(x, y);
       return FloatBool(!d.Negative && !d.Zero);
     }},
    {[](Word x, Word y) { return IntegerBool(x != y); },
     [](Word x, Word y) { return FloatBool(!Compare(x, y).Zero); }},
    {[](Word x, Word y) { return IntegerBool(x == y); },
     [](Word x, Word y) { return FloatBool(Compare(x, y).Zero); }},
    {[](Word x, Word y) { return IntegerBool(Signed(x) <= Signed(y)); },
     [](Word x, Word y) {
       Difference d = Compare(x, y);
       return FloatBool(d.Negative || d.Zero);
     }},
    {[](Word x, Word y) { return IntegerBool(Signed(x) >= Signed(y)); },
     [](Word x, Word y) { return FloatBool(!Compare(x, y).Negative); }},
    // 14 NOT
    {[](Word x, Word) { return IntegerBool(x == 0); },
     [](Word x, Word) { return FloatBool(x == 0); }},
    // 15 ! 16 >| 17 |<
    {[](Word x, Word) { return ~x; }, nullptr},
    {[](Word x, Word) { return static_cast<Word>(std::bit_width(x)); }, nullptr},
    {[](Word x, Word) { return Word{1} << Count(x); }, nullptr},
    // 18 -> 19 <- 20 >> 21 << 22 ~> 23 <~ 24 ><
    {[](Word x, Word y) { return std::rotr(x, static_cast<int>(Count(y))); }, nullptr},
    {[](Word x, Word y) { return std::rotl(x, static_cast<int>(Count(y))); }, nullptr},
    {[](Word x, Word y) { return x >> Count(y); }, nullptr},
    {[](Word x, Word y) { return x << Count(y); }, nullptr},
    {[](Word x, Word y) { return static_cast<Word>(Signed(x) >> Count(y)); }, nullptr},
    {SignedShiftLeft, nullptr},
    {Reverse, nullptr},
    // 25 &! 26 & 27 | 28 ^
    {[](Word x, Word y) { return x & ~y; }, nullptr},
    {[](Word x, Word y) { return x & y; }, nullptr},
    {[](Word x, Word y) { return x | y; }, nullptr},
    {[](Word x, Word y) { return x ^ y; }, nullptr},
    // 29 // 30 ** 31 */
    {Remainder, nullptr},
    {[](Word x, Word y) { return static_cast<Word>(static_cast<uint64_t>(x) * y >> 32); }, nullptr},
    {Scale, nullptr},
    // 32 AND 33 OR 34 XOR
    {[](Word x, Word y) { return IntegerBool(x != 0 && y != 0); }, nullptr},
    {[](Word x, Word y) { return IntegerBool(x != 0 || y != 0); }, nullptr},
    {[](Word x, Word y) { return IntegerBool((x != 0) != (y != 0)); }, nullptr},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(Operators) == OpLogicXor + 1);

// Once an undefined name has been met nothing is evaluated, so no error can come from it.
uint32_t Evaluate(uint8_t code, uint32_t x, uint32_t y) {
  if (Resolver.UndefinedMet) return 0;
  const Operator& op = Operators[code];
  // Float is not null here: OperatorMode has already refused integer-only operators in
  // floating-point mode.
  return Resolver.CurrentMode == Mode::Float ? op.Float(x, y) : op.Integer(x, y);
}

void ApplyUnary(uint8_t code) {
  Top() = Evaluate(code, Top(), 0);
}

void ApplyBinary(uint8_t code) {
  // The right operand was pushed last, so it comes off first, and the result replaces the left
  // one. For 10 - 3 the stack goes from 10, 3 to 7.
  uint32_t y = Resolver.Stack[--Resolver.Depth];
  Top() = Evaluate(code, Top(), y);
}

// ---- Mode rules.

void RequireMode(Mode mode, const char* message) {
  if (Resolver.CurrentMode != Mode::Undecided && Resolver.CurrentMode != mode) ErrorAbort(message);
  Resolver.CurrentMode = mode;
}

void IntegerMode() {
  RequireMode(Mode::Integer, "Integer not allowed in floating-point expression");
}

void FloatMode() {
  RequireMode(Mode::Float, "Floating-point not allowed in integer expression");
}

void OperatorMode(uint8_t code) {
  if (code >= FirstIntegerOnly) {
    RequireMode(Mode::Integer, "Integer operator not allowed in floating-point expression");
  }
}

void IntegerValue(uint32_t value) {
  IntegerMode();
  Push(value);
}

void FloatValue(uint32_t bits) {
  FloatMode();
  Push(bits);
}

// ---- Terms.

Element ResolveLevel(int level);
void ResolveOperand(int level);

bool IsOperator(const Element& element, uint8_t code) {
  return element.Type == TypeBinary && OperatorCodeOf(element.Value) == code;
}

Element WithLocalLabel(const Element& element) {
  // In a KASM2 operand a dot starts a local label; elsewhere the dot is passed on and refused as a
  // term.
  return element.Type == TypeDot && Allowed(AsmOperand) ? ReadLocalLabel() : element;
}

void UndefinedTerm() {
  SourceSpan name = CurrentSpan();
  Resolver.UndefinedMet = true;
  // The undefined name may stand for an object, so a following #name is read too; otherwise the #
  // would be left in the middle of the expression. An error is raised only after that, which is
  // why it needs the saved span to point at the first name.
  if (CheckElement(TypePound)) ExpectName("Expected a constant name");
  if (!Allowed(AllowUndefined)) {
    SetSpan(name);
    ErrorAbort("Undefined symbol");
  }
  // The placeholder keeps the stack in step with the operators. The mode is left alone, since the
  // kind of the value is not known.
  Push(0);
}

void DollarTerm() {
  if (!Allowed(AsmOperand)) ErrorAbort("\"$\" is not allowed here");
  // In hub mode $ is the position of the next object byte; in cog mode the origin is divided down
  // from bytes to longs, so 16 gives 4.
  IntegerValue(Dat.HubMode != 0 ? Interface.ObjLength : Dat.CogOrigin / 4);
}

void RegisterTerm(uint32_t address) {
  if (!Allowed(AsmOperand)) ErrorAbort("Register is not allowed here");
  IntegerValue(address);
}

// object#name: the constant imported from the object's file.
void ObjectConstant(uint32_t object) {
  ExpectElement(TypePound);
  // Bits 8 to 15 of the object's value select whose members are searched: 0x0203 selects 2.
  Symbol constant = FindObjMember(MemberConstant, object >> 8 & 0xFF);
  if (constant.Type == TypeConInt) return IntegerValue(constant.Value);
  FloatValue(constant.Value);
}

bool IsDatLabel(uint8_t type) {
  return type == TypeDatByte || type == TypeDatWord || type == TypeDatLong ||
         (type == TypeDatRes && Allowed(AsmOperand));
}

// A KASM2 operand uses a label's cog address when it has one.
uint32_t DatLabelValue(uint32_t value) {
  // The cog address is in the top 12 bits and the hub address in the low 20. A value of 0x01000400
  // gives 0x010 in an operand and 0x00400 elsewhere; 0xFFF00400 gives 0x00400 in both.
  bool cog = Allowed(AsmOperand) && value >> 20 != HubLabelCog;
  return cog ? value >> 20 : value & HubAddressMask;
}

void AddressTerm() {
  Element label = WithLocalLabel(GetElement());
  // @ takes the hub address even in an operand, where the bare label could give its cog address.
  if (IsDatLabel(label.Type)) return IntegerValue(label.Value & HubAddressMask);
  if (label.Type == TypeUndefined) return UndefinedTerm();
  ErrorAbort("Expected a DAT symbol");
}

// "(" expression ")" resolved in the given mode.
void Argument(Mode mode) {
  ExpectElement(TypeLeftParen);
  // Overwrites the mode of the surrounding expression, so both callers set theirs again
  // afterwards.
  Resolver.CurrentMode = mode;
  ResolveLevel(TopLevel);
  ExpectElement(TypeRightParen);
}

void FloatConversion() {
  // The result's kind is checked against the surrounding expression before Argument replaces the
  // mode; done later, FLOAT inside an integer expression would go unnoticed.
  FloatMode();
  Argument(Mode::Integer);
  Resolver.CurrentMode = Mode::Float;
  if (!Resolver.UndefinedMet) Top() = FloatFromInt(Top());
}

void IntegerConversion(uint8_t type) {
  IntegerMode();
  // Reading the argument moves the current span on, so the span of the word itself is kept for the
  // overflow error.
  SourceSpan word = CurrentSpan();
  Argument(Mode::Float);
  Resolver.CurrentMode = Mode::Integer;
  if (Resolver.UndefinedMet) return;
  FloatResult result = type == TypeRound ? FloatRound(Top()) : FloatTrunc(Top());
  if (result.Overflow) {
    SetSpan(word);
    ErrorAbort("Floating-point overflow");
  }
  Top() = result.Bits;
}

using TermHandler = void (*)(const Element& element);

struct TermKind {
  uint8_t Type;
  TermHandler Handler;
};

constexpr TermKind TermKinds[] = {
    {TypeConInt, [](const Element& e) { IntegerValue(e.Value); }},
    {TypeConFloat, [](const Element& e) { FloatValue(e.Value); }},
    {TypeFloat, [](const Element&) { FloatConversion(); }},
    {TypeRound, [](const Element& e) { IntegerConversion(e.Type); }},
    {TypeTrunc, [](const Element& e) { IntegerConversion(e.Type); }},
    {TypeUndefined, [](const Element&) { UndefinedTerm(); }},
    {TypeDollar, [](const Element&) { DollarTerm(); }},
    {TypeRegister, [](const Element& e) { RegisterTerm(e.Value); }},
    {TypeObject, [](const Element& e) { ObjectConstant(e.Value); }},
    {TypeAt, [](const Element&) { AddressTerm(); }},
};

// Pushes the value of a constant term; false when the element starts none.
bool ConstantTerm(const Element& element) {
  // Tested apart from the table because a TypeDatRes label counts only in a KASM2 operand.
  if (IsDatLabel(element.Type)) {
    IntegerValue(DatLabelValue(element.Value));
    return true;
  }
  for (const TermKind& kind : TermKinds) {
    if (kind.Type == element.Type) {
      kind.Handler(element);
      return true;
    }
  }
  return false;
}

void UnaryOperation(uint32_t word) {
  uint8_t code = OperatorCodeOf(word);
  OperatorMode(code);
  SourceSpan span = CurrentSpan();
  // The operand takes in the levels that bind tighter than the operator. NOT has precedence 8, so
  // NOT a == b resolves a == b, at level 7, before it is applied.
  ResolveOperand(OperatorPrecedence(word) - 1);
  SetSpan(span);
  ApplyUnary(code);
}

void ResolveNestedTerm();

void ResolveTerm() {
  if (Resolver.TermNesting == TermNestingLimit) ErrorAbort("Expression is too complex");
  Resolver.TermNesting++;
  ResolveNestedTerm();
  Resolver.TermNesting--;
}

void ResolveNestedTerm() {
  Element element = GetElement();
  while (IsOperator(element, OpAdd)) element = GetElement();
  element = WithLocalLabel(element);
  if (ConstantTerm(element)) return;
  if (IsOperator(element, OpSubtract)) element = {TypeUnary, NegateOperator, false};
  if (element.Type == TypeUnary) return UnaryOperation(element.Value);
  if (element.Type != TypeLeftParen) ErrorAbort("Expected a constant, unary operator, or \"(\"");
  ResolveLevel(TopLevel);
  ExpectElement(TypeRightParen);
}

// ---- Levels.

void ResolveChoice() {
  ResolveLevel(TopLevel);
  ExpectElement(TypeColon);
  ResolveLevel(TopLevel);
  uint32_t whenFalse = Resolver.Stack[--Resolver.Depth];
  uint32_t whenTrue = Resolver.Stack[--Resolver.Depth];
  // Both branches have been evaluated by now, so an error in the one not chosen still stops the
  // compile. 1 ? 5 : 6 leaves 1, 5, 6 on the stack, pops 6 and 5, and puts 5 in place of the 1.
  Top() = Top() != 0 ? whenTrue : whenFalse;
}

void BinaryOperation(uint32_t word, int level) {
  SourceSpan span = CurrentSpan();
  // Stopping one level lower makes equal operators group to the left: in 10 - 3 - 2 the operand of
  // the first minus is 3 alone, giving 7, and the loop in ResolveLevel then takes the 2 to give 5.
  ResolveOperand(level - 1);
  // An error from the evaluation, such as a division by zero, is reported at the operator.
  SetSpan(span);
  ApplyBinary(OperatorCodeOf(word));
}

// Resolves an expression of levels 0 to level; returns the element that ends it, read and backed
// up. The element after a first operand that is not a term is the one that ended the level
// below, just backed up there: this level takes it from there instead of reading it again,
// which would change nothing.
Element ResolveLevel(int level) {
  bool read = level == 0;  // the element is read here and not yet backed up
  Element element;
  if (read) {
    ResolveTerm();
    element = GetElement();
  } else {
    element = ResolveLevel(level - 1);
  }
  for (;;) {
    if (element.Type == TypeQuestion && level == TopLevel) {
      // The level below backed the element up, so it has to be consumed before reading on.
      if (!read) GetElement();
      ResolveChoice();
      // This is the question mark, not the element that ends the choice; callers that ask for the
      // top level ignore the result.
      return element;
    }
    if (element.Type == TypeBinary) OperatorMode(OperatorCodeOf(element.Value));
    if (element.Type != TypeBinary || OperatorPrecedence(element.Value) != level) {
      // Only the level that read the element puts it back. A second back-up would also return the
      // last element of the expression.
      if (read) BackElement();
      return element;
    }
    if (!read) GetElement();
    BinaryOperation(element.Value, level);
    element = GetElement();
    read = true;
  }
}

// An expression of levels 0 to level; a single term for TermLevel.
void ResolveOperand(int level) {
  if (level == TermLevel) {
    ResolveTerm();
  } else {
    ResolveLevel(level);
  }
}

Constant Resolve(uint8_t flags, Mode mode) {
  Resolver = ResolverState{};
  Resolver.Flags = flags;
  Resolver.CurrentMode = mode;
  // Reads ahead just to learn where the expression starts.
  GetElement();
  uint32_t start = Interface.ErrorStart;
  BackElement();
  ResolveLevel(TopLevel);
  // The terminator is already backed up: back up the last element and read it again, so that
  // the span ends with it and the terminator stays unread.
  BackElement();
  GetElement();
  Resolver.ExpressionSpan = {start, Interface.ErrorFinish};
  SetSpan(Resolver.ExpressionSpan);
  return {Top(), Resolver.CurrentMode == Mode::Float, Resolver.UndefinedMet};
}

}  // namespace

Constant GetConstant(uint8_t flags) {
  return Resolve(flags, Mode::Undecided);
}

// Starting in integer mode refuses a floating-point value even as the first term; TRUNC(1.5) still
// passes because its result is an integer.
Constant GetIntConstant(uint8_t flags) {
  return Resolve(flags, Mode::Integer);
}

// Lets a caller that has read further report an error on the expression itself. The span holds
// until the next GetConstant or GetIntConstant call.
void RestoreExpressionSpan() {
  SetSpan(Resolver.ExpressionSpan);
}

}  // namespace compiler
