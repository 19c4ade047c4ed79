#include "compiler/assembler/instruction_encoder.h"

#include <iterator>
#include <optional>

#include "compiler/assembler/dat_blocks.h"
#include "compiler/assembler/operand_routines.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/instruction_table.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

constexpr uint32_t FirstSubOpcodeFormat = FormatD;
constexpr uint32_t SubOpcodeBase = 0x0D600000;     // opcode %1101011, sub-opcode in S
constexpr uint32_t JumpRegisterBase = 0x0D60002C;  // JMP D; CALL, CALLA, CALLB follow
constexpr uint32_t CalldRegisterBase = 0x0B200000;
constexpr uint32_t CalldShortBase = 0x0B240000;
constexpr uint32_t EventJumpBase = 0x0BC80000;
constexpr uint32_t PollWaitS = 0x024;
constexpr uint32_t AkpinBase = 0x0C080200;
constexpr uint32_t AltiDefaultS = 0x164;
constexpr uint32_t LogicShift = 22;               // logic operation of TESTB/TESTBN
constexpr uint32_t PointerRegisterFirst = 0x1F6;  // PA, PB, PTRA, PTRB
constexpr uint32_t PointerRegisterLast = 0x1F9;
constexpr uint32_t WShift = 21;
constexpr uint32_t WMask = 3;
constexpr uint32_t ModczCShift = 13;
constexpr uint32_t ModczZShift = 9;
constexpr uint32_t ModczFieldMask = 0xF;
constexpr uint32_t EffectWcz = 3;
constexpr uint32_t EffectFlagsMask = 3;  // C/Z write bits of an effect value
constexpr uint32_t EffectLogicShift = 2;
constexpr uint32_t FirstPopOpcodeBits = 2;  // format 31: PUSHA 0, PUSHB 1, POPA 2, POPB 3

// The operator words that stand for the instructions of the same names.
struct OperatorInstruction {
  uint8_t Code;
  uint32_t Row;
};
constexpr OperatorInstruction OperatorInstructions[] = {
    {OpLogicNot, 0x1EC4},
    {OpLogicAnd, 0x06A0},
    {OpLogicOr, 0x06A8},
    {OpLogicXor, 0x06AC},
};

const OperatorInstruction* FindOperatorInstruction(const Element& element) {
  if (element.Type != TypeUnary && element.Type != TypeBinary) return nullptr;
  for (const OperatorInstruction& entry : OperatorInstructions) {
    if (entry.Code == OperatorCodeOf(element.Value)) return &entry;
  }
  return nullptr;
}

bool IsMnemonic(const Element& element) {
  return element.Type == TypeInstruction || FindOperatorInstruction(element) != nullptr;
}

uint32_t RowOf(const Element& mnemonic) {
  if (mnemonic.Type == TypeInstruction) return mnemonic.Value;
  return FindOperatorInstruction(mnemonic)->Row;
}

// ---- Pieces shared by several formats.

struct Selector {
  uint32_t Max;
  const char* Message;
};
constexpr Selector NibbleSelector{7, "Selector must be 0 to 7"};
constexpr Selector ByteSelector{3, "Selector must be 0 to 3"};
constexpr Selector WordSelector{1, "Selector must be 0 to 1"};

// ", #N", added at bit 19.
void ReadSelector(InstructionLine& line, const Selector& selector) {
  ExpectElement(TypeComma);
  ExpectElement(TypePound);
  uint32_t n = OperandValue();
  if (n > selector.Max) ValueError(selector.Message);
  line.Word |= n << OpcodeShift;
}

// WCZ, if it is the next element.
void OptionalWcz(InstructionLine& line) {
  Element element = GetElement();
  if (element.Type == TypeEffect && element.Value == EffectWcz) {
    line.Word |= EffectWcz << EffectShift;
  } else {
    BackElement();
  }
}

// The effect of TESTB/TESTBN/TESTP/TESTPN: WC, WZ or one of the logic effects.
uint32_t MandatoryEffect() {
  Element element = GetElement();
  bool plain = element.Type == TypeEffect && element.Value != EffectWcz;
  if (!plain && element.Type != TypeFlagEffect) {
    ErrorAbort("Expected WC, WZ, ANDC, ANDZ, ORC, ORZ, XORC, or XORZ");
  }
  return element.Value;
}

