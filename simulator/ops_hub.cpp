// Hub reads and writes of bytes, words and longs, with PTRA/PTRB expressions; SETQ and SETQ2
// block moves between hub memory and registers or lookup memory; lookup reads and writes.
#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

constexpr uint32_t RegisterMask = 0x1FF;
constexpr uint32_t LutReadExtra = 1;

int32_t SignExtend(uint32_t value, uint32_t bits) {
  const uint32_t shift = 32 - bits;
  return static_cast<int32_t>(value << shift) >> shift;
}

// The number of longs a SETQ or SETQ2 before the instruction moves (1 without).
uint32_t BlockLongs(const Cog& cog) {
  return (cog.Seen & (PrefixSetq | PrefixSetq2)) ? (cog.Q & RegisterMask) + 1 : 1;
}

// The hub address of S: a register's value; an immediate address 0..255; a pointer expression
// %1 S U P NNNNN (PTRA or PTRB, updated or not, before or after the access, index N times the
// access size, and times the longs of a block for an update); with AUGS, bit 23 of S marks a
// pointer expression in bits 23-20 whose 20-bit index is in bytes.
uint32_t HubAddress(Cog& cog, const Decoded& code, uint32_t size, uint32_t longs) {
  if (!(code.Flags & SImmediate)) return cog.Reg[code.S] & AddressMask;
  const uint32_t s = code.S;
  uint32_t mode;
  int32_t index;
  if (cog.Seen & PrefixAugS) {
    if (!(s & 0x800000)) return s & AddressMask;
    mode = s >> 20 & 7;
    index = SignExtend(s & 0xFFFFF, 20);
  } else {
    if (!(s & 0x100)) return s;
    mode = s >> 5 & 7;
    index = SignExtend(s & 0x1F, 5) * static_cast<int32_t>(size);
  }
  const uint32_t pointer = (mode & 4) ? Ptrb : Ptra;
  const bool update = (mode & 2) != 0;
  const bool post = (mode & 1) != 0;
  const uint32_t base = cog.Reg[pointer];
  if (!update) return (base + static_cast<uint32_t>(index)) & AddressMask;
  if (!(cog.Seen & PrefixAugS)) index *= static_cast<int32_t>(longs);
  const uint32_t moved = base + static_cast<uint32_t>(index);
  cog.Reg[pointer] = moved;
  return (post ? base : moved) & AddressMask;
}

template <uint32_t Size>
void Read(Cog& cog, const Decoded& code) {
  const uint32_t longs = Size == 4 ? BlockLongs(cog) : 1;
  const uint32_t address = HubAddress(cog, code, Size, longs);
  if (!CheckHub(cog, address, Size * longs)) return;
  cog.Clock += HubReadExtra + HubWait(cog, address) + (longs - 1);
  uint32_t value = 0;
  for (uint32_t i = 0; i < longs; ++i) {
    value = ReadHub(cog, address + 4 * i, Size);
    const uint32_t target = (code.R + i) & RegisterMask;
    if (cog.Seen & PrefixSetq2) {
      WriteLut(cog, target, value);
    } else {
      WriteRegister(cog, target, value);
    }
  }
  SetCZ(cog, code, (value >> (8 * Size - 1) & 1) != 0, value == 0);
}

// The long a write takes from D, or from a block's register or lookup long.
uint32_t WriteSource(const Cog& cog, const Decoded& code, uint32_t i, uint32_t longs) {
  if (longs == 1 && !(cog.Seen & (PrefixSetq | PrefixSetq2))) return DValue(cog, code);
  const uint32_t source = (code.D + i) & RegisterMask;
  return (cog.Seen & PrefixSetq2) ? cog.Lut[source] : cog.Reg[source];
}

// WRBYTE/WRWORD/WRLONG; WMLONG writes only D's non-zero bytes.
template <uint32_t Size, bool Masked>
void Write(Cog& cog, const Decoded& code) {
  const uint32_t longs = Size == 4 ? BlockLongs(cog) : 1;
  const uint32_t address = HubAddress(cog, code, Size, longs);
  if (!CheckHub(cog, address, Size * longs)) return;
  cog.Clock += HubWriteExtra + HubWait(cog, address) + (longs - 1);
  for (uint32_t i = 0; i < longs; ++i) {
    const uint32_t value = WriteSource(cog, code, i, longs);
    for (uint32_t byte = 0; byte < Size; ++byte) {
      const uint32_t part = value >> (8 * byte) & 0xFF;
      if (!Masked || part != 0) WriteHub(cog, address + 4 * i + byte, part, 1);
    }
  }
}

void Rdlut(Cog& cog, const Decoded& code) {
  const uint32_t value = cog.Lut[SValue(cog, code) & RegisterMask];
  cog.Clock += LutReadExtra;
  SetCZ(cog, code, Msb(value), value == 0);
  Result(cog, code, value);
}

void Wrlut(Cog& cog, const Decoded& code) {
  WriteLut(cog, SValue(cog, code) & RegisterMask, DValue(cog, code));
}

constexpr NamedHandler Handlers[] = {
    {"RDBYTE", InstructionForm::Plain, Read<1>},
    {"RDWORD", InstructionForm::Plain, Read<2>},
    {"RDLONG", InstructionForm::Plain, Read<4>},
    {"WRBYTE", InstructionForm::Plain, Write<1, false>},
    {"WRWORD", InstructionForm::Plain, Write<2, false>},
    {"WRLONG", InstructionForm::Plain, Write<4, false>},
    {"WMLONG", InstructionForm::Plain, Write<4, true>},
    {"RDLUT", InstructionForm::Plain, Rdlut},
    {"WRLUT", InstructionForm::Plain, Wrlut},
};

}  // namespace

std::span<const NamedHandler> HubHandlers() {
  return Handlers;
}

}  // namespace simulator
