/*
 * Compiles short sources and compares the object image, symbols, listing and error spans with
 * fixed expectations. Child objects are compiled first through CompileObject, which returns a copy
 * of the image, and that copy is handed to CompileWith under the name quoted in the parent's OBJ
 * line. The copy is needed because child and parent compile into the same global Interface, so
 * checks on Interface, Listing and Lookup see just the latest compile. Sources end their lines
 * with \r, and error spans are character offsets with an exclusive finish.
 */
#include "compiler/methods/objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "compiler/assembler/var_blocks.h"
#include "compiler/core/object_members.h"
#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using namespace compiler;
using test::Hex;

constexpr const char* LeafSource = "PUB go";
// hidden stands between public methods but takes no number among them: last is imported as method
// 3, the third PUB, though it is declared fourth.
constexpr const char* ChildSource =
    "CON k = 7, r = 1.5\rPUB go\rPUB run(a, b)\rPRI hidden\rPUB last(x)";

TEST(Objects, SmallestObjectFile) {
  ASSERT_FALSE(test::Compile(LeafSource, 0));
  // The 40 bytes are a 4-byte header, a 32-byte body, one more byte and the record for GO (two
  // letters and 00). The body needs 9 bytes, two table longs and the return D4, and is filled up
  // to 32 with zeros. The header keeps sizes in 16-byte units, hence the 02 in its upper half.
  EXPECT_EQ(test::ObjImage(), Hex("00 00 02 00 02 00 02 00 08 00 00 04 D4 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 B4 47 4F 00"));
  EXPECT_EQ(Interface.DistilledWides, 0u);
  // In its own compile the method is listed as type 5C. A parent that imports it lists type 59
  // with the same value 1.
  EXPECT_NE(test::Listing().find("TYPE: 5C   VALUE: 00000001   NAME: GO\r\rDistilled wides: "
                                 "      0\r\rOBJ bytes:      40\r"),
            std::string::npos);
}

TEST(Objects, PubConListHoldsConstantsThenPubs) {
  ASSERT_FALSE(test::Compile("CON x = 5\rPUB start", 0));
  test::Bytes file = test::ObjImage();
  ASSERT_EQ(file.size(), 4u + 32 + 1 + 12);
  // The list starts at 37, after the 4-byte header, the 32-byte body and one byte. The constant
  // takes 6 bytes (name, $10, the long 5) and so does the method (five letters, then 00 for no
  // parameters).
  EXPECT_EQ(test::Bytes(file.begin() + 37, file.end()), Hex("58 10 05 00 00 00 53 54 41 52 54 00"));
}

// A constant built on object#NAME is known only in the second CON pass, after the PUB records.
TEST(Objects, ConstantsOfSubObjectsFollowThePubRecords) {
  test::Bytes child = test::CompileObject(ChildSource);
  // c#k + 1 gives 7 + 1 = 8, and c#r * 2.0 gives 1.5 * 2.0 = 3.0, which is $40400000 and is stored
  // low byte first. An integer record has $10 after the name, a float record $11.
  test::Bytes file = test::CompileObject(
      "CON y = c#k + 1, f = c#r * 2.0\rOBJ c : \"child\"\rPUB main", {{"child", child}});
  // A failed compile returns an empty vector, and end() - 17 would then point before its start.
  ASSERT_GE(file.size(), 17u);
  EXPECT_EQ(test::Bytes(file.end() - 17, file.end()),
            Hex("4D 41 49 4E 00 59 10 08 00 00 00 46 11 00 00 40 40"));
}

