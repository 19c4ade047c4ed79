// Logic, moves and negations, modular counters, extensions, bit counts and tests.
#include <bit>

#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

uint32_t And(uint32_t d, uint32_t s, const Cog&) {
  return d & s;
}
uint32_t Andn(uint32_t d, uint32_t s, const Cog&) {
  return d & ~s;
}
uint32_t Or(uint32_t d, uint32_t s, const Cog&) {
  return d | s;
}
uint32_t Xor(uint32_t d, uint32_t s, const Cog&) {
  return d ^ s;
}
// Mux reads the flags from cog. LogicOp runs it before SetCZ, so it sees the flags as they stood
// before this instruction.
template <bool OnZ, bool Negated>
uint32_t Mux(uint32_t d, uint32_t s, const Cog& cog) {
  // The comparison flips the flag for the negated forms: with C = 0, MUXC gives false and MUXNC
  // true.
  const bool set = (OnZ ? cog.Z : cog.C) != Negated;
  // S is the mask of the bits to replace: D keeps its bits outside S, and those inside all take
  // the flag. D = $F0 with S = $3C gives $FC when the flag counts as set and $C0 when it doesn't.
  return (d & ~s) | (set ? s : 0);
}

// C the parity of the result, Z whether it is zero.
template <uint32_t (*Op)(uint32_t d, uint32_t s, const Cog& cog)>
void LogicOp(Cog& cog, const Decoded& code) {
  const uint32_t result = Op(cog.Reg[code.D], SValue(cog, code), cog);
  SetCZ(cog, code, Parity(result), result == 0);
  Result(cog, code, result);
}

void Mov(Cog& cog, const Decoded& code) {
  const uint32_t s = SValue(cog, code);
  SetCZ(cog, code, Msb(s), s == 0);
  Result(cog, code, s);
}

void Not(Cog& cog, const Decoded& code) {
  const uint32_t result = ~SValue(cog, code);
  SetCZ(cog, code, Msb(result), result == 0);
  Result(cog, code, result);
}

void Abs(Cog& cog, const Decoded& code) {
  const uint32_t s = SValue(cog, code);
  // The subtraction is unsigned, so it wraps instead of overflowing: $80000000 has no positive
  // counterpart and comes back unchanged.
  const uint32_t result = Msb(s) ? 0 - s : s;
  // C is the sign of S, not of the result, so a program can still tell that the value was
  // negative.
  SetCZ(cog, code, Msb(s), result == 0);
  Result(cog, code, result);
}

// NEG (Always), NEGC/NEGNC/NEGZ/NEGNZ: -S when the flag is (not) set, else S.
enum class NegateWhen { Always, C, NotC, Z, NotZ };
template <NegateWhen When>
void NegOp(Cog& cog, const Decoded& code) {
  const uint32_t s = SValue(cog, code);
  // Stays true for Always, which none of the tests below matches. The flags are read here, before
  // SetCZ can change them.
  bool negate = true;
  if (When == NegateWhen::C) negate = cog.C;
  if (When == NegateWhen::NotC) negate = !cog.C;
  if (When == NegateWhen::Z) negate = cog.Z;
  if (When == NegateWhen::NotZ) negate = !cog.Z;
  const uint32_t result = negate ? 0 - s : s;
  // Unlike in ABS, C is the sign of the result: S = 1 negated gives $FFFFFFFF and C = 1.
  SetCZ(cog, code, Msb(result), result == 0);
  Result(cog, code, result);
}

void Incmod(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // Only equality wraps. With S = 3, D runs 0, 1, 2, 3, 0, but a D already above S goes on
  // upwards: 5 becomes 6 with C = 0.
  const bool wraps = d == s;
  const uint32_t result = wraps ? 0 : d + 1;
  SetCZ(cog, code, wraps, result == 0);
  Result(cog, code, result);
}

void Decmod(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  // The mirror of INCMOD: with S = 3, D runs 3, 2, 1, 0, 3. A D above S is not pulled down to S
  // but counts down through it.
  const bool wraps = d == 0;
  const uint32_t result = wraps ? s : d - 1;
  SetCZ(cog, code, wraps, result == 0);
  Result(cog, code, result);
}

