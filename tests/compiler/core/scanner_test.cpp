/*
 * Checks the scanner by running it on short texts and comparing the elements, source spans,
 * messages and echoed comments it leaves. Most tests go through test::RunOn, which loads the text,
 * resets the symbol table and the scanner, and turns a compile abort into a returned failure.
 * ScanAll collects a whole text on top of that, and ExpectElements compares the outcome with a
 * table row. The scanner reports through globals such as Interface, Symbols and Scanner, so a test
 * has to read them before the next scanner call changes them.
 */
#include "compiler/core/scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "compiler/core/symbol_types.h"
#include "compiler/core/text_output.h"
#include "tests/compiler/core/routine_support.h"

namespace {

using namespace compiler;

// Start and Finish are offsets into the text with Finish one past the last character, so "$1F"
// spans 0 to 3.
struct Scanned {
  uint8_t Type;
  uint32_t Value;
  uint32_t Start;
  uint32_t Finish;
  bool operator==(const Scanned&) const = default;
};

// Lets a failed comparison print the element readably. The longest possible text is 39 characters,
// so the buffer cannot cut it short.
std::ostream& operator<<(std::ostream& out, const Scanned& e) {
  char text[64];
  std::snprintf(text, sizeof text, "{$%02X, $%08X, %u-%u}", e.Type, e.Value, e.Start, e.Finish);
  return out << text;
}

// Every element up to the end of the source (the end itself excluded), or the error.
struct ScanResult {
  // After an error this still holds the elements read before it.
  std::vector<Scanned> Elements;
  std::optional<test::Failure> Error;
};

// The span is copied straight after each GetElement, because the next call overwrites it.
// Returning from the lambda at the end of the source makes RunOn report no error.
ScanResult ScanAll(const std::string& text) {
  ScanResult result;
  result.Error = test::RunOn(text, [&] {
    for (;;) {
      Element e = GetElement();
      if (e.EndOfFile) return;
      result.Elements.push_back({e.Type, e.Value, Interface.ErrorStart, Interface.ErrorFinish});
    }
  });
  return result;
}

constexpr uint32_t Any = 0xFFFFFFFF;  // span not checked

struct ScanCase {
  std::string Text;
  std::vector<Scanned> Elements;
};

// The sizes are asserted first, so the loop cannot index past the shorter list. A failed ASSERT
// leaves only this function, and the caller's loop goes on to its next case.
void ExpectElements(const ScanCase& c) {
  ScanResult result = ScanAll(c.Text);
  // The streamed message is evaluated only when the assertion fails, so Error is never
  // dereferenced while empty.
  ASSERT_FALSE(result.Error) << c.Text << ": " << result.Error->Message;
  ASSERT_EQ(result.Elements.size(), c.Elements.size()) << c.Text;
  for (size_t i = 0; i < c.Elements.size(); i++) {
    Scanned expected = c.Elements[i];
    Scanned got = result.Elements[i];
    if (expected.Start == Any) {
      expected.Start = got.Start;
      expected.Finish = got.Finish;
    }
    EXPECT_EQ(got, expected) << c.Text << " element " << i;
  }
}

TEST(Scanner, NumbersInEveryBase) {
  // A prefix needs a digit of its base right after it: "$ 1" and "$_1" leave a lone dollar
  // element, and in the second the underscore starts a name. Underscores between digits are
  // skipped but count in the span, so "%%1_23" is 1*16 + 2*4 + 3 = 27 over six characters. A dot
  // belongs to a number only when a digit follows, which keeps "3..5" a range.
  const ScanCase cases[] = {
      {"$1F", {{TypeConInt, 0x1F, 0, 3}}},
      {"$FFFF_FFFF", {{TypeConInt, 0xFFFFFFFF, 0, 10}}},
      {"4_294_967_295", {{TypeConInt, 0xFFFFFFFF, 0, 13}}},
      {"%1010", {{TypeConInt, 10, 0, 5}}},
      {"%102", {{TypeConInt, 2, 0, 3}, {TypeConInt, 2, 3, 4}}},  // the first bad digit ends it
      {"%%3", {{TypeConInt, 3, 0, 3}}},
      {"%%1_23", {{TypeConInt, 27, 0, 6}}},
      {"$ 1", {{TypeDollar, 0, 0, 1}, {TypeConInt, 1, 2, 3}}},
      {"$_1", {{TypeDollar, 0, 0, 1}, {TypeUndefined, 0, 1, 3}}},
      {"3..5", {{TypeConInt, 3, 0, 1}, {TypeDotDot, 0, 1, 3}, {TypeConInt, 5, 3, 4}}},
      {"1.x", {{TypeConInt, 1, 0, 1}, {TypeDot, 0, 1, 2}, {TypeUndefined, 0, 2, 3}}},
  };
  for (const ScanCase& c : cases) ExpectElements(c);
}

TEST(Scanner, FloatingPointLiteralsFollowTheirOwnConversion) {
  // These patterns fix the scanner's own arithmetic and must not be replaced by correctly rounded
  // ones: the nearest float to 123.456 is 0x42F6E979, one below the value expected here. With nine
  // digits kept, 12345678901.0 is worked out as 123456789 times 10^2. Zero digits stay zero
  // whatever the exponent, so "0e200" is no error.
  const ScanCase cases[] = {
      {"1.5", {{TypeConFloat, 0x3FC00000, 0, 3}}},
      {"1e3", {{TypeConFloat, 0x447A0000, 0, 3}}},
      {"1_000.0", {{TypeConFloat, 0x447A0000, 0, 7}}},
      {"1E+3", {{TypeConFloat, 0x447A0000, 0, 4}}},
      {"25e-1", {{TypeConFloat, 0x40200000, 0, 5}}},
      {"0e200", {{TypeConFloat, 0, 0, 5}}},
      {"0.000", {{TypeConFloat, 0, 0, 5}}},
      {"1.0000000001", {{TypeConFloat, 0x3F800000, 0, 12}}},  // nine significant digits
      {"123.456", {{TypeConFloat, 0x42F6E97A, 0, 7}}},        // not correctly rounded
      {"0.1", {{TypeConFloat, 0x3DCCCCCD, 0, 3}}},
      {"3.4e38", {{TypeConFloat, 0x7F7FC99E, 0, 6}}},
      {"1e-40", {{TypeConFloat, 0x000116C2, 0, 5}}},  // subnormal, no error
      {"1e-50", {{TypeConFloat, 0x00000000, 0, 5}}},
      {"1.5.2", {{TypeConFloat, 0x3FC00000, 0, 3}, {TypeDot, 0, 3, 4}, {TypeConInt, 2, 4, 5}}},
      {"12345678901.0", {{TypeConFloat, 0x5037F707, 0, 13}}},  // dropped digits raise it
  };
  for (const ScanCase& c : cases) ExpectElements(c);
}

TEST(Scanner, NamesOperatorsAndPunctuation) {
  // Operators take the longest match, but a blank splits them: "< =" is a less-than followed by an
  // equal sign. Both "<=" and "=<" give the same operator word. A minus sign is an element of its
  // own, so "-5" never arrives as one negative constant. CR ends a line and yields TypeEnd.
  const ScanCase cases[] = {
      {"con", {{TypeBlock, BlockCon, 0, 3}}},
      {"Dat", {{TypeBlock, BlockDat, 0, 3}}},
      {"and", {{TypeBinary, OperatorWord(OpLogicAnd, 9, 0x27), 0, 3}}},  // never the instruction
      {"<=", {{TypeBinary, OperatorWord(OpLessEqual, 7, 0x42), 0, 2}}},
      {"=<", {{TypeBinary, OperatorWord(OpLessEqual, 7, 0x42), 0, 2}}},
      {"< =", {{TypeBinary, OperatorWord(OpLess, 7, 0x3E), 0, 1}, {TypeEqual, 0, 2, 3}}},
      {"x:=1", {{TypeUndefined, 0, 0, 1}, {TypeAssign, 0, 1, 3}, {TypeConInt, 1, 3, 4}}},
      {"@@x", {{TypeAtAt, 0, 0, 2}, {TypeUndefined, 0, 2, 3}}},
      {"-5", {{TypeBinary, OperatorWord(OpSubtract, 5, 0x38), 0, 1}, {TypeConInt, 5, 1, 2}}},
      {"(#)", {{TypeLeftParen, 0, 0, 1}, {TypePound, 0, 1, 2}, {TypeRightParen, 0, 2, 3}}},
      {"pa", {{TypeRegister, 0x1F6, 0, 2}}},
      {"true", {{TypeConInt, 0xFFFFFFFF, 0, 4}}},
      {"pi", {{TypeConFloat, 0x40490FDB, 0, 2}}},
      {"a\rb", {{TypeUndefined, 0, 0, 1}, {TypeEnd, 0, 1, 2}, {TypeUndefined, 0, 2, 3}}},
      {"\t x \x0A y", {{TypeUndefined, 0, 2, 3}, {TypeUndefined, 0, 6, 7}}},  // LF is blank
  };
  for (const ScanCase& c : cases) ExpectElements(c);
}

// A name is left in FindScratch after the scan, in upper case, which makes the three spellings one
// symbol.
TEST(Scanner, NamesAreUpperCasedIntoTheFindScratch) {
  for (const char* spelling : {"_Foo", "_FOO", "_foo"}) {
    auto error = test::RunOn(spelling, [] { GetElement(); });
    ASSERT_FALSE(error);
    EXPECT_STREQ(Symbols.FindScratch, "_FOO");
  }
}

TEST(Scanner, CommentsAndStrings) {
  // Single braces nest, but inside double braces a lone "{" is plain text, so the first "}}"
  // closes the comment. A line comment joins the line end after it in one TypeEnd element,
  // spanning 2 to 9 in "x ' note\ry". Strings come out as one constant per character with
  // zero-width commas between; the first span takes in the opening quote and the last the closing
  // one. The character 0xE9 must not be sign-extended.
  const ScanCase cases[] = {
      {"{ a { b } c } x", {{TypeUndefined, 0, 14, 15}}},
      {"{{ a { b }} x", {{TypeUndefined, 0, 12, 13}}},
      {"{ a \r b }x", {{TypeUndefined, 0, 9, 10}}},  // no end of line inside a comment
      {"x ' note\ry", {{TypeUndefined, 0, 0, 1}, {TypeEnd, 0, 2, 9}, {TypeUndefined, 0, 9, 10}}},
      {"'' doc\r", {{TypeEnd, 0, 0, 7}}},
      {"' to the end", {}},
      {"\"A\"", {{TypeConInt, 'A', 0, 3}}},
      {"\"AB\"", {{TypeConInt, 'A', 0, 2}, {TypeComma, 0, 2, 2}, {TypeConInt, 'B', 2, 4}}},
      {"\"'{\"", {{TypeConInt, '\'', 0, 2}, {TypeComma, 0, 2, 2}, {TypeConInt, '{', 2, 4}}},
      {"\"\xE9\"", {{TypeConInt, 0xE9, 0, 3}}},
  };
  for (const ScanCase& c : cases) ExpectElements(c);
}

TEST(Scanner, ErrorsCarryTheirMessageAndSpan) {
  struct Case {
    std::string Text;
    const char* Message;
    uint32_t Start;
    uint32_t Finish;
  };
  // A missing terminator is reported as an empty span where the scan stopped, such as 9 to 9 for
  // an unclosed brace or the CR inside a string. A bad first digit marks only the prefix. 1e256
  // has to fail like 1e300: an exponent cut to eight bits would read as 1e0.
  const Case cases[] = {
      {"%2", "Invalid binary number", 0, 1},
      {"%%4", "Invalid double-binary number", 0, 2},
      {"x $1_0000_0000", "Constant exceeds 32 bits", 2, 14},
      {"4294967296", "Constant exceeds 32 bits", 0, 10},
      {"1e", "Floating-point constant must be within +/- 3.4e+38", 0, 2},
      {"1e300", "Floating-point constant must be within +/- 3.4e+38", 0, 5},
      {"1e256", "Floating-point constant must be within +/- 3.4e+38", 0, 5},
      {"3.5e38", "Floating-point constant must be within +/- 3.4e+38", 0, 6},
      {"1e39", "Floating-point constant must be within +/- 3.4e+38", 0, 4},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "Symbol exceeds 30 characters", 0, 31},
      {"a ; b", "Unrecognized character", 2, 3},
      {"\xE9", "Unrecognized character", 0, 1},
      {"x }", "\"}\" must be preceeded by \"{\" to form a comment", 2, 3},
      {"{ a { b }", "Expected \"}\"", 9, 9},
      {"{{ a }", "Expected \"}}\"", 6, 6},
      {"\"\"", "Empty string", 0, 2},
      {"\"AB\rC\"", "Expected a terminating quote", 3, 3},
      {"\"A", "Expected a terminating quote", 2, 2},
  };
  for (const Case& c : cases) {
    ScanResult result = ScanAll(c.Text);
    ASSERT_TRUE(result.Error) << c.Text;
    EXPECT_EQ(result.Error->Message, c.Message) << c.Text;
    EXPECT_EQ(result.Error->Start, c.Start) << c.Text;
    EXPECT_EQ(result.Error->Finish, c.Finish) << c.Text;
  }
  EXPECT_FALSE(ScanAll("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234").Error);  // 30 characters
}

