// Checks of the automatic symbol table and the instruction rows against Parts 1.3 and 2.3.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compiler/core/instruction_table.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace {

using compiler::AutoSymbol;
using compiler::AutoSymbols;

// Punctuation such as "(" with type 0x01 counts as an operator here too, because the test is a
// plain range check that relies on the numeric order of the type codes.
bool IsOperatorType(uint8_t type) {
  return type >= 0x01 && type <= compiler::TypeBinary;
}

// The value of the instruction entry of the given mnemonic; fails the test if there is not
// exactly one.
uint32_t InstructionValue(const std::string& name) {
  uint32_t value = 0;
  int found = 0;
  for (const AutoSymbol& symbol : AutoSymbols) {
    // The type has to be compared as well as the name, since AND, OR, XOR and NOT also have
    // operator entries with other values. If nothing matches, the result is 0 and the calling test
    // goes on after the recorded failure.
    if (name == symbol.Name && symbol.Type == compiler::TypeInstruction) {
      value = symbol.Value;
      found++;
    }
  }
  EXPECT_EQ(found, 1) << name;
  return value;
}

// Returns a pointer into the table itself, or null when no row has the name, so callers check for
// null before they read a field.
const compiler::InstructionRow* InstructionRowNamed(const std::string& name) {
  for (const compiler::InstructionRow& row : compiler::Instructions) {
    if (name == row.Name) return &row;
  }
  return nullptr;
}

TEST(AutoSymbolsTest, Holds624EntriesWithOnlyTheFourOperatorInstructionNamesTwice) {
  ASSERT_EQ(AutoSymbols.size(), 624u);
  std::map<std::string, std::vector<size_t>> positions;
  for (size_t i = 0; i < AutoSymbols.size(); i++) {
    // This has to stop the test, because the next line builds a std::string from the pointer,
    // which is undefined for null.
    ASSERT_NE(AutoSymbols[i].Name, nullptr) << "entry " << i;
    // Indexes are appended in ascending order, so where[0] is the entry that a search from the
    // front meets first.
    positions[AutoSymbols[i].Name].push_back(i);
  }
  const std::set<std::string> twice = {"AND", "OR", "XOR", "NOT"};
  for (const auto& [name, where] : positions) {
    if (twice.count(name) == 0) {
      EXPECT_EQ(where.size(), 1u) << name;
      continue;
    }
    // The size is asserted before where[1] is read. The order of the two entries matters as well:
    // the operator must come first for a front-to-back search to find it.
    ASSERT_EQ(where.size(), 2u) << name;
    EXPECT_TRUE(IsOperatorType(AutoSymbols[where[0]].Type)) << name << " must be an operator first";
    EXPECT_EQ(AutoSymbols[where[1]].Type, compiler::TypeInstruction) << name;
  }
  // 624 entries less the 4 second occurrences leave 620 different names.
  EXPECT_EQ(positions.size(), 620u);
}

// Load order: punctuation and operators, keywords, built-in methods, DAT directives,
// condition prefixes, instructions, effects, registers, RESULT, constants.
int GroupOf(uint8_t type) {
  using namespace compiler;
  // The first two groups are ranges, so they depend on the numeric order of the type constants: a
  // new type placed inside a range joins that group unnoticed. A type that no line accepts gives
  // -1, which the calling test treats as a failure.
  if (type >= TypeLeftParen && type <= TypeBinary) return 0;
  if (type >= TypeFloat && type <= TypeLookup) return 1;
  if (type == TypeBuiltinMath || type == TypeBuiltinFunc || type == TypeBuiltinProc) return 2;
  if (type == TypeDirective) return 3;
  if (type == TypeCondition) return 4;
  if (type == TypeInstruction) return 5;
  if (type == TypeEffect || type == TypeFlagEffect) return 6;
  if (type == TypeRegister) return 7;
  if (type == TypeLocal) return 8;
  if (type == TypeConInt || type == TypeConFloat) return 9;
  return -1;
}

