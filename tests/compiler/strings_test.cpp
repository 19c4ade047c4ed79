#include "compiler/methods/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using test::Hex;

// go is the first method, with the locals x (1) and y (2); m is a second method with two
// parameters. The two table longs put go's code at body offset 12.
std::string Body(const std::string& lines) {
  return "PUB go | x, y\r  " + lines + "\rPUB m(a, b)\r";
}

struct PlacementCase {
  std::string Text;
  const char* Bytes;
  uint32_t Method = 0;
};

void ExpectPlacements(const std::vector<PlacementCase>& cases) {
  for (const PlacementCase& c : cases) {
    auto error = test::Compile(c.Text, 0);
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    EXPECT_EQ(test::MethodBytes(c.Method), Hex(c.Bytes)) << c.Text;
  }
}

TEST(Strings, FollowTheirMethodsCode) {
  ExpectPlacements({
      {Body("x := STRING(\"AB\")"), "87 80 11 91 D4 41 42 00"},
      {Body("x := STRING(\"A\", 13, \"B\" + 1)"), "87 80 11 91 D4 41 0D 43 00"},
      // Two terms with the same characters are two strings.
      {Body("x := STRING(\"A\")\r  y := STRING(\"A\")"), "87 80 15 91 87 80 17 92 D4 41 00 41 00"},
      // A term compiled again while its block settles stays one string.
      {Body("IF x\r    y := STRING(\"A\")"), "89 C3 04 87 80 14 92 D4 41 00"},
      {Body("x := LOOKUPZ(y : STRING(\"A\"), STRING(\"B\"))"),
       "BD 19 8A 53 87 80 1B E1 87 80 1D E1 E4 91 D4 41 00 42 00"},
      // Every method starts with no strings.
      {"PUB go | x\r  x := STRING(65)\rPUB two | x\r  x := STRING(66)\r", "87 80 18 91 D4 42 00",
       1},
  });
}

TEST(Strings, ReferenceAddressesHoldFifteenBits) {
  // The code starts at $100; the string follows 20 bytes of code.
  ExpectPlacements({
      {"DAT\r BYTE 0[248]\rPUB go | x\r  x := STRING(65, 66)\r  x := 1000\r  x := 1000\r"
       "  x := 1000\r  x := 5\r",
       "87 81 14 91 59 03 E8 91 59 03 E8 91 59 03 E8 91 55 05 91 D4 41 42 00"},
      {"DAT\r BYTE 0[32754]\rPUB go | x\r  x := STRING(65)\r", "87 FF FF 91 D4 41 00"},
  });
  std::string beyond = "DAT\r BYTE 0[32755]\rPUB go | x\r  x := STRING(65)\r";
  uint32_t term = static_cast<uint32_t>(beyond.find("STRING"));
  test::ExpectCompileErrors({{beyond, "String constant address exceeds $7FFF", term, term + 10}},
                            0);
}

// Terms compiled for real in another order than they were first met: each string keeps the
// place where it was first met, and every reference points at its own characters.
TEST(Strings, KeepTheirPlacesWhateverTheOrderOfCompilation) {
  ExpectPlacements({
      // The first scan of a CASE meets the case body first; the OTHER body is compiled first.
      {Body("CASE x\r    1: y := STRING(\"A\")\r    OTHER: y := STRING(\"B\")"),
       "BD 1C 89 54 DD 05 87 80 1F 92 DF 87 80 1D 92 DF D4 41 00 42 00"},
      // Index brackets are passed over before the value and compiled after it.
      {Body("x[STRING(\"A\")] := STRING(\"B\")"), "87 80 17 87 80 15 A4 01 D4 41 00 42 00"},
      {Body("m[STRING(\"A\")](STRING(\"B\"), 1)"), "C9 87 80 19 54 87 80 17 D2 02 D4 41 00 42 00"},
      // A pointer expression is passed over before the arguments and compiled after them.
      {Body("~x[STRING(\"A\")](STRING(\"B\"))"), "C9 87 80 19 87 80 17 A3 01 D3 D4 41 00 42 00"},
  });
}

TEST(Strings, Errors) {
  // The line starts at offset 13.
  auto line = [](const char* text) { return std::string("PUB go | x\r  ") + text + "\r"; };
  constexpr const char* Range = "String characters must range from 1 to 255";
  constexpr const char* NoConstant = "Expected a constant, unary operator, or \"(\"";
  test::ExpectCompileErrors(
      {
          {line("x := STRING 65"), "Expected \"(\"", 25, 27},
          {line("x := STRING(65 66)"), "Expected \",\" or \")\"", 28, 30},
          {line("x := STRING(65,)"), NoConstant, 28, 29},
          {line("x := STRING(x)"), NoConstant, 25, 26},
          {line("x := STRING(0)"), Range, 25, 26},
          {line("x := STRING(256)"), Range, 25, 28},
          {line("x := STRING(65, -1)"), Range, 29, 31},
          {line("x := STRING(1.0)"), Range, 25, 28},
          {line("REPEAT x FROM STRING(65) TO 5"), "STRING not allowed here", 27, 33},
          {line("REPEAT x FROM 1 TO 5 STEP STRING(65)"), "STRING not allowed here", 39, 45},
      },
      0);
}

TEST(Strings, AMethodHoldsAtMost256Strings) {
  auto strings = [](int count) {
    std::string text = "PUB go | x\r";
    for (int i = 0; i < count; i++) text += "  x := STRING(65)\r";
    return text;
  };
  EXPECT_FALSE(test::Compile(strings(256), 0));
  std::string text = strings(257);
  uint32_t paren = static_cast<uint32_t>(text.rfind('('));
  test::ExpectCompileErrors({{text, "Too many string constants", paren, paren + 1}}, 0);
}

TEST(Strings, AMethodHoldsAtMost32768StringBytes) {
  // 128 strings of 255 characters and their ends fill the pool.
  std::string text = "PUB go | x\r";
  for (int i = 0; i < 128; i++) text += "  x := STRING(\"" + std::string(255, 'A') + "\")\r";
  text += "  x := STRING(\"B\")\r";
  uint32_t quote = static_cast<uint32_t>(text.rfind("\"B"));
  test::ExpectCompileErrors({{text, "Too many string constant characters", quote, quote + 3}}, 0);
}

}  // namespace
