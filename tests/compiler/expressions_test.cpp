/*
 * Checks the bytecode that single statements compile to, and the message and span of those that
 * are refused. Each tested line is placed in the body of one method behind a fixed set of
 * declarations, except where a sub-object is needed, and the resulting method bytes are compared
 * with a hex string. The code is for a stack: operands are emitted first, then the operator, then
 * the store, so the order of the bytes shows precedence and evaluation order. Tables of operators
 * and variables are expanded into many such lines, which makes the short read, write and operator
 * codes recur throughout.
 */
#include "compiler/methods/expressions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using test::Hex;

// Constants, variables of every size and DAT labels for one method, go, whose locals a .. i are
// the longs 1 .. 9 and buf the longs 10 .. 13. The VAR offsets are vb 0, vl 4, vx 8, vw 12 and
// vfar 176; the DAT data follows the method table at 8: dl 8, dw 12, db 14.
const std::string Prelude = test::Lines({
    "CON",
    "  K = 7",
    "  KF = 1.5",
    "VAR",
    "  byte vb",
    "  long vl",
    "  long vx",
    "  word vw",
    "  long pad[40]",
    "  long vfar",
    "DAT",
    "dl long 3",
    "dw word 2",
    "db byte 1",
    "PUB go | a, b, c, d, e, f, g, h, i, buf[4]",
});
// The 2 is the indent that Program puts before the line, so both must change together. Prelude has
// to stay defined above, as variables at this level are initialised in order.
const uint32_t BodyStart = static_cast<uint32_t>(Prelude.size()) + 2;

// Puts the line into the body of go; the indent and the final CR belong to the program, not to the
// offsets given in the cases.
std::string Program(const std::string& line) {
  return Prelude + "  " + line + "\r";
}

// A body line and the method's code without its closing return.
struct CodeCase {
  std::string Line;
  std::string Code;
};

// Appends D4, the closing return, to the expected code, so the cases leave it out. A failing line
// is reported with its text and the loop goes on to the others.
void ExpectCode(const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) {
    auto error = test::Compile(Program(c.Line), 0);
    EXPECT_FALSE(error) << c.Line << ": " << error->Message;
    if (error) continue;
    EXPECT_EQ(test::MethodBytes(0), Hex(c.Code + " D4")) << c.Line;
  }
}

// A body line that stops the compile, with the span as offsets into the line.
struct LineError {
  // Start and Finish count from the first character of Line. A span that starts at the line's
  // length covers the CR: "a := b +" has 8 characters, and its missing term is reported at 8, 9.
  std::string Line;
  const char* Message;
  uint32_t Start;
  uint32_t Finish;
};

void ExpectLineErrors(const std::vector<LineError>& cases) {
  std::vector<test::ErrorCase> absolute;
  for (const LineError& c : cases) {
    absolute.push_back({Program(c.Line), c.Message, BodyStart + c.Start, BodyStart + c.Finish});
  }
  test::ExpectCompileErrors(absolute, 0);
}

// Gives two upper-case digits for the low eight bits: $2E becomes "2E". Higher bits are dropped,
// so codes have to fit in a byte.
std::string HexByte(uint32_t value) {
  static const char Digits[] = "0123456789ABCDEF";
  return {Digits[value >> 4 & 15], Digits[value & 15]};
}

// Level 1 binds tightest and level 10 loosest. Code is the operator's byte inside an expression;
// the assigning forms derive theirs from it.
struct Operator {
  const char* Text;
  uint8_t Code;
  int Level;
};