TEST(AutoSymbolsTest, GroupsAreInLoadOrderWithTheirCounts) {
  // Indexed by the result of GroupOf. The ten counts add up to 624, the size that the first test
  // requires, so a new entry means changing both places.
  const int expectedCounts[] = {55, 39, 37, 7, 66, 356, 9, 17, 1, 37};
  int counts[10] = {};
  int previous = 0;
  for (const AutoSymbol& symbol : AutoSymbols) {
    int group = GroupOf(symbol.Type);
    // A group of -1 must end the test here, before it is used as an index into counts.
    ASSERT_GE(group, 0) << symbol.Name << " has an unexpected type";
    // Equal groups are fine, as neighbours normally share one; only a step back to a lower group
    // breaks the load order.
    EXPECT_GE(group, previous) << symbol.Name << " is out of load order";
    previous = group;
    counts[group]++;
  }
  for (int group = 0; group < 10; group++) {
    EXPECT_EQ(counts[group], expectedCounts[group]) << "group " << group;
  }
}

TEST(AutoSymbolsTest, InstructionEntriesAreTheInstructionTableInOrder) {
  size_t next = 0;
  for (const AutoSymbol& symbol : AutoSymbols) {
    if (symbol.Type != compiler::TypeInstruction) continue;
    // Guards the index on the next line in case the symbol table has more instruction entries than
    // the instruction table has rows.
    ASSERT_LT(next, compiler::InstructionCount);
    const compiler::InstructionRow& row = compiler::Instructions[next++];
    EXPECT_STREQ(symbol.Name, row.Name);
    EXPECT_EQ(symbol.Value, compiler::RowValue(row)) << row.Name;
  }
  // The loop only notices surplus or differing symbols; this notices rows at the end of the
  // instruction table that have no symbol.
  EXPECT_EQ(next, compiler::InstructionCount);
}

TEST(InstructionTableTest, FieldsFitTheirBitsOfTheRowValue) {
  for (const compiler::InstructionRow& row : compiler::Instructions) {
    EXPECT_LE(row.Format, 34) << row.Name;
    EXPECT_LE(row.Effects, 3) << row.Name;
    // The opcode bits fill the low nine bits, the effects the two bits above them and the format
    // the rest. The largest effects and opcode together give 3 x $200 + $1FF = $7FF, just below
    // one format step of $800, so fields within these limits cannot spill into each other.
    EXPECT_LE(row.OpcodeBits, 0x1FF) << row.Name;
    uint32_t value = compiler::RowValue(row);
    EXPECT_EQ(compiler::RowFormat(value), row.Format) << row.Name;
    EXPECT_EQ(compiler::RowEffects(value), row.Effects) << row.Name;
    EXPECT_EQ(compiler::RowOpcodeBits(value), row.OpcodeBits) << row.Name;
  }
}

