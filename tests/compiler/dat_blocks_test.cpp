/*
 * Compiles small DAT programs and compares the finished image, the label symbols, the info records
 * and the error spans with exact expected values. A source is compiled in one call, or, where FILE
 * data is involved, by test::StartCompile first and Compile2 once the test has filled in the file
 * bytes. Both routes leave their results in the shared Interface, so image, records and labels
 * have to be read before the next compile replaces them. Sources use a bare CR as line end, and
 * error positions are zero-based offsets into the text with an exclusive finish.
 */
#include "compiler/assembler/dat_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compiler/core/symbol_types.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

// Copies ObjLength bytes out of the shared buffer, so the result can be compared as a vector.
std::vector<uint8_t> Image() {
  return std::vector<uint8_t>(Interface.Obj, Interface.Obj + Interface.ObjLength);
}

// Value packs two addresses: the low 20 bits are the hub address, the top 12 bits the cog address,
// or $FFF in hub mode. So 0xFFF00001 is hub address 1 without a cog address, and 0x00500004 is cog
// address 5 at hub address 4.
struct Label {
  // Upper case, because source names are looked up in that form: "label" is found as LABEL.
  const char* Name;
  // The type follows the directive on the label's line: FILE gives a byte label, ALIGNL a long
  // one, and RES has its own type.
  uint8_t Type;
  uint32_t Value;
};

// Bytes holds the image before padding; test::Padded is applied when it is compared.
struct ImageCase {
  std::string Text;
  std::vector<uint8_t> Bytes;
  std::vector<Label> Labels;
};