// The register field of CALLD and LOC address forms: PA 0, PB 1, PTRA 2, PTRB 3.
uint32_t PointerSelect(uint32_t d) {
  return ((d & WMask) ^ 2) << WShift;
}

// d is checked after further operands were read, so the error points back at its expression.
void RequirePointerRegister(uint32_t d, SourceSpan expression) {
  if (d >= PointerRegisterFirst && d <= PointerRegisterLast) return;
  SetSpan(expression);
  ErrorAbort("D register must be PA/PB/PTRA/PTRB");
}

// The S field of a relative address whose long distance fits in -256..255.
std::optional<uint32_t> ShortDistance(const Address& address) {
  int32_t distance = static_cast<int32_t>(address.Distance);
  int32_t longs = distance / static_cast<int32_t>(InstructionBytes);
  if (!address.Relative || distance % static_cast<int32_t>(InstructionBytes) != 0) {
    return std::nullopt;
  }
  if (longs < ShortBranchMin || longs > ShortBranchMax) return std::nullopt;
  return static_cast<uint32_t>(longs) & FieldMask;
}

void HubOperand(InstructionLine& line) {
  if (!PtrExpression(line)) PlaceS(line, ReadOperand(line, AugS, Immediate8));
}

// ---- The 35 operand formats.

void DS(InstructionLine& line) {
  DRegister(line);
  ExpectElement(TypeComma);
  SOperand(line);
}

void DSWcz(InstructionLine& line) {
  DS(line);
  OptionalWcz(line);
}

void Testb(InstructionLine& line) {
  DS(line);
  uint32_t effect = MandatoryEffect();
  uint32_t logic = effect >> EffectLogicShift;
  line.Word |= (effect & EffectFlagsMask) << EffectShift | logic << LogicShift;
}

// D {, S}; without S the word gets the given S bits.
void DOptionalS(InstructionLine& line, uint32_t defaultS) {
  DRegister(line);
  if (CheckElement(TypeComma)) {
    SOperand(line);
  } else {
    line.Word |= defaultS;
  }
}

void DSOrD(InstructionLine& line) {
  uint32_t d = DRegister(line);
  if (CheckElement(TypeComma)) {
    SOperand(line);
  } else {
    line.Word |= d;
  }
}

void Alti(InstructionLine& line) {
  DOptionalS(line, IBit | AltiDefaultS);
}

void Alt(InstructionLine& line) {
  DOptionalS(line, IBit);
}

// D, S, #N or S alone: a register followed by "," is D.
template <const Selector& selector>
void SetField(InstructionLine& line) {
  Operand first = ReadOperand(line, AugS, Immediate9);
  if (first.Immediate || !CheckElement(TypeComma)) return PlaceS(line, first);
  line.Word |= first.Field << DShift;
  SOperand(line);
  ReadSelector(line, selector);
}

// D {, S, #N}.
template <const Selector& selector>
void GetField(InstructionLine& line) {
  DRegister(line);
  if (!CheckElement(TypeComma)) return;
  SOperand(line);
  ReadSelector(line, selector);
}

void DRel(InstructionLine& line) {
  DRegister(line);
  ExpectElement(TypeComma);
  RelativeBranch(line);
}

void LDS(InstructionLine& line) {
  DOperand(line, ZBit);
  ExpectElement(TypeComma);
  SOperand(line);
}

void LDRel(InstructionLine& line) {
  DOperand(line, ZBit);
  ExpectElement(TypeComma);
  RelativeBranch(line);
}

void Read(InstructionLine& line) {
  DRegister(line);
  ExpectElement(TypeComma);
  HubOperand(line);
}

void Write(InstructionLine& line) {
  DOperand(line, ZBit);
  ExpectElement(TypeComma);
  HubOperand(line);
}