// Some operators have two spellings with one code, such as =< and <=. Level 8 is left free here:
// NOT ranks there, taking a whole comparison as its operand but ending before AND.
constexpr Operator BinaryOperators[] = {
    {"->", 0x2E, 1},   {"<-", 0x2F, 1}, {">>", 0x30, 1}, {"<<", 0x31, 1},  {"~>", 0x32, 1},
    {"<~", 0x33, 1},   {"><", 0x34, 1}, {"&!", 0x2A, 2}, {"&", 0x2B, 2},   {"|", 0x2C, 3},
    {"^", 0x2D, 3},    {"*", 0x39, 4},  {"**", 0x3A, 4}, {"/", 0x3B, 4},   {"//", 0x3C, 4},
    {"*/", 0x3D, 4},   {"+", 0x37, 5},  {"-", 0x38, 5},  {"#>", 0x35, 6},  {"<#", 0x36, 6},
    {"<", 0x3E, 7},    {">", 0x3F, 7},  {"<>", 0x40, 7}, {"==", 0x41, 7},  {"=<", 0x42, 7},
    {"<=", 0x42, 7},   {"=>", 0x43, 7}, {">=", 0x43, 7}, {"AND", 0x27, 9}, {"OR", 0x28, 10},
    {"XOR", 0x29, 10},
};

// One operator of each binary level, used to probe the level of the others.
const char* LevelProbe(int level) {
  // Indexed by level. Slots 0 and 8 are null because no binary operator has those levels, so they
  // must not be asked for: a std::string can't be made from a null pointer.
  static const char* const Probes[] = {nullptr, ">>", "&",     "|",   "*", "+",
                                       "#>",    "<",  nullptr, "AND", "OR"};
  return Probes[level];
}
// Compares through std::string so that the characters are matched and not the pointers. Each probe
// stands in the table, so the 0 at the end is reached only if the two lists drift apart.
uint8_t ProbeCode(int level) {
  for (const Operator& op : BinaryOperators) {
    if (op.Level == level && op.Text == std::string(LevelProbe(level))) return op.Code;
  }
  return 0;
}
// The next binary level that binds tighter (there is no binary level 8).
int TighterLevel(int level) {
  // Level 9 steps over the gap to 7. Level 1 would give 0, which has no probe, so callers stop
  // before that.
  return level == 9 ? 7 : level - 1;
}

TEST(Expressions, WorkedExamples) {
  // Locals are numbered from RESULT at 0, and the short forms add that number to 88 for a read, 90
  // for a write and 98 for an operation. So "c := 5" is 55 05 for the value and 93 for the write
  // to local 3. The stored value comes first and the target's address or index after it, as in
  // "vb[a] := 0": 53, then BC 00 89 BE, then the write AC.
  ExpectCode({
      {"c := 5", "55 05 93"},
      {"i := 5", "55 05 A1 09"},
      {"vx++", "BC 08 B1 14"},
      {"a := vx++", "BC 08 B1 18 91"},
      {"vb[a] := 0", "53 BC 00 89 BE AC"},
      {"OUTA[3..0] := 5", "55 05 56 FC 55 03 53 7A"},
      {"RESULT += 2", "55 02 98 DD"},
      {"a := -5", "57 04 91"},
      {"a := b ? c : d", "8A 8B 8C F7 91"},
      {"c := NOT a == b", "89 8A 41 0D 93"},
      {"a := -b * 2", "8A 0F 55 02 39 91"},
      {"a := SQRT", "20 91"},
  });
}

TEST(Expressions, ConstantsTakeTheirShortestForm) {
  // 57, 5A and the $20 bit of a 58 operand stand for inverted values: 57 01 is the inverse of 1,
  // $FFFF_FFFE. The low five bits after 58 are an exponent and $40 subtracts one, so $4A is 2 to
  // the 10th minus 1, $3FF, and $6A its inverse $FFFF_FC00. 56 adds 256 to its byte, which makes
  // 300 the pair 56 2C. Longer operands have their high byte first.
  ExpectCode({
      {"a := 0", "53 91"},
      {"a := 1", "54 91"},
      {"a := $FFFF_FFFF", "52 91"},
      {"a := 2", "55 02 91"},
      {"a := 255", "55 FF 91"},
      {"a := 256", "56 00 91"},
      {"a := 300", "56 2C 91"},
      {"a := 511", "56 FF 91"},
      {"a := $FFFF_FFFE", "57 01 91"},
      {"a := $FFFF_FF00", "57 FF 91"},
      {"a := $FFFF_FFF0", "57 0F 91"},
      // Powers of two, their inversions, and both minus one.
      {"a := 512", "58 09 91"},
      {"a := $8000", "58 0F 91"},
      {"a := $8000_0000", "58 1F 91"},
      {"a := $FFFF_FEFF", "58 28 91"},
      {"a := $FFFE_FFFF", "58 30 91"},
      {"a := $7FFF_FFFF", "58 3F 91"},
      {"a := $3FF", "58 4A 91"},
      {"a := $FFFF", "58 50 91"},
      {"a := $FFFF_FC00", "58 6A 91"},
      {"a := 1000", "59 03 E8 91"},
      {"a := $FFFE", "59 FF FE 91"},
      {"a := $FFFF_FC18", "5A 03 E7 91"},
      {"a := $1234_5678", "5B 12 34 56 78 91"},
      {"a := $FFFE_DCBA", "5B FF FE DC BA 91"},
      // Constant names, floating-point values and characters are constants alike.
      {"a := K", "55 07 91"},
      {"a := TRUE", "52 91"},
      {"a := 1.5", "5B 3F C0 00 00 91"},
      {"a := KF", "5B 3F C0 00 00 91"},
      {"a := PI", "5B 40 49 0F DB 91"},
      {"a := \"A\"", "55 41 91"},
  });
}

