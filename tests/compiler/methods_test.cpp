/*
 * Compiles small programs and checks what their method headers leave behind: table longs in
 * Interface.Obj, symbols, the public list, the listing and the info records. With 0 as the second
 * argument of test::Compile a header long precedes the body, so body offset n is at Obj[n + 4]. A
 * table long holds the frame size in its top byte and the code offset below it. The results are
 * global state, so each check must come before the next compile.
 */
#include "compiler/methods/methods.h"

#include <gtest/gtest.h>

#include "compiler/core/pub_con_list.h"
#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

// Little-endian. The top byte is cast first, since a byte of $80 or more shifted by 24 would not
// fit a signed int.
uint32_t LongAt(uint32_t offset) {
  const uint8_t* p = &Interface.Obj[offset];
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Built from the stored length, since the records hold NUL bytes that would end a C string.
std::string PubConText() {
  return std::string(PubCon.PubConList, PubCon.PubConList + PubCon.PubConListLength);
}

TEST(Methods, HeadersGiveTableLongsSymbolsAndPublicRecords) {
  ASSERT_FALSE(test::Compile("PUB go\r", 0));
  // The finished file: the file header long, then the body with its header and method table.
  EXPECT_EQ(LongAt(8), 0x04000008u);  // FrameLongs 4, code at body offset 8
  EXPECT_EQ(PubConText(), std::string("GO\0", 3));
  EXPECT_EQ(test::Lookup("GO").Value, 1u);

  ASSERT_FALSE(test::Compile("PUB f(a, b) : r | x, buf[10]\r", 0));
  // 17 is the base of 4 plus two parameters, x and the ten longs of buf; the result adds nothing.
  EXPECT_EQ(LongAt(8) >> 24, 17u);
  EXPECT_EQ(test::Lookup("F").Value, 0x201u);  // index 1, two parameters
  EXPECT_EQ(PubConText(), std::string("F\2", 2));
  // The five lines with one-letter names take 37 characters each, BUF's takes 39. The variables'
  // values are their places in longs: the result at 0, then the parameters, then the locals.
  EXPECT_EQ(test::Listing().substr(0, 37 * 5 + 39),
            "TYPE: 5C   VALUE: 00000201   NAME: F\r"
            "TYPE: 50   VALUE: 00000001   NAME: A\r"
            "TYPE: 50   VALUE: 00000002   NAME: B\r"
            "TYPE: 50   VALUE: 00000000   NAME: R\r"
            "TYPE: 50   VALUE: 00000003   NAME: X\r"
            "TYPE: 50   VALUE: 00000004   NAME: BUF\r");
}

TEST(Methods, PubsComeFirstInTheTableAndPrisAreNotPublic) {
  std::string text = test::Lines({"PRI helper(x)", "PUB start", "CON K = 2", "PUB stop | t[K]"});
  ASSERT_FALSE(test::Compile(text, 0));
  EXPECT_EQ(test::Lookup("START").Value, 1u);
  EXPECT_EQ(test::Lookup("STOP").Value, 2u);
  EXPECT_EQ(test::Lookup("HELPER").Value, 0x103u);
  // The constant comes first although START precedes it in the source: its name, $10, then the
  // value in four bytes. A PUB's record is its name and its parameter count.
  EXPECT_EQ(PubConText(), std::string("K\x10\x02\0\0\0START\0STOP\0", 17));
  // Each body is its closing return; the table longs point at them in table order.
  EXPECT_EQ(LongAt(8), 0x04000010u);
  // STOP's frame is 4 plus the two longs of t[K]; HELPER's, in the next long, is 4 plus x.
  EXPECT_EQ(LongAt(12), 0x06000011u);
  EXPECT_EQ(LongAt(16), 0x05000012u);
  // Parameter and local names vanish after their method.
  EXPECT_EQ(test::Lookup("X").Type, TypeUndefined);
  EXPECT_EQ(test::Lookup("T").Type, TypeUndefined);
}

TEST(Methods, NamesMayBeReusedByTheNextMethodAndResultMayBeNamedResult) {
  EXPECT_FALSE(test::Compile(test::Lines({"PUB f(a) : RESULT", "PUB g(a) | b"}), 0));
}

TEST(Methods, OnlyBrel2ProgramsNeedAPub) {
  test::ExpectCompileErrors({{"PRI f\r", "No PUB routines found", 6, 6}}, 0);
  ASSERT_FALSE(test::Compile("PRI f\r", 1));
  // Without the header long the table starts at 0; the code offset goes into the method's own
  // long.
  EXPECT_EQ(LongAt(0), 0x04000004u);
  EXPECT_EQ(Interface.Obj[4], 0xD4);
}

TEST(Methods, TheTableEndsAt255Longs) {
  auto methods = [](int count) {
    std::string text;
    for (int i = 0; i < count; i++) text += "PUB m" + std::to_string(i) + "\r";
    return text;
  };
  // Index 0 is the body's header long, so 255 methods take indexes 1 to 255.
  EXPECT_FALSE(test::Compile(methods(255), 0));
  auto error = test::Compile(methods(256), 0);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Limit of 256 subroutines + objects exceeded");
}

TEST(Methods, HeaderErrors) {
  constexpr const char* Frame = "Limit of 15 parameters plus local variables exceeded";
  // Each row gives the source, the message, and the start and finish of the marked text, finish
  // exclusive. Four parameters and buf[12] need 16 longs, one too many, and the mark is on the 12.
  test::ExpectCompileErrors(
      {
          {"PUB 5", "Expected a unique subroutine name", 4, 5},
          {"PUB", "Expected a unique subroutine name", 3, 3},
          {"PUB go\rPUB go", "Expected a unique subroutine name", 11, 13},
          {"CON go = 1\rPUB go", "Expected a unique subroutine name", 15, 17},
          {"PUB f()", "Expected a unique parameter name", 6, 7},
          {"PUB f(a b)", "Expected \",\" or \")\"", 8, 9},
          {"PUB f : 5", "Expected a unique result name", 8, 9},
          {"PUB f x", "Expected \"|\" or end of line", 6, 7},
          {"PUB f | 5", "Expected a unique variable name", 8, 9},
          {"PUB f | x[2", "Expected \"]\"", 11, 11},
          {"PUB f | x y", "Expected \",\" or end of line", 10, 11},
          {"PUB f | x[N]", "Undefined symbol", 10, 11},
          {"PUB f(a, b, c, d) | buf[12]", Frame, 24, 26},
          {"PUB f | buf[16]", Frame, 12, 14},
          {"PUB f | buf[-1]", Frame, 12, 14},
          {"PUB f(a,b,c,d,e,f2,g,h,i,j,k,l,m,n,o,p)", Frame, 37, 38},
          // Found only in the second entry point, where the names are entered.
          {"PUB f(a, a)", "Expected a unique parameter name", 9, 10},
          {"PUB f(a) : a", "Expected a unique result name", 11, 12},
          {"PUB f | a, a", "Expected a unique variable name", 11, 12},
          {"VAR LONG v\rPUB f | v", "Expected a unique variable name", 19, 20},
      },
      0);
}

TEST(Methods, InfoRecordsSpanEachMethod) {
  std::string text = test::Lines({"PUB go", "PRI helper"});
  ASSERT_FALSE(test::Compile(text, 0));
  const auto& ci = Interface;
  ASSERT_EQ(ci.InfoCount, 2u);
  // Value and data bound the method's code in body offsets, the end exclusive. The header long and
  // two table longs fill offsets 0 to 11, so the first one-byte body runs from 12 to 13 and the
  // second from 13 to 14.
  const uint32_t expected[2][7] = {
      // start, finish, type, value, data, name start, name finish
      {0, 7, InfoPub, 12, 13, 4, 6},
      {7, 18, InfoPri, 13, 14, 11, 17},
  };
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(ci.InfoStart[i], expected[i][0]) << i;
    EXPECT_EQ(ci.InfoFinish[i], expected[i][1]) << i;
    EXPECT_EQ(ci.InfoType[i], expected[i][2]) << i;
    EXPECT_EQ(ci.InfoValue[i], expected[i][3]) << i;
    EXPECT_EQ(ci.InfoData[i], expected[i][4]) << i;
    EXPECT_EQ(ci.InfoNameStart[i], expected[i][5]) << i;
    EXPECT_EQ(ci.InfoNameFinish[i], expected[i][6]) << i;
  }
}

}  // namespace