TEST(Objects, ImportedMembersAreNumberedPerFile) {
  test::Bytes child = test::CompileObject(ChildSource);
  test::Bytes leaf = test::CompileObject(LeafSource);
  ASSERT_FALSE(test::CompileWith("OBJ\r  c : \"child\"\r  d : \"leaf\"\rPUB main",
                                 {{"child", child}, {"leaf", leaf}}));
  struct Member {
    const char* Name;
    uint8_t Type;
    uint32_t Value;
  };
  // An imported name ends in a character holding the file index plus 1, so both files can have a
  // GO. A method's value is its number plus the parameter count times $100: RUN is method 2 with
  // two parameters, $202. An object's value is its table index plus the file index times $100:
  // main takes index 1, so C is $002 and D, from file 1, is $103. HIDDEN stays undefined because a
  // PRI method is not exported.
  const Member members[] = {
      {"K\x01", TypeObjConInt, 7},        {"R\x01", TypeObjConFloat, 0x3FC00000},
      {"GO\x01", TypeObjMethod, 1},       {"RUN\x01", TypeObjMethod, 0x202},
      {"LAST\x01", TypeObjMethod, 0x103}, {"HIDDEN\x01", TypeUndefined, 0},
      {"GO\x02", TypeObjMethod, 1},       {"C", TypeObject, 0x002},
      {"D", TypeObject, 0x103},
  };
  for (const Member& m : members) {
    Symbol symbol = test::Lookup(m.Name);
    EXPECT_EQ(symbol.Type, m.Type) << m.Name;
    EXPECT_EQ(symbol.Value, m.Value) << m.Name;
  }
  // Members are listed file by file, constants before methods, and hidden leaves no line.
  EXPECT_NE(test::Listing().find("TYPE: 5A   VALUE: 00000007   NAME: K\x01\r"
                                 "TYPE: 5B   VALUE: 3FC00000   NAME: R\x01\r"
                                 "TYPE: 59   VALUE: 00000001   NAME: GO\x01\r"
                                 "TYPE: 59   VALUE: 00000202   NAME: RUN\x01\r"
                                 "TYPE: 59   VALUE: 00000103   NAME: LAST\x01\r"
                                 "TYPE: 59   VALUE: 00000001   NAME: GO\x02\r"),
            std::string::npos);
}

TEST(Objects, ObjEntriesHoldBodyAndVariableOffsets) {
  test::Bytes withVar = test::CompileObject("VAR LONG v\rPUB go");
  test::Bytes twoPubs = test::CompileObject("PUB go\rPUB stop");
  ASSERT_FALSE(
      test::CompileWith("VAR\r  BYTE flag\rOBJ\r  a[3] : \"leafv\"\r  b : \"leaf2\"\r"
                        "PUB main",
                        {{"leafv", withVar}, {"leaf2", twoPubs}}));
  // Main's table has six longs (the counts, one method, four instances), so its code starts at
  // $18. In an instance long the low half is the body offset and the high half the variable
  // offset, both in 16-byte units. The three instances of a share the body at 32 and have
  // variables at 32, 64 and 96, after main's own 32 bytes. b has its body at 64 and variable
  // offset 128, which is also the total, as it declares no variables.
  EXPECT_EQ(test::ObjImage(), Hex("08 00 06 00 02 00 02 04 18 00 00 04 02 00 02 00"
                                  "02 00 04 00 02 00 06 00 04 00 08 00 D4 00 00 00"
                                  "00 00 00 00 02 00 02 00 08 00 00 04 D4 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 02 00 03 00 0C 00 00 04 0D 00 00 04"
                                  "D4 D4 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 35 4D 41 49 4E 00"));
  EXPECT_EQ(test::Lookup("A").Value, 0x002u);
  // a[3] takes table indexes 2, 3 and 4, which leaves 5 for b; the 1 above it is the file index.
  EXPECT_EQ(test::Lookup("B").Value, 0x105u);
  EXPECT_EQ(Interface.ObjFileCount, 2u);
  EXPECT_EQ(Interface.ObjFileInstances[0], 3u);
  EXPECT_EQ(Interface.ObjFileInstances[1], 1u);
}