// The text scans as 'A', comma, 'B', comma, 'C', x. Four back-ups from the second comma return to
// the start, so each one must also restore how far the scanner was into the string, not just its
// position; otherwise the repeated elements or the 'C' after them would differ.
TEST(Scanner, EndOfSourceRepeatsAndBackUpsWorkInsideStrings) {
  auto error = test::RunOn("\"ABC\" x", [] {
    std::vector<Element> first;
    for (int i = 0; i < 4; i++) first.push_back(GetElement());
    for (int i = 0; i < 4; i++) BackElement();
    for (int i = 0; i < 4; i++) {
      Element again = GetElement();
      EXPECT_EQ(again.Type, first[i].Type);
      EXPECT_EQ(again.Value, first[i].Value);
    }
    EXPECT_EQ(GetElement().Value, static_cast<uint32_t>('C'));
    EXPECT_EQ(GetElement().Type, TypeUndefined);
    // Reading past the end is allowed and keeps giving the same TypeEnd element, with an empty
    // span at offset 7, the length of the text.
    for (int i = 0; i < 2; i++) {
      Element end = GetElement();
      EXPECT_TRUE(end.EndOfFile);
      EXPECT_EQ(end.Type, TypeEnd);
      EXPECT_EQ(Interface.ErrorStart, 7u);
      EXPECT_EQ(Interface.ErrorFinish, 7u);
    }
  });
  EXPECT_FALSE(error);
}