TEST(Expressions, MinusFoldsIntoTheConstantRightAfterIt) {
  // A folded constant is negated before its form is chosen: -5 is the inverse of 4, hence 57 04,
  // whereas -(5) pushes 5 and then negates with 0F. Floating-point constants only have their sign
  // bit flipped, so -0.0 becomes $8000_0000 and shares the code 58 1F with the integer
  // -$8000_0000, which wraps to itself.
  ExpectCode({
      {"a := - 5", "57 04 91"},
      {"a := -0", "53 91"},
      {"a := -1", "52 91"},
      {"a := -$8000_0000", "58 1F 91"},
      {"a := -K", "57 06 91"},
      {"a := -\"A\"", "57 40 91"},
      {"a := -1.5", "5B BF C0 00 00 91"},
      {"a := -KF", "5B BF C0 00 00 91"},
      {"a := -PI", "5B C0 49 0F DB 91"},
      {"a := -0.0", "58 1F 91"},
      {"a := b * -5", "8A 57 04 39 91"},
      // Anything else between the minus and the constant makes it the negate operator.
      {"a := -(5)", "55 05 0F 91"},
      {"a := -+5", "55 05 0F 91"},
      {"a := - -5", "57 04 0F 91"},
      {"a := -b", "8A 0F 91"},
      {"a := -CONSTANT(5)", "55 05 0F 91"},
      // After an operand a minus is the binary operator.
      {"a := b - 5", "8A 55 05 38 91"},
  });
}

TEST(Expressions, EveryBinaryOperatorHasItsCodeAndLevel) {
  std::vector<CodeCase> cases;
  for (const Operator& op : BinaryOperators) {
    std::string code = HexByte(op.Code);
    cases.push_back({std::string("a := b ") + op.Text + " c", "8A 8B " + code + " 91"});
    // Same level: left to right.
    int level = op.Level;
    // With left-to-right grouping the tested operator is emitted before d is read: "b - c + d"
    // gives 8A 8B 38 8C 37.
    cases.push_back({std::string("a := b ") + op.Text + " c " + LevelProbe(level) + " d",
                     "8A 8B " + code + " 8C " + HexByte(ProbeCode(level)) + " 91"});
    // Level 1 has nothing tighter to be probed with.
    if (level == 1) continue;
    // A tighter level binds its operands first.
    int tighter = TighterLevel(level);
    // Here c and d are combined first, so the probe's code precedes the tested one: "b + c * d"
    // gives 8A 8B 8C 39 37.
    cases.push_back({std::string("a := b ") + op.Text + " c " + LevelProbe(tighter) + " d",
                     "8A 8B 8C " + HexByte(ProbeCode(tighter)) + " " + code + " 91"});
  }
  ExpectCode(cases);
}