TEST(Objects, TwoObjLinesNamingOneFileShareItsBody) {
  test::Bytes leaf = test::CompileObject("VAR LONG v\rPUB go");
  ASSERT_FALSE(
      test::CompileWith("OBJ\r  a : \"leaf\"\r  b[2] : \"leaf\"\rPUB main", {{"leaf", leaf}}));
  const auto& ci = Interface;
  ASSERT_EQ(ci.ObjFileCount, 1u);
  EXPECT_STREQ(ci.ObjFileNames[0], "leaf");
  // Offset 10 is the opening quote and 16 lies just past the closing one, so the span includes
  // both quotes.
  EXPECT_EQ(ci.ObjFileNameStart[0], 10u);  // the first mention
  EXPECT_EQ(ci.ObjFileNameFinish[0], 16u);
  EXPECT_EQ(ci.ObjFileInstances[0], 3u);
  EXPECT_EQ(ci.ObjLength, 4u + 64 + 1 + 5);  // one appended body
  // The body is 64 bytes, main's 32 and one copy of the leaf, while the variables take 3 * 32 = 96
  // bytes. The instance longs follow from offset 12: the same body offset 2 each time, with
  // variable offsets 0, 32 and 64.
  EXPECT_EQ(test::ObjLong(0), 0x00040006u);
  EXPECT_EQ(test::ObjLong(12), 0x00000002u);
  EXPECT_EQ(test::ObjLong(16), 0x00020002u);
  EXPECT_EQ(test::ObjLong(20), 0x00040002u);
}

TEST(Objects, DevBlocksCollectDistinctNames) {
  std::string text =
      "DEV\r  PRECOMPILE \"a\"\r  ARCHIVE \"b\"\r\r  PRECOMPILE \"a\"\r  PRECOMPILE \"A\"\r"
      "PUB go\rDEV ARCHIVE \"c\"";
  ASSERT_FALSE(test::Compile(text, 0));
  const auto& ci = Interface;
  // The repeated "a" adds nothing, but "A" counts as a new name because the comparison is
  // case-sensitive. The span kept for "a" is that of its first mention.
  ASSERT_EQ(ci.PrecompileCount, 2u);
  EXPECT_STREQ(ci.PrecompileNames[0], "a");
  EXPECT_STREQ(ci.PrecompileNames[1], "A");
  EXPECT_EQ(ci.PrecompileNameStart[0], 17u);
  EXPECT_EQ(ci.PrecompileNameFinish[0], 20u);
  // Names from both DEV blocks go into one list, in source order.
  ASSERT_EQ(ci.ArchiveCount, 2u);
  EXPECT_STREQ(ci.ArchiveNames[0], "b");
  EXPECT_STREQ(ci.ArchiveNames[1], "c");
}

// OBJ lines "  oI : "fI"" naming count distinct files.
std::string ObjLines(int count) {
  // Numbering starts at 0, so a count of 33 ends with f32, the first name beyond a limit of 32.
  // The closing \r lets the caller append the next block at the start of a line.
  std::string text;
  for (int i = 0; i < count; i++) {
    std::string n = std::to_string(i);
    text += "  o" + n + " : \"f" + n + "\"\r";
  }
  return text;
}

// DEV lines "  keyword "fI"" naming count distinct files.
std::string DevLines(const std::string& keyword, int count) {
  std::string text;
  for (int i = 0; i < count; i++) text += "  " + keyword + " \"f" + std::to_string(i) + "\"\r";
  return text;
}