// Row values computed by hand: format x $800 + effects x $200 + opcode bits.
TEST(InstructionTableTest, RowValuesMatchTheirFormatsEffectsAndOpcodes) {
  // For NOT this is 3 x $800 = $1800, plus 3 x $200 = $600, plus $0C4, which makes $1EC4. In the
  // effects field none is 0, WZ is 1, WC is 2 and all is 3, as MUL ($200 + $140) and RQPIN ($400 +
  // $150) show.
  const std::pair<const char*, uint32_t> expected[] = {
      {"NOT", 0x1EC4},      // 3 all $0C4, the row the assembler gives the NOT operator
      {"AND", 0x06A0},      // 0 all $0A0
      {"OR", 0x06A8},       // 0 all $0A8
      {"XOR", 0x06AC},      // 0 all $0AC
      {"ROR", 0x0600},      // 0 all $000
      {"RDLUT", 0x0754},    // 0 all $154, last of format 0
      {"SETR", 0x0135},     // 0 none $135
      {"MUL", 0x0340},      // 0 WZ $140
      {"SCAS", 0x0346},     // 0 WZ $146
      {"RQPIN", 0x0550},    // 0 WC $150
      {"BITL", 0x0880},     // 1 none $080
      {"TESTBN", 0x1084},   // 2 none $084
      {"BMASK", 0x1939},    // 3 none $139
      {"ALTI", 0x2134},     // 4 none $134
      {"ALTB", 0x2933},     // 5 none $133
      {"SETNIB", 0x3100},   // 6 none $100
      {"ROLWORD", 0x5928},  // 11 none $128
      {"DJNZ", 0x616D},     // 12 none $16D
      {"TJV", 0x6178},      // 12 none $178
      {"WRPIN", 0x6980},    // 13 none $180
      {"COGINIT", 0x6D9C},  // 13 WC $19C
      {"QVECTOR", 0x69AA},  // 13 none $1AA
      {"CALLPB", 0x716A},   // 14 none $16A
      {"WMLONG", 0x794F},   // 15 none $14F
      {"RDLONG", 0x7F60},   // 15 all $160
      {"WRBYTE", 0x8188},   // 16 none $188
      {"REP", 0x899A},      // 17 none $19A
      {"JMP", 0x91B0},      // 18 none $1B0
      {"CALLB", 0x99BC},    // 19 none $1BC
      {"CALLD", 0xA1C0},    // 20 none $1C0
      {"JINT", 0xA800},     // 21 none $000
      {"JNQMT", 0xA81F},    // 21 none $01F
      {"LOC", 0xB1D0},      // 22 none $1D0
      {"AUGD", 0xB9F0},     // 23 none $1F0
      {"LOCKNEW", 0xC404},  // 24 WC $004
      {"GETCT", 0xC01A},    // 24 none $01A
      {"RCZL", 0xC66B},     // 24 all $06B
      {"WRNZ", 0xC06F},     // 24 none $06F
      {"GETRND", 0xCE1B},   // 25 all $01B
      {"HUBSET", 0xD000},   // 26 none $000
      {"COGID", 0xD401},    // 26 WC $001
      {"GETINT", 0xD635},   // 26 all $035
      {"COGATN", 0xD03F},   // 26 none $03F
      {"MODCZ", 0xDE6F},    // 27 all $06F
      {"MODC", 0xDC6F},     // 27 WC $06F
      {"MODZ", 0xDA6F},     // 27 WZ $06F
      {"POLLINT", 0xE600},  // 28 all $000
      {"WAITATN", 0xE61E},  // 28 all $01E
      {"NIXINT3", 0xE027},  // 28 none $027
      {"DIRL", 0xE840},     // 29 none $040
      {"DRVNOT", 0xE85F},   // 29 none $05F
      {"TESTPN", 0xF041},   // 30 none $041
      {"PUSHA", 0xF800},    // 31 none $000
      {"POPB", 0xFE03},     // 31 all $003
      {"RET", 0x10600},     // 32 all $000
      {"RETI0", 0x10003},   // 32 none $003
      {"LUTSON", 0x1000D},  // 32 none $00D
      {"AKPIN", 0x10800},   // 33 none $000
      {"NOP", 0x11000},     // 34 none $000
  };
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(InstructionValue(name), value) << name;
  }
}

// The fixed words, reached through each mnemonic's opcode bits.
TEST(InstructionTableTest, FixedWordsAreReachedThroughOpcodeBits) {
  // In these two formats the opcode bits are an index into a table of complete words and not part
  // of an encoding. POPB has opcode bits $003 and so takes entry 3 of PushPopWords, while LUTSON
  // with $00D takes entry 13 of FixedWords.
  const std::pair<const char*, uint32_t> pushPop[] = {
      {"PUSHA", 0x0C640161},
      {"PUSHB", 0x0C6401E1},
      {"POPA", 0x0B04015F},
      {"POPB", 0x0B0401DF},
  };
  const std::pair<const char*, uint32_t> fixed[] = {
      {"RET", 0x0D64002D},     {"RETA", 0x0D64002E},   {"RETB", 0x0D64002F},  {"RETI0", 0x0B3BFFFF},
      {"RETI1", 0x0B3BFFF5},   {"RETI2", 0x0B3BFFF3},  {"RETI3", 0x0B3BFFF1}, {"RESI0", 0x0B3BFDFF},
      {"RESI1", 0x0B3BE9F5},   {"RESI2", 0x0B3BE5F3},  {"RESI3", 0x0B3BE1F1}, {"XSTOP", 0x0CAC0000},
      {"LUTSOFF", 0x0D640037}, {"LUTSON", 0x0D640237},
  };
  for (const auto& [name, word] : pushPop) {
    const compiler::InstructionRow* row = InstructionRowNamed(name);
    ASSERT_NE(row, nullptr) << name;
    // The format decides which of the two word tables the index belongs to. The same small number
    // is valid in both, so the format is checked before the lookup, and the index is checked
    // against the table size after that.
    ASSERT_EQ(row->Format, compiler::FormatPushPop) << name;
    ASSERT_LT(row->OpcodeBits, std::size(compiler::PushPopWords)) << name;
    EXPECT_EQ(compiler::PushPopWords[row->OpcodeBits], word) << name;
  }
  for (const auto& [name, word] : fixed) {
    const compiler::InstructionRow* row = InstructionRowNamed(name);
    ASSERT_NE(row, nullptr) << name;
    ASSERT_EQ(row->Format, compiler::FormatFixed) << name;
    ASSERT_LT(row->OpcodeBits, std::size(compiler::FixedWords)) << name;
    EXPECT_EQ(compiler::FixedWords[row->OpcodeBits], word) << name;
  }
}

