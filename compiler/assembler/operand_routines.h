// Operand routines of the instruction encoder: registers, S and D operands with their AUGS/AUGD
// prefixes, relative branches, 20-bit addresses and hub pointer expressions.
#pragma once

#include <cstdint>

namespace compiler {

// Instruction word fields.
constexpr uint32_t ConditionShift = 28;
constexpr uint32_t OpcodeShift = 19;  // OpcodeBits of formats 0-23: bits 27-19
constexpr uint32_t EffectShift = 19;  // C and Z write bits
constexpr uint32_t DShift = 9;
constexpr uint32_t CBit = 1u << 20;  // R in 20-bit address forms
constexpr uint32_t ZBit = 1u << 19;  // L in forms with an immediate D and an S
constexpr uint32_t IBit = 1u << 18;  // L in forms with only a D
constexpr uint32_t FieldMask = 0x1FF;
constexpr uint32_t ConditionAlways = 0xF;
constexpr uint32_t InstructionBytes = 4;
// Long distances that a 9-bit S holds.
constexpr int32_t ShortBranchMin = -256;
constexpr int32_t ShortBranchMax = 255;

// The instruction line being assembled.
struct InstructionLine {
  uint32_t Condition;
  uint32_t Word;
  uint8_t AllowedEffects;
  uint16_t OpcodeBits;
};

// The condition in its place, the start of every word.
constexpr uint32_t ConditionBits(const InstructionLine& line) {
  return line.Condition << ConditionShift;
}

// The 9-bit field of an S or D operand and whether it is immediate.
struct Operand {
  uint32_t Field;
  bool Immediate;
};

// The largest "#" value an operand takes, with the message for a larger one.
struct ImmediateRange {
  uint32_t Max;
  const char* Message;
};
inline constexpr ImmediateRange Immediate9{511, "Constant must be from 0 to 511"};
inline constexpr ImmediateRange Immediate8{255, "Constant must be from 0 to 255"};

enum AugKind : uint32_t { AugS = 0x0F000000, AugD = 0x0F800000 };

// A 20-bit address operand: whether it became relative, its byte distance when it did, and the
// bits 20-0 that the word receives (R and the byte distance, or the absolute address).
struct Address {
  bool Relative;
  uint32_t Distance;
  uint32_t Bits;
};

// An operand expression's value; 0 when an undefined name was met (first pass).
uint32_t OperandValue();
// Stops the compile pointing at the expression just evaluated.
[[noreturn]] void ValueError(const char* message);

// The current position for relative operands: CogOrigin in cog addressing, ObjLength in hub
// addressing, in bytes.
uint32_t Here();
// A target's position in bytes: cog long addresses times 4, hub addresses as they are.
uint32_t TargetBytes(uint32_t target);
// Whether a target lies in the current domain (cog: below $400, hub: $400 or above).
bool InCurrentDomain(uint32_t target);

// A register number 0..$1FF.
uint32_t RegisterValue();
// Reads a register into D and returns it.
uint32_t DRegister(InstructionLine& line);
// "#value", "##value" (with its prefix) or a register.
Operand ReadOperand(InstructionLine& line, AugKind kind, const ImmediateRange& range);
void PlaceS(InstructionLine& line, Operand operand);
void SOperand(InstructionLine& line);
// lBit: ZBit when the form also has an S operand, IBit when it has only a D.
void DOperand(InstructionLine& line, uint32_t lBit);
void AugPrefix(const InstructionLine& line, AugKind kind, uint32_t value);
void RelativeBranch(InstructionLine& line);
// After the "#".
Address AddressOperand();
// Reads a PTRA/PTRB expression into S; false, with the elements given back, when there is none.
bool PtrExpression(InstructionLine& line);

}  // namespace compiler
