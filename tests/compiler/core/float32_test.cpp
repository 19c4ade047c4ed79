/*
 * Checks the compiler's 32-bit float routines against fixed tables of bit patterns. Inputs and
 * results are raw uint32_t values, so a wrong last bit or a wrong sign of zero fails where a float
 * comparison could let it through. The first tests cover unpacking, packing and the round trip
 * between them; later ones cover arithmetic, integer conversions and powers of ten. Routines that
 * can overflow return a FloatResult, which ExpectResult compares with an optional pattern.
 */
#include "compiler/core/float32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using compiler::FloatResult;

// The expected pattern of an operation, or nullopt for an overflow.
using Expected = std::optional<uint32_t>;
constexpr Expected Overflow = std::nullopt;

// An overflow case looks at the flag alone and returns before the empty optional would be
// dereferenced; the Bits that come with the flag are not compared. Otherwise the flag must be
// clear and the pattern must match bit for bit, so +0.0 and -0.0 count as different.
void ExpectResult(FloatResult result, Expected expected, const char* note) {
  if (!expected) {
    EXPECT_TRUE(result.Overflow) << note;
    return;
  }
  EXPECT_FALSE(result.Overflow) << note;
  EXPECT_EQ(result.Bits, *expected) << note << std::hex << " got 0x" << result.Bits;
}

// The mantissa is the 24-bit significand, hidden one included, shifted left by 6. For 1.0 that is
// 0x00800000 << 6 = 0x20000000, with the exponent still carrying its bias of 127.
TEST(Float32, UnpackNormalisesEveryInputToBit29) {
  struct Case {
    uint32_t Bits;
    bool Sign;
    int32_t Exponent;
    uint32_t Mantissa;
  };
  // A subnormal is shifted further until its top bit reaches bit 29, and each extra shift takes
  // one off an exponent that starts at 1. Pattern 3 has its top bit 22 places below bit 23, so its
  // exponent is 1 - 22 = -21. Zero has no bit to bring up and keeps mantissa 0, exponent 0 and its
  // sign.
  const Case cases[] = {
      {0x3F800000, false, 127, 0x20000000},  // 1.0
      {0xC0490FDB, true, 128, 0x3243F6C0},   // -pi
      {0x00000000, false, 0, 0},
      {0x80000000, true, 0, 0},
      {0x00400000, false, 0, 0x20000000},    // largest power of two below the normal range
      {0x00000001, false, -22, 0x20000000},  // smallest subnormal: 23 shifts
      {0x00000003, false, -21, 0x30000000},
      {0x807FFFFF, true, 0, 0x3FFFFF80},
  };
  for (const Case& c : cases) {
    compiler::UnpackedFloat f = compiler::FloatUnpack(c.Bits);
    EXPECT_EQ(f.Sign, c.Sign) << std::hex << c.Bits;
    EXPECT_EQ(f.Exponent, c.Exponent) << std::hex << c.Bits;
    EXPECT_EQ(f.Mantissa, c.Mantissa) << std::hex << c.Bits;
  }
}

// One unit of the result is 0x40 in the mantissa, so half a unit is 0x20. 0x3FFFFFE0 + 0x20
// carries to 0x40000000, which raises exponent 127 to 128 and gives 2.0.
TEST(Float32, PackRoundsHalfUpAndTruncatesSubnormals) {
  struct Case {
    bool Sign;
    int32_t Exponent;
    uint32_t Mantissa;
    Expected Bits;
    const char* Note;
  };
  // Rounding comes before the shift that makes a subnormal: at exponent 0, 0x3FFFFFC0 rounds to
  // the significand 0xFFFFFF, and one more right shift leaves 0x7FFFFF with the lost bit ignored.
  // The cases around 32 shifts matter because C++ leaves a 32-bit shift by 32 or more undefined.
  const Case cases[] = {
      {false, 127, 0x20000000, 0x3F800000, "1.0"},
      {true, 127, 0, 0x00000000, "a zero mantissa is +0.0 whatever the sign"},
      {false, 127, 0x20000020, 0x3F800001, "exactly half a unit rounds up"},
      {false, 127, 0x2000001F, 0x3F800000, "below half a unit is dropped"},
      {false, 127, 0x3FFFFFE0, 0x40000000, "rounding carries into the exponent"},
      {false, 127, 0x40000000, 0x40000000, "leading one at bit 30 raises the exponent"},
      {false, 127, 0x80000000, 0x40800000, "leading one at bit 31"},
      {false, 156, 0x00000001, 0x3F800000, "leading one at bit 0"},
      {false, 254, 0x3FFFFFC0, 0x7F7FFFFF, "largest finite value"},
      {false, 254, 0x3FFFFFE0, Overflow, "rounding carries into exponent 255"},
      {false, 255, 0x20000000, Overflow, "exponent 255"},
      {false, 0, 0x20000000, 0x00400000, "exponent 0 becomes subnormal"},
      {false, -1, 0x20000000, 0x00200000, "subnormal"},
      {false, -22, 0x20000000, 0x00000001, "smallest subnormal"},
      {false, -23, 0x20000000, 0x00000000, "below the smallest subnormal"},
      {false, 0, 0x3FFFFFC0, 0x007FFFFF, "subnormal fraction is truncated after rounding"},
      {false, 0, 0x3FFFFFE0, 0x00800000, "rounding lifts a subnormal into the normal range"},
      {true, -40, 0x20000000, 0x80000000, "underflow keeps the sign"},
      {false, -31, 0x20000000, 0x00000000, "31 right shifts"},
      {false, -32, 0x20000000, 0x00000000, "32 right shifts clear the fraction"},
      {true, -32, 0x20000000, 0x80000000, "32 right shifts, negative"},
      {false, -1000, 0x3FFFFFFF, 0x00000000, "far below the range"},
  };
  for (const Case& c : cases) {
    ExpectResult(compiler::FloatPack(c.Sign, c.Exponent, c.Mantissa), c.Bits, c.Note);
  }
}

