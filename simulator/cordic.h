// The CORDIC unit the cogs share: multiply, divide, square root, rotation, vectoring, logarithm
// and exponential. Everything is computed in integer arithmetic, so every machine gives the same
// bits; docs/cordic.md gives the conventions and the accuracy of each operation.
#pragma once

#include <cstdint>

namespace simulator {

// The two longs a cog reads back with GETQX and GETQY.
struct CordicResult {
  uint32_t X;
  uint32_t Y;
  bool operator==(const CordicResult&) const = default;
};

// Each operation as the cog issues it: d and s are the instruction's D and S values; q is the
// value a SETQ before it gave (0 when there was none).

// QMUL: the unsigned 64-bit product d * s; X its low long, Y its high long.
CordicResult CordicMultiply(uint32_t d, uint32_t s);
// QDIV: the unsigned 64-bit dividend {q, d} (q the high long) divided by s; X the quotient, Y the
// remainder. Division by zero gives X = $FFFF_FFFF, Y = d; a quotient above $FFFF_FFFF gives
// X = $FFFF_FFFF and the true remainder in Y.
CordicResult CordicDivide(uint32_t d, uint32_t s, uint32_t q);
// QFRAC: as QDIV with the dividend {d, q} (d the high long): X = d * 2^32 / s for d < s.
CordicResult CordicFraction(uint32_t d, uint32_t s, uint32_t q);
// QSQRT: X = the floor of the square root of the unsigned 64-bit {s, d} (s the high long); Y = 0.
CordicResult CordicSquareRoot(uint32_t d, uint32_t s);
// QROTATE: the signed point (x = d, y = q) rotated counter-clockwise by the angle s (a fraction
// of a full turn: $4000_0000 = 90 degrees); X and Y the rounded signed coordinates, saturated to
// the 32-bit range.
CordicResult CordicRotate(uint32_t d, uint32_t s, uint32_t q);
// QVECTOR: the signed point (x = d, y = s) in polar form: X its length (unsigned, rounded), Y its
// angle from the positive x axis as a fraction of a full turn. The origin gives X = 0, Y = 0.
CordicResult CordicVector(uint32_t d, uint32_t s);
// QLOG: X = log2(d) as unsigned 5.27 fixed point (5 integer bits, 27 fraction bits), rounded,
// saturated at $FFFF_FFFF; log2(0) gives 0. Y = 0.
CordicResult CordicLog(uint32_t d);
// QEXP: X = 2^(d as unsigned 5.27 fixed point), rounded. Y = 0.
CordicResult CordicExp(uint32_t d);

// Clocks from issue to result, the same for every operation: the unit is a pipeline that takes
// one operation every CordicIssueInterval clocks.
constexpr uint32_t CordicLatency = 58;
constexpr uint32_t CordicIssueInterval = 8;

}  // namespace simulator