TEST(Expressions, UnaryOperatorsTakeOneTermOrForNotAComparison) {
  struct Unary {
    const char* Text;
    const char* Code;
    // True if the operand reaches past the first term, which moves the operator's code behind the
    // addition: NOT b + c is 8A 8B 37 0D, but -b + c is 8A 0F 8B 37.
    bool TakesComparison;
  };
  // The blank after NOT is part of the text, since the name b follows directly and "NOTb" would be
  // a single word.
  const Unary unaries[] = {{"-", "0F", false},  {"!", "0E", false},  {"||", "10", false},
                           {"|<", "13", false}, {">|", "14", false}, {"NOT ", "0D", true}};
  std::vector<CodeCase> cases;
  for (const Unary& u : unaries) {
    std::string code = u.Code;
    cases.push_back({std::string("a := ") + u.Text + "b", "8A " + code + " 91"});
    cases.push_back({std::string("a := ") + u.Text + "b + c",
                     u.TakesComparison ? "8A 8B 37 " + code + " 91" : "8A " + code + " 8B 37 91"});
    // Every unary operator ends before AND.
    cases.push_back({std::string("a := ") + u.Text + "b AND c", "8A " + code + " 8B 27 91"});
  }
  ExpectCode(cases);
}

TEST(Expressions, GroupingAndTheChoice) {
  // The choice pushes the condition and both alternatives before F7, without a jump, so both are
  // evaluated. It groups to the right: in "b ? c : d ? e : f" the inner F7 comes first and its
  // result is the outer second alternative. A unary plus adds no code.
  ExpectCode({
      {"a := (b + c) * d", "8A 8B 37 8C 39 91"},
      {"a := -(b + c)", "8A 8B 37 0F 91"},
      {"a := b - c - d", "8A 8B 38 8C 38 91"},
      {"a := b + +c", "8A 8B 37 91"},
      {"a := NOT NOT b", "8A 0D 0D 91"},
      {"a := b OR c ? d : e", "8A 8B 28 8C 8D F7 91"},
      {"a := b ? c : d ? e : f", "8A 8B 8C 8D 8E F7 F7 91"},
      {"a := b ? c ? d : e : f", "8A 8B 8C 8D F7 8E F7 91"},
      {"a := (b ? c : d) + e", "8A 8B 8C F7 8D 37 91"},
      {"a := @@b", "8A 97 00 91"},
      {"a := @@b + c", "8A 97 00 8B 37 91"},
      {"a := @@vw[b]", "BC 0C 8A BF AA 97 00 91"},
  });
}

TEST(Expressions, BuiltinTerms) {
  // Arguments are pushed from left to right and followed by one code. RNDF and RNDR stand without
  // parentheses as terms, though as statements they take a variable in parentheses.
  ExpectCode({
      {"a := RNDF + RNDR", "23 24 37 91"},
      {"a := STRSIZE(b)", "8A F5 91"},
      {"a := STRCOMP(b, c)", "8A 8B F6 91"},
      {"a := NEGB(b, c)", "8A 8B 49 91"},
      {"a := MUXB(b, c, d)", "8A 8B 8C 4A 91"},
      {"a := QUO64(b, c, d)", "8A 8B 8C 44 91"},
      {"a := QUO64U(b, c, d)", "8A 8B 8C 45 91"},
      {"a := REM64(b, c, d)", "8A 8B 8C 46 91"},
      {"a := REM64U(b, c, d)", "8A 8B 8C 47 91"},
  });
}

TEST(Expressions, ConstantExpressionsAreResolvedWhenCompiled) {
  // A conversion applies to everything after it, not just to its parentheses: in "b * ROUND(2.5) +
  // 1" the sum 2.5 + 1 is 3.5 and rounds to 4, so the code pushes 4 and multiplies. Outer
  // parentheses end its reach, as in "(ROUND(2.5)) + b", where 3 is pushed and b is added at run
  // time.
  ExpectCode({
      {"a := CONSTANT(K * 2 + 1)", "55 0F 91"},
      {"a := CONSTANT(-1)", "52 91"},
      {"a := CONSTANT(1.5 * 2.0)", "5B 40 40 00 00 91"},
      {"a := CONSTANT(K) + b", "55 07 8A 37 91"},
      {"a := FLOAT(3) / 2.0", "5B 3F C0 00 00 91"},
      {"a := b + FLOAT(K)", "8A 5B 40 E0 00 00 37 91"},
      {"a := ROUND(2.5)", "55 03 91"},
      {"a := TRUNC(-2.7)", "57 01 91"},
      // A conversion takes the rest of the expression with it.
      {"a := ROUND(KF) + 1", "55 03 91"},
      {"a := b * ROUND(2.5) + 1", "8A 55 04 39 91"},
      {"a := (ROUND(2.5)) + b", "55 03 8A 37 91"},
  });
}

