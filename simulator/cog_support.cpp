/*
 * Carries out the effects that instruction handlers share: register and lookup writes, branches,
 * the call stack and hub access. Branch targets count from Pc, which the fetch has already moved
 * past the running instruction, and go to Jump, which charges the clocks. Fail returns to its
 * caller, so a handler must stop by itself, and ReadHub and WriteHub rely on an earlier CheckHub.
 */
#include "simulator/cog_support.h"

#include <cstdio>

#include "simulator/events.h"

namespace simulator {

namespace {

// Moves the field's top bit to bit 31 and shifts back arithmetically: $1FF with 9 bits gives -1.
int32_t SignExtend(uint32_t value, uint32_t bits) {
  const uint32_t shift = 32 - bits;
  return static_cast<int32_t>(value << shift) >> shift;
}

// A distance from the next instruction: in instructions in registers and lookup memory, in
// bytes (times four for instruction counts) in hub memory.
uint32_t Advance(const Cog& cog, int32_t instructions) {
  const int32_t step = cog.Pc < HubStart ? instructions : instructions * 4;
  return (cog.Pc + static_cast<uint32_t>(step)) & AddressMask;
}

}  // namespace

void WriteSpecialRegister(Cog& cog, uint32_t address, uint32_t value) {
  if (address >= Ina) return;
  if (cog.Reg[address] == value) return;
  cog.Reg[address] = value;
  UpdatePins(*cog.Chip, cog.Clock);
}

void WriteLut(Cog& cog, uint32_t address, uint32_t value) {
  cog.Lut[address] = value;
  // Cogs pair as 0-1, 2-3 and so on; on a version with one cog the neighbour would lie outside
  // Cogs.
  const uint32_t neighbour = cog.Id ^ 1;
  if (neighbour >= cog.Chip->Version.Cogs) return;
  Cog& other = cog.Chip->Cogs[neighbour];
  if (other.LutShared) other.Lut[address] = value;
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

void Fail(Cog& cog, const std::string& reason) {
  cog.Chip->RaiseFault(cog, reason);
}

void Jump(Cog& cog, uint32_t target) {
  target &= AddressMask;
  if (target >= HubStart && !cog.Chip->InHub(target, 4)) {
    Fail(cog, "jump to " + Hex(target, 5) + ", outside hub memory");
    return;
  }
  cog.Clock += target < HubStart ? CogBranchExtra : HubBranchExtra + HubWait(cog, target);
  cog.Pc = target;
  if (cog.Slow & (SlowRep | SlowSkip)) {
    cog.Slow &= ~(SlowRep | SlowSkip);
    cog.SkipPattern = 0;
  }
}

uint32_t BranchTarget(const Cog& cog, const Decoded& code) {
  if (!(code.Flags & SImmediate)) return cog.Reg[code.S] & AddressMask;
  // ApplyPrefixes has already merged the AUGS bits into S, so extending from 9 bits would lose the
  // upper part of the distance.
  const bool augmented = (cog.Seen & PrefixAugS) != 0;
  return Advance(cog, SignExtend(code.S, augmented ? 18 : 9));
}

uint32_t AddressTarget(const Cog& cog, const Decoded& code) {
  if (!(code.Flags & Relative)) return code.S;
  const int32_t bytes = SignExtend(code.S, 20);
  if (cog.Pc >= HubStart) return (cog.Pc + static_cast<uint32_t>(bytes)) & AddressMask;
  // The distance is in bytes but Pc counts longs here: -8 bytes goes back 2 instructions.
  return (cog.Pc + static_cast<uint32_t>(bytes >> 2)) & AddressMask;
}

void ReturnTo(Cog& cog, const Decoded& code, uint32_t saved) {
  SetCZ(cog, code, Msb(saved), (saved >> 30 & 1) != 0);
  // Jump masks off the flag bits 31 and 30 that saved still holds.
  Jump(cog, saved);
}

bool Push(Cog& cog, uint32_t value) {
  if (cog.Depth == StackLevels) {
    Fail(cog, "call stack overflow: more than 8 levels");
    return false;
  }
  cog.Stack[cog.Depth++] = value;
  return true;
}

bool Pop(Cog& cog, uint32_t& value) {
  if (cog.Depth == 0) {
    Fail(cog, "return or POP with an empty call stack");
    return false;
  }
  value = cog.Stack[--cog.Depth];
  return true;
}

uint32_t HubWait(const Cog& cog, uint32_t address) {
  const uint32_t cogs = cog.Chip->Version.Cogs;
  const uint32_t slice = (address >> 2) % cogs;
  const uint32_t owner = static_cast<uint32_t>((cog.Id + cog.Clock) % cogs);
  // Adding cogs keeps the unsigned difference from wrapping. With 8 cogs, cog 1 at clock 4 owns
  // slice 5; address $00008 is in slice 2, so it waits (2 + 8 - 5) % 8 = 5 clocks.
  return (slice + cogs - owner) % cogs;
}

bool CheckHub(Cog& cog, uint32_t address, uint32_t bytes) {
  if (cog.Chip->InHub(address, bytes)) return true;
  Fail(cog, "hub address " + Hex(address, 5) + " outside hub memory");
  return false;
}

uint32_t ReadHub(const Cog& cog, uint32_t address, uint32_t bytes) {
  const uint8_t* at = cog.Chip->Hub.data() + address;
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= uint32_t{at[i]} << (8 * i);
  return value;
}

void WriteHub(Cog& cog, uint32_t address, uint32_t value, uint32_t bytes) {
  uint8_t* at = cog.Chip->Hub.data() + address;
  // HubCode needs no update here, as the next fetch compares the words and decodes a changed long
  // again.
  for (uint32_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Cog numbers stay below 16, so clock * 16 + Id keeps cogs apart at the same clock; the same cog
// and clock give the same value again.
uint32_t RandomLong(const Cog& cog) {
  // SplitMix64 of the clock and the cog.
  uint64_t x = cog.Clock * 16 + cog.Id + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((x ^ (x >> 31)) >> 16);
}

}  // namespace simulator
