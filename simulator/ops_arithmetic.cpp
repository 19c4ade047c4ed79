// Shifts and rotates, addition and subtraction with their carries, comparisons, limits, sums,
// multiplication and scaling.
#include <bit>

#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

// Widens to 64 bits with the sign kept, so a sum or difference of two such values cannot overflow
// and shows its true sign.
int64_t Signed(uint32_t value) {
  return static_cast<int32_t>(value);
}

// The bit shifted out last by a right shift of n (n = 0: bit 0) and by a left shift.
bool OutRight(uint32_t d, uint32_t n) {
  // For n = 4 this reads bit 3, the last of four bits to leave; n = 0 is split off because n - 1
  // would wrap.
  return (d >> (n == 0 ? 0 : n - 1) & 1) != 0;
}
bool OutLeft(uint32_t d, uint32_t n) {
  // For n = 4 this reads bit 28; n = 0 is split off because a shift by 32 is undefined in C++.
  return (d >> (n == 0 ? 31 : 32 - n) & 1) != 0;
}
// The n low bits set, for n = 0..31.
uint32_t LowBits(uint32_t n) {
  return (uint32_t{1} << n) - 1;
}

// Shift gives the result and Out the carry, both from the old D and the low five bits of S, so a
// count of 33 acts as 1. Shift gets C before SetCZ may change it, which RCR and RCL depend on.
template <uint32_t (*Shift)(uint32_t d, uint32_t n, bool c), bool (*Out)(uint32_t d, uint32_t n)>
void ShiftOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t n = SValue(cog, code) & 31;
  const uint32_t result = Shift(d, n, cog.C);
  SetCZ(cog, code, Out(d, n), result == 0);
  Result(cog, code, result);
}

uint32_t Ror(uint32_t d, uint32_t n, bool) {
  return std::rotr(d, static_cast<int>(n));
}
uint32_t Rol(uint32_t d, uint32_t n, bool) {
  return std::rotl(d, static_cast<int>(n));
}
uint32_t Shr(uint32_t d, uint32_t n, bool) {
  return d >> n;
}
uint32_t Shl(uint32_t d, uint32_t n, bool) {
  return d << n;
}
uint32_t Rcr(uint32_t d, uint32_t n, bool c) {
  // With C set the n vacated top bits become ones: n = 4 gives 0xF0000000. For n = 0 the mask is
  // empty and D passes unchanged.
  return d >> n | (c ? ~(~0u >> n) : 0);
}
uint32_t Rcl(uint32_t d, uint32_t n, bool c) {
  return d << n | (c ? LowBits(n) : 0);
}
uint32_t Sar(uint32_t d, uint32_t n, bool) {
  // The signed shift copies bit 31 downwards: 0x80000000 by 4 gives 0xF8000000.
  return static_cast<uint32_t>(static_cast<int32_t>(d) >> n);
}
uint32_t Sal(uint32_t d, uint32_t n, bool) {
  // The vacated bits copy the old bit 0: D = 1 and n = 4 give 0x1F.
  return d << n | ((d & 1) ? LowBits(n) : 0);
}

// D + S (+ C); extended forms keep Z only while every part is zero.
template <bool Extended, bool SignedCarry, bool Subtract, bool Write>
void AddOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t carry = Extended && cog.C ? 1 : 0;
  const uint32_t result = Subtract ? d - s - carry : d + s + carry;
  bool c;
  if (SignedCarry) {
    // The exact value keeps its sign where 32 bits overflow: 0x7FFFFFFF + 1 gives the result
    // 0x80000000, but C is false.
    const int64_t exact = Subtract ? Signed(d) - Signed(s) - carry : Signed(d) + Signed(s) + carry;
    c = exact < 0;
  } else {
    // An addition carries into bit 32. A subtraction below zero wraps and sets the upper half, so
    // 3 - 5 gives C as a borrow.
    const uint64_t wide = Subtract ? uint64_t{d} - s - carry : uint64_t{d} + s + carry;
    c = (wide >> 32) != 0;
  }
  // The old Z must be read before SetCZ. Long values therefore start with the plain form on the
  // low part and go on upwards with extended forms.
  const bool z = result == 0 && (!Extended || cog.Z);
  SetCZ(cog, code, c, z);
  if (Write) Result(cog, code, result);
}

void Cmpr(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // C is the borrow of S - D, the reverse of CMP.
  SetCZ(cog, code, s < d, d == s);
}

void Cmpm(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // C is bit 31 of the wrapped difference, not the borrow: D = 0x80000000 and S = 0 set it
  // although D is not below S.
  SetCZ(cog, code, Msb(d - s), d == s);
}

void Subr(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t result = s - d;
  SetCZ(cog, code, s < d, result == 0);
  Result(cog, code, result);
}

void Cmpsub(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // D = 7 and S = 5 leave 2 with C true; D = 3 and S = 5 leave 3 with C false.
  const bool fits = d >= s;
  const uint32_t result = fits ? d - s : d;
  SetCZ(cog, code, fits, result == 0);
  Result(cog, code, result);
}

// FGE/FLE: D forced to at least (at most) S; C tells whether it was.
template <bool Greater, bool IsSigned>
void LimitOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const bool below = IsSigned ? Signed(d) < Signed(s) : d < s;
  const bool above = IsSigned ? Signed(d) > Signed(s) : d > s;
  // Equal values do not count as forced, so C is then false.
  const bool forced = Greater ? below : above;
  const uint32_t result = forced ? s : d;
  SetCZ(cog, code, forced, result == 0);
  Result(cog, code, result);
}

