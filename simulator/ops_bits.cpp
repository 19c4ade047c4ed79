// Single bits and bit ranges, flag moves, bit-level transforms (reversal, interleaving,
// scrambling, CRC steps, selective merges) and the pseudo-random generator step.
#include <bit>

#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

// The bits S names: from bit S[4:0] up, S[9:5] + 1 of them, wrapping around bit 31.
uint32_t BitRange(uint32_t s) {
  const uint32_t count = (s >> 5 & 31) + 1;
  const uint32_t run = count == 32 ? ~0u : (uint32_t{1} << count) - 1;
  return std::rotl(run, static_cast<int>(s & 31));
}

using BitValue = FillValue;

// BITL .. BITNOT; WCZ gives C and Z the first bit as it was.
template <BitValue Value>
void BitOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t mask = BitRange(s);
  const uint32_t bits = FillBits(cog, Value, d);
  const bool first = (d >> (s & 31) & 1) != 0;
  SetCZ(cog, code, first, first);
  Result(cog, code, (d & ~mask) | (bits & mask));
}

template <bool Inverted>
void TestBit(Cog& cog, const Decoded& code) {
  const bool bit = ((cog.Reg[code.D] >> (SValue(cog, code) & 31) & 1) != 0) != Inverted;
  CombineFlags(cog, code, bit);
}

void Decod(Cog& cog, const Decoded& code) {
  Result(cog, code, uint32_t{1} << (SValue(cog, code) & 31));
}

void Bmask(Cog& cog, const Decoded& code) {
  const uint32_t n = SValue(cog, code) & 31;
  Result(cog, code, n == 31 ? ~0u : (uint32_t{2} << n) - 1);
}

void Rev(Cog& cog, const Decoded& code) {
  uint32_t d = cog.Reg[code.D];
  uint32_t result = 0;
  for (int i = 0; i < 32; ++i, d >>= 1) result = result << 1 | (d & 1);
  Result(cog, code, result);
}

void Rczr(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t result = uint32_t{cog.C} << 31 | uint32_t{cog.Z} << 30 | d >> 2;
  SetCZ(cog, code, (d >> 1 & 1) != 0, (d & 1) != 0);
  Result(cog, code, result);
}

void Rczl(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t result = d << 2 | uint32_t{cog.C} << 1 | uint32_t{cog.Z};
  SetCZ(cog, code, Msb(d), (d >> 30 & 1) != 0);
  Result(cog, code, result);
}

template <bool OnZ, bool Negated>
void WriteFlag(Cog& cog, const Decoded& code) {
  Result(cog, code, (OnZ ? cog.Z : cog.C) != Negated ? 1 : 0);
}

// MODCZ: each new flag is bit (C * 2 + Z) of its 4-bit code, read with the old flags.
void Modcz(Cog& cog, const Decoded& code) {
  const uint32_t index = uint32_t{cog.C} << 1 | uint32_t{cog.Z};
  const bool c = (code.D >> 4 >> index & 1) != 0;
  const bool z = (code.D >> index & 1) != 0;
  SetCZ(cog, code, c, z);
}

// One CRC step with the bit in: D shifts right, S is folded in when the bit differs from D[0].
uint32_t CrcStep(uint32_t d, uint32_t poly, bool in) {
  return (in != ((d & 1) != 0)) ? (d >> 1) ^ poly : d >> 1;
}

void Crcbit(Cog& cog, const Decoded& code) {
  Result(cog, code, CrcStep(cog.Reg[code.D], SValue(cog, code), cog.C));
}

// Four steps with Q[31], Q[30], Q[29], Q[28]; Q shifts left by 4.
void Crcnib(Cog& cog, const Decoded& code) {
  uint32_t d = cog.Reg[code.D];
  const uint32_t poly = SValue(cog, code);
  for (int i = 0; i < 4; ++i) {
    d = CrcStep(d, poly, Msb(cog.Q));
    cog.Q <<= 1;
  }
  Result(cog, code, d);
}

// MUXNITS/MUXNIBS: every non-zero field of S (width bits) replaces D's.
template <uint32_t Width>
void MuxFields(Cog& cog, const Decoded& code) {
  uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  const uint32_t field = (uint32_t{1} << Width) - 1;
  for (uint32_t shift = 0; shift < 32; shift += Width) {
    const uint32_t mask = field << shift;
    if (s & mask) d = (d & ~mask) | (s & mask);
  }
  Result(cog, code, d);
}

void Muxq(Cog& cog, const Decoded& code) {
  Result(cog, code, (cog.Reg[code.D] & ~cog.Q) | (SValue(cog, code) & cog.Q));
}

// Byte n of the result is byte S[2n+1:2n] of D.
void Movbyts(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  uint32_t result = 0;
  for (uint32_t n = 0; n < 4; ++n) result |= (d >> (8 * (s >> (2 * n) & 3)) & 0xFF) << (8 * n);
  Result(cog, code, result);
}