TEST(Float32, PackUndoesUnpack) {
  // 0x80000000 cannot be in this list: unpacking keeps its sign, but packing a zero mantissa gives
  // +0.0.
  const uint32_t patterns[] = {0x3F800000, 0xC0490FDB, 0x7F7FFFFF, 0x00800000, 0x807FFFFF,
                               0x00000001, 0x00012345, 0xBDCCCCCD, 0x00000000};
  for (uint32_t bits : patterns) {
    compiler::UnpackedFloat f = compiler::FloatUnpack(bits);
    ExpectResult(compiler::FloatPack(f.Sign, f.Exponent, f.Mantissa), bits, "round trip");
  }
}

using BinaryFloat = FloatResult (*)(uint32_t, uint32_t);

// A function pointer in each row lets one table drive all four operations. X is the left operand,
// so a divide row means X / Y.
struct BinaryCase {
  BinaryFloat Operation;
  uint32_t X;
  uint32_t Y;
  Expected Bits;
  const char* Note;
};

TEST(Float32, Arithmetic) {
  using compiler::FloatAdd, compiler::FloatSubtract, compiler::FloatMultiply, compiler::FloatDivide;
  // At a gap of 24 the smaller operand 1.0 shrinks to 0x20000000 >> 24 = 0x20, exactly half a
  // unit, and still counts. At 25, 1.99.. would shrink to 0x1F and pull 2^25 down to 0x4BFFFFFF;
  // the expected 0x4C000000 requires it to be ignored. A zero operand loses its sign in a product,
  // while a nonzero product that underflows keeps it. Division by zero counts as overflow, 0 / 0
  // included.
  const BinaryCase cases[] = {
      {FloatAdd, 0x3F800000, 0x3F800000, 0x40000000, "1 + 1"},
      {FloatAdd, 0x3F800000, 0xBF800000, 0x00000000, "1 + -1 is +0.0"},
      {FloatAdd, 0x80000000, 0x80000000, 0x00000000, "-0 + -0 is +0.0"},
      {FloatAdd, 0x3FC00000, 0x40100000, 0x40700000, "1.5 + 2.25"},
      {FloatSubtract, 0x3F800000, 0x40400000, 0xC0000000, "1 - 3"},
      {FloatAdd, 0x4B800000, 0x3F800000, 0x4B800001, "2^24 + 1: gap 24, half rounds up"},
      {FloatSubtract, 0x4B800000, 0x3F800000, 0x4B7FFFFF, "2^24 - 1: gap 24 still shifts"},
      {FloatSubtract, 0x4C000000, 0x3FFFFFFF, 0x4C000000, "2^25 - 1.99..: gap 25 drops it"},
      {FloatSubtract, 0x00800000, 0x00000001, 0x007FFFFF, "result becomes subnormal"},
      {FloatAdd, 0x00000001, 0x00000001, 0x00000002, "subnormal inputs"},
      {FloatAdd, 0x00000000, 0x00000001, 0x00000001, "zero and a subnormal"},
      {FloatAdd, 0x7F7FFFFF, 0x7F7FFFFF, Overflow, "sum overflows"},
      {FloatMultiply, 0x3FC00000, 0x40000000, 0x40400000, "1.5 * 2"},
      {FloatMultiply, 0xC0000000, 0x40400000, 0xC0C00000, "-2 * 3"},
      {FloatMultiply, 0x80000000, 0x40A00000, 0x00000000, "-0 * 5 is +0.0"},
      {FloatMultiply, 0x3DCCCCCD, 0x3DCCCCCD, 0x3C23D70B, "0.1 * 0.1"},
      {FloatMultiply, 0x7F61B1E6, 0x40000000, Overflow, "3e38 * 2"},
      {FloatMultiply, 0x0D800000, 0x30800000, 0x00080000, "2^-100 * 2^-30 is subnormal"},
      {FloatMultiply, 0x8D800000, 0x0D800000, 0x80000000, "underflow to -0.0"},
      {FloatDivide, 0x3F800000, 0x40400000, 0x3EAAAAAB, "1 / 3"},
      {FloatDivide, 0x40C00000, 0xC0000000, 0xC0400000, "6 / -2"},
      {FloatDivide, 0x00000000, 0x40000000, 0x00000000, "0 / 2"},
      {FloatDivide, 0x3F800000, 0x00000000, Overflow, "1 / 0"},
      {FloatDivide, 0x3F800000, 0x80000000, Overflow, "1 / -0"},
      {FloatDivide, 0x00000000, 0x00000000, Overflow, "0 / 0"},
      {FloatDivide, 0x7F61B1E6, 0x3F000000, Overflow, "3e38 / 0.5"},
      {FloatDivide, 0x03800000, 0x44800000, 0x00080000, "2^-120 / 2^10 is subnormal"},
  };
  for (const BinaryCase& c : cases) ExpectResult(c.Operation(c.X, c.Y), c.Bits, c.Note);
}