TEST(Expressions, ConstantsOfSubObjects) {
  test::Bytes child =
      test::CompileObject(test::Lines({"CON", "  X = 300", "  Y = 1.5", "PUB start"}));
  // Has its own program text instead of Prelude because the object must be declared in it; local a
  // is again number 1, so stores end in 91.
  auto parent = [](const char* line) {
    return test::Lines({"OBJ", "  o : \"child\"", "PUB go | a"}) + "  " + line + "\r";
  };
  // A minus does not fold into a sub-object's constant: 300 is pushed as 56 2C and then negated by
  // 0F.
  const CodeCase cases[] = {
      {"a := o#X", "56 2C 91"},
      {"a := o#Y", "5B 3F C0 00 00 91"},
      {"a := -o#X", "56 2C 0F 91"},
  };
  for (const CodeCase& c : cases) {
    auto error = test::CompileWith(parent(c.Line.c_str()), {{"child", child}});
    EXPECT_FALSE(error) << c.Line << ": " << error->Message;
    if (error) continue;
    EXPECT_EQ(test::MethodBytes(0), Hex(c.Code + " D4")) << c.Line;
  }
  const std::string missing = parent("a := o#Z");
  auto error = test::CompileWith(missing, {{"child", child}});
  // Z occurs once in the whole program, so its position can be searched for instead of counted.
  uint32_t z = static_cast<uint32_t>(missing.find('Z'));
  test::ExpectFailure(error, {missing, "Expected a constant name", z, z + 1});
}

TEST(Expressions, Errors) {
  // 256 opening parentheses start at offset 5, so the last one stands at 260, which is where the
  // error is expected.
  const std::string deep(256, '(');
  ExpectLineErrors({
      {"a := )", "Expected an expression term", 5, 6},
      {"a := b +", "Expected an expression term", 8, 9},
      {"a := ++K", "Expected a variable", 7, 8},
      {"a := @5", "Expected a variable", 6, 7},
      {"a := (b", "Expected \")\"", 7, 8},
      {"a := STRSIZE b", "Expected \"(\"", 13, 14},
      {"a := STRSIZE(b, c)", "Expected \")\"", 14, 15},
      {"a := STRCOMP(b)", "Expected \",\"", 14, 15},
      {"a := b ? c", "Expected \":\"", 10, 11},
      {"a := SQRT(b)", "Expected end of line", 9, 10},
      {"a := CONSTANT 5", "Expected \"(\"", 14, 15},
      {"a := CONSTANT(5", "Expected \")\"", 15, 16},
      {"a := CONSTANT(b)", "Expected a constant, unary operator, or \"(\"", 14, 15},
      {"a := ROUND(2.5) + b", "Expected a constant, unary operator, or \"(\"", 18, 19},
      {"a := CONSTANT(1 / 0)", "Divide by zero", 16, 17},
      {"a := TRUNC(3)", "Integer not allowed in floating-point expression", 11, 12},
      {"a := CONSTANT(NOPE)", "Undefined symbol", 14, 18},
      // Nesting deeper than 256 terms is refused at the term that would go deeper.
      {"a := " + deep + "b" + std::string(256, ')'), "Expression is too complex", 260, 261},
  });
  // One parenthesis fewer is accepted: 255 of them and the variable make 256 nested terms.
  // Parentheses add no code, so a plain read and write remain.
  ExpectCode({{"a := " + deep.substr(1) + "b" + std::string(255, ')'), "8A 91"}});
}