// The alignment case shows how addresses move: five bytes end at 5, ALIGNL fills with zeros up to
// 8, BYTE 9 takes address 8, and ALIGNW fills address 9, which puts W at $0A. Values too wide for
// their directive keep their low bytes, so WORD $12345 gives 45 23, and a repeat count of zero
// emits nothing.
TEST(DatBlocks, DataDirectivesAndLabels) {
  const ImageCase cases[] = {
      {"DAT\r  ORG\rlabel LONG 5\r", {0x05, 0, 0, 0}, {{"LABEL", TypeDatLong, 0x00000000}}},
      {"DAT\r BYTE 0\rlabel LONG 5\r", {0, 0x05, 0, 0, 0}, {{"LABEL", TypeDatLong, 0xFFF00001}}},
      {"DAT\r BYTE 1\r WORD $12345\r", {0x01, 0x45, 0x23}, {}},
      {"DAT\rx BYTE\r BYTE 1[0]\ry\r",
       {},
       {{"X", TypeDatByte, 0xFFF00000}, {"Y", TypeDatByte, 0xFFF00000}}},
      {"DAT\r LONG 1.0, -1\r", {0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
      {"DAT\r BYTE \"AB\", 3[2], $1FF\r", {0x41, 0x42, 0x03, 0x03, 0xFF}, {}},
      {"DAT\r WORD 1[2]\r", {0x01, 0x00, 0x01, 0x00}, {}},
      {"DAT\r BYTE 1,2,3,4,5\r ALIGNL\r BYTE 9\r ALIGNW\rw WORD 7\r",
       {1, 2, 3, 4, 5, 0, 0, 0, 9, 0, 7, 0},
       {{"W", TypeDatWord, 0xFFF0000A}}},
      // A label before an alignment names the aligned address.
      {"DAT\r BYTE 1\rx ALIGNL\r", {1, 0, 0, 0}, {{"X", TypeDatLong, 0xFFF00004}}},
      {"DAT\r BYTE 1\r ORGH 4\r BYTE 2\r", {1, 0, 0, 0, 2}, {}},
      // RES advances the cog address only; its label is a RES label.
      {"DAT\r ORG\r LONG 1\rbuf RES 4\rfollow LONG 2\r",
       {1, 0, 0, 0, 2, 0, 0, 0},
       {{"BUF", TypeDatRes, 0x00100004}, {"FOLLOW", TypeDatLong, 0x00500004}}},
      {"DAT\r ORG\r RES\rafter LONG 0\r", {0, 0, 0, 0}, {{"AFTER", TypeDatLong, 0x00100000}}},
      {"DAT\r ORG\r LONG 1\r ORGF 3\r LONG 2\r",
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
       {}},
      // A cog label in an operand is its cog address; with "@" its hub address.
      {"DAT\r BYTE 9\r ORG $10\r LONG 0\rc LONG c, @c\r",
       {9, 0, 0, 0, 0, 0x11, 0, 0, 0, 0x05, 0, 0, 0},
       {{"C", TypeDatLong, 0x01100005}}},
      // Forward references resolve in the final pass; "$" is the hub or cog address.
      {"DAT\r LONG later, $\rlater LONG 7\r ORG 2\r LONG $\r",
       {8, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0},
       {{"LATER", TypeDatLong, 0xFFF00008}}},
      // Local labels belong to the stretch after their global label.
      {"DAT\ra LONG .x\r.x LONG 1\rb LONG .x\r.x LONG 2\r",
       {4, 0, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0},
       {{"A", TypeDatLong, 0xFFF00000}, {"B", TypeDatLong, 0xFFF00008}}},
      // Addressing mode and origins carry over between DAT blocks; other blocks are skipped.
      {"DAT\r ORG 1\rCON K = 3\rDAT\rd LONG K\r", {3, 0, 0, 0}, {{"D", TypeDatLong, 0x00100000}}},
  };
  for (const ImageCase& c : cases) {
    auto error = test::Compile(c.Text, 1);
    // A failed compile ends the test here, since neither image nor labels would mean anything for
    // the checks below.
    ASSERT_FALSE(error) << c.Text << ": " << error->Message;
    EXPECT_EQ(Image(), test::Padded(c.Bytes)) << c.Text;
    for (const Label& label : c.Labels) {
      Symbol symbol = test::Lookup(label.Name);
      EXPECT_EQ(symbol.Type, label.Type) << c.Text << " " << label.Name;
      EXPECT_EQ(symbol.Value, label.Value) << c.Text << " " << label.Name;
    }
  }
}

TEST(DatBlocks, ErrorsPointAtTheirElementOrExpression) {
  // Spans cover the offending element: in "DAT\r ORG $401\r" the operand stands at offsets 9 to
  // 12, hence 9, 13. Repeat counts and origins must be known when they are met because later
  // addresses depend on them, so a forward reference there is undefined, while a LONG value may
  // name a later label.
  test::ExpectCompileErrors({
      {"DAT\r ORG\r BYTE 1\rx WORD 2\r", "Cog label must be long-aligned", 17, 18},
      {"DAT\r RES 2\r", "RES is not allowed in ORGH mode", 5, 8},
      {"DAT\r ORG\r ALIGNL\r", "ALIGNx only allowed in ORGH mode", 10, 16},
      {"DAT\r ORGF 4\r", "ORGF is not allowed in ORGH mode", 5, 9},
      {"DAT\rx ORG\r", "This directive cannot be preceded by a symbol", 6, 9},
      {"DAT\rx ORGH\r", "This directive cannot be preceded by a symbol", 6, 10},
      {"DAT\r ORG\rx ORGF 1\r", "This directive cannot be preceded by a symbol", 11, 15},
      {"DAT\rx FIT\r", "This directive cannot be preceded by a symbol", 6, 9},
      {"DAT\r BYTE 1,2\r ORGH 1\r", "Hub origin already exceeds target", 20, 21},
      {"DAT\r ORGH $100001\r", "Hub origin exceeds $80000 limit", 10, 17},
      {"DAT\r ORG $401\r", "Cog origin exceeds $400 limit", 9, 13},
      {"DAT\r ORG 0, $401\r", "Cog origin exceeds $400 limit", 12, 16},
      {"DAT\r ORG 5, 4\r", "Cog origin exceeds limit", 12, 13},
      {"DAT\r ORG $1F0, $1F1\r RES 2\r", "Cog origin exceeds limit", 25, 26},
      {"DAT\r ORG 0, 1\r LONG 1, 2\r", "Cog origin exceeds limit", 23, 24},
      {"DAT\r ORG\r ORGF $1F9\r", "Cog origin exceeds limit", 15, 19},
      {"DAT\r ORG\r LONG 1, 2\r ORGF 1\r", "Origin already exceeds target", 26, 27},
      {"DAT\r BYTE 1, 2\r FIT 1\r", "Origin exceeds FIT limit", 20, 21},
      {"DAT\r ORG\r LONG 1, 2\r FIT 1\r", "Origin exceeds FIT limit", 25, 26},
      {"DAT\rx LONG 1\rx LONG 2\r", "Symbol is already defined", 13, 14},
      {"DAT\r.x LONG 1\r.x LONG 2\r", "Symbol is already defined", 15, 16},
      {"DAT\r 5\r", "Expected a unique name, BYTE, WORD, LONG, or assembly instruction", 5, 6},
      {"DAT\rx y\r", "Expected a unique name, BYTE, WORD, LONG, or assembly instruction", 6, 7},
      {"DAT\r. 1\r", "Expected a local symbol", 6, 7},
      {"DAT\r.abcdefghijklmnopqrstuvwxyz1234 LONG 1\r", "Symbol exceeds 30 characters", 5, 35},
      {"DAT\r BYTE 0[n]\rn LONG 1\r", "Undefined symbol", 12, 13},
      {"DAT\r ORG n\rn LONG 1\r", "Undefined symbol", 9, 10},
      {"DAT\r WORD 1.0\r", "Floating-point not allowed in integer expression", 10, 13},
      {"DAT\r BYTE 1 2\r", "Expected \",\" or end of line", 12, 13},
      {"DAT\r ORG 1 2\r", "Expected end of line", 11, 12},
      {"DAT\r LONG nothing\r", "Undefined symbol", 10, 17},
  });
}

TEST(DatBlocks, GlobalLabelsAreLimitedTo1023) {
  auto labels = [](int count) {
    std::string text = "DAT\r";
    // Bare labels put no data into the image, so the symbol count is the one thing that grows.
    for (int i = 0; i < count; i++) text += "L" + std::to_string(i) + "\r";
    return text;
  };
  // 1023 labels still compile; the one after them brings the error, although its message speaks of
  // 1024.
  EXPECT_FALSE(test::Compile(labels(1023), 1));
  auto error = test::Compile(labels(1024), 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Limit of 1024 DAT symbols exceeded");
}

TEST(DatBlocks, InfoRecordsComeFromTheFirstPassOnly) {
  std::string text = "CON A = 1\rDAT\r BYTE 1\rx WORD 2\rVAR   \rDAT\r ORG\ry LONG 3\r";
  ASSERT_FALSE(test::Compile(text, 1));
  const auto& ci = Interface;
  ASSERT_EQ(ci.InfoCount, 5u);
  // A block's record follows those of its labels because its end must be known first. Value and
  // data of a block are its image range, 0 to 3 and then 3 to 7; for a label they are the packed
  // address and the element size. The second block's ORG gives y cog address 0 at hub address 3.
  const uint32_t expected[5][5] = {
      // start, finish, type, value, data
      {4, 5, InfoConInt, 1, 0},     {22, 23, InfoDatSymbol, 0xFFF00001, DatSizeWord},
      {10, 31, InfoDatBlock, 0, 3}, {47, 48, InfoDatSymbol, 0x00000003, DatSizeLong},
      {38, 56, InfoDatBlock, 3, 7},
  };
  for (uint32_t i = 0; i < 5; i++) {
    EXPECT_EQ(ci.InfoStart[i], expected[i][0]) << i;
    EXPECT_EQ(ci.InfoFinish[i], expected[i][1]) << i;
    EXPECT_EQ(ci.InfoType[i], expected[i][2]) << i;
    EXPECT_EQ(ci.InfoValue[i], expected[i][3]) << i;
    EXPECT_EQ(ci.InfoData[i], expected[i][4]) << i;
  }
}

TEST(DatBlocks, FileNamesAreCollectedAndTheirDataEmitted) {
  std::string text = "DAT\rpic FILE \"a.bin\"\r BYTE 9\r FILE \"b.bin\"\r FILE \"a.bin\"\r";
  auto& ci = Interface;
  ASSERT_FALSE(test::StartCompile(text, 1));
  // Three FILE directives give two entries, because the repeated "a.bin" shares the first one.
  ASSERT_EQ(ci.DatFileCount, 2u);
  EXPECT_STREQ(ci.DatFileNames[0], "a.bin");
  EXPECT_STREQ(ci.DatFileNames[1], "b.bin");
  EXPECT_EQ(ci.DatFileNameStart[0], 13u);  // the first mention, quotes included
  EXPECT_EQ(ci.DatFileNameFinish[0], 20u);
  // One buffer holds the contents back to back: "a.bin" is the two bytes at offset 0, "b.bin" the
  // single byte at offset 2.
  const uint8_t data[] = {0xA1, 0xA2, 0xB1};
  std::memcpy(ci.DatFileData, data, sizeof data);
  ci.DatFileOffset[0] = 0;
  ci.DatFileLength[0] = 2;
  ci.DatFileOffset[1] = 2;
  ci.DatFileLength[1] = 1;
  // Runs after the offsets and lengths are set, as this stage copies the file bytes into the
  // image.
  Compile2();
  ASSERT_EQ(ci.ErrorFlag, 0) << ci.ErrorMessage;
  EXPECT_EQ(Image(), test::Padded({0xA1, 0xA2, 0x09, 0xB1, 0xA1, 0xA2}));
  EXPECT_EQ(test::Lookup("PIC").Type, TypeDatByte);

  std::string many = "DAT\r";
  for (int i = 0; i < 33; i++) many += " FILE \"f" + std::to_string(i) + "\"\r";
  auto error = test::Compile(many, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Limit of 32 unique DAT files exceeded");
  // The text ends with a quote and a CR, so searching back from the third last character skips the
  // closing quote and finds the opening one of the 33rd name.
  EXPECT_EQ(error->Start, many.rfind('"', many.size() - 3));
}

// Cog code, a RES buffer, hub code after ORGH, local labels and FILE data in one program.
TEST(DatBlocks, MixedProgramGivesItsExactImage) {
  // Both .wait labels can coexist because hub_code starts a new stretch of local names.
  std::string text = test::Lines({
      "DAT",
      "        ORG",
      "entry   MOV     x, #5",
      ".wait   DJNZ    x, #.wait",
      "        JMP     #hub_code",
      "x       LONG    0",
      "buf     RES     2",
      "        ORGH    $400",
      "hub_code FILE   \"two.bin\"",
      ".wait   JMP     #.wait",
  });
  auto& ci = Interface;
  ASSERT_FALSE(test::StartCompile(text, 1));
  ci.DatFileData[0] = 0xAA;
  ci.DatFileData[1] = 0xBB;
  ci.DatFileOffset[0] = 0;
  ci.DatFileLength[0] = 2;
  Compile2();
  ASSERT_EQ(ci.ErrorFlag, 0) << ci.ErrorMessage;

  // x is the fourth long, so its cog address 3 is the destination field of MOV and DJNZ. DJNZ
  // jumps to itself, one long before the following instruction, which gives the nine-bit source
  // $1FF.
  std::vector<uint8_t> expected = {0x05, 0x06, 0x04, 0xF6,   // MOV x, #5
                                   0xFF, 0x07, 0x6C, 0xFB,   // DJNZ x, #.wait (back one)
                                   0x00, 0x04, 0x80, 0xFD,   // JMP #hub_code (absolute)
                                   0x00, 0x00, 0x00, 0x00};  // x
  // ORGH $400 fills the gap after the 16 bytes of cog code with zeros.
  expected.resize(0x400);
  // The file's two bytes put this JMP at $402, without alignment. Its target is itself, 4 bytes
  // before the following address $406, so the 20-bit field holds $FFFFC.
  expected.insert(expected.end(), {0xAA, 0xBB, 0xFC, 0xFF, 0x9F, 0xFD});  // FILE, JMP (relative)
  EXPECT_EQ(Image(), test::Padded(expected));
  // RES reserves cog addresses without image bytes, so BUF has cog address 4 and hub address $10,
  // the end of the emitted cog code.
  const Label labels[] = {{"ENTRY", TypeDatLong, 0x00000000},
                          {"X", TypeDatLong, 0x0030000C},
                          {"BUF", TypeDatRes, 0x00400010},
                          {"HUB_CODE", TypeDatByte, 0xFFF00400}};
  for (const Label& label : labels) {
    Symbol symbol = test::Lookup(label.Name);
    EXPECT_EQ(symbol.Type, label.Type) << label.Name;
    EXPECT_EQ(symbol.Value, label.Value) << label.Name;
  }
}

}  // namespace