TEST(Objects, BlockErrorsPointAtTheOffendingElement) {
  std::string objs = "OBJ\r" + ObjLines(33) + "PUB go";
  // The quotes are part of the search and of the reported span, which makes it 5 characters long.
  uint32_t lastObj = static_cast<uint32_t>(objs.rfind("\"f32\""));
  std::string precompiles = "DEV\r" + DevLines("PRECOMPILE", 33) + "PUB go";
  uint32_t lastPrecompile = static_cast<uint32_t>(precompiles.rfind("\"f32\""));
  std::string archives = "DEV\r" + DevLines("ARCHIVE", 33) + "PUB go";
  uint32_t lastArchive = static_cast<uint32_t>(archives.rfind("\"f32\""));
  test::ExpectCompileErrors(
      {
          {"OBJ 5\rPUB go", "Expected a unique object name", 4, 5},
          {"OBJ go : \"x\"\rPUB go", "Expected a unique object name", 4, 6},
          {"OBJ\r  a : \"x\"\r  a : \"y\"\rPUB go", "Expected a unique object name", 16, 17},
          {"OBJ a[0] : \"x\"\rPUB go", "Object count must be from 1 to 255", 6, 7},
          {"OBJ a[256] : \"x\"\rPUB go", "Object count must be from 1 to 255", 6, 9},
          {"OBJ a[N] : \"x\"\rPUB go", "Undefined symbol", 6, 7},
          {"OBJ a[1 : \"x\"\rPUB go", "Expected \"]\"", 8, 9},
          {"OBJ a \"x\"\rPUB go", "Expected \":\"", 6, 9},
          {"OBJ a : x\rPUB go", "Invalid filename, use \"FilenameInQuotes\"", 8, 9},
          {"OBJ a : \"x\" 5\rPUB go", "Expected end of line", 12, 13},
          {objs, "Limit of 32 unique objects exceeded", lastObj, lastObj + 5},
          // 1 method and 254 instances fill the table up to $400.
          {"OBJ a[254] : \"x\"\r  b : \"y\"\rPUB go", "Limit of 256 subroutines + objects exceeded",
           23, 26},
          {"DEV\r  FILE \"x\"\rPUB go", "Expected PRECOMPILE or ARCHIVE", 6, 10},
          {"DEV PRECOMPILE x\rPUB go", "Invalid filename, use \"FilenameInQuotes\"", 15, 16},
          {"DEV ARCHIVE \"x\" \"y\"\rPUB go", "Expected end of line", 16, 19},
          {precompiles, "Limit of 32 unique PRECOMPILE files exceeded", lastPrecompile,
           lastPrecompile + 5},
          {archives, "Limit of 32 unique ARCHIVE files exceeded", lastArchive, lastArchive + 5},
      },
      0);
}

TEST(Objects, MissingMembersAreReported) {
  test::Bytes child = test::CompileObject(ChildSource);
  const test::ErrorCase cases[] = {
      {"CON y = c#nosuch\rOBJ c : \"child\"\rPUB main", "Expected a constant name", 10, 16},
      {"CON y = c#go\rOBJ c : \"child\"\rPUB main", "Expected a constant name", 10, 12},
      {"CON y = c#5\rOBJ c : \"child\"\rPUB main", "Expected a constant name", 10, 11},
  };
  // The constants refer to members of c, so the child has to be loaded between the two compile
  // steps; CompileWith does that. c#go fails although go exists, since a method is no constant.
  for (const test::ErrorCase& c : cases) {
    test::ExpectFailure(test::CompileWith(c.Text, {{"child", child}}), c);
  }
}

TEST(Objects, FindObjMemberMatchesKindAndFile) {
  struct Case {
    std::string Text;
    ObjMemberKind Kind;
    // Zero-based, while the suffix on the entered names is one higher: file 2 matches names ending
    // in \x03.
    uint32_t File;
    uint8_t Type;  // TypeUndefined: the compile stops with Message
    uint32_t Value;
    const char* Message;
  };
  const Case cases[] = {
      {"start", MemberMethod, 2, TypeObjMethod, 0x201, nullptr},
      {"LIMIT", MemberConstant, 2, TypeConInt, 1000, nullptr},
      {"ratio", MemberConstant, 2, TypeConFloat, 0x3FC00000, nullptr},
      {"start", MemberMethod, 0, TypeUndefined, 0, "Expected a subroutine name"},
      {"limit", MemberMethod, 2, TypeUndefined, 0, "Expected a subroutine name"},
      {"\"s\"", MemberMethod, 2, TypeUndefined, 0, "Expected a subroutine name"},
      {"start", MemberConstant, 2, TypeUndefined, 0, "Expected a constant name"},
      {"7", MemberConstant, 2, TypeUndefined, 0, "Expected a constant name"},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that a failed lookup cannot leave the previous result behind.
    Symbol found{};
    auto error = test::RunOn(c.Text, [&] {
      const std::pair<const char*, Symbol> members[] = {
          {"START\x03", {TypeObjMethod, 0x201}},
          {"LIMIT\x03", {TypeObjConInt, 1000}},
          {"RATIO\x03", {TypeObjConFloat, 0x3FC00000}},
      };
      for (const auto& [name, symbol] : members) {
        // EnterSymbol takes its name from EntryScratch, so the copy has to come first.
        std::strcpy(Symbols.EntryScratch, name);
        EnterSymbol(symbol.Type, symbol.Value);
      }
      // The name looked up is the next element of the source text, not an argument, and lower-case
      // text matches the upper-case entries. An imported constant comes back with the plain type
      // TypeConInt or TypeConFloat, whereas a method keeps TypeObjMethod.
      found = FindObjMember(c.Kind, c.File);
    });
    if (c.Message != nullptr) {
      ASSERT_TRUE(error) << c.Text;
      EXPECT_EQ(error->Message, c.Message) << c.Text;
      EXPECT_EQ(error->Start, 0u) << c.Text;
      continue;
    }
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    EXPECT_EQ(found.Type, c.Type) << c.Text;
    EXPECT_EQ(found.Value, c.Value) << c.Text;
  }
}