// Condition codes and every name that spells them.
const std::pair<uint32_t, std::vector<const char*>> ConditionTable[] = {
    {0x0, {"_RET_", "IF_0000"}},
    {0x1, {"IF_NC_AND_NZ", "IF_NZ_AND_NC", "IF_GT", "IF_A", "IF_00", "IF_0001"}},
    {0x2, {"IF_NC_AND_Z", "IF_Z_AND_NC", "IF_01", "IF_0010"}},
    {0x3, {"IF_NC", "IF_GE", "IF_AE", "IF_0X", "IF_0011"}},
    {0x4, {"IF_C_AND_NZ", "IF_NZ_AND_C", "IF_10", "IF_0100"}},
    {0x5, {"IF_NZ", "IF_NE", "IF_X0", "IF_0101"}},
    {0x6, {"IF_C_NE_Z", "IF_Z_NE_C", "IF_DIFF", "IF_0110"}},
    {0x7, {"IF_NC_OR_NZ", "IF_NZ_OR_NC", "IF_NOT_11", "IF_0111"}},
    {0x8, {"IF_C_AND_Z", "IF_Z_AND_C", "IF_11", "IF_1000"}},
    {0x9, {"IF_C_EQ_Z", "IF_Z_EQ_C", "IF_SAME", "IF_1001"}},
    {0xA, {"IF_Z", "IF_E", "IF_X1", "IF_1010"}},
    {0xB, {"IF_NC_OR_Z", "IF_Z_OR_NC", "IF_NOT_10", "IF_1011"}},
    {0xC, {"IF_C", "IF_LT", "IF_B", "IF_1X", "IF_1100"}},
    {0xD, {"IF_C_OR_NZ", "IF_NZ_OR_C", "IF_NOT_01", "IF_1101"}},
    {0xE, {"IF_C_OR_Z", "IF_Z_OR_C", "IF_LE", "IF_BE", "IF_NOT_00", "IF_1110"}},
    {0xF, {"IF_ALWAYS", "IF_1111"}},
};

TEST(AutoSymbolsTest, ConditionPrefixesAreExactlyTheConditionTable) {
  std::map<std::string, uint32_t> expected;
  // A code has one bit for each state of the flags, numbered C x 2 + Z: IF_00 is bit 0, IF_01 bit
  // 1, IF_10 bit 2 and IF_11 bit 3. IF_C holds for the last two states, which gives 0xC, and IF_Z
  // holds for bits 1 and 3, which gives 0xA.
  for (const auto& [code, names] : ConditionTable) {
    for (const char* name : names) expected[name] = code;
  }
  std::map<std::string, uint32_t> actual;
  for (const AutoSymbol& symbol : AutoSymbols) {
    if (symbol.Type == compiler::TypeCondition) actual[symbol.Name] = symbol.Value;
  }
  // Comparing whole maps catches a missing name, an extra name and a wrong code alike. A repeated
  // name would collapse into one key, but the test of unique names covers that.
  EXPECT_EQ(actual, expected);
}

