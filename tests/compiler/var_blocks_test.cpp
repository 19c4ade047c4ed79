#include "compiler/assembler/var_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

struct Variable {
  const char* Name;
  uint8_t Type;
  uint32_t Offset;
};

TEST(VarBlocks, VariablesAreAlignedAndPlacedInOrder) {
  struct Case {
    std::string Text;
    std::vector<Variable> Variables;
    uint32_t VarSpace;
  };
  const Case cases[] = {
      {test::Lines({"VAR", "  BYTE a", "  LONG b"}),
       {{"A", TypeVarByte, 0}, {"B", TypeVarLong, 4}},
       32},
      // Names after a comma follow without a new alignment step.
      {test::Lines({"VAR", "  WORD w[3], v"}), {{"W", TypeVarWord, 0}, {"V", TypeVarWord, 6}}, 32},
      {test::Lines({"VAR", "  BYTE p", "  WORD q[2], r", "  BYTE s, t[3]", "  LONG u"}),
       {{"P", TypeVarByte, 0},
        {"Q", TypeVarWord, 2},
        {"R", TypeVarWord, 6},
        {"S", TypeVarByte, 8},
        {"T", TypeVarByte, 9},
        {"U", TypeVarLong, 12}},
       32},
      // A count of 0 reserves nothing.
      {test::Lines({"VAR BYTE c, d[0], e"}),
       {{"C", TypeVarByte, 0}, {"D", TypeVarByte, 1}, {"E", TypeVarByte, 1}},
       32},
      // Counts are constant expressions, forward CON references included; the total rounds up
      // to a multiple of 32.
      {test::Lines({"VAR LONG x[N * 2 + 1]", "CON N = 4"}), {{"X", TypeVarLong, 0}}, 64},
      // Several VAR blocks share one variable space; other blocks and the text before the first
      // designator are no VAR blocks.
      {test::Lines({"A = 1", "VAR BYTE k", "CON B = 2", "VAR", "LONG m", "CON"}),
       {{"K", TypeVarByte, 0}, {"M", TypeVarLong, 4}},
       32},
      {test::Lines({"VAR ' variables", "", "  BYTE f ' first", "{ a comment }", "  WORD g"}),
       {{"F", TypeVarByte, 0}, {"G", TypeVarWord, 2}},
       32},
      {"CON A = 1", {}, 0},
      {"VAR", {}, 0},
      // Exactly the whole variable space.
      {"VAR LONG x[$40000]", {{"X", TypeVarLong, 0}}, 0x100000},
      {"VAR BYTE y[$FFFFF], z", {{"Y", TypeVarByte, 0}, {"Z", TypeVarByte, 0xFFFFF}}, 0x100000},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    auto error = test::Compile(c.Text, 1);
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    EXPECT_EQ(Var.VarSpace, c.VarSpace) << c.Text;
    for (const Variable& v : c.Variables) {
      std::strcpy(Symbols.FindScratch, v.Name);
      Symbol symbol = FindSymbol();
      EXPECT_EQ(symbol.Type, v.Type) << c.Text << " " << v.Name;
      EXPECT_EQ(symbol.Value, v.Offset) << c.Text << " " << v.Name;
    }
  }
}

TEST(VarBlocks, EachVariableIsListed) {
  ASSERT_FALSE(test::Compile(test::Lines({"CON K = 2", "VAR BYTE a", "  LONG b[K], c"}), 1));
  EXPECT_EQ(test::Listing().substr(0, 149),
            "TYPE: 4B   VALUE: 00000002   NAME: K\r"
            "TYPE: 51   VALUE: 00000000   NAME: A\r"
            "TYPE: 53   VALUE: 00000004   NAME: B\r"
            "TYPE: 53   VALUE: 0000000C   NAME: C\r\r");
}

TEST(VarBlocks, ErrorsPointAtTheOffendingElement) {
  constexpr const char* TooMuch = "Too much variable space is declared";
  constexpr const char* NotUnique = "Expected a unique variable name";
  test::ExpectCompileErrors({
      {"VAR\r  x", "Expected BYTE, WORD, or LONG", 6, 7},
      {"VAR 5", "Expected BYTE, WORD, or LONG", 4, 5},
      {"VAR BYTE a\r  b", "Expected BYTE, WORD, or LONG", 13, 14},
      {"VAR BYTE a, a", NotUnique, 12, 13},
      {"CON K = 1\rVAR LONG k", NotUnique, 19, 20},
      {"VAR BYTE TRUE", NotUnique, 9, 13},
      {"VAR BYTE 1", NotUnique, 9, 10},
      {"VAR BYTE\r", NotUnique, 8, 9},
      {"VAR BYTE a,", NotUnique, 11, 11},
      {"VAR BYTE a b", "Expected \",\" or end of line", 11, 12},
      {"VAR BYTE a[2] b", "Expected \",\" or end of line", 14, 15},
      {"VAR BYTE a[2", "Expected \"]\"", 12, 12},
      {"VAR BYTE a[2)", "Expected \"]\"", 12, 13},
      {"VAR BYTE a[1.5]", "Floating-point not allowed in integer expression", 11, 14},
      {"VAR BYTE a[N]", "Undefined symbol", 11, 12},
      // The count is taken unsigned and checked before it is scaled; its span is reported.
      {"VAR LONG x[-1]", TooMuch, 11, 13},
      {"VAR BYTE x[$8_0000 * 2 + 1]", TooMuch, 11, 26},
      // A variable that does not fit is reported at its name.
      {"VAR LONG x[$40001]", TooMuch, 9, 10},
      {"VAR LONG x[$40000]\r  BYTE y", TooMuch, 26, 27},
      {"VAR BYTE a\r  LONG b[$3FFFF], c", TooMuch, 29, 30},
  });
}

}  // namespace