TEST(Scanner, DocumentationCommentsEchoWhileAsked) {
  struct Case {
    std::string Text;
    std::string Echo;
  };
  // The echo leaves out the comment marks but keeps the CR that ends a line comment. Ordinary
  // comments echo nothing.
  const Case cases[] = {
      {"'' one\rx", " one\r"},
      {"{{\rtwo\r}}x", "two\r"},  // the CR right after the braces is not part of the text
      {"{{ a { b }}", " a { b "},
      {"' plain\r{ plain }", ""},
  };
  std::vector<uint8_t> out(256);
  for (const Case& c : cases) {
    auto error = test::RunOn(c.Text, [&] {
      // Setting the output again for each case makes OutputLength count that case's echo alone.
      SetOutput(out.data(), out.size());
      Scanner.DocEcho = true;
      Scanner.DocCommentSeen = false;
      while (!GetElement().EndOfFile) {
      }
      Scanner.DocEcho = false;
    });
    ASSERT_FALSE(error) << c.Text;
    EXPECT_EQ(std::string(out.begin(), out.begin() + OutputLength()), c.Echo) << c.Text;
    // The flag must be set exactly in the cases that expect some echo.
    EXPECT_EQ(Scanner.DocCommentSeen, !c.Echo.empty()) << c.Text;
  }
}