TEST(Statements, AssignmentsAndInPlaceOperations) {
  // A unary operation on a variable in place is the operation access followed by the operator's
  // expression code times four: the bitwise complement 0E becomes 38 and SQRT's 20 becomes 80. As
  // statements, a++ and ++a need no result and share 14. The postfix ~ and ~~ are plain stores of
  // 0 and -1 here.
  ExpectCode({
      {"a := b", "8A 91"},
      {"vb[a] := b + c", "8A 8B 37 BC 00 89 BE AC"},
      {"a := b := c", "8B 9A 02 91"},
      {"a++", "99 14"},
      {"++a", "99 14"},
      {"a--", "99 1C"},
      {"--a", "99 1C"},
      {"a~", "53 91"},
      {"a~~", "52 91"},
      {"vl~", "53 BC 04 AE"},
      // "!" after a variable is the in-place NOT; before it, the bitwise complement.
      {"a!", "99 34"},
      {"NOT a", "99 34"},
      {"!a", "99 38"},
      {"-a", "99 3C"},
      {"- a", "99 3C"},
      {"||a", "99 40"},
      {"|<a", "99 4C"},
      {">|a", "99 50"},
      {"SQRT(a)", "99 80"},
      {"RNDF(vl)", "BC 04 B1 8C"},
      {"RNDR(buf[b])", "8A A5 0A 90"},
      {"BYTEFILL(a, b, c)", "89 8A 8B 72"},
      {"REG2REG(a, b, c)", "89 8A 8B 5C"},
      {"WIDEMOVE(a, b, c)", "89 8A 8B 6E"},
      {"WIDEFILL(a, b, c)", "89 8A 8B 75"},
  });
}

TEST(Statements, VariablesChangedInsideExpressions) {
  // When the result is used, the byte after the access differs from the statement form, and the
  // prefix and postfix forms differ too: 18 for a++ and 16 for ++a. 02 stores a value and keeps it
  // on the stack, which is how "a := b := c" passes c on. "!a" leaves a unchanged here and is an
  // ordinary read with 0E.
  ExpectCode({
      {"b := a++", "99 18 92"},
      {"b := ++a", "99 16 92"},
      {"b := a--", "99 20 92"},
      {"b := --a", "99 1E 92"},
      {"b := a~", "99 08 92"},
      {"b := a~~", "99 0C 92"},
      {"b := a!", "99 10 92"},
      {"b := !a", "89 0E 92"},
      {"b := (a := c) + 1", "8B 99 02 54 37 92"},
      // A bracket is compiled where the access is emitted, after the value it stores.
      {"buf[b++] := c", "8B 9A 18 A4 0A"},
  });
}

TEST(Statements, BinaryOperatorsCombineWithEquals) {
  std::vector<CodeCase> cases;
  for (const Operator& op : BinaryOperators) {
    // Codes from 3E up are the comparisons, which have no assigning form.
    if (op.Code >= 0x3E) continue;
    std::string text = std::string("a ") + op.Text + "= b";
    // The byte is the operator's code times four plus 1 as a statement, or plus 3 when the result
    // is used: + is 37, so "a += b" ends in DD and "c := a += b" has DF before the store.
    cases.push_back({text, "8A 99 " + HexByte(op.Code * 4 + 1)});
    cases.push_back({"c := " + text, "8A 99 " + HexByte(op.Code * 4 + 3) + " 93"});
  }
  ExpectCode(cases);
}

TEST(Statements, Errors) {
  // A variable without an operator is marked together with its index, so "buf[b] + 1" gives 0, 6.
  // Where a prefix operator lacks a variable, the span is the operand: in "++5" it starts at 2.
  ExpectLineErrors({
      {"5", "Expected an instruction or variable", 0, 1},
      {"K := 1", "Expected an instruction or variable", 0, 1},
      {"* a", "Expected an instruction or variable", 0, 1},
      {"STRING(65)", "Expected an instruction or variable", 0, 6},
      {"a", "Variable needs an operator", 0, 1},
      {"buf[b] + 1", "Variable needs an operator", 0, 6},
      {"a == b", "Variable needs an operator", 0, 1},
      {"a < = b", "Variable needs an operator", 0, 1},
      {"++5", "Expected a variable", 2, 3},
      {"-K", "Expected a variable", 1, 2},
      {"NOT 5", "Expected a variable", 4, 5},
      {"SQRT(5)", "Expected a variable", 5, 6},
      {"SQRT a", "Expected \"(\"", 5, 6},
      {"SQRT(a b", "Expected \")\"", 7, 8},
      {"BYTEFILL(a, b)", "Expected \",\"", 13, 14},
      {"a := 1 2", "Expected end of line", 7, 8},
  });
}