// The flag-condition constants name the conditions' masks: _X has the code of IF_X, and the
// constants cover all 16 values that MODCZ, MODC and MODZ take.
TEST(AutoSymbolsTest, FlagConditionConstantsFollowTheConditionCodes) {
  std::map<std::string, uint32_t> conditions;
  for (const auto& [code, names] : ConditionTable) {
    for (const char* name : names) conditions[name] = code;
  }
  std::set<uint32_t> covered;
  int flagConstants = 0;
  for (const AutoSymbol& symbol : AutoSymbols) {
    // The type check leaves out _RET_, which also begins with an underscore but is a condition
    // prefix.
    if (symbol.Name[0] != '_' || symbol.Type != compiler::TypeConInt) continue;
    flagConstants++;
    covered.insert(symbol.Value);
    std::string name = symbol.Name;
    // _CLR and _SET are handled apart because the table has no IF_CLR or IF_SET to look up. They
    // stand for the two extremes, no mask bit set and all four set.
    if (name == "_CLR") {
      EXPECT_EQ(symbol.Value, 0u);
    } else if (name == "_SET") {
      EXPECT_EQ(symbol.Value, 15u);
    } else {
      // The constant's name already starts with the underscore, so "_C" becomes "IF_C" and has to
      // have the value 0xC.
      auto it = conditions.find("IF" + name);
      ASSERT_NE(it, conditions.end()) << name << " has no condition prefix IF" << name;
      EXPECT_EQ(symbol.Value, it->second) << name;
    }
  }
  EXPECT_EQ(flagConstants, 32);
  // 32 names share 16 values, so the set has to hold each value from 0 to 15 once.
  EXPECT_EQ(covered.size(), 16u);
}

// Spot checks of the other groups (operator words as code, precedence,
// bytecode).
TEST(AutoSymbolsTest, OtherGroupsHoldTheirValues) {
  using compiler::OperatorWord;
  struct Expected {
    const char* Name;
    uint32_t Value;
    uint8_t Type;
  };
  // The arguments of OperatorWord are the operator's code, its precedence and its bytecode. Two
  // spellings of one operator, such as "=<" and "<=", must have identical words.
  const Expected expected[] = {
      {"(", 0, 0x01},
      {":=", 0, 0x13},
      {"\\", 0, 0x0A},
      {"||", OperatorWord(1, 0, 0x10), compiler::TypeUnary},
      {"=<", OperatorWord(12, 7, 0x42), compiler::TypeBinary},
      {"<=", OperatorWord(12, 7, 0x42), compiler::TypeBinary},
      {"=>", OperatorWord(13, 7, 0x43), compiler::TypeBinary},
      {">=", OperatorWord(13, 7, 0x43), compiler::TypeBinary},
      {"NOT", OperatorWord(14, 8, 0x0D), compiler::TypeUnary},
      {"|<", OperatorWord(17, 0, 0x13), compiler::TypeUnary},
      {"><", OperatorWord(24, 1, 0x34), compiler::TypeBinary},
      {"*/", OperatorWord(31, 4, 0x3D), compiler::TypeBinary},
      {"AND", OperatorWord(32, 9, 0x27), compiler::TypeBinary},
      {"OR", OperatorWord(33, 10, 0x28), compiler::TypeBinary},
      {"XOR", OperatorWord(34, 10, 0x29), compiler::TypeBinary},
      {"STRING", 0, 0x1A},
      {"DEV", 6, 0x1B},
      {"LONG", 2, 0x1C},
      {"STEP", 0, 0x2E},
      {"QUIT", 1, 0x2F},
      {"ABORT", 0xD6, 0x30},
      {"LOOKDOWN", 3, 0x31},
      {"RNDR", 0x24, compiler::TypeBuiltinMath},
      {"NEGB", 0x249, compiler::TypeBuiltinFunc},
      {"STRCOMP", 0x2F6, compiler::TypeBuiltinFunc},
      {"REG2REG", 0x35C, compiler::TypeBuiltinProc},
      {"WIDEFILL", 0x375, compiler::TypeBuiltinProc},
      {"ORGH", 0, compiler::TypeDirective},
      {"FIT", 6, compiler::TypeDirective},
      {"WCZ", 3, compiler::TypeEffect},
      {"ORZ", 9, compiler::TypeFlagEffect},
      {"REG", 0, compiler::TypeRegister},
      {"IJMP3", 0x1F0, compiler::TypeRegister},
      {"PA", 0x1F6, compiler::TypeRegister},
      {"PTRB", 0x1F9, compiler::TypeRegister},
      {"INB", 0x1FF, compiler::TypeRegister},
      {"RESULT", 0, compiler::TypeLocal},
      {"TRUE", 0xFFFFFFFF, compiler::TypeConInt},
      {"NEGX", 0x80000000, compiler::TypeConInt},
      {"POSX", 0x7FFFFFFF, compiler::TypeConInt},
      {"PI", 0x40490FDB, compiler::TypeConFloat},
  };
  for (const Expected& e : expected) {
    const AutoSymbol* first = nullptr;
    for (const AutoSymbol& symbol : AutoSymbols) {
      if (std::strcmp(symbol.Name, e.Name) == 0) {
        first = &symbol;
        // Stopping at the first match is essential for NOT, AND, OR and XOR: the later entry of
        // the same name is the instruction, which has another type and value.
        break;
      }
    }
    ASSERT_NE(first, nullptr) << e.Name;
    EXPECT_EQ(first->Value, e.Value) << e.Name;
    EXPECT_EQ(first->Type, e.Type) << e.Name;
  }
}

