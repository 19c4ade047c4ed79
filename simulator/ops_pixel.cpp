// Pixel arithmetic on the four bytes of a long, and the squeezing and expanding of 8:8:8 colours
// to 5:6:5 and back.
#include <algorithm>

#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

uint32_t Byte(uint32_t value, uint32_t n) {
  return value >> (8 * n) & 0xFF;
}

// A product of two bytes as a byte: (a * b + 255) / 256, so that $FF * $FF is $FF.
uint32_t Scale(uint32_t a, uint32_t b) {
  return (a * b + 0xFF) >> 8;
}

template <uint32_t (*Op)(uint32_t d, uint32_t s, const Cog& cog)>
void PixelOp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t s = SValue(cog, code);
  uint32_t result = 0;
  for (uint32_t n = 0; n < 4; ++n) result |= Op(Byte(d, n), Byte(s, n), cog) << (8 * n);
  Result(cog, code, result);
}

uint32_t Add(uint32_t d, uint32_t s, const Cog&) {
  return std::min<uint32_t>(d + s, 0xFF);
}
uint32_t Multiply(uint32_t d, uint32_t s, const Cog&) {
  return Scale(d, s);
}
uint32_t Blend(uint32_t d, uint32_t s, const Cog& cog) {
  const uint32_t piv = cog.Piv & 0xFF;
  return std::min<uint32_t>((d * (0xFF - piv) + s * piv + 0xFF) >> 8, 0xFF);
}

// The mix factor a SETPIX selector names: 0 $00, 1 $FF, 2 PIV, 3 !PIV, 4 S, 5 !S, 6 D, 7 !D.
uint32_t Factor(uint32_t selector, uint32_t d, uint32_t s, const Cog& cog) {
  const uint32_t values[] = {0, 0xFF, cog.Piv & 0xFF, ~cog.Piv & 0xFF, s, ~s & 0xFF, d, ~d & 0xFF};
  return values[selector & 7];
}
uint32_t Mix(uint32_t d, uint32_t s, const Cog& cog) {
  const uint32_t dMix = Factor(cog.PixMode >> 3, d, s, cog);
  const uint32_t sMix = Factor(cog.PixMode, d, s, cog);
  return std::min<uint32_t>((d * dMix + s * sMix + 0xFF) >> 8, 0xFF);
}

void Setpiv(Cog& cog, const Decoded& code) {
  cog.Piv = DValue(cog, code) & 0xFF;
}

void Setpix(Cog& cog, const Decoded& code) {
  cog.PixMode = DValue(cog, code) & 0x3F;
}

// RGBSQZ: R8 G8 B8 in D[31:8] to R5 G6 B5 in D[15:0].
void Rgbsqz(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  Result(cog, code, (d >> 27 & 0x1F) << 11 | (d >> 18 & 0x3F) << 5 | (d >> 11 & 0x1F));
}

// RGBEXP: R5 G6 B5 in D[15:0] to R8 G8 B8 in D[31:8], each field's top bits repeated below it.
void Rgbexp(Cog& cog, const Decoded& code) {
  const uint32_t d = cog.Reg[code.D];
  const uint32_t r = d >> 11 & 0x1F;
  const uint32_t g = d >> 5 & 0x3F;
  const uint32_t b = d & 0x1F;
  const uint32_t r8 = r << 3 | r >> 2;
  const uint32_t g8 = g << 2 | g >> 4;
  const uint32_t b8 = b << 3 | b >> 2;
  Result(cog, code, r8 << 24 | g8 << 16 | b8 << 8);
}

constexpr NamedHandler Handlers[] = {
    {"ADDPIX", InstructionForm::Plain, PixelOp<Add>},
    {"MULPIX", InstructionForm::Plain, PixelOp<Multiply>},
    {"BLNPIX", InstructionForm::Plain, PixelOp<Blend>},
    {"MIXPIX", InstructionForm::Plain, PixelOp<Mix>},
    {"SETPIV", InstructionForm::Plain, Setpiv},
    {"SETPIX", InstructionForm::Plain, Setpix},
    {"RGBSQZ", InstructionForm::Plain, Rgbsqz},
    {"RGBEXP", InstructionForm::Plain, Rgbexp},
};

}  // namespace

std::span<const NamedHandler> PixelHandlers() {
  return Handlers;
}

}  // namespace simulator