// REP @end, S: D counts the instructions after the REP word up to end, less one. The distance
// is taken from the REP word itself, after S has emitted any AUGS prefix, so that a "##" S does
// not lengthen the block by the prefix.
void Rep(InstructionLine& line) {
  if (!CheckElement(TypeAt)) return LDS(line);
  line.Word |= ZBit;
  uint32_t end = OperandValue();
  SourceSpan endSpan = CurrentSpan();
  ExpectElement(TypeComma);
  SOperand(line);
  int32_t bytes = static_cast<int32_t>(TargetBytes(end) - Here());
  int32_t longs = bytes / static_cast<int32_t>(InstructionBytes);
  uint32_t count = static_cast<uint32_t>(longs - 1);
  SetSpan(endSpan);
  if (Dat.DatPass == 1 && bytes % static_cast<int32_t>(InstructionBytes) != 0) {
    ErrorAbort("REP block end is out of alignment");
  }
  if (Dat.DatPass == 1 && count > FieldMask) ErrorAbort("REP block end is out of range");
  line.Word |= (count & FieldMask) << DShift;
}

// JMP, CALL, CALLA, CALLB: "#" address, or a register form whose S is $02C plus the low two
// opcode bits of the row.
void JumpOrCall(InstructionLine& line) {
  if (CheckElement(TypePound)) {
    line.Word |= AddressOperand().Bits;
    return;
  }
  uint32_t d = RegisterValue();
  line.Word = ConditionBits(line) | JumpRegisterBase | (line.OpcodeBits >> 2 & 3) | d << DShift;
  line.AllowedEffects = EffectsAll;
}

// CALLD D, S; CALLD D, #A with a short relative form when the distance fits S.
void Calld(InstructionLine& line) {
  uint32_t d = RegisterValue();
  SourceSpan dExpression = CurrentSpan();
  ExpectElement(TypeComma);
  if (!CheckElement(TypePound)) {
    uint32_t s = RegisterValue();
    line.Word = ConditionBits(line) | CalldRegisterBase | d << DShift | s;
    line.AllowedEffects = EffectsAll;
    return;
  }
  Address address = AddressOperand();
  if (std::optional<uint32_t> s = ShortDistance(address)) {
    line.Word = ConditionBits(line) | CalldShortBase | d << DShift | *s;
    line.AllowedEffects = EffectsAll;
    return;
  }
  if (Dat.DatPass == 1) RequirePointerRegister(d, dExpression);
  line.Word |= PointerSelect(d) | address.Bits;
}

// The event number goes to D.
void EventJump(InstructionLine& line) {
  line.Word = ConditionBits(line) | EventJumpBase | uint32_t{line.OpcodeBits} << DShift;
  RelativeBranch(line);
}

void Loc(InstructionLine& line) {
  uint32_t d = RegisterValue();
  if (Dat.DatPass == 1) RequirePointerRegister(d, CurrentSpan());
  ExpectElement(TypeComma);
  ExpectElement(TypePound);
  line.Word |= PointerSelect(d) | AddressOperand().Bits;
}

// AUGS/AUGD written out keep their own condition, _RET_ included.
void Aug(InstructionLine& line) {
  ExpectElement(TypePound);
  line.Word |= OperandValue() >> DShift;
}

void D(InstructionLine& line) {
  DRegister(line);
}

// GETRND WC: with an effect and no D, S becomes immediate.
void DOrEffect(InstructionLine& line) {
  bool effect = CheckElement(TypeEffect);
  if (effect) {
    BackElement();
    line.Word |= IBit;
  } else {
    DRegister(line);
  }
}

void LD(InstructionLine& line) {
  DOperand(line, IBit);
}

// MODCZ c, z; MODC c; MODZ z: the row's permitted effects say which flags are written.
void Modcz(InstructionLine& line) {
  uint32_t c = 0;
  uint32_t z = 0;
  if ((line.AllowedEffects & EffectsWC) != 0) c = OperandValue() & ModczFieldMask;
  if (line.AllowedEffects == EffectsAll) ExpectElement(TypeComma);
  if ((line.AllowedEffects & EffectsWZ) != 0) z = OperandValue() & ModczFieldMask;
  line.Word |= IBit | c << ModczCShift | z << ModczZShift;
}

void PollWait(InstructionLine& line) {
  line.Word = ConditionBits(line) | SubOpcodeBase | uint32_t{line.OpcodeBits} << DShift | PollWaitS;
}

void Pin(InstructionLine& line) {
  DOperand(line, IBit);
  OptionalWcz(line);
}

