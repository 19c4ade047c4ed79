/*
 * Reads the operands of one instruction line and ORs their fields into line.Word, which the
 * encoder emits once the whole line has been read. An AUGS or AUGD prefix is instead emitted the
 * moment its "##" operand is read, so it lands ahead of the word and moves Here(). In the first
 * pass an undefined name counts as 0, so checks that 0 could fail wait until DatPass is 1. Whether
 * a prefix is emitted depends on the "##" alone and not on the value, which keeps code size equal
 * in both passes.
 */
#include "compiler/assembler/operand_routines.h"

#include "compiler/assembler/dat_blocks.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

constexpr uint32_t HubDomainStart = 0x400;
constexpr uint32_t AddressMask = 0xFFFFF;
constexpr uint32_t LongBranchMask = 0x3FFFF;  // the long distance of "##" branches: 18 bits

// Pointer expressions: S = %1 S U P NNNNN.
constexpr uint32_t PointerA = 0x1F8;
constexpr uint32_t PointerB = 0x1F9;
constexpr uint32_t PointerFlag = 0x100;
constexpr uint32_t PointerBBit = 0x80;
constexpr uint32_t UpdateBit = 0x40;
constexpr uint32_t PostBit = 0x20;
constexpr uint32_t IndexMask = 0x1F;
constexpr uint32_t ModeToAugShift = 15;  // S bits 8-5 (%1 S U P) to bits 23-20 of the AUGS value

struct IndexRange {
  int32_t Min;
  int32_t Max;
  const char* Message;
};
constexpr IndexRange PlainIndex{-16, 15, "PTRA/PTRB index constant must range from -16 to 15"};
constexpr IndexRange IncrementIndex{0, 15, "PTRA/PTRB index constant must range from 0 to 15"};
// A decrement's index is negated before it is stored, so 16 becomes -16, the lowest value five
// bits hold.
constexpr IndexRange DecrementIndex{0, 16, "PTRA/PTRB index constant must range from 0 to 16"};

const IndexRange& IndexRangeFor(int32_t step) {
  if (step == 0) return PlainIndex;
  return step > 0 ? IncrementIndex : DecrementIndex;
}

bool IsPointer(const Element& element) {
  return element.Type == TypeRegister && (element.Value == PointerA || element.Value == PointerB);
}

// +1 for "++", -1 for "--", else 0.
int32_t StepOf(const Element& element) {
  if (element.Type == TypeIncrement) return 1;
  return element.Type == TypeDecrement ? -1 : 0;
}

// "##index]": the index, negated for decrements, travels with the mode bits in an AUGS prefix.
void AugmentedIndex(InstructionLine& line, uint32_t mode, int32_t step) {
  uint32_t index = OperandValue();
  if (step < 0) index = 0 - index;
  // The mode bits go into the prefix alone, because S is taken up by the low nine index bits.
  // PTRA++[##5] has mode $160 and value $B00005: the prefix carries $5800 and S is $005.
  uint32_t value = (index & AddressMask) | mode << ModeToAugShift;
  AugPrefix(line, AugS, value);
  line.Word |= IBit | (value & FieldMask);
}

// "index]": the index replaces N.
void ShortIndex(InstructionLine& line, uint32_t mode, int32_t step) {
  int32_t index = static_cast<int32_t>(OperandValue());
  const IndexRange& range = IndexRangeFor(step);
  if (index < range.Min || index > range.Max) ValueError(range.Message);
  // The range is checked before the sign changes. --PTRA[3] has mode $140, and -3 masked to five
  // bits is $1D, giving S = $15D.
  if (step < 0) index = -index;
  line.Word |= IBit | mode | (static_cast<uint32_t>(index) & IndexMask);
}

// After "[".
void PointerIndex(InstructionLine& line, uint32_t mode, int32_t step) {
  // A single "#" is an error here: an index is either bare or preceded by "##".
  if (CheckElement(TypePound)) {
    ExpectElement(TypePound);
    AugmentedIndex(line, mode, step);
  } else {
    ShortIndex(line, mode, step);
  }
  ExpectElement(TypeRightBracket);
}

void CheckRelativeTarget(uint32_t target, uint32_t distance) {
  if (!InCurrentDomain(target)) {
    ValueError("Relative addresses cannot cross between cog and hub domains");
  }
  // Hub code may start at any byte, so the distance must be a multiple of 4, not the target
  // itself. The unsigned remainder also holds for backward distances, since 2^32 is divisible by
  // 4.
  if (distance % InstructionBytes != 0)
    ValueError("Relative address is not aligned with instruction");
}

}  // namespace

uint32_t OperandValue() {
  Constant value = GetIntConstant(DatOperandFlags());
  return value.UndefinedMet ? 0 : value.Value;
}

void ValueError(const char* message) {
  RestoreExpressionSpan();
  ErrorAbort(message);
}

uint32_t Here() {
  return Dat.HubMode != 0 ? Interface.ObjLength : Dat.CogOrigin;
}

uint32_t TargetBytes(uint32_t target) {
  return Dat.HubMode != 0 ? target : target * InstructionBytes;
}

