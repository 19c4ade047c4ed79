// What the instruction handlers share: operand values, results and flags, registers with their
// side effects, branches and the call stack, hub memory with its access clocks, faults.
#pragma once

#include <cstdint>
#include <string>

#include "simulator/chip_state.h"
#include "simulator/cog.h"
#include "simulator/decoder.h"

namespace simulator {

// Clocks beyond an instruction's 2.
constexpr uint32_t CogBranchExtra = 2;   // a taken branch to a register or lookup address
constexpr uint32_t HubBranchExtra = 11;  // to a hub address, plus the wait for its hub slice
constexpr uint32_t HubReadExtra = 7;     // RDBYTE/RDWORD/RDLONG, plus the wait
constexpr uint32_t HubWriteExtra = 1;    // WRBYTE/WRWORD/WRLONG, plus the wait

inline uint32_t SValue(const Cog& cog, const Decoded& code) {
  return (code.Flags & SImmediate) ? code.S : cog.Reg[code.S];
}
inline uint32_t DValue(const Cog& cog, const Decoded& code) {
  return (code.Flags & DImmediate) ? code.D : cog.Reg[code.D];
}

// DIRA..OUTB drive the pins; INA and INB take no writes.
void WriteSpecialRegister(Cog& cog, uint32_t address, uint32_t value);
inline void WriteRegister(Cog& cog, uint32_t address, uint32_t value) {
  if (address < Dira) {
    cog.Reg[address] = value;
  } else {
    WriteSpecialRegister(cog, address, value);
  }
}
inline void Result(Cog& cog, const Decoded& code, uint32_t value) {
  WriteRegister(cog, code.R, value);
}
void WriteLut(Cog& cog, uint32_t address, uint32_t value);

inline void SetC(Cog& cog, const Decoded& code, bool c) {
  if (code.Flags & WriteC) cog.C = c;
}
inline void SetZ(Cog& cog, const Decoded& code, bool z) {
  if (code.Flags & WriteZ) cog.Z = z;
}
inline void SetCZ(Cog& cog, const Decoded& code, bool c, bool z) {
  SetC(cog, code, c);
  SetZ(cog, code, z);
}
// TESTB, TESTBN, TESTP, TESTPN: the bit into C or Z, or ANDed, ORed or XORed with it (Extra 0..3).
inline bool Combine(uint8_t logic, bool flag, bool bit) {
  switch (logic) {
    case 1:
      return flag && bit;
    case 2:
      return flag || bit;
    case 3:
      return flag != bit;
    default:
      return bit;
  }
}
inline void CombineFlags(Cog& cog, const Decoded& code, bool bit) {
  if (code.Flags & WriteC) cog.C = Combine(code.Extra, cog.C, bit);
  if (code.Flags & WriteZ) cog.Z = Combine(code.Extra, cog.Z, bit);
}
inline bool Parity(uint32_t value) {
  return __builtin_parity(value) != 0;
}
inline bool Msb(uint32_t value) {
  return (value >> 31) != 0;
}

void Fail(Cog& cog, const std::string& reason);
std::string Hex(uint32_t value, int digits);

// Branches. A taken branch ends a REP block and a SKIP pattern and takes the branch clocks.
void Jump(Cog& cog, uint32_t target);
// The target of S in the relative branch forms: a register holds an absolute address, an
// immediate a distance in instructions from the next one (18 bits with AUGS).
uint32_t BranchTarget(const Cog& cog, const Decoded& code);
// The target of a 20-bit address form (JMP #A, CALL #A, CALLD W, #A, LOC).
uint32_t AddressTarget(const Cog& cog, const Decoded& code);
// What calls save: C in bit 31, Z in bit 30, the return address in bits 19-0.
inline uint32_t ReturnAddress(const Cog& cog) {
  return uint32_t{cog.C} << 31 | uint32_t{cog.Z} << 30 | cog.Pc;
}
// Jumps to a saved return address, restoring C and Z as the effects ask.
void ReturnTo(Cog& cog, const Decoded& code, uint32_t saved);
// The hardware stack; false after a fault (overflow, underflow).
bool Push(Cog& cog, uint32_t value);
bool Pop(Cog& cog, uint32_t& value);

// Hub memory. Accesses wait for the hub slice of their address: slice (address / 4) mod cogs
// belongs to cog c at the clocks t with (c + t) mod cogs = slice.
uint32_t HubWait(const Cog& cog, uint32_t address);
// False after the fault for an access outside hub memory.
bool CheckHub(Cog& cog, uint32_t address, uint32_t bytes);
uint32_t ReadHub(const Cog& cog, uint32_t address, uint32_t bytes);
void WriteHub(Cog& cog, uint32_t address, uint32_t value, uint32_t bytes);

// The chip's random number generator at the cog's clock, different for every cog and clock.
uint32_t RandomLong(const Cog& cog);

// The eight values the bit and pin instructions write into the bits they select (BITL .. BITNOT,
// DIRL .. DRVNOT): low, high, C, !C, Z, !Z, random, or the bits inverted.
enum class FillValue { Low, High, C, NotC, Z, NotZ, Random, Invert };
// A long of that value for every bit; current is what the selected bits hold now. Inline, so
// that each instruction's handler folds its constant value.
inline uint32_t FillBits(const Cog& cog, FillValue value, uint32_t current) {
  switch (value) {
    case FillValue::Low:
      return 0;
    case FillValue::High:
      return ~0u;
    case FillValue::C:
      return cog.C ? ~0u : 0;
    case FillValue::NotC:
      return cog.C ? 0 : ~0u;
    case FillValue::Z:
      return cog.Z ? ~0u : 0;
    case FillValue::NotZ:
      return cog.Z ? 0 : ~0u;
    case FillValue::Random:
      return RandomLong(cog);
    case FillValue::Invert:
      return ~current;
  }
  return 0;
}

}  // namespace simulator
