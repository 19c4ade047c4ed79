// One cog of the simulated chip: its registers and lookup memory with their decoded instructions,
// flags, call stack, program counter and clock, and the state that instructions leave for the
// ones after them (prefixes, REP and SKIP, events, interrupts, the FIFO, the CORDIC results).
#pragma once

#include <cstdint>

#include "simulator/cordic_unit.h"
#include "simulator/decoder.h"

namespace simulator {

struct ChipState;
struct Cog;
struct Decoded;

// Runs a decoded instruction. The cog's Clock is the instruction's first clock; the handler adds
// what it takes beyond the 2 clocks that every instruction takes.
using Handler = void (*)(Cog& cog, const Decoded& code);

// An instruction as the cog runs it, cached beside the register, lookup or hub long it was
// decoded from and decoded again only when that long changes.
struct Decoded {
  Handler Run;
  uint32_t Word;
  uint32_t D;  // register address, or the immediate value with DImmediate
  uint32_t S;  // register address, or the immediate value with SImmediate; address forms: the
               // 20-bit address
  uint16_t R;  // the register the result goes to: D, unless an ALTR or ALTI prefix moved it
  uint8_t Condition;
  uint8_t Flags;  // OperandFlag bits
  uint8_t Extra;  // as Instruction::Extra
};

// A Decoded::Flags bit beyond the OperandFlag bits: the instruction reaches beyond its cog, so
// it runs in the chip's clock order (docs/simulator.md, Scheduling).
constexpr uint8_t InChipOrder = 64;

// Cog register addresses.
constexpr uint32_t RegisterCount = 512;
constexpr uint32_t LoadedRegisters = 496;  // $000-$1EF, loaded from hub memory at start
constexpr uint32_t Ijmp3 = 0x1F0;
constexpr uint32_t Iret3 = 0x1F1;
constexpr uint32_t Ijmp2 = 0x1F2;
constexpr uint32_t Iret2 = 0x1F3;
constexpr uint32_t Ijmp1 = 0x1F4;
constexpr uint32_t Iret1 = 0x1F5;
constexpr uint32_t Pa = 0x1F6;
constexpr uint32_t Pb = 0x1F7;
constexpr uint32_t Ptra = 0x1F8;
constexpr uint32_t Ptrb = 0x1F9;
constexpr uint32_t Dira = 0x1FA;
constexpr uint32_t Dirb = 0x1FB;
constexpr uint32_t Outa = 0x1FC;
constexpr uint32_t Outb = 0x1FD;
constexpr uint32_t Ina = 0x1FE;
constexpr uint32_t Inb = 0x1FF;

// Whether an instruction's register operands include DIRA..INB, which belong to the pins.
inline bool ReachesPins(const Decoded& code) {
  const bool d = !(code.Flags & DImmediate) && code.D >= Dira && code.D <= Inb;
  const bool s = !(code.Flags & SImmediate) && code.S >= Dira && code.S <= Inb;
  return d || s || (code.R >= Dira && code.R <= Inb);
}

// Program counter values: registers, then lookup memory, then hub byte addresses.
constexpr uint32_t LutStart = 0x200;
constexpr uint32_t HubStart = 0x400;
constexpr uint32_t AddressMask = 0xFFFFF;

constexpr uint32_t StackLevels = 8;
constexpr uint64_t Never = UINT64_MAX;

// Why a step takes the full path instead of the fast one.
enum SlowReason : uint32_t {
  SlowPrefix = 1,      // a prefix waits for the next instruction
  SlowRep = 2,         // a REP block is active
  SlowSkip = 4,        // a SKIP pattern is active
  SlowInterrupts = 8,  // an interrupt has a source or is triggered
  SlowWaiting = 16,    // the cog waits for an event
  SlowCounting = 32,   // the cog counts the runs of one instruction
};

// Prefixes that act on the following instruction.
enum PrefixBit : uint32_t {
  PrefixAugS = 1,
  PrefixAugD = 2,
  PrefixAltD = 4,     // D (and the result register) replaced by AltD
  PrefixAltS = 8,     // S field replaced by AltS
  PrefixAltR = 16,    // result register replaced by AltR
  PrefixAltN = 32,    // the selector N replaced by AltN
  PrefixAltI = 64,    // the instruction's bits 31-18 replaced by AltWord's
  PrefixNextS = 128,  // S replaced by the value NextS (SCA, SCAS, XORO32)
  PrefixSetq = 256,
  PrefixSetq2 = 512,
};
constexpr uint32_t PrefixOnce = ~(PrefixAugS | PrefixAugD);  // all but AUGS/AUGD last one step

// Events 0-15 in the order of their POLLxxx/WAITxxx/Jxxx instructions.
enum Event : uint32_t {
  EventInt = 0,
  EventCt1 = 1,
  EventSe1 = 4,
  EventPat = 8,
  EventFbw = 9,
  EventXmt = 10,
  EventXrl = 13,
  EventAtn = 14,
  EventQmt = 15,
};
constexpr uint32_t EventCount = 16;

enum class FifoMode : uint8_t { Off, Reading, Writing };

struct FifoState {
  FifoMode Mode = FifoMode::Off;
  uint32_t Address = 0;  // the next byte
  uint32_t Start = 0;    // where the current run of blocks began, for the wrap
  uint32_t Blocks = 0;   // 64-byte blocks in a run, 0 for no end
  uint32_t End = 0;      // the first address after the run
  bool NextSet = false;  // FBLOCK gave the next run
  uint32_t NextStart = 0;
  uint32_t NextBlocks = 0;
};

struct Cog {
  uint32_t Reg[RegisterCount];
  uint32_t Lut[RegisterCount];
  Decoded RegCode[RegisterCount];
  Decoded LutCode[RegisterCount];