// Each variable with the code of its read (a := v), write (v := a) and operation (v++).
struct AccessCase {
  // Source text of the variable; the test builds its three statements around it.
  const char* Variable;
  const char* Read;
  const char* Write;
  const char* Operation;
};

TEST(Variables, EveryKindIsReadWrittenAndChanged) {
  // Offsets are written in groups of seven bits, low group first, with the top bit set while more
  // follow: vfar's 176 is 48 plus 128, hence B0 01. Indexes are scaled by BE, BF or C0 for bytes,
  // words and longs. A single bit adds F8 in place of a range's second bound, so both forms end in
  // the same access code. A local with a bitfield has its number pushed as a value, to which 37
  // adds an index.
  const AccessCase accesses[] = {
      // Registers: the number as a value; REG (number 0) is addressed by the index alone.
      {"OUTA", "56 FC 76", "56 FC 77", "56 FC 78"},
      {"OUTA[b]", "56 FC 8A 37 76", "56 FC 8A 37 77", "56 FC 8A 37 78"},
      {"REG[b]", "8A 76", "8A 77", "8A 78"},
      {"PA[.b]", "56 F6 8A F8 79", "56 F6 8A F8 7A", "56 F6 8A F8 7B"},
      {"OUTA[c..d]", "56 FC 8B 8C 79", "56 FC 8B 8C 7A", "56 FC 8B 8C 7B"},
      {"OUTA[b][.c]", "56 FC 8A 37 8B F8 79", "56 FC 8A 37 8B F8 7A", "56 FC 8A 37 8B F8 7B"},
      {"REG[b][c..d]", "8A 8B 8C 79", "8A 8B 8C 7A", "8A 8B 8C 7B"},
      // Locals: one byte below 8, then the index byte.
      {"RESULT", "88", "90", "98"},
      {"a", "89", "91", "99"},
      {"g", "8F", "97", "9F"},
      {"h", "A0 08", "A1 08", "A2 08"},
      {"i", "A0 09", "A1 09", "A2 09"},
      {"buf[b]", "8A A3 0A", "8A A4 0A", "8A A5 0A"},
      {"a[.b]", "54 8A F8 A6", "54 8A F8 A7", "54 8A F8 A8"},
      {"i[c..d]", "55 09 8B 8C A6", "55 09 8B 8C A7", "55 09 8B 8C A8"},
      {"buf[b][.c]", "55 0A 8A 37 8B F8 A6", "55 0A 8A 37 8B F8 A7", "55 0A 8A 37 8B F8 A8"},
      {"RESULT[b][c..d]", "8A 8B 8C A6", "8A 8B 8C A7", "8A 8B 8C A8"},
      // VAR memory.
      {"vb", "BC 00 A9", "BC 00 AC", "BC 00 AF"},
      {"vw", "BC 0C AA", "BC 0C AD", "BC 0C B0"},
      {"vl", "BC 04 AB", "BC 04 AE", "BC 04 B1"},
      {"vfar", "BC B0 01 AB", "BC B0 01 AE", "BC B0 01 B1"},
      {"vw[b]", "BC 0C 8A BF AA", "BC 0C 8A BF AD", "BC 0C 8A BF B0"},
      {"vl[b]", "BC 04 8A C0 AB", "BC 04 8A C0 AE", "BC 04 8A C0 B1"},
      {"vb[.b]", "BC 00 8A F8 B2", "BC 00 8A F8 B5", "BC 00 8A F8 B8"},
      {"vl[c..d]", "BC 04 8B 8C B4", "BC 04 8B 8C B7", "BC 04 8B 8C BA"},
      {"vw[b][.c]", "BC 0C 8A BF 8B F8 B3", "BC 0C 8A BF 8B F8 B6", "BC 0C 8A BF 8B F8 B9"},
      // DAT memory.
      {"dl", "BD 08 AB", "BD 08 AE", "BD 08 B1"},
      {"dw", "BD 0C AA", "BD 0C AD", "BD 0C B0"},
      {"db[b]", "BD 0E 8A BE A9", "BD 0E 8A BE AC", "BD 0E 8A BE AF"},
      {"dl[.b]", "BD 08 8A F8 B4", "BD 08 8A F8 B7", "BD 08 8A F8 BA"},
      {"dw[b][c..d]", "BD 0C 8A BF 8B 8C B3", "BD 0C 8A BF 8B 8C B6", "BD 0C 8A BF 8B 8C B9"},
      // Computed addresses.
      {"BYTE[b]", "8A A9", "8A AC", "8A AF"},
      {"WORD[b][c]", "8A 8B BF AA", "8A 8B BF AD", "8A 8B BF B0"},
      {"LONG[b][.c]", "8A 8B F8 B4", "8A 8B F8 B7", "8A 8B F8 BA"},
      {"LONG[b][c][d..e]", "8A 8B C0 8C 8D B4", "8A 8B C0 8C 8D B7", "8A 8B C0 8C 8D BA"},
      {"BYTE[vl][b + 1]", "BC 04 AB 8A 54 37 BE A9", "BC 04 AB 8A 54 37 BE AC",
       "BC 04 AB 8A 54 37 BE AF"},
  };
  std::vector<CodeCase> cases;
  for (const AccessCase& v : accesses) {
    std::string variable = v.Variable;
    cases.push_back({"a := " + variable, std::string(v.Read) + " 91"});
    // The value of a, 89, is pushed before the variable's own address and index code, so it
    // precedes the whole write sequence.
    cases.push_back({variable + " := a", std::string("89 ") + v.Write});
    cases.push_back({variable + "++", std::string(v.Operation) + " 14"});
  }
  ExpectCode(cases);
}