// ZEROX/SIGNX: D's bits above bit S[4:0] cleared or copies of it; C = that bit.
template <bool Sign>
void ExtendOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  // The mask keeps both shift counts within 0 to 31; shifting a 32-bit value by 32 or more is
  // undefined in C++.
  const uint32_t top = SValue(cog, code) & 31;
  const uint32_t unused = 31 - top;
  // The left shift brings bit top up to bit 31 and drops what lies above it; the right shift
  // brings it back, filling with zeros when unsigned and with copies of the bit when signed. D =
  // $180 with S = 7 shifts by 24: ZEROX gives $80, SIGNX $FFFFFF80.
  const uint32_t result = Sign ? static_cast<uint32_t>(static_cast<int32_t>(d << unused) >> unused)
                               : d << unused >> unused;
  SetCZ(cog, code, (d >> top & 1) != 0, result == 0);
  Result(cog, code, result);
}

void Encod(Cog& cog, const Decoded& code) {
  const uint32_t s = SValue(cog, code);
  // The number of the highest set bit: $100 has 23 leading zeros, so 31 - 23 = 8. S = 0 is handled
  // apart, as its 32 leading zeros would wrap the subtraction to $FFFFFFFF.
  const uint32_t result = s == 0 ? 0 : 31 - static_cast<uint32_t>(std::countl_zero(s));
  // S = 0 and S = 1 both give 0 and Z; C tells them apart.
  SetCZ(cog, code, s != 0, result == 0);
  Result(cog, code, result);
}

void Ones(Cog& cog, const Decoded& code) {
  const uint32_t result = static_cast<uint32_t>(std::popcount(SValue(cog, code)));
  // The low bit of the count is the parity of S: three set bits give C = 1.
  SetCZ(cog, code, (result & 1) != 0, result == 0);
  Result(cog, code, result);
}

template <bool Inverted>
void TestOp(Cog& cog, const Decoded& code) {
  const uint32_t s = SValue(cog, code);
  const uint32_t value = cog.Reg[code.D] & (Inverted ? ~s : s);
  // There is no call to Result, so D keeps its value and the flags are the whole effect.
  SetCZ(cog, code, Parity(value), value == 0);
}

// Each variant is a template instance of its own, so the choice between, say, MUXC and MUXNZ is
// made here and not while an instruction runs.
constexpr NamedHandler Handlers[] = {
    {"AND", InstructionForm::Plain, LogicOp<And>},
    {"ANDN", InstructionForm::Plain, LogicOp<Andn>},
    {"OR", InstructionForm::Plain, LogicOp<Or>},
    {"XOR", InstructionForm::Plain, LogicOp<Xor>},
    {"MUXC", InstructionForm::Plain, LogicOp<Mux<false, false>>},
    {"MUXNC", InstructionForm::Plain, LogicOp<Mux<false, true>>},
    {"MUXZ", InstructionForm::Plain, LogicOp<Mux<true, false>>},
    {"MUXNZ", InstructionForm::Plain, LogicOp<Mux<true, true>>},
    {"MOV", InstructionForm::Plain, Mov},
    {"NOT", InstructionForm::Plain, Not},
    {"ABS", InstructionForm::Plain, Abs},
    {"NEG", InstructionForm::Plain, NegOp<NegateWhen::Always>},
    {"NEGC", InstructionForm::Plain, NegOp<NegateWhen::C>},
    {"NEGNC", InstructionForm::Plain, NegOp<NegateWhen::NotC>},
    {"NEGZ", InstructionForm::Plain, NegOp<NegateWhen::Z>},
    {"NEGNZ", InstructionForm::Plain, NegOp<NegateWhen::NotZ>},
    {"INCMOD", InstructionForm::Plain, Incmod},
    {"DECMOD", InstructionForm::Plain, Decmod},
    {"ZEROX", InstructionForm::Plain, ExtendOp<false>},
    {"SIGNX", InstructionForm::Plain, ExtendOp<true>},
    {"ENCOD", InstructionForm::Plain, Encod},
    {"ONES", InstructionForm::Plain, Ones},
    {"TEST", InstructionForm::Plain, TestOp<false>},
    {"TESTN", InstructionForm::Plain, TestOp<true>},
};

}  // namespace

// The span points into the constant table, which lasts as long as the program.
std::span<const NamedHandler> LogicHandlers() {
  return Handlers;
}

}  // namespace simulator
