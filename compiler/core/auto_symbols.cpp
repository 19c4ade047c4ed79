// The automatic symbol table: the 624 symbols every compile starts with, in load order.
// The instruction mnemonics and their row values come from the instruction table.
#include <array>
#include <cstddef>
#include <iterator>

#include "compiler/core/instruction_table.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {
namespace {

// Each row is a name, a value and a type. The value is 0 throughout this group because the type
// alone tells one mark from another: the constant resolver tests for TypeQuestion, TypeColon and
// the parentheses without looking at a value. A mark that the resolver should treat as an operator
// belongs in Operators instead, since its row has to carry a code and a precedence.
constexpr AutoSymbol Punctuation[] = {
    {"(", 0, TypeLeftParen},    {")", 0, TypeRightParen}, {"[", 0, TypeLeftBracket},
    {"]", 0, TypeRightBracket}, {",", 0, TypeComma},      {"=", 0, TypeEqual},
    {"#", 0, TypePound},        {"?", 0, TypeQuestion},   {":", 0, TypeColon},
    {"\\", 0, TypeBackslash},   {".", 0, TypeDot},        {"..", 0, TypeDotDot},
    {"@", 0, TypeAt},           {"@@", 0, TypeAtAt},      {"~", 0, TypeTilde},
    {"~~", 0, TypeTildeTilde},  {"++", 0, TypeIncrement}, {"--", 0, TypeDecrement},
    {":=", 0, TypeAssign},
};

// Operator code, precedence, bytecode.
constexpr AutoSymbol Operators[] = {
    {"||", OperatorWord(OpAbs, 0, 0x10), TypeUnary},
    {"*", OperatorWord(OpMultiply, 4, 0x39), TypeBinary},
    {"/", OperatorWord(OpDivide, 4, 0x3B), TypeBinary},
    {"+", OperatorWord(OpAdd, 5, 0x37), TypeBinary},
    {"-", OperatorWord(OpSubtract, 5, 0x38), TypeBinary},
    {"#>", OperatorWord(OpLimitMin, 6, 0x35), TypeBinary},
    {"<#", OperatorWord(OpLimitMax, 6, 0x36), TypeBinary},
    {"<", OperatorWord(OpLess, 7, 0x3E), TypeBinary},
    {">", OperatorWord(OpGreater, 7, 0x3F), TypeBinary},
    {"<>", OperatorWord(OpNotEqual, 7, 0x40), TypeBinary},
    {"==", OperatorWord(OpEqual, 7, 0x41), TypeBinary},
    {"=<", OperatorWord(OpLessEqual, 7, 0x42), TypeBinary},
    {"<=", OperatorWord(OpLessEqual, 7, 0x42), TypeBinary},
    {"=>", OperatorWord(OpGreaterEqual, 7, 0x43), TypeBinary},
    {">=", OperatorWord(OpGreaterEqual, 7, 0x43), TypeBinary},
    {"NOT", OperatorWord(OpLogicNot, 8, 0x0D), TypeUnary},
    {"!", OperatorWord(OpBitNot, 0, 0x0E), TypeUnary},
    {">|", OperatorWord(OpEncode, 0, 0x14), TypeUnary},
    {"|<", OperatorWord(OpDecode, 0, 0x13), TypeUnary},
    {"->", OperatorWord(OpRotateRight, 1, 0x2E), TypeBinary},
    {"<-", OperatorWord(OpRotateLeft, 1, 0x2F), TypeBinary},
    {">>", OperatorWord(OpShiftRight, 1, 0x30), TypeBinary},
    {"<<", OperatorWord(OpShiftLeft, 1, 0x31), TypeBinary},
    {"~>", OperatorWord(OpSignedShiftRight, 1, 0x32), TypeBinary},
    {"<~", OperatorWord(OpSignedShiftLeft, 1, 0x33), TypeBinary},
    {"><", OperatorWord(OpReverse, 1, 0x34), TypeBinary},
    {"&!", OperatorWord(OpAndNot, 2, 0x2A), TypeBinary},
    {"&", OperatorWord(OpBitAnd, 2, 0x2B), TypeBinary},
    {"|", OperatorWord(OpBitOr, 3, 0x2C), TypeBinary},
    {"^", OperatorWord(OpBitXor, 3, 0x2D), TypeBinary},
    {"//", OperatorWord(OpRemainder, 4, 0x3C), TypeBinary},
    {"**", OperatorWord(OpMultiplyHigh, 4, 0x3A), TypeBinary},
    {"*/", OperatorWord(OpScale, 4, 0x3D), TypeBinary},
    {"AND", OperatorWord(OpLogicAnd, 9, 0x27), TypeBinary},
    {"OR", OperatorWord(OpLogicOr, 10, 0x28), TypeBinary},
    {"XOR", OperatorWord(OpLogicXor, 10, 0x29), TypeBinary},
};

// The value matters where several words share a type. For BYTE, WORD and LONG it is a power of
// two: 1 << value gives 1, 2 and 4 bytes. In the LOOKUP group bit 1 marks the LOOKDOWN pair and
// bit 0 the spellings without Z, so LOOKDOWN is 2 + 1 = 3. NEXT and QUIT differ only by 0 and 1.
// Renumbering a row changes what the readers of the value see, even though name and type stay the
// same.
constexpr AutoSymbol Keywords[] = {
    {"FLOAT", 0, TypeFloat},
    {"ROUND", 0, TypeRound},
    {"TRUNC", 0, TypeTrunc},
    {"CONSTANT", 0, TypeConstant},
    {"STRING", 0, TypeString},
    {"CON", BlockCon, TypeBlock},
    {"VAR", BlockVar, TypeBlock},
    {"DAT", BlockDat, TypeBlock},
    {"OBJ", BlockObj, TypeBlock},
    {"PUB", BlockPub, TypeBlock},
    {"PRI", BlockPri, TypeBlock},
    {"DEV", BlockDev, TypeBlock},
    {"BYTE", 0, TypeSize},
    {"WORD", 1, TypeSize},
    {"LONG", 2, TypeSize},
    {"PRECOMPILE", 0, TypePrecompile},
    {"ARCHIVE", 0, TypeArchive},
    {"FILE", 0, TypeFile},
    {"IF", 0, TypeIf},
    {"IFNOT", 0, TypeIfNot},
    {"ELSEIF", 0, TypeElseIf},
    {"ELSEIFNOT", 0, TypeElseIfNot},
    {"ELSE", 0, TypeElse},
    {"CASE", 0, TypeCase},
    {"OTHER", 0, TypeOther},
    {"REPEAT", 0, TypeRepeat},
    {"WHILE", 0, TypeWhile},
    {"UNTIL", 0, TypeUntil},
    {"FROM", 0, TypeFrom},
    {"TO", 0, TypeTo},
    {"STEP", 0, TypeStep},
    {"NEXT", 0, TypeNextQuit},
    {"QUIT", 1, TypeNextQuit},
    {"RETURN", 0xD4, TypeReturn},
    {"ABORT", 0xD6, TypeReturn},
    {"LOOKUPZ", 0, TypeLookup},
    {"LOOKUP", 1, TypeLookup},
    {"LOOKDOWNZ", 2, TypeLookup},
    {"LOOKDOWN", 3, TypeLookup},
};

// Built-in methods: bytecode, or parameter count x 256 + bytecode.
constexpr AutoSymbol BuiltinMethods[] = {
    {"SQRT", 0x20, TypeBuiltinMath},      {"RNDF", 0x23, TypeBuiltinMath},
    {"RNDR", 0x24, TypeBuiltinMath},

    {"QUO64", 0x344, TypeBuiltinFunc},    {"QUO64U", 0x345, TypeBuiltinFunc},
    {"REM64", 0x346, TypeBuiltinFunc},    {"REM64U", 0x347, TypeBuiltinFunc},
    {"NEGB", 0x249, TypeBuiltinFunc},     {"MUXB", 0x34A, TypeBuiltinFunc},
    {"STRSIZE", 0x1F5, TypeBuiltinFunc},  {"STRCOMP", 0x2F6, TypeBuiltinFunc},

    {"REG2REG", 0x35C, TypeBuiltinProc},  {"REG2AUX", 0x35D, TypeBuiltinProc},
    {"REG2LOC", 0x35E, TypeBuiltinProc},  {"REG2HUB", 0x35F, TypeBuiltinProc},
    {"AUX2REG", 0x360, TypeBuiltinProc},  {"AUX2AUX", 0x361, TypeBuiltinProc},
    {"AUX2LOC", 0x362, TypeBuiltinProc},  {"AUX2HUB", 0x363, TypeBuiltinProc},
    {"LOC2REG", 0x364, TypeBuiltinProc},  {"LOC2AUX", 0x365, TypeBuiltinProc},
    {"LOC2LOC", 0x366, TypeBuiltinProc},  {"LOC2HUB", 0x367, TypeBuiltinProc},
    {"HUB2REG", 0x368, TypeBuiltinProc},  {"HUB2AUX", 0x369, TypeBuiltinProc},
    {"HUB2LOC", 0x36A, TypeBuiltinProc},  {"BYTEMOVE", 0x36B, TypeBuiltinProc},
    {"WORDMOVE", 0x36C, TypeBuiltinProc}, {"LONGMOVE", 0x36D, TypeBuiltinProc},
    {"WIDEMOVE", 0x36E, TypeBuiltinProc}, {"REGFILL", 0x36F, TypeBuiltinProc},
    {"AUXFILL", 0x370, TypeBuiltinProc},  {"LOCFILL", 0x371, TypeBuiltinProc},
    {"BYTEFILL", 0x372, TypeBuiltinProc}, {"WORDFILL", 0x373, TypeBuiltinProc},
    {"LONGFILL", 0x374, TypeBuiltinProc}, {"WIDEFILL", 0x375, TypeBuiltinProc},
};

// All seven share TypeDirective, so the value is what separates them once the name has been looked
// up. The values 0 to 6 follow the row order, but nothing derives them from it: a row inserted in
// the middle needs just an unused number, not a renumbering of the rows after it.
constexpr AutoSymbol Directives[] = {
    {"ORGH", 0, TypeDirective}, {"ALIGNW", 1, TypeDirective}, {"ALIGNL", 2, TypeDirective},
    {"ORG", 3, TypeDirective},  {"ORGF", 4, TypeDirective},   {"RES", 5, TypeDirective},
    {"FIT", 6, TypeDirective},
};

// Condition masks: bit 0 C=0,Z=0; bit 1 C=0,Z=1; bit 2 C=1,Z=0; bit 3 C=1,Z=1.
constexpr AutoSymbol Conditions[] = {
    {"_RET_", 0, TypeCondition},        {"IF_NC_AND_NZ", 1, TypeCondition},
    {"IF_NZ_AND_NC", 1, TypeCondition}, {"IF_GT", 1, TypeCondition},
    {"IF_A", 1, TypeCondition},         {"IF_NC_AND_Z", 2, TypeCondition},
    {"IF_Z_AND_NC", 2, TypeCondition},  {"IF_NC", 3, TypeCondition},
    {"IF_GE", 3, TypeCondition},        {"IF_AE", 3, TypeCondition},
    {"IF_C_AND_NZ", 4, TypeCondition},  {"IF_NZ_AND_C", 4, TypeCondition},
    {"IF_NZ", 5, TypeCondition},        {"IF_NE", 5, TypeCondition},
    {"IF_C_NE_Z", 6, TypeCondition},    {"IF_Z_NE_C", 6, TypeCondition},
    {"IF_NC_OR_NZ", 7, TypeCondition},  {"IF_NZ_OR_NC", 7, TypeCondition},
    {"IF_C_AND_Z", 8, TypeCondition},   {"IF_Z_AND_C", 8, TypeCondition},
    {"IF_C_EQ_Z", 9, TypeCondition},    {"IF_Z_EQ_C", 9, TypeCondition},
    {"IF_Z", 10, TypeCondition},        {"IF_E", 10, TypeCondition},
    {"IF_NC_OR_Z", 11, TypeCondition},  {"IF_Z_OR_NC", 11, TypeCondition},
    {"IF_C", 12, TypeCondition},        {"IF_LT", 12, TypeCondition},
    {"IF_B", 12, TypeCondition},        {"IF_C_OR_NZ", 13, TypeCondition},
    {"IF_NZ_OR_C", 13, TypeCondition},  {"IF_C_OR_Z", 14, TypeCondition},
    {"IF_Z_OR_C", 14, TypeCondition},   {"IF_LE", 14, TypeCondition},
    {"IF_BE", 14, TypeCondition},       {"IF_ALWAYS", 15, TypeCondition},
    {"IF_00", 1, TypeCondition},        {"IF_01", 2, TypeCondition},
    {"IF_10", 4, TypeCondition},        {"IF_11", 8, TypeCondition},
    {"IF_X0", 5, TypeCondition},        {"IF_X1", 10, TypeCondition},
    {"IF_0X", 3, TypeCondition},        {"IF_1X", 12, TypeCondition},
    {"IF_NOT_00", 14, TypeCondition},   {"IF_NOT_01", 13, TypeCondition},
    {"IF_NOT_10", 11, TypeCondition},   {"IF_NOT_11", 7, TypeCondition},
    {"IF_SAME", 9, TypeCondition},      {"IF_DIFF", 6, TypeCondition},
    {"IF_0000", 0b0000, TypeCondition}, {"IF_0001", 0b0001, TypeCondition},
    {"IF_0010", 0b0010, TypeCondition}, {"IF_0011", 0b0011, TypeCondition},
    {"IF_0100", 0b0100, TypeCondition}, {"IF_0101", 0b0101, TypeCondition},
    {"IF_0110", 0b0110, TypeCondition}, {"IF_0111", 0b0111, TypeCondition},
    {"IF_1000", 0b1000, TypeCondition}, {"IF_1001", 0b1001, TypeCondition},
    {"IF_1010", 0b1010, TypeCondition}, {"IF_1011", 0b1011, TypeCondition},
    {"IF_1100", 0b1100, TypeCondition}, {"IF_1101", 0b1101, TypeCondition},
    {"IF_1110", 0b1110, TypeCondition}, {"IF_1111", 0b1111, TypeCondition},
};

// Effects: bit 1 writes C, bit 0 writes Z; bits 2-3 the logic operation (1 AND, 2 OR, 3 XOR).
constexpr AutoSymbol Effects[] = {
    {"WC", 2, TypeEffect},       {"WZ", 1, TypeEffect},        {"WCZ", 3, TypeEffect},
    {"ANDC", 6, TypeFlagEffect}, {"ANDZ", 5, TypeFlagEffect},  {"ORC", 10, TypeFlagEffect},
    {"ORZ", 9, TypeFlagEffect},  {"XORC", 14, TypeFlagEffect}, {"XORZ", 13, TypeFlagEffect},
};

// The sixteen named registers fill 0x1F0 to 0x1FF without a gap, each value being the address;
// 0x1FF is the last one that nine bits can hold. REG has the same type with value 0. In a constant
// expression the resolver passes a TypeRegister value to RegisterTerm, which accepts it when the
// AsmOperand flag is set, so PTRA there becomes the integer 0x1F8 = 504.
constexpr AutoSymbol Registers[] = {
    {"REG", 0, TypeRegister},       {"IJMP3", 0x1F0, TypeRegister}, {"IRET3", 0x1F1, TypeRegister},
    {"IJMP2", 0x1F2, TypeRegister}, {"IRET2", 0x1F3, TypeRegister}, {"IJMP1", 0x1F4, TypeRegister},
    {"IRET1", 0x1F5, TypeRegister}, {"PA", 0x1F6, TypeRegister},    {"PB", 0x1F7, TypeRegister},
    {"PTRA", 0x1F8, TypeRegister},  {"PTRB", 0x1F9, TypeRegister},  {"DIRA", 0x1FA, TypeRegister},
    {"DIRB", 0x1FB, TypeRegister},  {"OUTA", 0x1FC, TypeRegister},  {"OUTB", 0x1FD, TypeRegister},
    {"INA", 0x1FE, TypeRegister},   {"INB", 0x1FF, TypeRegister},
};

// A group of one, still an array so that std::size and append can treat it like the others.
constexpr AutoSymbol Locals[] = {
    {"RESULT", 0, TypeLocal},
};

// The flag-condition constants name the 16 condition masks for MODCZ, MODC and MODZ.
constexpr AutoSymbol Constants[] = {
    {"FALSE", 0, TypeConInt},         {"TRUE", 0xFFFFFFFF, TypeConInt},
    {"NEGX", 0x80000000, TypeConInt}, {"POSX", 0x7FFFFFFF, TypeConInt},
    {"PI", 0x40490FDB, TypeConFloat}, {"_CLR", 0, TypeConInt},
    {"_NC_AND_NZ", 1, TypeConInt},    {"_NZ_AND_NC", 1, TypeConInt},
    {"_GT", 1, TypeConInt},           {"_NC_AND_Z", 2, TypeConInt},
    {"_Z_AND_NC", 2, TypeConInt},     {"_NC", 3, TypeConInt},
    {"_GE", 3, TypeConInt},           {"_C_AND_NZ", 4, TypeConInt},
    {"_NZ_AND_C", 4, TypeConInt},     {"_NZ", 5, TypeConInt},
    {"_NE", 5, TypeConInt},           {"_C_NE_Z", 6, TypeConInt},
    {"_Z_NE_C", 6, TypeConInt},       {"_NC_OR_NZ", 7, TypeConInt},
    {"_NZ_OR_NC", 7, TypeConInt},     {"_C_AND_Z", 8, TypeConInt},
    {"_Z_AND_C", 8, TypeConInt},      {"_C_EQ_Z", 9, TypeConInt},
    {"_Z_EQ_C", 9, TypeConInt},       {"_Z", 10, TypeConInt},
    {"_E", 10, TypeConInt},           {"_NC_OR_Z", 11, TypeConInt},
    {"_Z_OR_NC", 11, TypeConInt},     {"_C", 12, TypeConInt},
    {"_LT", 12, TypeConInt},          {"_C_OR_NZ", 13, TypeConInt},
    {"_NZ_OR_C", 13, TypeConInt},     {"_C_OR_Z", 14, TypeConInt},
    {"_Z_OR_C", 14, TypeConInt},      {"_LE", 14, TypeConInt},
    {"_SET", 15, TypeConInt},
};

// The groups in load order, counted: 19 + 36 + 39 + 37 + 7 + 66 + 356 + 9 + 17 + 1 + 37 = 624.
static_assert(std::size(Punctuation) + std::size(Operators) + std::size(Keywords) +
                  std::size(BuiltinMethods) + std::size(Directives) + std::size(Conditions) +
                  InstructionCount + std::size(Effects) + std::size(Registers) + std::size(Locals) +
                  std::size(Constants) ==
              AutoSymbolCount);

}  // namespace