void Testp(InstructionLine& line) {
  DOperand(line, IBit);
  uint32_t effect = MandatoryEffect();
  uint32_t logic = effect >> EffectLogicShift;
  line.Word |= (effect & EffectFlagsMask) << EffectShift | logic * 2;
}

// PUSHA/PUSHB take #D (L = bit 19), POPA/POPB a register.
void PushPop(InstructionLine& line) {
  line.Word = ConditionBits(line) | PushPopWords[line.OpcodeBits];
  if (line.OpcodeBits < FirstPopOpcodeBits) {
    DOperand(line, ZBit);
  } else {
    DRegister(line);
  }
}

void Fixed(InstructionLine& line) {
  line.Word = ConditionBits(line) | FixedWords[line.OpcodeBits];
}

void Akpin(InstructionLine& line) {
  line.Word = ConditionBits(line) | AkpinBase;
  SOperand(line);
}

void Nop(InstructionLine& line) {
  line.Word = 0;
}

using FormatRoutine = void (*)(InstructionLine& line);

constexpr FormatRoutine Formats[] = {
    DS,                        // 0
    DSWcz,                     // 1
    Testb,                     // 2
    DSOrD,                     // 3
    Alti,                      // 4
    Alt,                       // 5
    SetField<NibbleSelector>,  // 6
    GetField<NibbleSelector>,  // 7
    SetField<ByteSelector>,    // 8
    GetField<ByteSelector>,    // 9
    SetField<WordSelector>,    // 10
    GetField<WordSelector>,    // 11
    DRel,                      // 12
    LDS,                       // 13
    LDRel,                     // 14
    Read,                      // 15
    Write,                     // 16
    Rep,                       // 17
    JumpOrCall,                // 18
    JumpOrCall,                // 19
    Calld,                     // 20
    EventJump,                 // 21
    Loc,                       // 22
    Aug,                       // 23
    D,                         // 24
    DOrEffect,                 // 25
    LD,                        // 26
    Modcz,                     // 27
    PollWait,                  // 28
    Pin,                       // 29
    Testp,                     // 30
    PushPop,                   // 31
    Fixed,                     // 32
    Akpin,                     // 33
    Nop,                       // 34
};
static_assert(std::size(Formats) == OperandFormatCount);

// ---- Line flow.

// Instructions are longs; in cog addressing they start on a long boundary, where their label
// is entered.
void AlignAndEnterLabel() {
  Dat.DatSize = DatSizeLong;
  if (Dat.HubMode == 0 && Dat.CogOrigin % 4 != 0) DatEmit(0, 4 - Dat.CogOrigin % 4, DatSizeByte);
  EnterPendingLabel();
}

InstructionLine BeginLine(uint32_t condition, uint32_t row) {
  InstructionLine line{condition, condition << ConditionShift, RowEffects(row), RowOpcodeBits(row)};
  if (RowFormat(row) < FirstSubOpcodeFormat) {
    line.Word |= uint32_t{line.OpcodeBits} << OpcodeShift;
  } else {
    line.Word |= SubOpcodeBase | line.OpcodeBits;
  }
  return line;
}

void ReadEffect(InstructionLine& line) {
  Element element = GetElement();
  if (element.Type == TypeEnd) return;
  if (element.Type != TypeEffect) ErrorAbort("Expected an assembly effect or end of line");
  if ((element.Value & ~uint32_t{line.AllowedEffects}) != 0) {
    ErrorAbort("This effect is not allowed for this instruction");
  }
  line.Word |= element.Value << EffectShift;
  ExpectEnd();
}

}  // namespace

bool StartsInstruction(const Element& element) {
  return element.Type == TypeCondition || IsMnemonic(element);
}

void AssembleInstructionLine(const Element& first) {
  uint32_t condition = ConditionAlways;
  Element mnemonic = first;
  if (first.Type == TypeCondition) {
    condition = first.Value;
    mnemonic = GetElement();
    if (!IsMnemonic(mnemonic)) ErrorAbort("Expected an assembly instruction");
  }
  uint32_t row = RowOf(mnemonic);
  AlignAndEnterLabel();
  InstructionLine line = BeginLine(condition, row);
  Formats[RowFormat(row)](line);
  ReadEffect(line);
  DatEmitLong(line.Word);
}

}  // namespace compiler
