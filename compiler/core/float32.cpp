/*
 * Arithmetic on binary32 patterns using integer operations alone. Most operations unpack their
 * operands into sign, biased exponent and a mantissa with its leading one at bit 29, work on
 * those, and hand an unnormalized result to FloatPack, the one place that normalizes, rounds and
 * detects exponent overflow of a packed result. Conversions to integer skip the packing and make
 * their own range check. Nothing is shared between calls but the constant tables.
 */
#include "compiler/core/float32.h"

#include <bit>
#include <utility>

namespace compiler {

namespace {

constexpr uint32_t SignBit = 0x80000000;
constexpr uint32_t FractionMask = 0x007FFFFF;
constexpr uint32_t HiddenBit = 0x00800000;
// Bits 30 and 31 stay free, so two signed mantissas can be added in an int32_t without overflow.
constexpr int32_t MantissaTop = 29;  // bit of the leading one in an unpacked mantissa
constexpr int32_t Bias = 127;
constexpr int32_t ExponentOverflow = 255;
constexpr uint32_t RoundIncrement = 0x100;  // half a unit of the 23rd fraction bit

// Binary32 patterns of 10^-37 .. 10^38, each the correctly rounded (half to even) value.
constexpr int32_t PowerMin = -37;
constexpr uint32_t PowersOfTen[76] = {
    0x02081CEA, 0x03AA2425, 0x0554AD2E, 0x0704EC3D, 0x08A6274C, 0x0A4FB11F, 0x0C01CEB3, 0x0DA24260,
    0x0F4AD2F8, 0x10FD87B6, 0x129E74D2, 0x14461206, 0x15F79688, 0x179ABE15, 0x19416D9A, 0x1AF1C901,
    0x1C971DA0, 0x1E3CE508, 0x1FEC1E4A, 0x219392EF, 0x233877AA, 0x24E69595, 0x26901D7D, 0x283424DC,
    0x29E12E13, 0x2B8CBCCC, 0x2D2FEBFF, 0x2EDBE6FF, 0x3089705F, 0x322BCC77, 0x33D6BF95, 0x358637BD,
    0x3727C5AC, 0x38D1B717, 0x3A83126F, 0x3C23D70A, 0x3DCCCCCD, 0x3F800000, 0x41200000, 0x42C80000,
    0x447A0000, 0x461C4000, 0x47C35000, 0x49742400, 0x4B189680, 0x4CBEBC20, 0x4E6E6B28, 0x501502F9,
    0x51BA43B7, 0x5368D4A5, 0x551184E7, 0x56B5E621, 0x58635FA9, 0x5A0E1BCA, 0x5BB1A2BC, 0x5D5E0B6B,
    0x5F0AC723, 0x60AD78EC, 0x6258D727, 0x64078678, 0x65A96816, 0x6753C21C, 0x69045951, 0x6AA56FA6,
    0x6C4ECB8F, 0x6E013F39, 0x6FA18F08, 0x7149F2CA, 0x72FC6F7C, 0x749DC5AE, 0x76453719, 0x77F684DF,
    0x799A130C, 0x7B4097CE, 0x7CF0BDC2, 0x7E967699,
};

// Gives -1 for zero, so FloatUnpack and FloatPack deal with zero before they call it.
int32_t LeadingOne(uint32_t value) {
  return std::bit_width(value) - 1;
}

// Two's complement mantissa carrying the value's sign.
int32_t SignedMantissa(const UnpackedFloat& f) {
  int32_t m = static_cast<int32_t>(f.Mantissa);
  return f.Sign ? -m : m;
}

// The fraction word of a result below the normal range: the leading one restored into its top
// bit, then shifted down by the exponent's distance below 1. Rounding has already been applied.
uint32_t SubnormalFraction(uint32_t fraction, int32_t exponent) {
  // Exponent 0 needs no further shift: the restored one at bit 31 lands in fraction bit 22 after
  // the caller's shift by 9.
  uint32_t shifted = fraction >> 1 | SignBit;
  int32_t shifts = -exponent;
  // A shift of 32 or more is undefined in C++, so such tiny results become zero here.
  return shifts >= 32 ? 0 : shifted >> shifts;
}

// Twice the magnitude of an unpacked value with exponent 127..157, truncated to an integer.
uint32_t TwiceMagnitude(const UnpackedFloat& f) {
  int32_t shift = Bias + MantissaTop - 1 - f.Exponent;  // 155 - e
  return shift >= 0 ? f.Mantissa >> shift : f.Mantissa << -shift;
}

enum class Conversion { Round, Trunc };

FloatResult ToInteger(uint32_t bits, Conversion kind) {
  UnpackedFloat f = FloatUnpack(bits);
  // Magnitudes from 2^31 up overflow, and that includes -2^31 although an int32 could hold it.
  if (f.Exponent >= Bias + 31) return {0, true};
  uint32_t magnitude = 0;
  if (f.Exponent == Bias - 1) {
    magnitude = kind == Conversion::Round ? 1 : 0;
  } else if (f.Exponent >= Bias) {
    uint32_t twice = TwiceMagnitude(f);
    // For 2.5 twice is 5: Round gives (5 + 1) / 2 = 3, Trunc gives 5 / 2 = 2.
    magnitude = kind == Conversion::Round ? (twice + 1) / 2 : twice / 2;
  }
  return {f.Sign ? 0 - magnitude : magnitude, false};
}

}  // namespace

UnpackedFloat FloatUnpack(uint32_t bits) {
  bool sign = (bits & SignBit) != 0;
  int32_t exponent = static_cast<int32_t>(bits >> 23 & 0xFF);
  uint32_t fraction = bits & FractionMask;
  if (exponent != 0) return {sign, exponent, (fraction | HiddenBit) << 6};
  if (fraction == 0) return {sign, 0, 0};
  uint32_t mantissa = fraction << 6;
  int32_t shifts = MantissaTop - LeadingOne(mantissa);
  // Normalizing a subnormal takes the exponent to 0 or below: fraction 0x400000 needs one shift
  // and gets exponent 0, fraction 1 needs 23 and gets -22.
  return {sign, 1 - shifts, mantissa << shifts};
}

FloatResult FloatPack(bool sign, int32_t exponent, uint32_t mantissa) {
  if (mantissa == 0) return {0, false};
  int32_t top = LeadingOne(mantissa);
  exponent += top - MantissaTop;
  // Drops the leading one and left-aligns the rest. Two shifts are used because a single one would
  // be by 32 when top is 0.
  uint32_t fraction = mantissa << (31 - top) << 1;
  uint32_t rounded = fraction + RoundIncrement;
  // A wrap means the fraction was rounded up to the next power of two; the fraction is then 0 and
  // the exponent takes the carry.
  if (rounded < fraction) exponent++;
  if (exponent >= ExponentOverflow) return {0, true};
  uint32_t field = 0;
  if (exponent <= 0) {
    rounded = SubnormalFraction(rounded, exponent);
  } else {
    field = static_cast<uint32_t>(exponent);
  }
  return {(sign ? SignBit : 0) | field << 23 | rounded >> 9, false};
}

FloatResult FloatAdd(uint32_t x, uint32_t y) {
  UnpackedFloat a = FloatUnpack(x);
  UnpackedFloat b = FloatUnpack(y);
  if (a.Exponent < b.Exponent) std::swap(a, b);
  int32_t gap = a.Exponent - b.Exponent;
  // Beyond a gap of 24 the smaller operand is dropped, which also keeps the shift count valid. The
  // shift of a negative mantissa rounds toward minus infinity.
  int32_t other = gap > 24 ? 0 : SignedMantissa(b) >> gap;
  int32_t sum = SignedMantissa(a) + other;
  uint32_t magnitude = sum < 0 ? 0 - static_cast<uint32_t>(sum) : static_cast<uint32_t>(sum);
  return FloatPack(sum < 0, a.Exponent, magnitude);
}

FloatResult FloatSubtract(uint32_t x, uint32_t y) {
  return FloatAdd(x, y ^ SignBit);
}

FloatResult FloatMultiply(uint32_t x, uint32_t y) {
  UnpackedFloat a = FloatUnpack(x);
  UnpackedFloat b = FloatUnpack(y);
  uint64_t product = static_cast<uint64_t>(a.Mantissa) * b.Mantissa;
  uint32_t high = static_cast<uint32_t>(product >> 32);
  // 1.0 * 1.0 is 2^29 * 2^29 = 2^58; its high word 2^26 shifted by 3 is 2^29 again.
  return FloatPack(a.Sign != b.Sign, a.Exponent + b.Exponent - Bias, high << 3);
}

FloatResult FloatDivide(uint32_t x, uint32_t y) {
  UnpackedFloat a = FloatUnpack(x);
  UnpackedFloat b = FloatUnpack(y);
  if (b.Mantissa == 0) return {0, true};
  uint32_t remainder = a.Mantissa;
  uint32_t quotient = 0;
  // Long division, one quotient bit a step. The remainder stays below twice the divisor, so
  // doubling it cannot overflow. Equal mantissas give 2^29; a smaller dividend gives bit 28 as the
  // top, which FloatPack normalizes.
  for (int i = 0; i < 30; i++) {
    quotient <<= 1;
    if (remainder >= b.Mantissa) {
      remainder -= b.Mantissa;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  return FloatPack(a.Sign != b.Sign, a.Exponent - b.Exponent + Bias, quotient);
}

uint32_t FloatFromInt(uint32_t value) {
  if (value == 0) return 0;
  bool sign = (value & SignBit) != 0;
  uint32_t magnitude = sign ? 0 - value : value;
  int32_t top = LeadingOne(magnitude);
  uint32_t aligned =
      top > MantissaTop ? magnitude >> (top - MantissaTop) : magnitude << (MantissaTop - top);
  // The exponent is at most 127 + 31 = 158, so the overflow flag cannot be set and is ignored.
  return FloatPack(sign, Bias + top, aligned).Bits;
}

FloatResult FloatRound(uint32_t bits) {
  return ToInteger(bits, Conversion::Round);
}

FloatResult FloatTrunc(uint32_t bits) {
  return ToInteger(bits, Conversion::Trunc);
}

uint32_t PowerOfTen(int32_t exponent) {
  // The exponent must lie in -37..38, as no check is made; 0 reads entry 37, 0x3F800000.
  return PowersOfTen[exponent - PowerMin];
}

}  // namespace compiler