  ChipState* Chip = nullptr;
  uint32_t Id = 0;
  bool Running = false;
  uint64_t Clock = 0;
  uint32_t Pc = 0;    // the next instruction's address
  uint32_t Here = 0;  // the address of the instruction running
  bool C = false;
  bool Z = false;
  uint32_t Slow = 0;  // SlowReason bits
  uint64_t Executed = 0;

  uint32_t Stack[StackLevels] = {};
  uint32_t Depth = 0;

  uint32_t Prefix = 0;  // PrefixBit: what waits for the next instruction
  uint32_t Seen = 0;    // the prefixes the running instruction received
  uint32_t AugS = 0;
  uint32_t AugD = 0;
  uint32_t AltD = 0;
  uint32_t AltS = 0;
  uint32_t AltR = 0;
  uint32_t AltN = 0;
  uint32_t AltWord = 0;
  uint32_t NextS = 0;
  uint32_t Q = 0;

  uint32_t RepStart = 0;  // the first instruction of the block
  uint32_t RepEnd = 0;    // the address after its last
  uint32_t RepLeft = 0;   // further passes, 0 for no end
  uint32_t SkipPattern = 0;
  bool SkipFast = false;

  uint32_t EventFlags = 0;     // bit n: event n is flagged
  uint32_t EventOccurred = 0;  // events since the interrupts last looked
  uint32_t CtTarget[3] = {};
  uint64_t CtFire[3] = {};  // the clock at which each CT event occurs next
  uint32_t SeMode[4] = {};  // SETSEx values
  uint64_t PatMask = 0;     // SETPAT: the pins compared (shifted to their place in 64 pins)
  uint64_t PatMatch = 0;
  bool PatActive = false;
  bool PatNotEqual = false;
  bool PatHeld = false;  // the pattern matched at the last look

  uint32_t IntSource[3] = {};  // event of INT1..INT3, 0 for none
  uint32_t IntPending = 0;     // bit n: INTn+1 waits to be taken
  uint32_t IntActive = 0;      // bit n: INTn+1 is being served
  bool IntStalled = false;

  uint32_t WaitEvent = 0;  // while SlowWaiting: the event waited for
  uint64_t WaitTimeout = Never;
  uint8_t WaitFlags = 0;

  uint32_t Piv = 0;      // SETPIV: the blend of BLNPIX
  uint32_t PixMode = 0;  // SETPIX: the mixes of MIXPIX
  FifoState Fifo;
  CordicUnit Cordic;
  bool LutShared = false;  // SETLUTS: the neighbour's lookup writes reach this cog's too

  uint32_t CountedAddress = 0;  // while SlowCounting: the instruction whose runs are counted,
  uint32_t CountedWord = 0;     // or with CountWords every instruction of this word
  bool CountWords = false;
  uint64_t CountedRuns = 0;
};

// Runs the cog's next instruction (or resumes its wait).
void StepCog(Cog& cog);
// Steps the cog while its clock is below endLimit: in clock order while it is below orderLimit
// (which the steps may lower), beyond it while the instructions act on the cog alone.
void RunCog(Cog& cog, const uint64_t& orderLimit, uint64_t endLimit);

}  // namespace simulator