// Effect values: bit 1 writes C, bit 0 writes Z, bits 2-3 the operation (1 AND, 2 OR, 3 XOR).
TEST(AutoSymbolsTest, FlagEffectValuesFollowTheirNames) {
  const std::map<std::string, uint32_t> operations = {{"AND", 1}, {"OR", 2}, {"XOR", 3}};
  int flagEffects = 0;
  for (const AutoSymbol& symbol : AutoSymbols) {
    if (symbol.Type != compiler::TypeFlagEffect) continue;
    flagEffects++;
    std::string name = symbol.Name;
    char flag = name.back();
    ASSERT_TRUE(flag == 'C' || flag == 'Z') << name;
    // Everything before the last letter names the operation, so "ORZ" splits into "OR" and Z and
    // gives 2 << 2 | 1 = 9, and "ANDC" gives 1 << 2 | 2 = 6.
    auto operation = operations.find(name.substr(0, name.size() - 1));
    ASSERT_NE(operation, operations.end()) << name;
    EXPECT_EQ(symbol.Value, operation->second << 2 | (flag == 'C' ? 2u : 1u)) << name;
  }
  // Three operations for each of two flags make six names.
  EXPECT_EQ(flagEffects, 6);
}

TEST(AutoSymbolsTest, NamesAreUpperCaseAndShortEnough) {
  for (const AutoSymbol& symbol : AutoSymbols) {
    std::string name = symbol.Name;
    ASSERT_FALSE(name.empty());
    // The cast is needed because isalpha is undefined for a negative char.
    bool word = std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_';
    if (!word) {
      EXPECT_TRUE(IsOperatorType(symbol.Type)) << name;
      // A name that does not start with a letter or underscore must be an operator or punctuation
      // mark of one or two characters.
      EXPECT_LE(name.size(), 2u) << name;
      continue;
    }
    EXPECT_LE(name.size(), 30u) << name;
    for (char c : name) {
      // The isalpha test above also accepts lower case, so this is the check that actually
      // enforces capitals.
      bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      EXPECT_TRUE(allowed) << name;
    }
  }
}

TEST(AutoSymbolsTest, ResetSymbolsLoadsAllAndAndFindsTheOperator) {
  compiler::ResetSymbols();
  uint32_t entries = 0;
  for (uint32_t offset = 0; offset < compiler::Symbols.SymbolTableEnd; entries++) {
    uint8_t header = compiler::Symbols.SymbolTable[offset];
    // Entries are packed without gaps, and the header byte carries two lengths, one in its low
    // five bits and one in its top three. The step adds both, the header itself and one further
    // byte: a header of 0x23 means 1 + 3 + 1 + 1 = 6 bytes. A wrong step would lose the entry
    // boundaries and spoil the count.
    offset += 1 + (header & 0x1F) + (header >> 5) + 1;
  }
  EXPECT_EQ(entries, compiler::AutoSymbolCount);

  // FindSymbol has no parameter and takes the name from this buffer, so the copy, including its
  // terminating zero, must come before the call.
  std::strcpy(compiler::Symbols.FindScratch, "AND");
  compiler::Symbol symbol = compiler::FindSymbol();
  // AND is also an instruction, so this shows that the lookup in the loaded table prefers the
  // operator too.
  EXPECT_EQ(symbol.Type, compiler::TypeBinary);
  EXPECT_EQ(symbol.Value, compiler::OperatorWord(compiler::OpLogicAnd, 9, 0x27));
}

}  // namespace
