/*
 * Compiles short source texts and checks what their CON blocks leave behind: symbols, error spans,
 * the published constant list, the info records and the listing. A compile hands back an optional
 * error, and the other results are then read from the compiler's global state. Each test therefore
 * inspects the outcome of one text before it compiles the next.
 */
#include "compiler/assembler/con_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compiler/core/pub_con_list.h"
#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

struct Expected {
  const char* Name;
  uint8_t Type;
  uint32_t Value;
};

struct DefinitionCase {
  std::string Text;
  std::vector<Expected> Symbols;  // TypeUndefined: must not be defined
};

TEST(ConBlocks, ConstantsAndEnumerations) {
  const DefinitionCase cases[] = {
      {test::Lines({"CON", "  A, B, C"}),
       {{"A", TypeConInt, 0}, {"B", TypeConInt, 1}, {"C", TypeConInt, 2}}},
      {test::Lines({"CON", "  #10, D, E[4], F"}),
       {{"D", TypeConInt, 10}, {"E", TypeConInt, 11}, {"F", TypeConInt, 15}}},
      {test::Lines({"CON #5, X, Y"}), {{"X", TypeConInt, 5}, {"Y", TypeConInt, 6}}},
      {test::Lines({"CON", "  #3, G[-1], H[0], I, J"}),
       {{"G", TypeConInt, 3}, {"H", TypeConInt, 2}, {"I", TypeConInt, 2}, {"J", TypeConInt, 3}}},
      // Each CON block restarts the enumeration; other blocks are skipped.
      {test::Lines({"CON #7, K", "DAT", "  L", "CON M"}),
       {{"K", TypeConInt, 7}, {"L", TypeDatByte, 0xFFF00000}, {"M", TypeConInt, 0}}},
      // Text before the first designator is a CON block.
      {test::Lines({"N = 4", "", "O", "PUB x"}), {{"N", TypeConInt, 4}, {"O", TypeConInt, 0}}},
      {test::Lines({"CON", "  P = 1.5", "  Q = -P", "  R = $8000_0000 >> 4, S = \"A\""}),
       {{"P", TypeConFloat, 0x3FC00000},
        {"Q", TypeConFloat, 0xBFC00000},
        {"R", TypeConInt, 0x08000000},
        {"S", TypeConInt, 65}}},
      // A forward reference is defined in the final run.
      {test::Lines({"CON", "  T = U + 1", "  U = 2"}),
       {{"T", TypeConInt, 3}, {"U", TypeConInt, 2}}},
      // An unknown enumeration start leaves the names after it undefined until it resolves;
      // here it resolves in the final run, and "=" constants on the line are defined at once.
      {test::Lines({"CON", "  #LATER, V, W = 7, X2", "  #1, Y2", "  LATER = 3"}),
       {{"V", TypeConInt, 3}, {"W", TypeConInt, 7}, {"X2", TypeConInt, 4}, {"Y2", TypeConInt, 1}}},
      {test::Lines({"CON Z = 1 ' comment", "{ block", "comment } Z3 = 2"}),
       {{"Z", TypeConInt, 1}, {"Z3", TypeConInt, 2}}},
  };
  for (const DefinitionCase& c : cases) {
    auto error = test::Compile(c.Text, 1);
    // A failed compile ends the whole test here, so the cases after it are not tried.
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    for (const Expected& e : c.Symbols) {
      Symbol symbol = test::Lookup(e.Name);
      EXPECT_EQ(symbol.Type, e.Type) << c.Text << " " << e.Name;
      EXPECT_EQ(symbol.Value, e.Value) << c.Text << " " << e.Name;
    }
  }
}

