/*
 * Runs the constant expression resolver on small texts and checks value, integer or float mode,
 * source span and errors. Most tests go through Resolve, which sets the global assembler state,
 * defines a fixed set of symbols, resolves one expression and reads one more element to see where
 * the resolver stopped. ExpectValue then judges expressions that must use up their whole text. The
 * expected numbers depend on the constants and symbols defined near the top, so a change there
 * affects several tables.
 */
#include "compiler/core/constant_resolver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "compiler/core/dat_state.h"
#include "compiler/core/symbol_types.h"
#include "tests/compiler/core/routine_support.h"

namespace {

using namespace compiler;

// Symbols that the source would define, entered under their stored names (qualifier bytes
// included).
void Define(const std::string& name, uint8_t type, uint32_t value) {
  // EnterSymbol takes the name from this buffer, so it has to be filled first. The extra byte
  // copies the terminating zero. Qualifier bytes count from 1, which keeps a zero out of the
  // middle of a stored name.
  std::memcpy(Symbols.EntryScratch, name.c_str(), name.size() + 1);
  EnterSymbol(type, value);
}

constexpr uint32_t TestObjLength = 0x400;
constexpr uint32_t TestCogOrigin = 0x80;         // cog long $20
// The scope number is 34. Its low five bits are 2 and the bits above them are 1, and each part is
// stored plus one, which gives the bytes 3 and 2.
constexpr uint32_t TestLocalScope = 1 << 5 | 2;  // qualifier bytes 3, 2

void DefineTestSymbols() {
  // A DAT label's value holds the cog address in its top 12 bits and the hub address in its low
  // 20. 0x01000456 therefore splits into $010 and $456, and $FFF in the cog part marks a label
  // that has only a hub address.
  Define("HUBLBL", TypeDatLong, 0xFFF00123);  // defined in hub addressing, hub $123
  Define("COGLBL", TypeDatByte, 0x01000456);  // cog $010, hub $456
  Define("RESLBL", TypeDatRes, 0x02000789);   // cog $020, hub $789
  Define("OBJ1", TypeObject, 2 << 8 | 5);     // file index 2: qualifier byte 3
  Define("LIMIT\x03", TypeObjConInt, 1000);
  // A decoy: the same constant name under another object's qualifier. If the resolver built the
  // wrong qualifier for OBJ1, LIMIT would come out as 7 and not 1000.
  Define("LIMIT\x01", TypeObjConInt, 7);
  Define("RATIO\x03", TypeObjConFloat, 0x3FC00000);
  Define("START\x03", TypeObjMethod, 1);
  Define("LOOP\x03\x02", TypeDatLong, 0x03000040);  // in the current local scope
  // Also a decoy: choosing the wrong scope would make .LOOP $050 in place of $030.
  Define("LOOP\x01\x01", TypeDatLong, 0x05000080);  // the same local name in the first scope
}

// When Error is set, the other fields say nothing about the expression, so the tests check Error
// before they read them.
struct Resolution {
  std::optional<test::Failure> Error;
  Constant Result;
  uint32_t Start;  // the span left on return
  uint32_t Finish;
  Element Next;  // the element after the expression
};

Resolution Resolve(const std::string& text, uint8_t flags = 0, bool integer = false,
                   uint8_t hub = 0) {
  Dat.HubMode = hub;
  Dat.CogOrigin = TestCogOrigin;
  Dat.LocalScope = TestLocalScope;
  Interface.ObjLength = TestObjLength;
  // Value initialisation gives the fields a defined content even if the run fails before they are
  // assigned.
  Resolution run{};
  run.Error = test::RunOn(text, [&] {
    DefineTestSymbols();
    run.Result = integer ? GetIntConstant(flags) : GetConstant(flags);
    // The span has to be copied before the GetElement call below, because reading another element
    // replaces it.
    run.Start = Interface.ErrorStart;
    run.Finish = Interface.ErrorFinish;
    run.Next = GetElement();
  });
  return run;
}

// A resolved expression that makes up the whole text: its span covers it and nothing is left.
void ExpectValue(const std::string& text, const Resolution& run, uint32_t value, bool isFloat) {
  // This assertion leaves only ExpectValue, so the calling loop goes on with its remaining cases.
  ASSERT_FALSE(run.Error) << text << ": " << run.Error->Message;
  EXPECT_EQ(run.Result.Value, value) << text << std::hex << " got 0x" << run.Result.Value;
  EXPECT_EQ(run.Result.IsFloat, isFloat) << text;
  EXPECT_FALSE(run.Result.UndefinedMet) << text;
  EXPECT_EQ(run.Start, text.find_first_not_of(' ')) << text;
  // The span must reach the very end of the text, so the texts given to this function must not
  // have trailing spaces.
  EXPECT_EQ(run.Finish, text.size()) << text;
  EXPECT_TRUE(run.Next.EndOfFile) << text;
}

struct ValueCase {
  std::string Text;
  uint32_t Value;
};

TEST(ConstantResolver, IntegerOperators) {
  const ValueCase cases[] = {
      {"-5", 0xFFFFFFFB},
      {"-$8000_0000", 0x80000000},
      {"||-7", 7},
      {"||$8000_0000", 0x80000000},
      {"-3 * 4", 0xFFFFFFF4},
      {"$10000 * $10001", 0x00010000},  // low 32 bits
      {"7 / 2", 3},
      {"-5 / 2", 0xFFFFFFFE},
      {"5 / -2", 0xFFFFFFFE},
      {"$8000_0000 / -1", 0x80000000},  // wraps
      {"-5 // 2", 0xFFFFFFFF},
      {"5 // -2", 1},
      {"$8000_0000 // -1", 0},
      {"$7FFF_FFFF + 1", 0x80000000},
      {"3 - 5", 0xFFFFFFFE},
      {"-3 #> 2", 2},
      {"3 #> -2", 3},
      {"-3 <# 2", 0xFFFFFFFD},
      {"$FFFF_FFFF <# 1", 0xFFFFFFFF},  // signed
      {"-1 < 0", 0xFFFFFFFF},
      {"2 < 1", 0},
      {"2 > 1", 0xFFFFFFFF},
      {"0 > -1", 0xFFFFFFFF},
      {"1 <> 2", 0xFFFFFFFF},
      {"1 <> 1", 0},
      {"3 == 3", 0xFFFFFFFF},
      {"3 == 4", 0},
      {"1 =< 1", 0xFFFFFFFF},
      {"2 <= 1", 0},
      {"1 => 2", 0},
      {"2 >= 2", 0xFFFFFFFF},
      {"NOT 0", 0xFFFFFFFF},
      {"NOT 5", 0},
      {"!0", 0xFFFFFFFF},
      {">| 0", 0},
      {">| 1", 1},
      {">|$FF", 8},
      {">| $8000_0000", 32},
      {"|< 5", 32},
      {"|< 37", 32},
      {"|< 31", 0x80000000},
      {"$1234_5678 -> 8", 0x78123456},
      {"$1234_5678 -> 40", 0x78123456},
      {"$1234_5678 <- 4", 0x23456781},
      {"$8000_0000 >> 31", 1},
      {"-1 >> 32", 0xFFFFFFFF},
      {"1 << 33", 2},
      {"-16 ~> 2", 0xFFFFFFFC},
      {"$8000_0000 ~> 31", 0xFFFFFFFF},
      {"%1 <~ 3", 15},
      {"%10 <~ 2", 8},
      {"1 <~ 32", 1},
      {"5 >< 4", 10},
      {"1 >< 0", 0},
      {"$F0 >< 8", 0x0F},
      {"1 >< 32", 0x80000000},
      {"1 >< 100", 0x80000000},
      {"3 >< -1", 0xC0000000},  // the count is unsigned
      {"$FF &! $0F", 0xF0},
      {"$FF & $0F", 0x0F},
      {"$F0 | $0F", 0xFF},
      {"$FF ^ $0F", 0xF0},
      {"2 ** 3", 0},
      {"$8000_0000 ** 2", 1},
      {"-1 ** -1", 0xFFFFFFFE},  // unsigned
      {"1 */ 2", 0x80000000},
      {"$FFFF_FFFE */ $FFFF_FFFF", 0xFFFFFFFE},
      {"1 AND 2", 0xFFFFFFFF},
      {"1 AND 0", 0},
      {"0 OR 5", 0xFFFFFFFF},
      {"0 OR 0", 0},
      {"1 XOR 2", 0},
      {"1 XOR 0", 0xFFFFFFFF},
  };
  for (const ValueCase& c : cases) ExpectValue(c.Text, Resolve(c.Text), c.Value, false);
}

TEST(ConstantResolver, PrecedenceAndAssociativity) {
  // Shifts bind tighter than addition, unlike in C: 1 << 2 + 1 is 4 + 1 = 5. Limits come after
  // addition, so 2 + 3 #> 10 compares 5 with 10. Unary minus takes just its term, which makes -$10
  // >> 4 a shift of $FFFF_FFF0. ROUND moves halves away from zero, so 2.5 gives 3 and -2.5 gives
  // -3.
  const ValueCase cases[] = {
      {"1 + 2 * 3", 7},
      {"2 * 3 + 1", 7},
      {"(1 + 2) * 3", 9},
      {"10 - 4 - 3", 3},
      {"100 / 10 / 5", 2},
      {"1 << 2 + 1", 5},
      {"$F0 | $0F & 3", 0xF3},
      {"2 + 3 #> 10", 10},
      {"1 + 1 == 2", 0xFFFFFFFF},
      {"NOT 1 == 2", 0xFFFFFFFF},  // NOT takes the comparison
      {"NOT 0 AND 0", 0},          // AND takes the NOT
      {"1 < 2 AND 3 < 4", 0xFFFFFFFF},
      {"1 OR 0 AND 0", 0xFFFFFFFF},
      {"-$10 >> 4", 0x0FFFFFFF},  // unary operators take one term
      {"!5 + 1", 0xFFFFFFFB},
      {"- -5", 5},
      {"+ + 5", 5},
      {"-+5", 0xFFFFFFFB},
      {"1 ? 2 : 3", 2},
      {"0 ? 2 : 3", 3},
      {"1 + 1 ? 10 : 20", 10},
      {"0 ? 2 : 3 + 4", 7},
      {"1 ? 0 ? 4 : 5 : 6", 5},
      {"0 ? 1 : 1 ? 7 : 8", 7},
      {"\"A\" + 1", 66},
      {"TRUE", 0xFFFFFFFF},
      {"ROUND(2.5)", 3},
      {"ROUND(-2.5)", 0xFFFFFFFD},
      {"TRUNC(-2.7)", 0xFFFFFFFE},
      {"ROUND(0.49)", 0},
      {"ROUND(1.0 / 4.0 + 0.25)", 1},
      {"ROUND(FLOAT(7) / 2.0)", 4},
      {"TRUNC(2.5) + 1", 3},
      {"ROUND(1.0) ? 2 : 3", 2},
  };
  // The expected mode is integer even for the cases with floating-point parts, because ROUND and
  // TRUNC turn those into integers.
  for (const ValueCase& c : cases) ExpectValue(c.Text, Resolve(c.Text), c.Value, false);
}

TEST(ConstantResolver, FloatingPointOperators) {
  // In this mode true is 1.0 (0x3F800000) and not all ones. Conditions and NOT look at the bit
  // pattern, so -0.0 counts as true, whereas "==" compares numbers and finds 0.0 equal to -0.0.
  // The argument of FLOAT is still integer arithmetic: 7 / 2 is 3 before it becomes 3.0.
  const ValueCase cases[] = {
      {"1.5", 0x3FC00000},
      {"123.456", 0x42F6E97A},
      {"0.1", 0x3DCCCCCD},
      {"PI", 0x40490FDB},
      {"-1.5", 0xBFC00000},
      {"-0.0", 0x80000000},
      {"||-1.5", 0x3FC00000},
      {"1.5 * 2.0", 0x40400000},
      {"FLOAT(3) / 2.0", 0x3FC00000},
      {"1.0 + 2.0", 0x40400000},
      {"1.0 - 3.0", 0xC0000000},
      {"1e-20 * 1e-20", 0x000116C2},  // subnormal without error
      {"1.0 #> 2.0", 0x40000000},
      {"2.0 #> 1.0", 0x40000000},
      {"1.0 <# 2.0", 0x3F800000},
      {"2.0 <# 1.0", 0x3F800000},
      {"1.0 < 2.0", 0x3F800000},
      {"2.0 < 1.0", 0},
      {"2.0 > 1.0", 0x3F800000},
      {"1.0 > 1.0", 0},
      {"1.0 <> 2.0", 0x3F800000},
      {"1.0 <> 1.0", 0},
      {"1.0 == 1.0", 0x3F800000},
      {"0.0 == -0.0", 0x3F800000},
      {"1.0 =< 1.0", 0x3F800000},
      {"2.0 <= 1.0", 0},
      {"1.0 => 2.0", 0},
      {"1.0 >= 1.0", 0x3F800000},
      {"NOT 0.0", 0x3F800000},
      {"NOT 1.0", 0},
      {"NOT -0.0", 0},  // the pattern $80000000 is not all zero
      {"FLOAT(0)", 0},
      {"FLOAT(-1)", 0xBF800000},
      {"FLOAT($8000_0000)", 0xCF000000},
      {"FLOAT(7 / 2)", 0x40400000},  // integer inside
      {"FLOAT(1 << 4) * 0.5", 0x41000000},
      {"FLOAT(ROUND(2.5))", 0x40400000},
      {"1.0 ? 2.0 : 3.0", 0x40000000},
      {"0.0 ? 2.0 : 3.0", 0x40400000},
      {"-0.0 ? 2.0 : 3.0", 0x40000000},
  };
  for (const ValueCase& c : cases) ExpectValue(c.Text, Resolve(c.Text), c.Value, true);
}

TEST(ConstantResolver, IntegerExpressionsAcceptConversions) {
  const ValueCase cases[] = {
      {"7", 7},
      {"ROUND(1.5)", 2},
      {"TRUNC(PI) * 2", 6},
  };
  for (const ValueCase& c : cases) {
    // Passing true selects GetIntConstant, which still accepts floating-point numbers inside a
    // conversion: TRUNC(PI) * 2 is 3 * 2 = 6.
    ExpectValue(c.Text, Resolve(c.Text, 0, true), c.Value, false);
  }
}

TEST(ConstantResolver, AssemblerOperandTerms) {
  struct Case {
    std::string Text;
    uint8_t Flags;
    uint8_t Hub;
    uint32_t Value;
    bool IsFloat;
  };
  // "$" is the object length in hub mode and the cog origin in longs otherwise, $80 / 4 = $20. A
  // label in an operand gives its cog address unless it has only a hub address, and "@" selects
  // the hub address in either case. Without AsmOperand a plain DAT label gives its hub address as
  // well, so COGLBL is $010 or $456 depending on the flag.
  const Case cases[] = {
      {"$", AsmOperand, 1, TestObjLength, false},
      {"$", AsmOperand, 0, TestCogOrigin / 4, false},
      {"$ + 1", AsmOperand, 0, TestCogOrigin / 4 + 1, false},
      {"PA", AsmOperand, 0, 0x1F6, false},
      {"INB - PA", AsmOperand, 0, 9, false},
      {"HUBLBL", AsmOperand, 0, 0x123, false},
      {"COGLBL", AsmOperand, 0, 0x010, false},
      {"COGLBL", 0, 0, 0x456, false},
      {"@COGLBL", AsmOperand, 0, 0x456, false},
      {"@COGLBL", 0, 0, 0x456, false},
      {"RESLBL", AsmOperand, 0, 0x020, false},
      {"@RESLBL", AsmOperand, 0, 0x789, false},
      {".LOOP", AsmOperand, 0, 0x030, false},
      {".loop + 1", AsmOperand, 0, 0x031, false},
      {"@.loop", AsmOperand, 0, 0x040, false},
      {"OBJ1#LIMIT", 0, 0, 1000, false},
      {"OBJ1 # LIMIT / 10", 0, 0, 100, false},
      {"OBJ1#RATIO * 2.0", 0, 0, 0x40400000, true},
  };
  for (const Case& c : cases) {
    ExpectValue(c.Text, Resolve(c.Text, c.Flags, false, c.Hub), c.Value, c.IsFloat);
  }
}

TEST(ConstantResolver, UndefinedNamesWithAllowUndefined) {
  struct Case {
    std::string Text;
    uint8_t Flags;
    bool IsFloat;
  };
  // Once an undefined name has been met, operators are no longer evaluated, so UNKNOWN / 0 is no
  // division error. An operation completed before the name still fails, as "1 / 0 + UNKNOWN" in
  // the error table shows. The name does not settle the mode either, so a later 1.5 may still make
  // the expression floating-point.
  const Case cases[] = {
      {"UNKNOWN / 0", AllowUndefined, false},
      {"2 */ UNKNOWN", AllowUndefined, false},
      {"UNKNOWN + 1.5", AllowUndefined, true},  // the name leaves the mode undecided
      {"UNKNOWN#CONST + 1", AllowUndefined, false},
      {"ROUND(1.0 ? 1e30 : UNKNOWN)", AllowUndefined, false},  // ROUND is not evaluated
      {"FLOAT(UNKNOWN)", AllowUndefined, true},
      {"@UNKNOWN", AllowUndefined | AsmOperand, false},
      {".UNKNOWN", AllowUndefined | AsmOperand, false},
  };
  for (const Case& c : cases) {
    Resolution run = Resolve(c.Text, c.Flags);
    ASSERT_FALSE(run.Error) << c.Text << ": " << run.Error->Message;
    // The value itself is left unchecked, as it has no meaning while a name is undefined; callers
    // have this flag to tell them.
    EXPECT_TRUE(run.Result.UndefinedMet) << c.Text;
    EXPECT_EQ(run.Result.IsFloat, c.IsFloat) << c.Text;
    EXPECT_TRUE(run.Next.EndOfFile) << c.Text;
  }
}

// 1+(1+(...(1+1)...)) with the given number of additions keeps additions + 1 values pending.
std::string NestedAdditions(int additions) {
  std::string text;
  // Both loops start at 1 because the innermost "1+1" supplies one addition without parentheses.
  // Three additions give "1+(1+(1+1))", which is 4, so the value is always additions + 1.
  for (int i = 1; i < additions; i++) text += "1+(";
  text += "1+1";
  for (int i = 1; i < additions; i++) text += ")";
  return text;
}

TEST(ConstantResolver, SixteenPendingValuesFit) {
  std::string text = NestedAdditions(15);
  ExpectValue(text, Resolve(text), 16, false);
  // Parentheses alone leave no values pending, so this tests the separate nesting limit: 255
  // levels pass, and the error table shows the 256th refused at character 255.
  std::string deep = std::string(255, '(') + "7" + std::string(255, ')');
  ExpectValue(deep, Resolve(deep), 7, false);
}

TEST(ConstantResolver, Errors) {
  struct Case {
    std::string Text;
    uint8_t Flags;
    bool Integer;  // GetIntConstant
    const char* Message;
    uint32_t Start;
    uint32_t Finish;
  };
  const char* const noTerm = "Expected a constant, unary operator, or \"(\"";
  const char* const intInFloat = "Integer not allowed in floating-point expression";
  const char* const floatInInt = "Floating-point not allowed in integer expression";
  const char* const intOperator = "Integer operator not allowed in floating-point expression";
  const char* const overflow = "Floating-point overflow";
  // An arithmetic error is reported at the operator or conversion name, a mode error at the
  // element that does not fit, and a missing element at the place where it was expected.
  // NestedAdditions(16) has 15 groups of "1+(", 45 characters, followed by "1+1", so its
  // seventeenth value is character 47.
  const Case cases[] = {
      {"1 / 0", 0, false, "Divide by zero", 2, 3},
      {"1 // 0", 0, false, "Divide by zero", 2, 4},
      {"1 */ 0", 0, false, "Divide by zero", 2, 4},
      {"0 */ 0", 0, false, "Divide by zero", 2, 4},
      {"2 */ 2", 0, false, "Division overflow", 2, 4},
      {"-1 */ 1", 0, false, "Division overflow", 3, 5},     // unsigned
      {"0 ? 1 / 0 : 3", 0, false, "Divide by zero", 6, 7},  // both branches are evaluated
      {"1 / 0 + UNKNOWN", AllowUndefined, false, "Divide by zero", 2, 3},
      {"1.0 / 0.0", 0, false, overflow, 4, 5},
      {"3.0e38 * 2.0", 0, false, overflow, 7, 8},
      {"3.0e38 + 3.0e38", 0, false, overflow, 7, 8},
      {"3.0e38 < -3.0e38", 0, false, overflow, 7, 8},
      {"-3.0e38 #> 3.0e38", 0, false, overflow, 8, 10},
      {"TRUNC(2147483648.0)", 0, false, overflow, 0, 5},
      {"ROUND(-2147483648.0)", 0, false, overflow, 0, 5},
      {"1 + ROUND(1e10)", 0, false, overflow, 4, 9},
      {"1.5 + 2", 0, false, intInFloat, 6, 7},
      {"1.0 + ROUND(1.0)", 0, false, intInFloat, 6, 11},
      {"ROUND(1)", 0, false, intInFloat, 6, 7},
      {"1.0 + OBJ1#LIMIT", 0, false, intInFloat, 11, 16},
      {"2 + 1.5", 0, false, floatInInt, 4, 7},
      {"1 + FLOAT(1)", 0, false, floatInInt, 4, 9},
      {"FLOAT(1.5)", 0, false, floatInInt, 6, 9},
      {"1 + UNKNOWN + 1.5", AllowUndefined, false, floatInInt, 14, 17},
      {"1.5", 0, true, floatInInt, 0, 3},
      {"FLOAT(1)", 0, true, floatInInt, 0, 5},
      {"1.0 >> 1", 0, false, intOperator, 4, 6},
      {"1.0 AND 2.0", 0, false, intOperator, 4, 7},
      {"1.0 + !1", 0, false, intOperator, 6, 7},
      {"!1.0", 0, false, floatInInt, 1, 4},  // "!" made the expression integer
      {"FLOAT 1", 0, false, "Expected \"(\"", 6, 7},
      {"FLOAT(1", 0, false, "Expected \")\"", 7, 7},
      {"(1 + 2", 0, false, "Expected \")\"", 6, 6},
      {"1 ? 2", 0, false, "Expected \":\"", 5, 5},
      {"1 ? 2 , 3", 0, false, "Expected \":\"", 6, 7},
      {"", 0, false, noTerm, 0, 0},
      {"1 +", 0, false, noTerm, 3, 3},
      {"*2", 0, false, noTerm, 0, 1},
      {")", 0, false, noTerm, 0, 1},
      {"RESULT", 0, false, noTerm, 0, 6},
      {"RESLBL", 0, false, noTerm, 0, 6},  // a RES label only in an assembler operand
      {".LOOP", 0, false, noTerm, 0, 1},
      {"UNKNOWN / 0", 0, false, "Undefined symbol", 0, 7},
      {"1 + UNKNOWN", 0, false, "Undefined symbol", 4, 11},
      {"UNKNOWN#X", 0, false, "Undefined symbol", 0, 7},
      {".UNKNOWN", AsmOperand, false, "Undefined symbol", 1, 8},
      {"UNKNOWN#", AllowUndefined, false, "Expected a constant name", 8, 8},
      {"UNKNOWN#5", AllowUndefined, false, "Expected a constant name", 8, 9},
      {"OBJ1 LIMIT", 0, false, "Expected \"#\"", 5, 10},
      {"OBJ1#NOSUCH", 0, false, "Expected a constant name", 5, 11},
      {"OBJ1#START", 0, false, "Expected a constant name", 5, 10},
      {"OBJ1#5", 0, false, "Expected a constant name", 5, 6},
      {"@5", 0, false, "Expected a DAT symbol", 1, 2},
      {"@RESLBL", 0, false, "Expected a DAT symbol", 1, 7},
      {"@PA", AsmOperand, false, "Expected a DAT symbol", 1, 3},
      {".", AsmOperand, false, "Expected a local symbol", 1, 1},
      {".5", AsmOperand, false, "Expected a local symbol", 1, 2},
      {".ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", AsmOperand, false, "Symbol exceeds 30 characters", 1, 31},
      {"$", 0, false, "\"$\" is not allowed here", 0, 1},
      {"1 + PA", 0, false, "Register is not allowed here", 4, 6},
      {NestedAdditions(16), 0, false, "Expression is too complex", 47, 48},
      // Nesting that would exhaust the machine's stack is refused instead.
      {std::string(300, '(') + "1" + std::string(300, ')'), 0, false, "Expression is too complex",
       255, 256},
      {std::string(100000, '!') + "1", 0, false, "Expression is too complex", 255, 256},
  };
  for (const Case& c : cases) {
    Resolution run = Resolve(c.Text, c.Flags, c.Integer);
    // The error must exist before it is dereferenced below, so a case that unexpectedly succeeds
    // ends the test.
    ASSERT_TRUE(run.Error) << c.Text;
    EXPECT_EQ(run.Error->Message, c.Message) << c.Text;
    EXPECT_EQ(run.Error->Start, c.Start) << c.Text;
    EXPECT_EQ(run.Error->Finish, c.Finish) << c.Text;
  }
}

TEST(ConstantResolver, SpanCoversTheExpressionAndTheTerminatorStaysUnread) {
  struct Case {
    std::string Text;
    uint8_t Flags;
    uint32_t Start;
    uint32_t Finish;
    uint8_t Next;
  };
  // The span ends with the last element of the expression, without the spaces before the
  // terminator: in "  1 + 2 , 3" it runs from 2 to 7, and the comma is still there to be read. A
  // string acts as characters separated by commas, so only the opening quote and the A of "AB"
  // belong to the expression.
  const Case cases[] = {
      {"  1 + 2 , 3", 0, 2, 7, TypeComma},
      {"(1 + 2) ]", 0, 0, 7, TypeRightBracket},
      {"FLOAT(1) )", 0, 0, 8, TypeRightParen},
      {"1 ? 2 : 3 )", 0, 0, 9, TypeRightParen},
      {"UNKNOWN#X NOT", AllowUndefined, 0, 9, TypeUnary},
      {"\"AB\"", 0, 0, 2, TypeComma},  // the string goes on after the first character
      {"4 ' comment", 0, 0, 1, TypeEnd},
  };
  for (const Case& c : cases) {
    Resolution run = Resolve(c.Text, c.Flags);
    ASSERT_FALSE(run.Error) << c.Text << ": " << run.Error->Message;
    EXPECT_EQ(run.Start, c.Start) << c.Text;
    EXPECT_EQ(run.Finish, c.Finish) << c.Text;
    EXPECT_EQ(run.Next.Type, c.Next) << c.Text;
  }
}

TEST(ConstantResolver, RestoreExpressionSpanReturnsToTheLastExpression) {
  auto error = test::RunOn("12 + 3, 4", [] {
    GetConstant(0);
    // These two calls read the comma and the 4, which moves the current span away from the
    // expression. Restoring must bring back 0 to 6, the extent of "12 + 3", so that a caller can
    // still report an error about the whole expression after reading on.
    GetElement();
    GetElement();
    RestoreExpressionSpan();
  });
  ASSERT_FALSE(error);
  EXPECT_EQ(Interface.ErrorStart, 0u);
  EXPECT_EQ(Interface.ErrorFinish, 6u);
}

}  // namespace
