#include "simulator/cordic.h"

#include <algorithm>
#include <bit>

namespace simulator {
namespace {

constexpr uint32_t AllOnes = 0xFFFFFFFF;

// Rotation and vectoring run 40 shift-and-add steps on coordinates that carry 24 bits below the
// integer point, with angles in 2^-48 turns.
constexpr int CircularSteps = 40;
constexpr int CoordinateFraction = 24;
constexpr int64_t HalfTurn = int64_t{1} << 47;
constexpr int64_t QuarterTurn = int64_t{1} << 46;

// atan(2^-i) as a fraction of a full turn times 2^48, rounded.
constexpr int64_t ArcTangents[CircularSteps] = {
    0x200000000000, 0x12E4051D9DF3, 0x09FB385B5EE4, 0x051111D41DDE, 0x028B0D430E59, 0x0145D7E15904,
    0x00A2F61E5C28, 0x00517C5511D4, 0x0028BE5346D1, 0x00145F2EBB31, 0x000A2F980092, 0x000517CC14A8,
    0x00028BE60CE0, 0x000145F306C1, 0x0000A2F9836B, 0x0000517CC1B7, 0x000028BE60DC, 0x0000145F306E,
    0x00000A2F9837, 0x00000517CC1B, 0x0000028BE60E, 0x00000145F307, 0x000000A2F983, 0x000000517CC2,
    0x00000028BE61, 0x000000145F30, 0x0000000A2F98, 0x0000000517CC, 0x000000028BE6, 0x0000000145F3,
    0x00000000A2FA, 0x00000000517D, 0x0000000028BE, 0x00000000145F, 0x000000000A30, 0x000000000518,
    0x00000000028C, 0x000000000146, 0x0000000000A3, 0x000000000051,
};

// The steps lengthen a vector by K = the product of sqrt(1 + 2^-2i); coordinates are multiplied
// by 2^48 / K = $9B74_EDA8_435E, rounded, before the steps. It is split into 24-bit halves so
// that a 32-bit coordinate times either half fits in 64 bits; the product keeps 24 fraction bits.
constexpr int64_t InverseGainHigh = 0x9B74ED;
constexpr int64_t InverseGainLow = 0xA8435E;

// Logarithm and exponential: 40 shift-and-add steps on a mantissa in [1, 2) times 2^60 (QLOG)
// or 2^62 (QEXP), multiplying by 1 + 2^-k; the table holds log2(1 + 2^-k) for k = 1..40 times
// 2^60, rounded.
constexpr int LogSteps = 40;
constexpr uint64_t Log2Steps[LogSteps] = {
    0x95C01A39FBD687A, 0x5269E12F346E2C0, 0x2B803473F7AD0F4, 0x1663F6FAC913168, 0x0B5D69BAC77EC3A,
    0x05B9E5A170B48A6, 0x02DFCA16DDE10A3, 0x01709C46D7AAC77, 0x00B87C1FF853AB2, 0x005C4994DD0FD15,
    0x002E27AC5EF2AF8, 0x0017148EC2A1BFD, 0x000B8A7588FD29B, 0x0005C5464EC5F4D, 0x0002E2A60A005C9,
    0x00017153BDA8F82, 0x0000B8AA0CFEDCB, 0x00005C55120A0C4, 0x00002E2A8BE7AE5, 0x0000171546AC815,
    0x00000B8AA3846B3, 0x000005C551CDC04, 0x000002E2A8E9C2C, 0x0000017154759A1, 0x000000B8AA3AFB3,
    0x0000005C551D892, 0x0000002E2A8EC77, 0x000000171547647, 0x0000000B8AA3B26, 0x00000005C551D94,
    0x00000002E2A8ECA, 0x000000017154765, 0x00000000B8AA3B3, 0x000000005C551D9, 0x000000002E2A8ED,
    0x000000001715476, 0x000000000B8AA3B, 0x0000000005C551E, 0x0000000002E2A8F, 0x000000000171547,
};
constexpr int LogFraction = 27;  // fraction bits of the 5.27 results and arguments

int64_t Signed(uint32_t value) {
  return static_cast<int32_t>(value);
}

// value / 2^bits rounded to the nearest integer, halves upwards.
int64_t RoundOff(int64_t value, int bits) {
  return (value + (int64_t{1} << (bits - 1))) >> bits;
}

uint32_t Saturate(int64_t value) {
  return static_cast<uint32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int64_t RemoveGain(int64_t coordinate) {
  return coordinate * InverseGainHigh + ((coordinate * InverseGainLow) >> CoordinateFraction);
}

struct Point {
  int64_t x;
  int64_t y;
};

// One step turns the point by atan(2^-i), counter-clockwise when counterClockwise is set.
void Turn(Point& p, int i, bool counterClockwise) {
  const int64_t dx = p.y >> i, dy = p.x >> i;
  if (counterClockwise) {
    p.x -= dx;
    p.y += dy;
  } else {
    p.x += dx;
    p.y -= dy;
  }
}

CordicResult LongDivision(uint64_t dividend, uint32_t divisor) {
  if (divisor == 0) return {AllOnes, static_cast<uint32_t>(dividend)};
  const auto remainder = static_cast<uint32_t>(dividend % divisor);
  if (dividend >> 32 >= divisor) return {AllOnes, remainder};
  return {static_cast<uint32_t>(dividend / divisor), remainder};
}

}  // namespace

CordicResult CordicMultiply(uint32_t d, uint32_t s) {
  const uint64_t product = uint64_t{d} * s;
  return {static_cast<uint32_t>(product), static_cast<uint32_t>(product >> 32)};
}

CordicResult CordicDivide(uint32_t d, uint32_t s, uint32_t q) {
  return LongDivision(uint64_t{q} << 32 | d, s);
}

CordicResult CordicFraction(uint32_t d, uint32_t s, uint32_t q) {
  return LongDivision(uint64_t{d} << 32 | q, s);
}

// Digit by digit: each step decides one bit of the root, from the top.
CordicResult CordicSquareRoot(uint32_t d, uint32_t s) {
  uint64_t rest = uint64_t{s} << 32 | d;
  uint64_t root = 0;
  for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return {static_cast<uint32_t>(root), 0};
}

// Angles beyond a quarter turn either way are first turned by a half turn (negating the point),
// so that the steps, which reach about 99.9 degrees, always converge.
CordicResult CordicRotate(uint32_t d, uint32_t s, uint32_t q) {
  Point p{Signed(d), Signed(q)};
  int64_t angle = Signed(s) * 65536;
  if (angle > QuarterTurn || angle < -QuarterTurn) {
    p = {-p.x, -p.y};
    angle += angle > 0 ? -HalfTurn : HalfTurn;
  }
  p = {RemoveGain(p.x), RemoveGain(p.y)};
  for (int i = 0; i < CircularSteps; ++i) {
    const bool counterClockwise = angle >= 0;
    Turn(p, i, counterClockwise);
    angle += counterClockwise ? -ArcTangents[i] : ArcTangents[i];
  }
  return {Saturate(RoundOff(p.x, CoordinateFraction)), Saturate(RoundOff(p.y, CoordinateFraction))};
}

// The point is moved into the right half plane, scaled up until its larger coordinate has 31
// bits (so that short vectors keep their angle's precision), and turned onto the x axis while
// the turns are summed.
CordicResult CordicVector(uint32_t d, uint32_t s) {
  Point p{Signed(d), Signed(s)};
  if (p.x == 0 && p.y == 0) return {0, 0};
  int64_t angle = 0;
  if (p.x < 0) {
    p = {-p.x, -p.y};
    angle = HalfTurn;
  }
  const auto larger = static_cast<uint64_t>(std::max(p.x, p.y < 0 ? -p.y : p.y));
  const int scale = std::max(0, 31 - static_cast<int>(std::bit_width(larger)));
  p = {RemoveGain(p.x * (int64_t{1} << scale)), RemoveGain(p.y * (int64_t{1} << scale))};
  for (int i = 0; i < CircularSteps; ++i) {
    const bool counterClockwise = p.y < 0;
    Turn(p, i, counterClockwise);
    angle += counterClockwise ? -ArcTangents[i] : ArcTangents[i];
  }
  return {static_cast<uint32_t>(RoundOff(p.x, CoordinateFraction + scale)),
          static_cast<uint32_t>(RoundOff(angle, 16))};
}

// The integer part is the position of the top bit. The mantissa m in [1, 2) is multiplied by
// every factor 1 + 2^-k that keeps it at or below 2; then log2(m) = 1 - the sum of their logs.
CordicResult CordicLog(uint32_t d) {
  if (d == 0) return {0, 0};
  const int exponent = static_cast<int>(std::bit_width(d)) - 1;
  constexpr uint64_t Two = uint64_t{1} << 61;
  uint64_t mantissa = uint64_t{d} << (60 - exponent);
  uint64_t logSum = 0;
  for (int k = 1; k <= LogSteps; ++k) {
    const uint64_t next = mantissa + (mantissa >> k);
    if (next > Two) continue;
    mantissa = next;
    logSum += Log2Steps[k - 1];
  }
  const uint64_t fraction = (uint64_t{1} << 60) - logSum;
  const uint64_t result = (uint64_t{static_cast<uint32_t>(exponent)} << LogFraction) +
                          RoundOff(fraction, 60 - LogFraction);
  return {static_cast<uint32_t>(std::min<uint64_t>(result, AllOnes)), 0};
}

// The fraction f is taken apart into logs of factors 1 + 2^-k, largest first, and their product
// (2^f) is shifted by the integer part.
CordicResult CordicExp(uint32_t d) {
  const int exponent = static_cast<int>(d >> LogFraction);
  uint64_t rest = uint64_t{d & ((1u << LogFraction) - 1)} << (60 - LogFraction);
  uint64_t power = uint64_t{1} << 62;
  for (int k = 1; k <= LogSteps; ++k) {
    if (rest < Log2Steps[k - 1]) continue;
    rest -= Log2Steps[k - 1];
    power += power >> k;
  }
  return {static_cast<uint32_t>((power + (uint64_t{1} << (61 - exponent))) >> (62 - exponent)), 0};
}

}  // namespace simulator