TEST(ConBlocks, ErrorsPointAtTheOffendingElement) {
  // The two numbers are the start and the exclusive end of the span, counted in characters from 0.
  // In "CON A = 1, A = 2" the second A is character 11, hence 11 and 12. At the end of the text
  // the span is empty, as for "CON A[2" with 7 and 7.
  test::ExpectCompileErrors({
      {"CON A = 1, A = 2", "Expected a unique constant name or \"#\"", 11, 12},
      {"CON TRUE = 1", "Expected a unique constant name or \"#\"", 4, 8},
      {"CON PI = 1", "Expected a unique constant name or \"#\"", 4, 6},
      {"CON 5 = 1", "Expected a unique constant name or \"#\"", 4, 5},
      {"CON A,\rB", "Expected a unique constant name or \"#\"", 6, 7},
      {"CON A + 1", "Expected \"=\" \"[\" \",\" or end of line", 6, 7},
      {"CON A = 1 B", "Expected \",\" or end of line", 10, 11},
      {"CON A[2", "Expected \"]\"", 7, 7},
      {"CON #1.5", "Floating-point not allowed in integer expression", 5, 8},
      {"CON A[0.5]", "Floating-point not allowed in integer expression", 6, 9},
      // A chain of two forward references cannot be resolved.
      {test::Lines({"CON", "A = B", "B = C", "C = 1"}), "Undefined symbol", 8, 9},
      // The final run finds a different value for a name the first run defined.
      {test::Lines({"CON", "A = B", "B = 1", "A = 2"}), "Symbol is already defined", 4, 5},
      {test::Lines({"CON", "A = 1.0", "A = 1"}), "Expected a unique constant name or \"#\"", 12,
       13},
      {"CON\r  CON", "Block designator must be in first column", 6, 9},
  });
}

TEST(ConBlocks, EachNewConstantIsListedRecordedAndPublished) {
  auto error = test::Compile(test::Lines({"CON", "  X = 5, F = 1.0", "  E[2]"}), 1);
  ASSERT_FALSE(error);
  // One entry is the name's characters, a type byte (0x10 integer, 0x11 float) and the value with
  // its low byte first, so 1.0 (0x3F800000) appears as 00 00 80 3F. E is 0 because the "="
  // constants before it do not advance the enumeration.
  const uint8_t expected[] = {'X',  0x10, 5,    0,   0,    0,    'F',  0x11, 0x00,
                              0x00, 0x80, 0x3F, 'E', 0x10, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(PubCon.PubConList, PubCon.PubConList + PubCon.PubConListLength),
            std::vector<uint8_t>(expected, expected + sizeof expected));

  const auto& ci = Interface;
  ASSERT_EQ(ci.InfoCount, 3u);
  // Each row holds start, finish, type and value, where start and finish enclose just the name: X
  // is character 6, after "CON", the line end and two spaces.
  const uint32_t records[3][4] = {
      {6, 7, InfoConInt, 5}, {13, 14, InfoConFloat, 0x3F800000}, {23, 24, InfoConInt, 0}};
  for (uint32_t i = 0; i < 3; i++) {
    EXPECT_EQ(ci.InfoStart[i], records[i][0]) << i;
    EXPECT_EQ(ci.InfoFinish[i], records[i][1]) << i;
    EXPECT_EQ(ci.InfoType[i], records[i][2]) << i;
    EXPECT_EQ(ci.InfoValue[i], records[i][3]) << i;
  }
  // A line with a one-letter name is 37 characters including its line end, so 111 covers exactly
  // three.
  EXPECT_EQ(test::Listing().substr(0, 111),
            "TYPE: 4B   VALUE: 00000005   NAME: X\r"
            "TYPE: 4C   VALUE: 3F800000   NAME: F\r"
            "TYPE: 4B   VALUE: 00000000   NAME: E\r");
}

TEST(ConBlocks, ForwardReferencesAreListedWhenTheFinalRunDefinesThem) {
  auto error = test::Compile(test::Lines({"CON A = B + 1, B = 2"}), 1);
  ASSERT_FALSE(error);
  // B comes first because A cannot be resolved until the final run. The 75 characters are two
  // lines of 37 plus one more line end, which shows that no third constant follows.
  EXPECT_EQ(test::Listing().substr(0, 75),
            "TYPE: 4B   VALUE: 00000002   NAME: B\r"
            "TYPE: 4B   VALUE: 00000003   NAME: A\r\r");
}

TEST(ConBlocks, PublicListOverflowStopsTheCompile) {
  // Each of these constants takes 15 bytes of the 8,192-byte list: 546 fit, the 547th does not.
  auto constants = [](int count) {
    std::string text = "CON\r";
    // Counting from 10000 keeps the number at five digits, so each entry has the same size: 10
    // name bytes, 1 type byte and 4 value bytes.
    for (int i = 0; i < count; i++) text += "NAME_" + std::to_string(10000 + i) + " = 1\r";
    return text;
  };
  // 546 entries take 8,190 bytes, and one more would need 8,205.
  EXPECT_FALSE(test::Compile(constants(546), 1));
  auto full = test::Compile(constants(547), 1);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Message, "PUB/CON list overflow");
}

}  // namespace