bool InCurrentDomain(uint32_t target) {
  // Takes the target as written, a long address in cog mode, so test it before TargetBytes scales
  // it.
  return Dat.HubMode != 0 ? target >= HubDomainStart : target < HubDomainStart;
}

uint32_t RegisterValue() {
  uint32_t value = OperandValue();
  if (value > FieldMask) ValueError("Register cannot exceed $1FF");
  return value;
}

uint32_t DRegister(InstructionLine& line) {
  uint32_t d = RegisterValue();
  line.Word |= d << DShift;
  return d;
}

Operand ReadOperand(InstructionLine& line, AugKind kind, const ImmediateRange& range) {
  if (!CheckElement(TypePound)) return {RegisterValue(), false};
  if (CheckElement(TypePound)) {
    uint32_t value = OperandValue();
    AugPrefix(line, kind, value);
    // For ##$12345 the prefix carries $91 and this field keeps $145.
    return {value & FieldMask, true};
  }
  uint32_t value = OperandValue();
  // The comparison is unsigned, so a negative constant fails it too.
  if (value > range.Max) ValueError(range.Message);
  return {value, true};
}

void PlaceS(InstructionLine& line, Operand operand) {
  // Fields are only ORed in, so the S bits of the word must still be clear.
  line.Word |= operand.Field | (operand.Immediate ? IBit : 0);
}

void SOperand(InstructionLine& line) {
  PlaceS(line, ReadOperand(line, AugS, Immediate9));
}

void DOperand(InstructionLine& line, uint32_t lBit) {
  Operand d = ReadOperand(line, AugD, Immediate9);
  line.Word |= d.Field << DShift | (d.Immediate ? lBit : 0);
}

// _RET_ (condition 0) would return after the prefix; prefixes always execute.
void AugPrefix(const InstructionLine& line, AugKind kind, uint32_t value) {
  uint32_t condition = line.Condition == 0 ? ConditionAlways : line.Condition;
  DatEmitLong(condition << ConditionShift | kind | value >> DShift);
}

// "##target" is measured from the instruction word, which follows its AUGS prefix.
void RelativeBranch(InstructionLine& line) {
  if (!CheckElement(TypePound)) {
    line.Word |= RegisterValue();
    return;
  }
  bool prefixed = CheckElement(TypePound);
  uint32_t target = OperandValue();
  // Must be computed before AugPrefix emits and advances Here(). At cog byte $10, a branch to long
  // 2 gives 8 - 20 = -12 bytes, so S is $1FD; with "##" it is 8 - 24 = -16.
  uint32_t next = Here() + (prefixed ? 2 : 1) * InstructionBytes;
  uint32_t distance = TargetBytes(target) - next;
  int32_t longs = static_cast<int32_t>(distance) / static_cast<int32_t>(InstructionBytes);
  if (Dat.DatPass == 1) CheckRelativeTarget(target, distance);
  line.Word |= IBit;
  if (prefixed) {
    uint32_t value = static_cast<uint32_t>(longs) & LongBranchMask;
    AugPrefix(line, AugS, value);
    line.Word |= value & FieldMask;
    return;
  }
  if (Dat.DatPass == 1 && (longs < ShortBranchMin || longs > ShortBranchMax)) {
    ValueError("Relative address is out of range");
  }
  line.Word |= static_cast<uint32_t>(longs) & FieldMask;
}

Address AddressOperand() {
  bool absolute = CheckElement(TypeBackslash);
  uint32_t value = OperandValue();
  if (value > AddressMask) ValueError("Address must not exceed $FFFFF");
  // A target in the other domain falls back to the absolute form, with no error.
  if (absolute || !InCurrentDomain(value)) return {false, 0, value};
  uint32_t distance = TargetBytes(value) - (Here() + InstructionBytes);
  // At hub $500, target $480 gives -$84, stored as $FFF7C; Distance keeps all 32 bits so that
  // callers can read its sign.
  return {true, distance, CBit | (distance & AddressMask)};
}

bool PtrExpression(InstructionLine& line) {
  Element first = GetElement();
  int32_t step = StepOf(first);
  Element pointer = first;
  bool post = false;
  if (step != 0) {
    pointer = GetElement();
    if (!IsPointer(pointer)) {
      // Both the step operator and the element after it go back, so the caller can read them again
      // as an ordinary operand.
      BackElement();
      BackElement();
      return false;
    }
  } else {
    if (!IsPointer(pointer)) {
      BackElement();
      return false;
    }
    step = StepOf(GetElement());
    post = step != 0;
    if (!post) BackElement();
  }
  uint32_t mode = PointerFlag | (pointer.Value == PointerB ? PointerBBit : 0) |
                  (step != 0 ? UpdateBit : 0) | (post ? PostBit : 0);
  if (CheckElement(TypeLeftBracket)) {
    PointerIndex(line, mode, step);
  } else {
    // Without brackets the step itself is the index: PTRA++ gives S = $161, --PTRB gives $1DF and
    // plain PTRA gives $100.
    line.Word |= IBit | mode | (static_cast<uint32_t>(step) & IndexMask);
  }
  return true;
}

}  // namespace compiler
