// The FIFO: a sequential reader or writer of hub memory in runs of 64-byte blocks that wrap to
// the run's start (or to the run FBLOCK gave), flagging the FBW event at each wrap. Hub
// execution uses the FIFO itself, so these instructions fault there.
#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

constexpr uint32_t BlockBytes = 64;
constexpr uint32_t BlockCountMask = 0x3FFF;
constexpr uint32_t NoWaitBit = 0x80000000;
constexpr uint32_t FifoStartExtra = 11;  // a waiting RDFAST/WRFAST, plus the wait for the slice

bool FifoFree(Cog& cog) {
  if (cog.Here < HubStart) return true;
  Fail(cog, "the FIFO serves hub execution");
  return false;
}

void StartRun(FifoState& fifo, uint32_t start, uint32_t blocks) {
  fifo.Start = start;
  fifo.Address = start;
  fifo.Blocks = blocks;
  fifo.End = start + blocks * BlockBytes;
}

// RDFAST/WRFAST D, S: runs of D[13:0] blocks (0: without end) from S; D[31] set: no wait for
// the first block.
template <FifoMode Mode>
void Start(Cog& cog, const Decoded& code) {
  if (!FifoFree(cog)) return;
  const uint32_t d = DValue(cog, code);
  const uint32_t start = SValue(cog, code) & AddressMask;
  if (!CheckHub(cog, start, 1)) return;
  FifoState& fifo = cog.Fifo;
  fifo = FifoState();
  fifo.Mode = Mode;
  StartRun(fifo, start, d & BlockCountMask);
  cog.EventFlags &= ~(1u << EventFbw);
  if (!(d & NoWaitBit)) cog.Clock += FifoStartExtra + HubWait(cog, start);
}

void Fblock(Cog& cog, const Decoded& code) {
  if (!FifoFree(cog)) return;
  FifoState& fifo = cog.Fifo;
  fifo.NextSet = true;
  fifo.NextBlocks = DValue(cog, code) & BlockCountMask;
  fifo.NextStart = SValue(cog, code) & AddressMask;
}

// The address of the FIFO's next byte, after the wrap at the end of a run.
bool NextByte(Cog& cog, uint32_t& address) {
  FifoState& fifo = cog.Fifo;
  if (fifo.Blocks != 0 && fifo.Address == fifo.End) {
    if (fifo.NextSet) {
      StartRun(fifo, fifo.NextStart, fifo.NextBlocks);
      fifo.NextSet = false;
    } else {
      fifo.Address = fifo.Start;
    }
    SignalEvent(cog, EventFbw, cog.Clock);
  }
  address = fifo.Address;
  if (!CheckHub(cog, address, 1)) return false;
  ++fifo.Address;
  return true;
}

bool Ready(Cog& cog, FifoMode mode) {
  if (!FifoFree(cog)) return false;
  if (cog.Fifo.Mode == mode) return true;
  Fail(cog, mode == FifoMode::Reading ? "FIFO read without RDFAST" : "FIFO write without WRFAST");
  return false;
}

bool ReadBytes(Cog& cog, uint32_t bytes, uint32_t& value) {
  value = 0;
  for (uint32_t i = 0; i < bytes; ++i) {
    uint32_t address = 0;
    if (!NextByte(cog, address)) return false;
    value |= ReadHub(cog, address, 1) << (8 * i);
  }
  return true;
}

// C the top bit of what was read, Z whether it is zero.
void Deliver(Cog& cog, const Decoded& code, uint32_t value, uint32_t topBit) {
  SetCZ(cog, code, (value >> topBit & 1) != 0, value == 0);
  Result(cog, code, value);
}

template <uint32_t Bytes>
void ReadFifo(Cog& cog, const Decoded& code) {
  uint32_t value = 0;
  if (Ready(cog, FifoMode::Reading) && ReadBytes(cog, Bytes, value)) {
    Deliver(cog, code, value, 8 * Bytes - 1);
  }
}

// RFVAR/RFVARS: 1 to 4 bytes, 7 bits each while bit 7 is set, the fourth one of 8 bits; RFVARS
// extends the sign of the value's top bit.
template <bool Signed>
void ReadVariable(Cog& cog, const Decoded& code) {
  if (!Ready(cog, FifoMode::Reading)) return;
  uint32_t value = 0;
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t byte = 0;
    if (!ReadBytes(cog, 1, byte)) return;
    const bool last = i == 3 || !(byte & 0x80);
    value |= (i == 3 ? byte : byte & 0x7F) << bits;
    bits += i == 3 ? 8 : 7;
    if (last) break;
  }
  if (Signed && bits < 32) {
    const uint32_t shift = 32 - bits;
    value = static_cast<uint32_t>(static_cast<int32_t>(value << shift) >> shift);
  }
  Deliver(cog, code, value, 31);
}

template <uint32_t Bytes>
void WriteFifo(Cog& cog, const Decoded& code) {
  if (!Ready(cog, FifoMode::Writing)) return;
  const uint32_t value = DValue(cog, code);
  for (uint32_t i = 0; i < Bytes; ++i) {
    uint32_t address = 0;
    if (!NextByte(cog, address)) return;
    WriteHub(cog, address, value >> (8 * i) & 0xFF, 1);
  }
}

void Getptr(Cog& cog, const Decoded& code) {
  if (FifoFree(cog)) Result(cog, code, cog.Fifo.Address);
}

constexpr NamedHandler Handlers[] = {
    {"RDFAST", InstructionForm::Plain, Start<FifoMode::Reading>},
    {"WRFAST", InstructionForm::Plain, Start<FifoMode::Writing>},
    {"FBLOCK", InstructionForm::Plain, Fblock},
    {"RFBYTE", InstructionForm::Plain, ReadFifo<1>},
    {"RFWORD", InstructionForm::Plain, ReadFifo<2>},
    {"RFLONG", InstructionForm::Plain, ReadFifo<4>},
    {"RFVAR", InstructionForm::Plain, ReadVariable<false>},
    {"RFVARS", InstructionForm::Plain, ReadVariable<true>},
    {"WFBYTE", InstructionForm::Plain, WriteFifo<1>},
    {"WFWORD", InstructionForm::Plain, WriteFifo<2>},
    {"WFLONG", InstructionForm::Plain, WriteFifo<4>},
    {"GETPTR", InstructionForm::Plain, Getptr},
};

}  // namespace

std::span<const NamedHandler> FifoHandlers() {
  return Handlers;
}

}  // namespace simulator