// Bit i of group k of the result is bit (groups * i + k) of D, and the reverse.
template <uint32_t Groups, bool Merge>
void Interleave(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t width = 32 / Groups;
  uint32_t result = 0;
  for (uint32_t k = 0; k < Groups; ++k) {
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t spread = Groups * i + k;
      const uint32_t packed = width * k + i;
      const uint32_t from = Merge ? packed : spread;
      const uint32_t to = Merge ? spread : packed;
      result |= (d >> from & 1) << to;
    }
  }
  Result(cog, code, result);
}

// SEUSSF scrambles D with an invertible mix; SEUSSR undoes it.
uint32_t Scramble(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}
uint32_t Unscramble(uint32_t x) {
  x ^= x >> 16;
  x *= 0x43021123u;
  x ^= x >> 15 ^ x >> 30;
  x *= 0x1D69E2A5u;
  return x ^ (x >> 16);
}
template <uint32_t (*Mix)(uint32_t)>
void Seuss(Cog& cog, const Decoded& code) {
  Result(cog, code, Mix(cog.Reg[code.D]));
}

// XORO32: two steps of a 32-bit xoroshiro generator whose state is D (s0 in the low word, s1 in
// the high word); the next instruction's S is their two 16-bit outputs, the first in the low
// word.
uint16_t Rotl16(uint32_t x, int n) {
  return static_cast<uint16_t>((x << n | (x & 0xFFFF) >> (16 - n)) & 0xFFFF);
}
uint16_t XoroStep(uint16_t& s0, uint16_t& s1) {
  const uint16_t out = static_cast<uint16_t>(Rotl16(static_cast<uint16_t>(s0 + s1), 9) + s0);
  s1 ^= s0;
  s0 = static_cast<uint16_t>(Rotl16(s0, 13) ^ s1 ^ static_cast<uint16_t>(s1 << 5));
  s1 = Rotl16(s1, 10);
  return out;
}
void Xoro32(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  uint16_t s0 = static_cast<uint16_t>(d);
  uint16_t s1 = static_cast<uint16_t>(d >> 16);
  const uint32_t first = XoroStep(s0, s1);
  const uint32_t second = XoroStep(s0, s1);
  Result(cog, code, uint32_t{s1} << 16 | s0);
  cog.NextS = second << 16 | first;
  cog.Prefix |= PrefixNextS;
  cog.Slow |= SlowPrefix;
}

constexpr NamedHandler Handlers[] = {
    {"BITL", InstructionForm::Plain, BitOp<BitValue::Low>},
    {"BITH", InstructionForm::Plain, BitOp<BitValue::High>},
    {"BITC", InstructionForm::Plain, BitOp<BitValue::C>},
    {"BITNC", InstructionForm::Plain, BitOp<BitValue::NotC>},
    {"BITZ", InstructionForm::Plain, BitOp<BitValue::Z>},
    {"BITNZ", InstructionForm::Plain, BitOp<BitValue::NotZ>},
    {"BITRND", InstructionForm::Plain, BitOp<BitValue::Random>},
    {"BITNOT", InstructionForm::Plain, BitOp<BitValue::Invert>},
    {"TESTB", InstructionForm::Plain, TestBit<false>},
    {"TESTBN", InstructionForm::Plain, TestBit<true>},
    {"DECOD", InstructionForm::Plain, Decod},
    {"BMASK", InstructionForm::Plain, Bmask},
    {"REV", InstructionForm::Plain, Rev},
    {"RCZR", InstructionForm::Plain, Rczr},
    {"RCZL", InstructionForm::Plain, Rczl},
    {"WRC", InstructionForm::Plain, WriteFlag<false, false>},
    {"WRNC", InstructionForm::Plain, WriteFlag<false, true>},
    {"WRZ", InstructionForm::Plain, WriteFlag<true, false>},
    {"WRNZ", InstructionForm::Plain, WriteFlag<true, true>},
    {"MODCZ", InstructionForm::Plain, Modcz},
    {"CRCBIT", InstructionForm::Plain, Crcbit},
    {"CRCNIB", InstructionForm::Plain, Crcnib},
    {"MUXNITS", InstructionForm::Plain, MuxFields<2>},
    {"MUXNIBS", InstructionForm::Plain, MuxFields<4>},
    {"MUXQ", InstructionForm::Plain, Muxq},
    {"MOVBYTS", InstructionForm::Plain, Movbyts},
    {"SPLITB", InstructionForm::Plain, Interleave<4, false>},
    {"MERGEB", InstructionForm::Plain, Interleave<4, true>},
    {"SPLITW", InstructionForm::Plain, Interleave<2, false>},
    {"MERGEW", InstructionForm::Plain, Interleave<2, true>},
    {"SEUSSF", InstructionForm::Plain, Seuss<Scramble>},
    {"SEUSSR", InstructionForm::Plain, Seuss<Unscramble>},
    {"XORO32", InstructionForm::Plain, Xoro32},
};

}  // namespace

std::span<const NamedHandler> BitHandlers() {
  return Handlers;
}

}  // namespace simulator