TEST(Variables, AddressesOfEveryKind) {
  // An address is the sequence of an ordinary access without its final access code: reading vl is
  // BC 04 AB, and @vl is BC 04. Locals differ by starting with BB and their number, and a register
  // gives its number.
  ExpectCode({
      {"a := @b", "BB 02 91"},
      {"a := @i", "BB 09 91"},
      // Locals are longs, so their index is scaled to longs.
      {"a := @buf[c]", "BB 0A 8B C0 91"},
      {"a := @vl", "BC 04 91"},
      {"a := @vfar", "BC B0 01 91"},
      {"a := @vw[c]", "BC 0C 8B BF 91"},
      {"a := @dl", "BD 08 91"},
      {"a := @db[c]", "BD 0E 8B BE 91"},
      {"a := @BYTE[b]", "8A 91"},
      {"a := @LONG[b][c]", "8A 8B C0 91"},
      {"a := @OUTA", "56 FC 91"},
      {"a := @OUTA[b]", "56 FC 8A 37 91"},
      {"a := @REG[b]", "8A 91"},
  });
}

TEST(Variables, Errors) {
  // A second bracket after an index is taken as a bitfield, so "buf[b][c]" lacks its "..". With
  // "@" the span covers the variable and its brackets but not the sign itself: in "a := @b[.c]" it
  // runs from 6 to 11.
  ExpectLineErrors({
      {"a := BYTE + 1", "Expected \"[\"", 10, 11},
      {"a := BYTE[b", "Expected \"]\"", 11, 12},
      {"a := buf[b", "Expected \"]\"", 10, 11},
      {"a := vl[b..c", "Expected \"]\"", 12, 13},
      {"a := buf[b][c]", "Expected \"..\"", 13, 14},
      {"a := @b[.c]", "Bitfield not allowed for \"@\"", 6, 11},
      {"a := @vw[b][1..0]", "Bitfield not allowed for \"@\"", 6, 17},
  });
}

}  // namespace