TEST(Scanner, Expectations) {
  struct Case {
    std::string Text;
    std::function<void()> Expect;
    const char* Message;  // nullptr: accepted
  };
  // Each lambda starts on a freshly reset scanner and uses up what it accepts. The functions
  // offering a choice return true for the separator and false for the closing element, and the end
  // of the source counts as an end of line, as the empty text shows.
  const Case cases[] = {
      {"(", [] { ExpectElement(TypeLeftParen); }, nullptr},
      {"x", [] { ExpectElement(TypeLeftParen); }, "Expected \"(\""},
      {"x", [] { ExpectElement(TypeRightParen); }, "Expected \")\""},
      {"x", [] { ExpectElement(TypeLeftBracket); }, "Expected \"[\""},
      {"x", [] { ExpectElement(TypeRightBracket); }, "Expected \"]\""},
      {"x", [] { ExpectElement(TypeComma); }, "Expected \",\""},
      {"x", [] { ExpectElement(TypePound); }, "Expected \"#\""},
      {"x", [] { ExpectElement(TypeColon); }, "Expected \":\""},
      {"x", [] { ExpectElement(TypeDot); }, "Expected \".\""},
      {"x", [] { ExpectElement(TypeDotDot); }, "Expected \"..\""},
      {"x", [] { ExpectFrom(); }, "Expected FROM"},
      {"x", [] { ExpectTo(); }, "Expected TO"},
      {"x", [] { ExpectEnd(); }, "Expected end of line"},
      {"", [] { ExpectEnd(); }, nullptr},
      {"x", [] { ExpectCommaOrRightParen(); }, "Expected \",\" or \")\""},
      {"x", [] { ExpectCommaOrEnd(); }, "Expected \",\" or end of line"},
      {"x", [] { ExpectStepOrEnd(); }, "Expected STEP or end of line"},
      {"&", [] { ExpectPipeOrEnd(); }, "Expected \"|\" or end of line"},
      {",)",
       [] {
         EXPECT_TRUE(ExpectCommaOrRightParen());
         EXPECT_FALSE(ExpectCommaOrRightParen());
       },
       nullptr},
      {"step\r",
       [] {
         EXPECT_TRUE(ExpectStepOrEnd());
         EXPECT_FALSE(ExpectStepOrEnd());
       },
       nullptr},
      {"|",
       [] {
         EXPECT_TRUE(ExpectPipeOrEnd());
         EXPECT_FALSE(ExpectPipeOrEnd());
       },
       nullptr},
      {"x,",
       [] {
         // A failed check must leave the element unread: the GetElement after it takes x, and only
         // then is the comma next.
         EXPECT_FALSE(CheckElement(TypeComma));
         GetElement();
         EXPECT_TRUE(CheckElement(TypeComma));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    auto error = test::RunOn(c.Text, c.Expect);
    if (c.Message == nullptr) {
      EXPECT_FALSE(error) << c.Text << ": " << error->Message;
    } else {
      ASSERT_TRUE(error) << c.Text;
      EXPECT_EQ(error->Message, c.Message) << c.Text;
    }
  }
}

TEST(Scanner, BlockSearchAndColumns) {
  // Line starts fall at offsets 0, 6, 12 and 16, which gives the two PUB positions. The CON out of
  // the first column raises no error, because the search is for another kind.
  std::string text = test::Lines({"x CON", "PUB a", "DAT", "PUB b"});
  auto error = test::RunOn(text, [] {
    EXPECT_TRUE(NextBlock(BlockPub));
    EXPECT_EQ(Interface.ErrorStart, 6u);
    EXPECT_TRUE(NextBlock(BlockPub));  // the DAT designator between is skipped
    EXPECT_EQ(Interface.ErrorStart, 16u);
    EXPECT_FALSE(NextBlock(BlockPub));
  });
  EXPECT_FALSE(error);

  // Here the indented designator is of the kind searched for, so the search stops with an error at
  // offset 5, after "CON", CR and the tab.
  auto indented = test::RunOn("CON\r\tDAT", [] { NextBlock(BlockDat); });
  ASSERT_TRUE(indented);
  EXPECT_EQ(indented->Message, "Block designator must be in first column");
  EXPECT_EQ(indented->Start, 5u);

  struct ColumnCase {
    std::string Text;
    uint32_t Column;
  };
  // Columns count from 1 and a tab moves to the next of 9, 17 and so on. After seven characters
  // the tab sits in column 8 and x lands in 9; after eight it sits in column 9 and x lands in 17.
  const ColumnCase columns[] = {
      {"x", 1}, {"\tx", 9}, {"()\tx", 9}, {"1234567\tx", 9}, {"12345678\tx", 17}, {"1\r  x", 3},
  };
  for (const ColumnCase& c : columns) {
    uint32_t column = 0;
    auto failed = test::RunOn(c.Text, [&] {
      // Each text needs an undefined name such as x: the end of the source repeats forever, so
      // without one this loop would not finish.
      while (GetElement().Type != TypeUndefined) {
      }
      column = GetColumn();
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(column, c.Column) << c.Text;
  }
}

TEST(Scanner, FileNames) {
  struct Case {
    std::string Text;
    const char* Name;     // nullptr when refused
    const char* Message;  // the refusal
    uint32_t Start;
    uint32_t Finish;
  };
  // The table keeps a pointer from c_str(), so this string must outlive it. 253 characters is the
  // longest name accepted.
  const std::string longest(253, 'a');
  // A name is built from a comma-separated list of characters, so "a", "b" joins to ab and 65, 66
  // gives AB, with the span running from first to last element. A refusal marks the offending
  // character: the 254th one spans 254 to 256, as it takes in the closing quote.
  const Case cases[] = {
      {"x \"abc.dat\" y", "abc.dat", nullptr, 2, 11},
      {"\"a\", \"b\"", "ab", nullptr, 0, 8},
      {"\"" + longest + "\"", longest.c_str(), nullptr, 0, 255},
      {"65, 66", "AB", nullptr, 0, 6},
      {"\"" + longest + "b\"", nullptr, "Filename too long", 254, 256},
      {"\"a:b\"", nullptr, "Invalid filename character", 2, 3},
      {"\"a|b\"", nullptr, "Invalid filename character", 2, 3},
      {"31", nullptr, "Invalid filename character", 0, 2},
      {"127", nullptr, "Invalid filename character", 0, 3},
      {"name", nullptr, "Invalid filename, use \"FilenameInQuotes\"", 0, 4},
  };
  for (const Case& c : cases) {
    char name[256];
    auto error = test::RunOn(c.Text, [&] {
      // The case starting with x reads that element first, showing that the name's span starts at
      // the name, not at the start of the text.
      if (c.Text[0] == 'x') GetElement();
      GetFilename(name);
    });
    if (c.Name != nullptr) {
      ASSERT_FALSE(error) << c.Text << ": " << error->Message;
      EXPECT_STREQ(name, c.Name);
      EXPECT_EQ(Interface.ErrorStart, c.Start) << c.Text;
      EXPECT_EQ(Interface.ErrorFinish, c.Finish) << c.Text;
    } else {
      ASSERT_TRUE(error) << c.Text;
      EXPECT_EQ(error->Message, c.Message) << c.Text;
      EXPECT_EQ(error->Start, c.Start) << c.Text;
      EXPECT_EQ(error->Finish, c.Finish) << c.Text;
    }
  }
}

}  // namespace
