// Nibble, byte and word fields, the instruction fields SETR/SETD/SETS write, and the ALT
// prefixes that choose the next instruction's registers and fields.
#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

constexpr uint32_t FieldMask = 0x1FF;

// Width bits at field n.
template <uint32_t Width>
uint32_t FieldOf(uint32_t value, uint32_t n) {
  return value >> (Width * n) & ((uint64_t{1} << Width) - 1);
}

template <uint32_t Width>
void SetField(Cog& cog, const Decoded& code) {
  const uint32_t shift = Width * code.Extra;
  const uint32_t mask = static_cast<uint32_t>((uint64_t{1} << Width) - 1) << shift;
  const uint32_t d = cog.Reg[code.D];
  Result(cog, code, (d & ~mask) | (SValue(cog, code) << shift & mask));
}

template <uint32_t Width>
void GetField(Cog& cog, const Decoded& code) {
  Result(cog, code, FieldOf<Width>(SValue(cog, code), code.Extra));
}

template <uint32_t Width>
void RollField(Cog& cog, const Decoded& code) {
  const uint32_t field = FieldOf<Width>(SValue(cog, code), code.Extra);
  Result(cog, code, static_cast<uint32_t>(uint64_t{cog.Reg[code.D]} << Width) | field);
}

// SETR/SETD/SETS: S[8:0] into D's bits 27-19, 17-9 or 8-0.
template <uint32_t Shift>
void SetInstructionField(Cog& cog, const Decoded& code) {
  const uint32_t mask = FieldMask << Shift;
  Result(cog, code, (cog.Reg[code.D] & ~mask) | (SValue(cog, code) << Shift & mask));
}

// An ALT instruction between SETQ or SETQ2 and its instruction passes the block length on.
void Prefix(Cog& cog, uint32_t bits) {
  cog.Prefix |= bits | (cog.Seen & (PrefixSetq | PrefixSetq2));
  cog.Slow |= SlowPrefix;
}

// After every ALT except ALTI, D moves on by S[17:9], signed.
void StepIndex(Cog& cog, const Decoded& code, uint32_t s) {
  const int32_t step = static_cast<int32_t>(s << 14) >> 23;
  WriteRegister(cog, code.D, cog.Reg[code.D] + static_cast<uint32_t>(step));
}

// ALTSN/ALTSB/ALTSW (the next instruction's D) and ALTGN/ALTGB/ALTGW (its S): register
// D[.. : Shift] + S, field N = D's low Shift bits.
template <uint32_t Shift, bool SetsD>
void AltField(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t index = ((d >> Shift) + s) & FieldMask;
  if (SetsD) {
    cog.AltD = index;
  } else {
    cog.AltS = index;
  }
  cog.AltN = d & ((1u << Shift) - 1);
  Prefix(cog, (SetsD ? PrefixAltD : PrefixAltS) | PrefixAltN);
  StepIndex(cog, code, s);
}

enum class AltTarget { R, D, S, B };

template <AltTarget Target>
void AltRegister(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  switch (Target) {
    case AltTarget::R:
      cog.AltR = (d + s) & FieldMask;
      Prefix(cog, PrefixAltR);
      break;
    case AltTarget::D:
      cog.AltD = (d + s) & FieldMask;
      Prefix(cog, PrefixAltD);
      break;
    case AltTarget::S:
      cog.AltS = (d + s) & FieldMask;
      Prefix(cog, PrefixAltS);
      break;
    case AltTarget::B:
      cog.AltD = ((d >> 5) + s) & FieldMask;
      Prefix(cog, PrefixAltD);
      break;
  }
  StepIndex(cog, code, s);
}

// A 9-bit field of D at shift, moved on by a control's low bits: %10 up, %11 down.
uint32_t MoveField(uint32_t d, uint32_t shift, uint32_t control) {
  const uint32_t field = d >> shift & FieldMask;
  uint32_t moved = field;
  if ((control & 3) == 2) moved = (field + 1) & FieldMask;
  if ((control & 3) == 3) moved = (field - 1) & FieldMask;
  return (d & ~(FieldMask << shift)) | moved << shift;
}

// ALTI D, S: S[8:6], S[5:3], S[2:0] control D's result field (bits 27-19), D field (17-9) and S
// field (8-0). For the D and S fields, bit 2 substitutes D's field for the next instruction's;
// the low bits move D's field on. For the result field: %100 (and %110, %111, which move it)
// substitutes the result register, %101 the next instruction's bits 31-18 as well.
void Alti(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t r = s >> 6 & 7;
  const uint32_t dControl = s >> 3 & 7;
  const uint32_t sControl = s & 7;
  uint32_t bits = 0;
  if (dControl & 4) {
    cog.AltD = d >> 9 & FieldMask;
    bits |= PrefixAltD;
  }
  if (sControl & 4) {
    cog.AltS = d & FieldMask;
    bits |= PrefixAltS;
  }
  if (r == 5) {
    cog.AltWord = d;
    bits |= PrefixAltI;
  } else if (r & 4) {
    cog.AltR = d >> 19 & FieldMask;
    bits |= PrefixAltR;
  }
  if (bits) Prefix(cog, bits);
  uint32_t moved = MoveField(d, 0, sControl);
  moved = MoveField(moved, 9, dControl);
  if (r != 4 && r != 5) moved = MoveField(moved, 19, r);
  WriteRegister(cog, code.D, moved);
}

constexpr NamedHandler Fields[] = {
    {"SETNIB", InstructionForm::Plain, SetField<4>},
    {"GETNIB", InstructionForm::Plain, GetField<4>},
    {"ROLNIB", InstructionForm::Plain, RollField<4>},
    {"SETBYTE", InstructionForm::Plain, SetField<8>},
    {"GETBYTE", InstructionForm::Plain, GetField<8>},
    {"ROLBYTE", InstructionForm::Plain, RollField<8>},
    {"SETWORD", InstructionForm::Plain, SetField<16>},
    {"GETWORD", InstructionForm::Plain, GetField<16>},
    {"ROLWORD", InstructionForm::Plain, RollField<16>},
    {"SETR", InstructionForm::Plain, SetInstructionField<19>},
    {"SETD", InstructionForm::Plain, SetInstructionField<9>},
    {"SETS", InstructionForm::Plain, SetInstructionField<0>},
};

constexpr NamedHandler Alts[] = {
    {"ALTSN", InstructionForm::Plain, AltField<3, true>},
    {"ALTGN", InstructionForm::Plain, AltField<3, false>},
    {"ALTSB", InstructionForm::Plain, AltField<2, true>},
    {"ALTGB", InstructionForm::Plain, AltField<2, false>},
    {"ALTSW", InstructionForm::Plain, AltField<1, true>},
    {"ALTGW", InstructionForm::Plain, AltField<1, false>},
    {"ALTR", InstructionForm::Plain, AltRegister<AltTarget::R>},
    {"ALTD", InstructionForm::Plain, AltRegister<AltTarget::D>},
    {"ALTS", InstructionForm::Plain, AltRegister<AltTarget::S>},
    {"ALTB", InstructionForm::Plain, AltRegister<AltTarget::B>},
    {"ALTI", InstructionForm::Plain, Alti},
};

}  // namespace

std::span<const NamedHandler> FieldHandlers() {
  return Fields;
}

std::span<const NamedHandler> AltHandlers() {
  return Alts;
}

}  // namespace simulator
