// The compiler's own single-precision arithmetic on IEEE 754 binary32 bit patterns. Results are
// defined by these routines bit for bit (rounding, subnormals and overflow included), not by the
// host's floating-point unit.
#pragma once

#include <cstdint>

namespace compiler {

// A result that may overflow; an overflowed result has no meaningful bits.
struct FloatResult {
  uint32_t Bits;
  bool Overflow;
};

// Sign, biased exponent and a 30-bit mantissa with its leading one at bit 29 (0 for zero).
struct UnpackedFloat {
  bool Sign;
  int32_t Exponent;
  uint32_t Mantissa;
};

UnpackedFloat FloatUnpack(uint32_t bits);
FloatResult FloatPack(bool sign, int32_t exponent, uint32_t mantissa);

FloatResult FloatAdd(uint32_t x, uint32_t y);
FloatResult FloatSubtract(uint32_t x, uint32_t y);
FloatResult FloatMultiply(uint32_t x, uint32_t y);
FloatResult FloatDivide(uint32_t x, uint32_t y);  // a zero divisor overflows

uint32_t FloatFromInt(uint32_t value);  // FLOAT: the value taken as signed 32-bit
FloatResult FloatRound(uint32_t bits);  // ROUND: halves away from zero; result bits are int32
FloatResult FloatTrunc(uint32_t bits);  // TRUNC: toward zero

// Correctly rounded binary32 values of 10^-37 .. 10^38 for the literal conversion.
uint32_t PowerOfTen(int32_t exponent);

}  // namespace compiler
