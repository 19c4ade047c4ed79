/*
 * Checks the decoder against the assembler by turning source lines into machine words and decoding
 * them back. One test takes a line for each row of the shared instruction table and expects the
 * same mnemonic, or the instruction an alias stands for; another compares the decoded fields of
 * chosen lines. The remaining tests check that decodable rows have handlers and that words without
 * a meaning are refused. A new table row joins the first test by itself, as long as its format
 * gets operands that assemble.
 */
#include "simulator/decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "compiler/core/instruction_table.h"
#include "simulator/handler_table.h"
#include "tests/simulator/sim_support.h"

namespace simulator {
namespace {

using compiler::InstructionRow;
using compiler::Instructions;

// Operands that every mnemonic of a format takes.
const char* OperandsOf(const InstructionRow& row) {
  // The text must assemble for all mnemonics of the format, since the caller puts it straight
  // after the name. A format without its own case gets a single register operand.
  switch (row.Format) {
    case compiler::FormatDS:
    case compiler::FormatLDS:
    case compiler::FormatLDRel:
    case compiler::FormatRead:
    case compiler::FormatWrite:
    case compiler::FormatDRel:
    case compiler::FormatCalld:
      return "1, 2";
    case compiler::FormatDSWcz:
      return "1, #3";
    case compiler::FormatTestb:
      // The flag effect is required: TESTB and TESTBN share their opcodes with the BIT
      // instructions, which write neither flag or both.
      return "1, #3 WC";
    case compiler::FormatSetNib:
    case compiler::FormatSetByte:
    case compiler::FormatSetWord:
      return "1, 2, #1";
    case compiler::FormatGetNib:
    case compiler::FormatGetByte:
    case compiler::FormatGetWord:
      return "1, 2, #1";
    case compiler::FormatRep:
      return "#1, #2";
    case compiler::FormatJmp:
    case compiler::FormatCall:
      return "#\\$400";
    case compiler::FormatEventJump:
    case compiler::FormatAkpin:
      return "2";
    case compiler::FormatLoc:
      return "PA, #\\$400";
    case compiler::FormatAug:
      return "#$12345678";
    case compiler::FormatModcz:
      // MODCZ takes a condition for each flag, while MODC and MODZ take a single one; the row's
      // permitted effects tell them apart.
      return row.Effects == compiler::EffectsAll ? "_SET, _CLR" : "_C";
    case compiler::FormatPin:
      return "#5";
    case compiler::FormatTestp:
      // As with TESTB, writing exactly one flag separates TESTP from the pin instruction that
      // shares its encoding.
      return "#5 WC";
    case compiler::FormatPollWait:
    case compiler::FormatFixed:
    case compiler::FormatNop:
      return "";
    default:
      return "1";
  }
}

// Mnemonics whose words are those of another instruction.
const std::map<std::string, std::string> Aliases = {
    {"MODC", "MODCZ"},      {"MODZ", "MODCZ"},  {"PUSHA", "WRLONG"}, {"PUSHB", "WRLONG"},
    {"POPA", "RDLONG"},     {"POPB", "RDLONG"}, {"RETI0", "CALLD"},  {"RETI1", "CALLD"},
    {"RETI2", "CALLD"},     {"RETI3", "CALLD"}, {"RESI0", "CALLD"},  {"RESI1", "CALLD"},
    {"RESI2", "CALLD"},     {"RESI3", "CALLD"}, {"XSTOP", "XINIT"},  {"LUTSON", "SETLUTS"},
    {"LUTSOFF", "SETLUTS"},
};

// The image is little-endian and index counts longs, so the caller must make sure that 4 * index +
// 4 bytes exist. The cast keeps the top byte from being shifted into the sign bit of an int.
uint32_t WordAt(const std::vector<uint8_t>& image, size_t index) {
  const uint8_t* at = image.data() + 4 * index;
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Names are compared rather than row numbers, because an alias has a row of its own but decodes to
// another: PUSHA must come back as WRLONG.
TEST(DecoderTest, EveryMnemonicDecodesToTheRowThatEncodedIt) {
  for (const InstructionRow& row : Instructions) {
    const std::string line = std::string("        ") + row.Name + " " + OperandsOf(row);
    const std::vector<uint8_t> image = test::Assemble({"DAT", "        ORG", line});
    // This must stop the test, as WordAt reads four bytes without a check.
    ASSERT_GE(image.size(), 4u) << line;
    const Instruction decoded = DecodeWord(WordAt(image, 0));
    // UndefinedRow is no index into the table, so the test has to end here before the lookup
    // below.
    ASSERT_NE(decoded.Row, UndefinedRow) << line;
    const auto alias = Aliases.find(row.Name);
    const std::string expected = alias != Aliases.end() ? alias->second : row.Name;
    EXPECT_EQ(Instructions[decoded.Row].Name, expected) << line;
  }
}

// Alias rows are passed over because decoding yields the row of the real instruction, so no
// handler is looked up for them.
TEST(DecoderTest, EveryRowAndFormHasAHandler) {
  for (int16_t row = 0; row < static_cast<int16_t>(std::size(Instructions)); ++row) {
    if (Aliases.contains(Instructions[row].Name)) continue;
    EXPECT_NE(HandlerOf(row, InstructionForm::Plain), nullptr) << Instructions[row].Name;
  }
  // These have a second form that takes its target from a register, and it needs a handler besides
  // the plain one.
  for (const char* name : {"JMP", "CALL", "CALLA", "CALLB", "CALLD"}) {
    // The search has no end check, so a name added to the list must exist in the table.
    int16_t row = 0;
    while (std::strcmp(Instructions[row].Name, name) != 0) ++row;
    EXPECT_NE(HandlerOf(row, InstructionForm::Register), nullptr) << name;
  }
}

// D and S are the decoded values, not always the written operands. An instruction with one operand
// carries its sub-opcode in S, such as $2C for JMP.
struct WordCase {
  std::string Line;
  const char* Name;
  InstructionForm Form;
  uint8_t Flags;
  uint8_t Extra;
  uint32_t D;
  uint32_t S;
};

TEST(DecoderTest, FieldsFlagsAndForms) {
  // Extra holds a small selector: the field index of GETBYTE, the combining mode of TESTB (1 for
  // AND, 2 for OR, 3 for XOR) or the pointer register of CALLD. For CALLD with an address, S is
  // the whole $12345 and D its bits from 9 up, $91. JNATN #0 at address 0 stores the distance from
  // the following instruction, -1, as $1FF.
  const WordCase cases[] = {
      {"IF_C ADD 3, #7 WC", "ADD", InstructionForm::Plain, WriteC | SImmediate, 0, 3, 7},
      {"SUB 3, 4 WCZ", "SUB", InstructionForm::Plain, WriteC | WriteZ, 0, 3, 4},
      {"MUL 3, 4 WZ", "MUL", InstructionForm::Plain, WriteZ, 0, 3, 4},
      {"TESTB 3, #9 ANDZ", "TESTB", InstructionForm::Plain, WriteZ | SImmediate, 1, 3, 9},
      {"TESTBN 3, #9 XORC", "TESTBN", InstructionForm::Plain, WriteC | SImmediate, 3, 3, 9},
      {"BITNOT 3, #9 WCZ", "BITNOT", InstructionForm::Plain, WriteC | WriteZ | SImmediate, 0, 3, 9},
      {"GETBYTE 3, 4, #2", "GETBYTE", InstructionForm::Plain, 0, 2, 3, 4},
      {"SETNIB 3, #4, #7", "SETNIB", InstructionForm::Plain, SImmediate, 7, 3, 4},
      {"WRLONG #5, 4", "WRLONG", InstructionForm::Plain, DImmediate, 0, 5, 4},
      {"COGINIT #5, 4 WC", "COGINIT", InstructionForm::Plain, WriteC | DImmediate, 0, 5, 4},
      {"JMP 7", "JMP", InstructionForm::Register, 0, 0, 7, 0x2C},
      {"CALLD PTRB, #\\$12345", "CALLD", InstructionForm::Plain, 0, 3, 0x91, 0x12345},
      {"CALLD 5, 6 WCZ", "CALLD", InstructionForm::Register, WriteC | WriteZ, 0, 5, 6},
      {"TESTPN #33 ORC", "TESTPN", InstructionForm::Plain, WriteC | DImmediate, 2, 33, 0x45},
      {"DRVNOT #56 WCZ", "DRVNOT", InstructionForm::Plain, WriteC | WriteZ | DImmediate, 0, 56,
       0x5F},
      {"WAITCT1 WC", "WAITCT1", InstructionForm::Plain, WriteC, 0, 0x11, 0x24},
      {"JNATN #0", "JNATN", InstructionForm::Plain, SImmediate, 0, 0x1E, 0x1FF},
      {"AKPIN #62", "AKPIN", InstructionForm::Plain, SImmediate, 0, 1, 62},
      {"GETRND WC", "GETRND", InstructionForm::Plain, WriteC | DImmediate, 0, 0, 0x1B},
      {"RET WCZ", "RET", InstructionForm::Plain, WriteC | WriteZ | DImmediate, 0, 0, 0x2D},
      {"NOP", "NOP", InstructionForm::Plain, 0, 0, 0, 0},
  };
  for (const WordCase& c : cases) {
    // Attaches the source line to the failures below, which otherwise show just the differing
    // numbers.
    SCOPED_TRACE(c.Line);
    const std::vector<uint8_t> image = test::Assemble({"DAT", "        ORG", "        " + c.Line});
    ASSERT_EQ(image.size() % 4, 0u);
    const Instruction decoded = DecodeWord(WordAt(image, 0));
    ASSERT_NE(decoded.Row, UndefinedRow);
    EXPECT_STREQ(Instructions[decoded.Row].Name, c.Name);
    EXPECT_EQ(decoded.Form, c.Form);
    EXPECT_EQ(decoded.Flags, c.Flags);
    EXPECT_EQ(decoded.Extra, c.Extra);
    EXPECT_EQ(decoded.D, c.D);
    EXPECT_EQ(decoded.S, c.S);
    // NOP, word 0, always runs.
    EXPECT_EQ(decoded.Condition, c.Line.starts_with("IF_C") ? 0xC : 0xF);
  }
}

// All five words have the condition $F and differ from valid ones in a sub-opcode, an event number
// or the flag bits, so looking at the main opcode alone would accept them.
TEST(DecoderTest, WordsThatEncodeNothingAreUndefined) {
  const uint32_t words[] = {
      0xFD6001FF,  // a sub-opcode no instruction has
      0xFD7C001F,  // WAITX with WCZ, which it does not permit
      0xFD680048,  // OUTL with WC alone
      0xFBC84000,  // an event jump with event 32
      0xFD606024,  // a POLL/WAIT operation beyond NIXINT3
  };
  for (uint32_t word : words) EXPECT_EQ(DecodeWord(word).Row, UndefinedRow) << std::hex << word;
}

}  // namespace
}  // namespace simulator