// The header and the ObjEntry longs hold sizes and offsets in 13 bits of 16-byte units.
TEST(Objects, SizesBeyondTheHeaderFieldsAreRefused) {
  // The largest variable space: VAR blocks round it to a multiple of 32.
  test::Bytes maxVar = test::CompileObject("VAR LONG v[$7FF8]\rPUB go");
  ASSERT_FALSE(maxVar.empty());
  // $7FF8 longs are $1FFE0 bytes or $1FFE units, which fill the header's low half; the body's 2
  // units are in the high half.
  EXPECT_EQ(test::Bytes(maxVar.begin(), maxVar.begin() + 4), Hex("FE 1F 02 00"));
  test::Bytes leaf = test::CompileObject(LeafSource);
  // 8 bytes of tables, the DAT bytes and the return fill $1FFE0 bytes exactly.
  ASSERT_FALSE(test::Compile("DAT BYTE 0[$1FFE0 - 9]\rPUB go", 0));
  // The high half holds the body size: $1FFE units of 16 bytes are $1FFE0, and the low half is 0
  // without variables.
  EXPECT_EQ(test::ObjLong(0), 0x1FFE0000u);

  constexpr const char* TooLarge = "Object exceeds 128k";
  constexpr const char* TooMuchVar = "Too much variable space is declared";
  struct Case {
    std::string Text;
    const char* Message;
  };
  // One step past the limits just reached: a further DAT byte makes the body round up to $20000,
  // which is $2000 units and no longer fits 13 bits. $7FF9 longs round up to the same size, and so
  // do a 32-byte variable space and one maxvar instance together.
  const Case cases[] = {
      {"DAT BYTE 0[$1FFE0 - 8]\rPUB go", TooLarge},
      {"DAT BYTE 0[$1FFF0]\rOBJ c : \"leaf\"\rPUB go", TooLarge},
      {"VAR LONG v[$7FF9]\rPUB go", TooMuchVar},
      {"OBJ c[2] : \"maxvar\"\rPUB go", TooMuchVar},
      {"VAR BYTE b\rOBJ c : \"maxvar\"\rPUB go", TooMuchVar},
  };
  for (const Case& c : cases) {
    // Both files are offered to every case; CompileWith loads just those the source names.
    auto error = test::CompileWith(c.Text, {{"leaf", leaf}, {"maxvar", maxVar}});
    ASSERT_TRUE(error) << c.Text;
    EXPECT_EQ(error->Message, c.Message) << c.Text;
    // Reported after the last method, at the end of the source.
    EXPECT_EQ(error->Start, c.Text.size()) << c.Text;
    EXPECT_EQ(error->Finish, c.Text.size()) << c.Text;
  }
}

TEST(Objects, KasmProgramsKeepTheirSubObjectsWithoutHeader) {
  test::Bytes leaf = test::CompileObject(LeafSource);
  ASSERT_FALSE(test::CompileWith("OBJ c : \"leaf\"\rDAT BYTE 1", {{"leaf", leaf}}, 1));
  // The image starts directly with the instance long for c, body offset 2 (32 bytes) and variable
  // offset 0, followed by the DAT byte and zeros up to 32. The leaf's 32-byte body follows without
  // its own header and name list, and no name list ends the file.
  EXPECT_EQ(test::ObjImage(), Hex("02 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                  "02 00 02 00 08 00 00 04 D4 00 00 00 00 00 00 00"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

}  // namespace
