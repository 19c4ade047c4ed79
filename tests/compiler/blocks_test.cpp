#include "compiler/methods/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/methods/bytecodes.h"
#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using namespace compiler;
using test::Bytes;
using test::Hex;

// A method source and the bytes of its first method: its code, the closing return included.
struct BodyCase {
  std::string Text;
  Bytes Expected;
};

void ExpectBodies(const std::vector<BodyCase>& cases) {
  for (const BodyCase& c : cases) {
    auto error = test::Compile(c.Text, 0);
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    EXPECT_EQ(test::MethodBytes(0), c.Expected) << c.Text;
  }
}

// The method go with the locals x (1) and y (2); its code starts at body offset 8.
std::string Go(std::initializer_list<const char*> lines) {
  return "PUB go | x, y\r" + test::Lines(lines);
}

// An error whose span is the n-th occurrence of needle in text.
test::ErrorCase ErrorAt(const std::string& text, const char* message, const std::string& needle,
                        int n = 1) {
  size_t at = std::string::npos;
  for (int i = 0; i < n; i++) at = text.find(needle, at + 1);
  return {text, message, static_cast<uint32_t>(at), static_cast<uint32_t>(at + needle.size())};
}

test::ErrorCase ErrorAtEnd(const std::string& text, const char* message) {
  auto end = static_cast<uint32_t>(text.size());
  return {text, message, end, end};
}

// Body lines at indent that compile to exactly size bytes of y := 1 ($54 $92) and, for an odd
// size, one y := 5 ($55 $05 $92).
struct Filler {
  std::string Lines;
  Bytes Code;
};

Filler FillerOf(uint32_t size, const std::string& indent) {
  Filler filler;
  if (size % 2 == 1) {
    filler.Lines = indent + "y := 5\r";
    filler.Code = Hex("55 05 92");
    size -= 3;
  }
  for (uint32_t i = 0; i < size / 2; i++) {
    filler.Lines += indent + "y := 1\r";
    filler.Code.push_back(0x54);
    filler.Code.push_back(0x92);
  }
  return filler;
}