// The table is built by a lambda called on the spot. Because the result is constexpr, the work
// happens while this program is compiled and nothing runs at start-up. A constant expression also
// rejects a write past the last row, so appending too many symbols does not build. Appending too
// few does build and leaves empty rows at the end, so a new group needs three edits together:
// AutoSymbolCount, a term in the static_assert and an append call here.
constexpr std::array<AutoSymbol, AutoSymbolCount> AutoSymbols = [] {
  // The braces value-initialise all 624 rows, since a constant expression may not yield
  // indeterminate values.
  std::array<AutoSymbol, AutoSymbolCount> table{};
  // Index of the next free row. The append lambda and the instruction loop both advance it, and it
  // equals AutoSymbolCount once Constants is in.
  std::size_t n = 0;
  // The parameter is a reference to the array itself, because the groups differ in length and a
  // plain pointer would lose the bound that the range-for needs. Capturing n by reference makes
  // each call continue where the previous one stopped.
  auto append = [&](const auto& group) {
    for (const AutoSymbol& symbol : group) table[n++] = symbol;
  };
  // The order of these calls fixes each symbol's index. Punctuation takes rows 0 to 18, Operators
  // 19 to 54, Keywords 55 to 93, BuiltinMethods 94 to 130, Directives 131 to 137 and Conditions
  // 138 to 203. Moving a call shifts the groups between its old and new place.
  append(Punctuation);
  // Two spellings may carry one word: =< and <= are both OpLessEqual, => and >= both
  // OpGreaterEqual. A lower precedence number binds tighter, so with * at 4 and + at 5 the
  // resolver turns 1 + 2 * 3 into 7. Minus is listed as a binary operator only; the resolver
  // replaces it with NegateOperator where a term should start.
  append(Operators);
  append(Keywords);
  // The bytecode is the low byte and the parameter count sits above it: MUXB is 0x34A, three
  // parameters and bytecode 0x4A. The TypeBuiltinMath rows hold the bytecode alone, so a count
  // read from SQRT's 0x20 would be 0.
  append(BuiltinMethods);
  append(Directives);
  // A mask is the sum of the flag states it accepts: IF_C_OR_Z takes bits 1, 2 and 3, 2 + 4 + 8 =
  // 14, and its opposite IF_NC_AND_NZ keeps bit 0, which is 1. _RET_ and IF_0000 share both value
  // and type, so only the name tells them apart.
  append(Conditions);
  // Instructions holds InstructionRow records, not AutoSymbol rows, so each is converted here
  // instead of going through append. They take rows 204 to 559.
  for (const InstructionRow& row : Instructions) {
    table[n++] = {row.Name, RowValue(row), TypeInstruction};
  }
  // For example, ANDC is 1 << 2 | 2 = 6 and XORZ is 3 << 2 | 1 = 13. WC, WZ and WCZ leave the
  // operation bits 0 and have a type of their own.
  append(Effects);
  append(Registers);
  append(Locals);
  // TRUE has all 32 bits set, the same pattern that the resolver's integer comparisons give. PI is
  // held as its binary32 pattern, about 3.1415927, and its TypeConFloat makes an expression that
  // uses it floating-point. The mask names repeat the values in Conditions: _C_OR_Z is 14, like
  // IF_C_OR_Z.
  append(Constants);
  return table;
}();

}  // namespace compiler
