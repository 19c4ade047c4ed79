/*
 * Calls the CORDIC functions directly, without a cog, and checks them in two ways. Tables of fixed
 * cases pin X and Y bit for bit, above all at the limits: overflow, division by zero, saturation
 * and rounding. A repeatable pseudo-random sweep then compares rotation, vector, logarithm and
 * exponential with the standard maths functions and allows one unit of error. Values the sweep
 * cannot compare, such as saturated results, are left to the tables.
 */
#include "simulator/cordic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace simulator {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// CordicResult; inside the unnamed namespace below it would be ignored.
void PrintTo(const CordicResult& result, std::ostream* out) {
  // The text is 22 characters and a terminator, whatever the values.
  char text[32];
  std::snprintf(text, sizeof text, "{$%08X, $%08X}", result.X, result.Y);
  *out << text;
}

namespace {

// The result is computed while the table is being built, so all calls of a table have run before
// the first comparison.
struct CordicCase {
  const char* name;
  CordicResult result;
  CordicResult expected;
};

// EXPECT keeps going after a mismatch, so one run reports all the failing cases of a table by
// name.
void ExpectCases(const std::vector<CordicCase>& cases) {
  for (const CordicCase& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

// X is the low long and Y the high one: $10000 squared is 2^32, which leaves X = 0 and Y = 1.
TEST(CordicTest, MultiplyGivesTheWholeProduct) {
  ExpectCases({
      {"zero", CordicMultiply(0, 0x12345678), {0x00000000, 0x00000000}},
      {"largest", CordicMultiply(0xFFFFFFFF, 0xFFFFFFFF), {0x00000001, 0xFFFFFFFE}},
      {"carry into Y", CordicMultiply(0x10000, 0x10000), {0x00000000, 0x00000001}},
      {"mixed", CordicMultiply(123456789, 987654321), {0xFBFF5385, 0x01B13114}},
  });
}

// The third argument is the high long of the dividend, so (0x12345678, 0x10, 5) divides
// $5_12345678 by 16. The quotient fits as long as that high long is below the divisor. Otherwise X
// is all ones while Y still holds the true remainder, 3 for $9_00000007 / 4. Division by zero
// returns the low long in Y.
TEST(CordicTest, DivideTakesTheHighLongFromSetq) {
  ExpectCases({
      {"small", CordicDivide(100, 7, 0), {0x0000000E, 0x00000002}},
      {"with SETQ", CordicDivide(0x12345678, 0x10, 5), {0x51234567, 0x00000008}},
      {"by one", CordicDivide(0xFFFFFFFF, 1, 0), {0xFFFFFFFF, 0x00000000}},
      {"largest quotient",
       CordicDivide(0x9ABCDEF0, 0x12345679, 0x12345678),
       {0xFFFFFFFA, 0x07F6E5C6}},
      {"quotient overflows", CordicDivide(3, 1, 1), {0xFFFFFFFF, 0x00000000}},
      {"overflow keeps the remainder", CordicDivide(7, 4, 9), {0xFFFFFFFF, 0x00000003}},
      {"by zero", CordicDivide(0xABCD, 0, 0x1234), {0xFFFFFFFF, 0x0000ABCD}},
  });
}

// Here the first argument is the high long and the third the low one, the reverse of CordicDivide:
// 1 and 3 mean 2^32 / 3.
TEST(CordicTest, FractionTakesTheLowLongFromSetq) {
  ExpectCases({
      {"one third", CordicFraction(1, 3, 0), {0x55555555, 0x00000001}},
      {"largest quotient",
       CordicFraction(0x7FFFFFFF, 0x80000000, 0xFFFFFFFF),
       {0xFFFFFFFF, 0x7FFFFFFF}},
      {"quotient overflows", CordicFraction(3, 3, 0), {0xFFFFFFFF, 0x00000000}},
      {"by zero", CordicFraction(1, 0, 0xAAAA), {0xFFFFFFFF, 0x0000AAAA}},
  });
}

// The second argument is the high long. The cases around $FFFFFFFE_00000001, the square of
// $FFFFFFFF, need all 64 bits: one less must already give $FFFFFFFE, a difference that a double
// cannot hold.
TEST(CordicTest, SquareRootIsTheFloorOfTheExactRoot) {
  ExpectCases({
      {"zero", CordicSquareRoot(0, 0), {0x00000000, 0}},
      {"one", CordicSquareRoot(1, 0), {0x00000001, 0}},
      {"below a square", CordicSquareRoot(15, 0), {0x00000003, 0}},
      {"a square", CordicSquareRoot(16, 0), {0x00000004, 0}},
      {"high long", CordicSquareRoot(0, 1), {0x00010000, 0}},
      {"largest square", CordicSquareRoot(0x00000001, 0xFFFFFFFE), {0xFFFFFFFF, 0}},
      {"below the largest square", CordicSquareRoot(0x00000000, 0xFFFFFFFE), {0xFFFFFFFE, 0}},
      {"largest", CordicSquareRoot(0xFFFFFFFF, 0xFFFFFFFF), {0xFFFFFFFF, 0}},
  });
}

// A full turn is 2^32, so $40000000 is 90 degrees; the third argument is y. Turning (3000, 4000)
// by -30 degrees gives x = 2598 + 2000 = 4598, or $11F6. Coordinates are signed, so -$80000000
// turned by half has no exact result and stops at $7FFFFFFF.
TEST(CordicTest, RotateTurnsCounterClockwiseAndSaturates) {
  ExpectCases({
      {"no turn", CordicRotate(1000000, 0x00000000, 0), {0x000F4240, 0x00000000}},
      {"90 degrees", CordicRotate(1000000, 0x40000000, 0), {0x00000000, 0x000F4240}},
      {"180 degrees", CordicRotate(1000000, 0x80000000, 0), {0xFFF0BDC0, 0x00000000}},
      {"-90 degrees", CordicRotate(1000000, 0xC0000000, 0), {0x00000000, 0xFFF0BDC0}},
      {"45 degrees", CordicRotate(0x40000000, 0x20000000, 0), {0x2D413CCD, 0x2D413CCD}},
      {"-30 degrees with SETQ", CordicRotate(3000, 0xEAAAAAAB, 4000), {0x000011F6, 0x000007AC}},
      {"the origin", CordicRotate(0, 0x12345678, 0), {0x00000000, 0x00000000}},
      {"-1 by 30 degrees", CordicRotate(0xFFFFFFFF, 0x15555555, 0), {0xFFFFFFFF, 0x00000000}},
      {"too long saturates",
       CordicRotate(0x7FFFFFFF, 0x20000000, 0x7FFFFFFF),
       {0x00000000, 0x7FFFFFFF}},
      {"most negative turned half",
       CordicRotate(0x80000000, 0x80000000, 0),
       {0x7FFFFFFF, 0x00000000}},
  });
}

// The length is unsigned and may pass the signed range: the longest is 2^31 * sqrt(2), $B504F334.
// Negative angles wrap, so -45 degrees reads as $E0000000. The origin has no direction and yields
// angle 0.
TEST(CordicTest, VectorGivesLengthAndAngle) {
  ExpectCases({
      {"the origin", CordicVector(0, 0), {0x00000000, 0x00000000}},
      {"positive x", CordicVector(1000, 0), {0x000003E8, 0x00000000}},
      {"positive y", CordicVector(0, 1000), {0x000003E8, 0x40000000}},
      {"negative x", CordicVector(0xFFFFFC18, 0), {0x000003E8, 0x80000000}},
      {"negative y", CordicVector(0, 0xFFFFFC18), {0x000003E8, 0xC0000000}},
      {"-45 degrees", CordicVector(1000, 0xFFFFFC18), {0x00000586, 0xE0000000}},
      {"3, 4", CordicVector(3, 4), {0x00000005, 0x25C80A3B}},
      {"shortest diagonal", CordicVector(1, 1), {0x00000001, 0x20000000}},
      {"shortest below", CordicVector(1, 0xFFFFFFFF), {0x00000001, 0xE0000000}},
      {"longest", CordicVector(0x80000000, 0x80000000), {0xB504F334, 0xA0000000}},
      {"nearly along x", CordicVector(0x7FFFFFFF, 0xFFFFFFFF), {0x7FFFFFFF, 0x00000000}},
      {"nearly along -y", CordicVector(0xFFFFFFFF, 0x80000000), {0x80000000, 0xC0000000}},
  });
}

// Five integer bits stand above 27 fraction bits, so log 2 = 1.0 is $08000000. The log of
// $7FFFFFFF rounds up to 31.0, and that of $FFFFFFFF would round to 32.0, which does not fit and
// saturates. Log 0 returns 0, the same as log 1. Exp rounds to nearest: 2^1.5 = 2.83 gives 3.
TEST(CordicTest, LogAndExpUseFivePointTwentySeven) {
  ExpectCases({
      {"log 0", CordicLog(0), {0x00000000, 0}},
      {"log 1", CordicLog(1), {0x00000000, 0}},
      {"log 2", CordicLog(2), {0x08000000, 0}},
      {"log 3", CordicLog(3), {0x0CAE00D2, 0}},
      {"log 10", CordicLog(10), {0x1A934F09, 0}},
      {"log 1000000", CordicLog(1000000), {0x9F73DA39, 0}},
      {"log $7FFFFFFF", CordicLog(0x7FFFFFFF), {0xF8000000, 0}},
      {"log $80000000", CordicLog(0x80000000), {0xF8000000, 0}},
      {"log $FFFFFFFF saturates", CordicLog(0xFFFFFFFF), {0xFFFFFFFF, 0}},
      {"exp 0", CordicExp(0), {0x00000001, 0}},
      {"exp just below 1", CordicExp(0x07FFFFFF), {0x00000002, 0}},
      {"exp 1", CordicExp(0x08000000), {0x00000002, 0}},
      {"exp 1.5", CordicExp(0x0C000000), {0x00000003, 0}},
      {"exp of log 1000000", CordicExp(0x9F73DA39), {0x000F4240, 0}},
      {"exp 24", CordicExp(0xC0000000), {0x01000000, 0}},
      {"exp 31", CordicExp(0xF8000000), {0x80000000, 0}},
      {"exp largest", CordicExp(0xFFFFFFFF), {0xFFFFFFEA, 0}},
  });
}

// The iterative operations against the exact functions (in double precision, far finer than
// the results) over arguments spread across the whole range: within one unit everywhere.
uint32_t NextArgument(uint64_t& state) {
  // The generator relies on unsigned 64-bit wraparound, and a fixed starting state repeats the
  // same arguments in each run.
  state = state * 6364136223846793005u + 1442695040888963407u;
  // The upper half is used because the low bits of such a generator repeat after short periods.
  const auto bits = static_cast<uint32_t>(state >> 32);
  // The shift count comes from bits 27 to 31, just below those used for the value, and stays
  // within 0 to 31, so the shift is valid for 32 bits.
  return bits >> (state >> 27 & 31);  // every magnitude, not only large ones
}

// The remainder measures the short way round the circle. An exact -45 degrees is -536870912 while
// the result is $E0000000; they differ by exactly one turn, so the error is 0.
double AngleError(uint32_t angle, double exact) {
  double error = std::remainder(static_cast<double>(angle) - exact, 4294967296.0);
  return std::abs(error);
}

TEST(CordicTest, IterativeOperationsStayWithinOneUnit) {
  constexpr double TurnToRadians = 2 * std::numbers::pi / 4294967296.0;
  uint64_t state = 1;
  for (int i = 0; i < 4000; ++i) {
    // The three draws run in this order, since each declarator is evaluated completely before the
    // next. d, s and q are then reused below as coordinates, angle or plain numbers.
    const uint32_t d = NextArgument(state), s = NextArgument(state), q = NextArgument(state);
    const double x = static_cast<int32_t>(d), y = static_cast<int32_t>(q);
    const double angle = s * TurnToRadians;
    const double rotatedX = x * std::cos(angle) - y * std::sin(angle);
    const double rotatedY = x * std::sin(angle) + y * std::cos(angle);
    const CordicResult rotated = CordicRotate(d, s, q);
    // Outside the signed range the result saturates and may be far from the exact value, so it is
    // not compared.
    if (std::abs(rotatedX) < 2147483647 && std::abs(rotatedY) < 2147483647) {
      EXPECT_LE(std::abs(static_cast<int32_t>(rotated.X) - rotatedX), 1.0) << d << " " << s;
      EXPECT_LE(std::abs(static_cast<int32_t>(rotated.Y) - rotatedY), 1.0) << d << " " << s;
    }
    const double vx = static_cast<int32_t>(d), vy = static_cast<int32_t>(s);
    const CordicResult vector = CordicVector(d, s);
    // X stays unsigned here, because a length above $7FFFFFFF would turn negative in a cast like
    // the one used for rotation.
    EXPECT_LE(std::abs(vector.X - std::hypot(vx, vy)), 1.0) << d << " " << s;
    if (d != 0 || s != 0) {
      EXPECT_LE(AngleError(vector.Y, std::atan2(vy, vx) / TurnToRadians), 1.0) << d << " " << s;
    }
    // Zero has no logarithm, and close to the top the result nears the 32.0 at which it saturates.
    // The exponential needs no such guard: its largest result is $FFFFFFEA.
    if (d != 0 && d < 0xFFFFFF00) {
      EXPECT_LE(std::abs(CordicLog(d).X - std::log2(d) * 134217728.0), 1.0) << d;
    }
    EXPECT_LE(std::abs(CordicExp(d).X - std::exp2(d / 134217728.0)), 1.0) << d;
  }
}

}  // namespace
}  // namespace simulator
