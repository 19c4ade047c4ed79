// One-byte codes shared as element types, symbol types and listing types.
#pragma once

#include <cstdint>

namespace compiler {

// The codes are stored as single bytes in table entries and compared directly with element types.
// The numbering has gaps, so a range of codes may hold values without a name.
enum SymbolType : uint8_t {
  // FindSymbol returns this with value 0 when a name has no entry.
  TypeUndefined = 0x00,
  TypeLeftParen = 0x01,
  TypeRightParen = 0x02,
  TypeLeftBracket = 0x03,
  TypeRightBracket = 0x04,
  TypeComma = 0x05,
  TypeEqual = 0x06,
  TypePound = 0x07,
  TypeQuestion = 0x08,
  TypeColon = 0x09,
  TypeBackslash = 0x0A,
  TypeDot = 0x0B,
  // Between two CASE values it turns the equality test into a range test.
  TypeDotDot = 0x0C,
  TypeAt = 0x0D,
  TypeAtAt = 0x0E,
  TypeTilde = 0x0F,
  TypeTildeTilde = 0x10,
  TypeIncrement = 0x11,
  TypeDecrement = 0x12,
  TypeAssign = 0x13,
  TypeUnary = 0x14,
  TypeBinary = 0x15,
  TypeFloat = 0x16,
  TypeRound = 0x17,
  TypeTrunc = 0x18,
  TypeConstant = 0x19,
  TypeString = 0x1A,
  // An element of this type ends CompileBlock whatever its column.
  TypeBlock = 0x1B,
  TypeSize = 0x1C,
  TypePrecompile = 0x1D,
  TypeArchive = 0x1E,
  TypeFile = 0x1F,
  // ConditionJump picks BcJz for IF and ELSEIF and BcJnz for the two NOT forms, so a new condition
  // keyword needs a choice there.
  TypeIf = 0x20,
  TypeIfNot = 0x21,
  TypeElseIf = 0x22,
  TypeElseIfNot = 0x23,
  TypeElse = 0x24,
  TypeCase = 0x25,
  TypeOther = 0x26,
  TypeRepeat = 0x27,
  // WHILE and UNTIL may follow REPEAT directly or stand at its column after the body;
  // LoopConditions holds a jump for each place.
  TypeWhile = 0x2A,
  TypeUntil = 0x2B,
  TypeFrom = 0x2C,
  TypeTo = 0x2D,
  // Optional in a FROM loop; without it CompileRepeatFromParts emits BcConOne as the step.
  TypeStep = 0x2E,
  TypeNextQuit = 0x2F,
  TypeReturn = 0x30,
  TypeLookup = 0x31,
  TypeBuiltinMath = 0x37,
  TypeBuiltinFunc = 0x3F,
  TypeBuiltinProc = 0x41,
  TypeDollar = 0x44,
  TypeDirective = 0x45,
  TypeCondition = 0x46,
  TypeInstruction = 0x47,
  TypeEffect = 0x48,
  TypeFlagEffect = 0x49,
  TypeConInt = 0x4B,
  TypeConFloat = 0x4C,
  TypeRegister = 0x4D,
  TypeLocal = 0x50,
  TypeVarByte = 0x51,
  TypeVarWord = 0x52,
  TypeVarLong = 0x53,
  TypeDatByte = 0x54,
  TypeDatWord = 0x55,
  TypeDatLong = 0x56,
  TypeDatRes = 0x57,
  TypeObject = 0x58,
  TypeObjMethod = 0x59,
  TypeObjConInt = 0x5A,
  TypeObjConFloat = 0x5B,
  TypeMethod = 0x5C,
  // CompileBlock skips it as an empty line, while the end of the source is told by EndOfFile.
  TypeEnd = 0x5D,
};

// Block designator values (TypeBlock) and NextBlock kinds.
enum BlockKind : uint32_t {
  BlockCon = 0,
  BlockVar = 1,
  BlockDat = 2,
  BlockObj = 3,
  BlockPub = 4,
  BlockPri = 5,
  BlockDev = 6,
};

// Operator codes (bits 0-7 of an operator word).
enum OperatorCode : uint8_t {
  // Zero is a real operator, so a zero code cannot stand for no operator.
  OpNegate = 0,
  OpAbs = 1,
  OpMultiply = 2,
  OpDivide = 3,
  OpAdd = 4,
  OpSubtract = 5,
  OpLimitMin = 6,  // #>
  OpLimitMax = 7,  // <#
  OpLess = 8,
  OpGreater = 9,
  OpNotEqual = 10,
  OpEqual = 11,
  OpLessEqual = 12,
  OpGreaterEqual = 13,
  OpLogicNot = 14,
  OpBitNot = 15,
  OpEncode = 16,
  OpDecode = 17,
  OpRotateRight = 18,
  OpRotateLeft = 19,
  OpShiftRight = 20,
  OpShiftLeft = 21,
  OpSignedShiftRight = 22,
  OpSignedShiftLeft = 23,  // <~
  OpReverse = 24,
  OpAndNot = 25,
  OpBitAnd = 26,
  OpBitOr = 27,
  OpBitXor = 28,
  OpRemainder = 29,
  OpMultiplyHigh = 30,
  OpScale = 31,  // */
  OpLogicAnd = 32,
  OpLogicOr = 33,
  OpLogicXor = 34,
};

// Operator words: code in bits 0-7, precedence in bits 8-15, bytecode in bits 16-23.
constexpr uint32_t OperatorWord(uint32_t code, uint32_t precedence, uint32_t bytecode) {
  // The parts are not masked, so each must fit in 8 bits or it spills into the next. Code 4,
  // precedence 2 and bytecode 0x0F give 0x0F0204.
  return code | precedence << 8 | bytecode << 16;
}
constexpr uint8_t OperatorCodeOf(uint32_t word) {
  return word & 0xFF;
}
constexpr uint8_t OperatorPrecedence(uint32_t word) {
  // The shift binds tighter than the mask, so 0x0F0204 gives 0x0F02 and then 2.
  return word >> 8 & 0xFF;
}
constexpr uint8_t OperatorBytecode(uint32_t word) {
  return word >> 16 & 0xFF;
}

// The negate operator that a "-" becomes where a term is expected.
constexpr uint32_t NegateOperator = OperatorWord(OpNegate, 0, 0x0F);

}  // namespace compiler