Bytes Join(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(Blocks, JumpDistanceCountsFromTheEndOfTheJump) {
  struct Case {
    uint8_t Opcode;
    JumpDirection Direction;
    uint32_t At;  // where the opcode goes
    uint32_t Target;
    const char* Bytes;
  };
  const Case cases[] = {
      // A label not yet set needs the longest form.
      {BcJz, JumpDirection::Forward, 8, LabelUnknown, "C3 E4 FF 07"},
      {BcJmp, JumpDirection::Forward, 0x10, 0x91, "C1 7F"},
      // $80 as a one-byte distance is one too far for two bytes: one byte of $7F, which a
      // further run corrects.
      {BcJmp, JumpDirection::Forward, 0x10, 0x92, "C1 7F"},
      {BcJmp, JumpDirection::Forward, 0x10, 0x93, "C1 80 01"},
      {BcJmp, JumpDirection::Forward, 0x10, 0x4012, "C1 FF 7F"},
      {BcJmp, JumpDirection::Forward, 0x10, 0x4013, "C1 FF 7F"},  // the same at $4000
      {BcJmp, JumpDirection::Forward, 0x10, 0x4014, "C1 80 80 01"},
      // A target at the jump itself: 4 bytes back from the end, in all 17 bits.
      {BcJmp, JumpDirection::Forward, 0x10, 0x10, "C1 FC FF 07"},
      {BcJmpBack, JumpDirection::Backward, 0x100, 0x83, "C2 7F"},
      {BcJmpBack, JumpDirection::Backward, 0x100, 0x82, "C2 81 01"},
      {BcJmpBack, JumpDirection::Backward, 0x5000, 0x1004, "C2 FF 7F"},
      {BcJmpBack, JumpDirection::Backward, 0x5000, 0x1003, "C2 81 80 01"},
  };
  for (const Case& c : cases) {
    Interface.ObjLength = c.At;
    auto error = test::RunOn("", [&c] { EmitJump(c.Opcode, c.Target, c.Direction); });
    ASSERT_FALSE(error) << error->Message;
    EXPECT_EQ(Bytes(Interface.Obj + c.At, Interface.Obj + Interface.ObjLength), Hex(c.Bytes))
        << c.At << " to " << c.Target;
  }
}

TEST(Blocks, ForwardJumpsShrinkToTheirSettledForm) {
  // IF x over a body of the given size: three distance bytes in the first run, then one or two.
  struct Case {
    uint32_t BodySize;
    const char* Head;
  };
  const Case cases[] = {
      {100, "89 C3 64"},
      {126, "89 C3 7E"},
      // One byte after a run that tried two.
      {127, "89 C3 7F"},
      {128, "89 C3 80 01"},
      {200, "89 C3 C8 01"},
  };
  for (const Case& c : cases) {
    Filler body = FillerOf(c.BodySize, "    ");
    ASSERT_FALSE(test::Compile(Go({"  IF x"}) + body.Lines, 0)) << c.BodySize;
    EXPECT_EQ(test::MethodBytes(0), Join(Join(Hex(c.Head), body.Code), Hex("D4"))) << c.BodySize;
  }
}

TEST(Blocks, BackwardJumpsTakeOneOrTwoBytes) {
  // A plain REPEAT over a body of the given size.
  struct Case {
    uint32_t BodySize;
    const char* Tail;
  };
  const Case cases[] = {
      {120, "C2 7A"},
      {125, "C2 7F"},
      {126, "C2 81 01"},
      {200, "C2 CB 01"},
  };
  for (const Case& c : cases) {
    Filler body = FillerOf(c.BodySize, "    ");
    ASSERT_FALSE(test::Compile(Go({"  REPEAT"}) + body.Lines, 0)) << c.BodySize;
    EXPECT_EQ(test::MethodBytes(0), Join(body.Code, Hex(std::string(c.Tail) + " D4")))
        << c.BodySize;
  }
}

TEST(Blocks, IfPartsAndTheColumnsThatEndThem) {
  ExpectBodies({
      {Go({"  IF x", "    y := 1", "  ELSE", "    y := 2"}),
       Hex("89 C3 04 54 92 C1 03 55 02 92 D4")},
      {Go({"  IFNOT x", "    y := 1"}), Hex("89 C5 02 54 92 D4")},
      // Each part jumps to the next when its condition fails, and to the end after its body.
      {Go({"  IF x", "    y := 1", "  ELSEIF y", "    y := 2", "  ELSEIFNOT x", "    y := 3",
           "  ELSE", "    y := 4"}),
       Hex("89 C3 04 54 92 C1 13 8A C3 05 55 02 92 C1 0B 89 C5 05 55 03 92 C1 03 55 04 92 D4")},
      {Go({"  IF x", "    y := 1", "  ELSEIF y", "    y := 2"}),
       Hex("89 C3 04 54 92 C1 06 8A C3 03 55 02 92 D4")},
      // A line at the IF's column ends the IF.
      {Go({"  IF x", "    y := 1", "  y := 2"}), Hex("89 C3 02 54 92 55 02 92 D4")},
      {Go({"IF x", "y := 1"}), Hex("89 C3 00 54 92 D4")},
      // A tab reaches column 9: inside an IF at column 5, outside one at column 10.
      {Go({"    IF x", "\ty := 1"}), Hex("89 C3 02 54 92 D4")},
      {Go({"         IF x", "\ty := 1"}), Hex("89 C3 00 54 92 D4")},
      // An ELSE left of the inner IF belongs to the outer one.
      {Go({"  IF x", "    IF y", "      y := 1", "  ELSE", "    y := 2"}),
       Hex("89 C3 07 8A C3 02 54 92 C1 03 55 02 92 D4")},
  });
}

TEST(Blocks, CaseTestsComeFirstThenOtherThenTheBodies) {
  // Seven methods fill the table up to body offset $20, where the first one's code starts.
  std::string atOffset20 = Go({"  CASE x", "    1: y := 1", "    OTHER: y := 2"}) +
                           test::Lines({"PUB b", "PUB c", "PUB d", "PUB e", "PUB f", "PUB g"});
  ExpectBodies({
      {atOffset20, Hex("BD 2D 89 54 DD 04 55 02 92 DF 54 92 DF D4")},
      // Without OTHER the CASE still leaves through its end when no case matches.
      {Go({"  CASE x", "    1, 3..5: y := 1", "    7: y := 2"}),
       Hex("BD 20 89 54 DD 0B 55 03 55 05 DE 05 55 07 DD 04 DF 54 92 DF 55 02 92 DF D4")},
      // A body goes on in the lines indented deeper than its case; empty lines are passed.
      {Go({"  CASE x", "    1:", "      y := 1", "", "      y := 2", "    2: y := 3"}),
       Hex("BD 1D 89 54 DD 05 55 02 DD 07 DF 54 92 55 02 92 DF 55 03 92 DF D4")},
      // A line at the CASE's column ends the case lines.
      {Go({"  CASE x", "    1: y := 1", "  y := 2"}),
       Hex("BD 12 89 54 DD 01 DF 54 92 DF 55 02 92 D4")},
  });
}

TEST(Blocks, RepeatForms) {
  const char* fromHeader = "PUB go | i, x, a[2]\r";
  ExpectBodies({
      {Go({"  REPEAT WHILE x", "    x--"}), Hex("89 C3 04 99 1C C2 07 D4")},
      {Go({"  REPEAT UNTIL x", "    x--"}), Hex("89 C5 04 99 1C C2 07 D4")},
      {Go({"  REPEAT", "    x--"}), Hex("99 1C C2 04 D4")},
      {Go({"  REPEAT", "    x--", "  WHILE x"}), Hex("99 1C 89 C6 05 D4")},
      {Go({"  REPEAT", "    x--", "  UNTIL x"}), Hex("99 1C 89 C4 05 D4")},
      // The test belongs to the loop at its column.
      {Go({"  REPEAT", "    REPEAT", "      x--", "  WHILE x"}), Hex("99 1C C2 04 89 C6 07 D4")},
      {Go({"  REPEAT 5", "    x--"}), Hex("55 05 C7 04 99 1C C8 04 D4")},
      {Go({"  REPEAT x + 1", "    x--"}), Hex("89 54 37 C7 04 99 1C C8 04 D4")},
      // The loop top's address, first, the assignment, last, the step, the body, the step
      // operation.
      {fromHeader + test::Lines({"  REPEAT i FROM 1 TO 10", "    x--"}),
       Hex("BD 10 54 99 02 55 0A 54 9A 1C 99 04 D4")},
      // STRING is allowed again in the body.
      {fromHeader + test::Lines({"  REPEAT i FROM 1 TO 2", "    x := STRING(65)"}),
       Hex("BD 10 54 99 02 55 02 54 87 80 17 92 99 04 D4 41 00")},
      {fromHeader + test::Lines({"  REPEAT i FROM 10 TO 1 STEP -1"}),
       Hex("BD 10 55 0A 99 02 54 52 99 04 D4")},
      // The variable's index is compiled again for the step.
      {fromHeader + test::Lines({"  REPEAT a[x] FROM 1 TO 2"}),
       Hex("BD 12 54 8A A5 03 02 55 02 54 8A A5 03 04 D4")},
  });
}

// NEXT as the first statement: in a plain loop its target is the jump itself, which it reaches
// forward; with a test after the body it goes forward to the test, in REPEAT WHILE back to the
// condition, in a counted or FROM loop forward to the count or step.
TEST(Blocks, NextFirstInEveryRepeatForm) {
  ExpectBodies({
      {Go({"  REPEAT", "    NEXT"}), Hex("C1 FC FF 07 C2 06 D4")},
      {Go({"  REPEAT", "    NEXT", "  WHILE x"}), Hex("C1 00 89 C6 05 D4")},
      {Go({"  REPEAT", "    NEXT", "  UNTIL x"}), Hex("C1 00 89 C4 05 D4")},
      {Go({"  REPEAT WHILE x", "    NEXT"}), Hex("89 C3 04 C2 05 C2 07 D4")},
      {Go({"  REPEAT UNTIL x", "    NEXT"}), Hex("89 C5 04 C2 05 C2 07 D4")},
      {Go({"  REPEAT 5", "    NEXT"}), Hex("55 05 C7 04 C1 00 C8 04 D4")},
      {Go({"  REPEAT x FROM 1 TO 10", "    NEXT"}), Hex("BD 10 54 99 02 55 0A 54 C1 00 99 04 D4")},
  });
}

TEST(Blocks, NextAndQuitDropWhatTheOpenBlocksHold) {
  const char* fromHeader = "PUB go | i\r";
  ExpectBodies({
      {Go({"  REPEAT", "    x--", "    NEXT"}), Hex("99 1C C2 04 C2 06 D4")},
      // QUIT leaves a counted loop with the jump that drops its count.
      {Go({"  REPEAT 5", "    QUIT"}), Hex("55 05 C7 04 C5 02 C8 04 D4")},
      {fromHeader + test::Lines({"  REPEAT i FROM 1 TO 10", "    QUIT"}),
       Hex("BD 10 54 99 02 55 0A 54 F9 04 C1 02 99 04 D4")},
      {Go({"  REPEAT", "    CASE x", "      1: NEXT"}),
       Hex("BD 14 89 54 DD 01 DF F9 02 C2 0B DF C2 0E D4")},
      {fromHeader + test::Lines({"  REPEAT i FROM 1 TO 10", "    CASE i", "      1: QUIT"}),
       Hex("BD 10 54 99 02 55 0A 54 BD 1C 89 54 DD 01 DF F9 06 C1 03 DF 99 04 D4")},
      // An IF holds nothing; the innermost loop is the target.
      {Go({"  REPEAT WHILE x", "    IF x", "      QUIT"}), Hex("89 C3 07 89 C3 02 C1 02 C2 0A D4")},
      {fromHeader + test::Lines({"  REPEAT i FROM 1 TO 2", "    REPEAT 3", "      QUIT"}),
       Hex("BD 10 54 99 02 55 02 54 55 03 C7 04 C5 02 C8 04 99 04 D4")},
  });
}

TEST(Blocks, ReturnAndAbort) {
  ExpectBodies({
      {Go({"  RETURN"}), Hex("D4 D4")},
      {Go({"  RETURN x"}), Hex("89 D5 D4")},
      {Go({"  ABORT"}), Hex("D6 D4")},
      {Go({"  ABORT 5"}), Hex("55 05 D7 D4")},
      // Nothing that the loop holds is dropped.
      {Go({"  REPEAT 5", "    RETURN"}), Hex("55 05 C7 03 D4 C8 03 D4")},
  });
}

std::string Nested(const char* keyword, int depth) {
  std::string text = "PUB go | x\r";
  for (int i = 0; i < depth; i++) text += std::string(2 * i + 2, ' ') + keyword + "\r";
  return text;
}

// Three CASEs, each with one case whose body opens the next, then lines (indented deeper).
std::string InThreeCases(std::initializer_list<const char*> lines) {
  std::string text = "PUB go | x\r";
  for (int i = 0; i < 3; i++) {
    text += std::string(4 * i + 2, ' ') + "CASE x\r" + std::string(4 * i + 4, ' ') + "1:\r";
  }
  for (const char* line : lines) text += std::string(14, ' ') + line + "\r";
  return text;
}

std::string WithIfParts(int parts) {
  std::string text = "PUB go | x\r  IF x\r";
  for (int i = 1; i <= parts; i++) text += i % 2 == 1 ? "  ELSEIF x\r" : "  ELSEIFNOT x\r";
  return text + "  ELSE\r";
}

std::string WithCases(int cases) {
  std::string text = "PUB go | x\r  CASE x\r";
  for (int i = 1; i <= cases; i++) text += "    " + std::to_string(i) + ": x := 0\r";
  return text;
}

TEST(Blocks, NestingAndPartLimits) {
  ExpectBodies({
      {Nested("REPEAT", 8), Hex("C2 02 C2 04 C2 06 C2 08 C2 0A C2 0C C2 0E C2 10 D4")},
  });
  // 255 labels: three CASEs, three IFs and a REPEAT.
  EXPECT_FALSE(test::Compile(InThreeCases({"IF x", "  IF x", "    IF x", "      REPEAT"}), 0));
  EXPECT_FALSE(test::Compile(WithIfParts(16), 0));
  EXPECT_FALSE(test::Compile(WithCases(64), 0));
  test::ExpectCompileErrors(
      {
          ErrorAt(Nested("REPEAT", 9), "Limit of 8 nested blocks exceeded", "REPEAT", 9),
          ErrorAt(InThreeCases({"CASE x", "  1: x := 0"}), "Blocknest stack overflow", "CASE", 4),
          ErrorAt(InThreeCases(
                      {"IF x", "  IF x", "    IF x", "      REPEAT", "        x := LOOKUP(x : 1)"}),
                  "Blocknest stack overflow", "LOOKUP"),
          ErrorAt(WithIfParts(17), "Limit of 16 ELSEIF/ELSEIFNOTs exceeded", "ELSEIF", 17),
          ErrorAt(WithCases(65), "Limit of 64 cases exceeded", "65"),
      },
      0);
}

TEST(Blocks, Errors) {
  std::string otherFirst = Go({"  CASE x", "    OTHER: y := 5", "    1: y := 2"});
  std::string onlyOther = Go({"  CASE x", "    OTHER: y := 5"});
  std::string noColon = Go({"  CASE x", "    1 y := 2"});
  std::string otherNoColon = Go({"  CASE x", "    1: y := 2", "    OTHER y := 3"});
  std::string valueAtLineEnd = Go({"  CASE x", "    1"});
  std::string fromNoVariable = Go({"  REPEAT 5 FROM 1 TO 2"});
  std::string noFrom = Go({"  REPEAT x TO 5"});
  std::string noTo = Go({"  REPEAT x FROM 1 STEP 2"});
  std::string noStep = Go({"  REPEAT x FROM 1 TO 5 y"});
  std::string stringInFrom = Go({"  REPEAT x FROM 1 TO STRING(65)"});
  std::string nextOutside = Go({"  NEXT"});
  std::string quitInIf = Go({"  IF x", "    QUIT"});
  std::string nextInCase = Go({"  CASE x", "    1: NEXT"});
  std::string afterStatement = Go({"  x := 1 2"});
  std::string afterIf = Go({"  IF x y"});
  std::string afterElse = Go({"  IF x", "  ELSE y"});
  std::string afterWhile = Go({"  REPEAT WHILE x y"});
  std::string afterPostTest = Go({"  REPEAT", "  UNTIL x y"});
  std::string afterStep = Go({"  REPEAT x FROM 1 TO 2 STEP 1 y"});
  std::string afterCase = Go({"  CASE x y"});
  std::string afterReturn = Go({"  RETURN x y"});
  std::string deeperElse = Go({"  IF x", "    ELSEIF x"});
  test::ExpectCompileErrors(
      {
          ErrorAt(otherFirst, "OTHER must be last case", "1"),
          ErrorAtEnd(onlyOther, "No cases encountered"),
          ErrorAt(noColon, "Expected \":\"", "y", 2),
          ErrorAt(otherNoColon, "Expected \":\"", "y", 3),
          ErrorAt(valueAtLineEnd, "Expected \":\"", "\r", 3),
          ErrorAt(fromNoVariable, "Expected a variable", "5"),
          ErrorAt(noFrom, "Expected FROM", "TO"),
          ErrorAt(noTo, "Expected TO", "STEP"),
          ErrorAt(noStep, "Expected STEP or end of line", "y", 2),
          ErrorAt(stringInFrom, "STRING not allowed here", "STRING"),
          ErrorAt(nextOutside, "This instruction is only allowed within a REPEAT block", "NEXT"),
          ErrorAt(quitInIf, "This instruction is only allowed within a REPEAT block", "QUIT"),
          ErrorAt(nextInCase, "This instruction is only allowed within a REPEAT block", "NEXT"),
          ErrorAt(afterStatement, "Expected end of line", "2"),
          ErrorAt(afterIf, "Expected end of line", "y", 2),
          ErrorAt(afterElse, "Expected end of line", "y", 2),
          ErrorAt(afterWhile, "Expected end of line", "y", 2),
          ErrorAt(afterPostTest, "Expected end of line", "y", 2),
          ErrorAt(afterStep, "Expected end of line", "y", 2),
          ErrorAt(afterCase, "Expected end of line", "y", 2),
          ErrorAt(afterReturn, "Expected end of line", "y", 2),
          // Deeper than its IF an ELSEIF is a statement line.
          ErrorAt(deeperElse, "Expected an instruction or variable", "ELSEIF"),
      },
      0);
}

}  // namespace