TEST(Float32, FloatOfIntegers) {
  struct Case {
    uint32_t Value;
    uint32_t Bits;
  };
  // Values are read as signed, so 0xFFFFFFFF is -1. Rounding to even would turn 16777217 into
  // 0x4B800000; half up gives the next pattern.
  const Case cases[] = {
      {0, 0x00000000},          {1, 0x3F800000},          {0xFFFFFFFF, 0xBF800000},
      {123, 0x42F60000},        {0x80000000, 0xCF000000},  // magnitude 2^31
      {0x7FFFFFFF, 0x4F000000},                            // rounds up to 2^31
      {16777217, 0x4B800001},                              // 2^24 + 1: half rounds up
  };
  // The result is bare bits with no overflow flag, since no 32-bit integer has a magnitude beyond
  // 2^31.
  for (const Case& c : cases) {
    EXPECT_EQ(compiler::FloatFromInt(c.Value), c.Bits) << std::hex << c.Value;
  }
}

TEST(Float32, RoundAndTrunc) {
  using Conversion = FloatResult (*)(uint32_t);
  struct Case {
    Conversion Operation;
    uint32_t Bits;
    Expected Value;
    const char* Note;
  };
  using compiler::FloatRound, compiler::FloatTrunc;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, while TRUNC drops the fraction, so
  // -2.7 gives -2. The limit is on the magnitude, which must stay below 2^31; -2^31 is therefore
  // refused although a signed 32-bit integer could hold it.
  const Case cases[] = {
      {FloatRound, 0x40200000, 3, "ROUND(2.5)"},
      {FloatRound, 0xC0200000, 0xFFFFFFFD, "ROUND(-2.5)"},
      {FloatRound, 0x3FC00000, 2, "ROUND(1.5)"},
      {FloatRound, 0x3EFAE148, 0, "ROUND(0.49)"},
      {FloatRound, 0x3EFFFFFF, 0, "ROUND(just below 0.5)"},
      {FloatRound, 0x3F000000, 1, "ROUND(0.5)"},
      {FloatRound, 0xBF000000, 0xFFFFFFFF, "ROUND(-0.5)"},
      {FloatRound, 0x00000000, 0, "ROUND(0)"},
      {FloatRound, 0x00000001, 0, "ROUND(subnormal)"},
      {FloatRound, 0x4EFFFFFF, 0x7FFFFF80, "ROUND(largest below 2^31)"},
      {FloatRound, 0x4F000000, Overflow, "ROUND(2^31)"},
      {FloatRound, 0xCF000000, Overflow, "ROUND(-2^31)"},
      {FloatTrunc, 0xC02CCCCD, 0xFFFFFFFE, "TRUNC(-2.7)"},
      {FloatTrunc, 0x3FC00000, 1, "TRUNC(1.5)"},
      {FloatTrunc, 0x3F000000, 0, "TRUNC(0.5)"},
      {FloatTrunc, 0x3F7FBE77, 0, "TRUNC(0.999)"},
      {FloatTrunc, 0xCEFFFFFF, 0x80000080, "TRUNC(-2147483520)"},
      {FloatTrunc, 0x501502F9, Overflow, "TRUNC(1e10)"},
  };
  for (const Case& c : cases) ExpectResult(c.Operation(c.Bits), c.Value, c.Note);
}

TEST(Float32, PowersOfTenAreCorrectlyRounded) {
  struct Case {
    int32_t Exponent;
    uint32_t Bits;
  };
  // 10^0 and 10^10 fit a 24-bit significand exactly; the other powers here have to be rounded, so
  // they show an error in the last place.
  const Case cases[] = {
      {-37, 0x02081CEA}, {-1, 0x3DCCCCCD}, {0, 0x3F800000},
      {10, 0x501502F9},  {23, 0x65A96816}, {38, 0x7E967699},
  };
  for (const Case& c : cases) EXPECT_EQ(compiler::PowerOfTen(c.Exponent), c.Bits) << c.Exponent;
}

}  // namespace