// SUMC/SUMNC/SUMZ/SUMNZ: D - S when the flag is (not) set, else D + S; C the true sign.
template <bool OnZ, bool Negated>
void SumOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // Negated inverts the flag test: SUMNC subtracts while C is clear. The choice uses the flags as
  // they were before SetCZ.
  const bool subtract = (OnZ ? cog.Z : cog.C) != Negated;
  const uint32_t result = subtract ? d - s : d + s;
  const int64_t exact = subtract ? Signed(d) - Signed(s) : Signed(d) + Signed(s);
  SetCZ(cog, code, exact < 0, result == 0);
  Result(cog, code, result);
}

template <bool IsSigned>
uint32_t Product16(uint32_t d, uint32_t s) {
  // Both products fit in 32 bits: the largest unsigned one is 0xFFFE0001, the largest signed one
  // 0x40000000.
  if (!IsSigned) return (d & 0xFFFF) * (s & 0xFFFF);
  return static_cast<uint32_t>(static_cast<int16_t>(d) * static_cast<int16_t>(s));
}

template <bool IsSigned>
void MulOp(Cog& cog, const Decoded& code) {
  const uint32_t result = Product16<IsSigned>(cog.Reg[code.D], SValue(cog, code));
  SetZ(cog, code, result == 0);
  Result(cog, code, result);
}

// SCA: the next instruction's S is the unsigned product's high word; SCAS: the signed product
// shifted right by 14 (S as a 2.14 fraction).
template <bool IsSigned>
void ScaleOp(Cog& cog, const Decoded& code) {
  const uint32_t product = Product16<IsSigned>(cog.Reg[code.D], SValue(cog, code));
  // SCAS with S = 0x4000, which is 1.0, gives back D: 1000 * 16384 >> 14 = 1000. SCA with 0x8000
  // and 0x4000 gives 0x2000.
  const uint32_t result =
      IsSigned ? static_cast<uint32_t>(static_cast<int32_t>(product) >> 14) : product >> 16;
  SetZ(cog, code, result == 0);
  // D itself is not written; the value waits in NextS, and the two marks announce it for the next
  // instruction.
  cog.NextS = result;
  cog.Prefix |= PrefixNextS;
  cog.Slow |= SlowPrefix;
}

// The AddOp arguments are Extended, SignedCarry, Subtract and Write in that order, so a compare is
// the matching subtraction with Write false. Names must match the instruction table exactly, or
// BuildTable drops the entry.
constexpr NamedHandler Handlers[] = {
    {"ROR", InstructionForm::Plain, ShiftOp<Ror, OutRight>},
    {"ROL", InstructionForm::Plain, ShiftOp<Rol, OutLeft>},
    {"SHR", InstructionForm::Plain, ShiftOp<Shr, OutRight>},
    {"SHL", InstructionForm::Plain, ShiftOp<Shl, OutLeft>},
    {"RCR", InstructionForm::Plain, ShiftOp<Rcr, OutRight>},
    {"RCL", InstructionForm::Plain, ShiftOp<Rcl, OutLeft>},
    {"SAR", InstructionForm::Plain, ShiftOp<Sar, OutRight>},
    {"SAL", InstructionForm::Plain, ShiftOp<Sal, OutLeft>},
    {"ADD", InstructionForm::Plain, AddOp<false, false, false, true>},
    {"ADDX", InstructionForm::Plain, AddOp<true, false, false, true>},
    {"ADDS", InstructionForm::Plain, AddOp<false, true, false, true>},
    {"ADDSX", InstructionForm::Plain, AddOp<true, true, false, true>},
    {"SUB", InstructionForm::Plain, AddOp<false, false, true, true>},
    {"SUBX", InstructionForm::Plain, AddOp<true, false, true, true>},
    {"SUBS", InstructionForm::Plain, AddOp<false, true, true, true>},
    {"SUBSX", InstructionForm::Plain, AddOp<true, true, true, true>},
    {"CMP", InstructionForm::Plain, AddOp<false, false, true, false>},
    {"CMPX", InstructionForm::Plain, AddOp<true, false, true, false>},
    {"CMPS", InstructionForm::Plain, AddOp<false, true, true, false>},
    {"CMPSX", InstructionForm::Plain, AddOp<true, true, true, false>},
    {"CMPR", InstructionForm::Plain, Cmpr},
    {"CMPM", InstructionForm::Plain, Cmpm},
    {"SUBR", InstructionForm::Plain, Subr},
    {"CMPSUB", InstructionForm::Plain, Cmpsub},
    {"FGE", InstructionForm::Plain, LimitOp<true, false>},
    {"FLE", InstructionForm::Plain, LimitOp<false, false>},
    {"FGES", InstructionForm::Plain, LimitOp<true, true>},
    {"FLES", InstructionForm::Plain, LimitOp<false, true>},
    {"SUMC", InstructionForm::Plain, SumOp<false, false>},
    {"SUMNC", InstructionForm::Plain, SumOp<false, true>},
    {"SUMZ", InstructionForm::Plain, SumOp<true, false>},
    {"SUMNZ", InstructionForm::Plain, SumOp<true, true>},
    {"MUL", InstructionForm::Plain, MulOp<false>},
    {"MULS", InstructionForm::Plain, MulOp<true>},
    {"SCA", InstructionForm::Plain, ScaleOp<false>},
    {"SCAS", InstructionForm::Plain, ScaleOp<true>},
};

}  // namespace

// The span stays valid after the return because the array has static storage.
std::span<const NamedHandler> ArithmeticHandlers() {
  return Handlers;
}

}  // namespace simulator
