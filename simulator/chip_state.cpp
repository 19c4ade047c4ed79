#include "simulator/chip_state.h"

#include <algorithm>

#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

void ResetCog(Cog& cog, uint64_t clock) {
  cog.C = false;
  cog.Z = false;
  cog.Depth = 0;
  cog.Prefix = 0;
  cog.Seen = 0;
  cog.Slow &= SlowCounting;  // a count goes on across restarts
  cog.SkipPattern = 0;
  cog.Piv = 0;
  cog.PixMode = 0;
  cog.Fifo = FifoState();
  cog.Cordic.Reset();
  cog.LutShared = false;
  ResetEvents(cog, clock);
}

}  // namespace

ChipState::ChipState(const ChipVersion& version)
    : Version(version),
      Hub(version.HubBytes),
      HubCode(version.HubBytes / 4),
      Cogs(new Cog[version.Cogs]) {
  Decoded nop{};
  DecodeInto(0, nop);
  std::fill(HubCode.begin(), HubCode.end(), nop);
  for (uint32_t i = 0; i < version.Cogs; ++i) {
    Cog& cog = Cogs[i];
    cog.Chip = this;
    cog.Id = i;
    std::fill(std::begin(cog.Reg), std::end(cog.Reg), 0);
    std::fill(std::begin(cog.Lut), std::end(cog.Lut), 0);
    std::fill(std::begin(cog.RegCode), std::end(cog.RegCode), nop);
    std::fill(std::begin(cog.LutCode), std::end(cog.LutCode), nop);
  }
  Pins.Reset(version.SmartPins);
}

uint32_t ChipState::HubLong(uint32_t address) const {
  const uint8_t* at = Hub.data() + address;
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void ChipState::SetHubLong(uint32_t address, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) Hub[address + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ChipState::RaiseFault(Cog& cog, const std::string& reason) {
  if (Failure) return;
  uint32_t word = 0;
  if (cog.Here < LutStart) {
    word = cog.Reg[cog.Here];
  } else if (cog.Here < HubStart) {
    word = cog.Lut[cog.Here - LutStart];
  } else if (InHub(cog.Here, 4)) {
    word = HubLong(cog.Here);
  }
  Failure = Fault{cog.Id, cog.Here, word, reason};
  FaultClock = cog.Clock;
  FaultCog = cog.Id;
  Now = cog.Clock;
  cog.Running = false;
  RunLimit = 0;
}

void ChipState::StartCog(Cog& cog, uint64_t clock, uint32_t pc, uint32_t ptra, uint32_t ptrb) {
  ResetCog(cog, clock);
  cog.Running = true;
  cog.Clock = clock;
  cog.Pc = pc;
  // A started cog's interrupt vectors and PA, PB are zero, as its other state.
  std::fill(cog.Reg + Ijmp3, cog.Reg + Ptra, 0);
  cog.Reg[Ptra] = ptra;
  cog.Reg[Ptrb] = ptrb;
  cog.Reg[Dira] = cog.Reg[Dirb] = cog.Reg[Outa] = cog.Reg[Outb] = 0;
  cog.Reg[Ina] = static_cast<uint32_t>(Pins.Inputs());
  cog.Reg[Inb] = static_cast<uint32_t>(Pins.Inputs() >> 32);
  UpdatePins(*this, clock);
  Wake(cog, clock);
}

void ChipState::StopCog(Cog& cog, uint64_t clock) {
  cog.Running = false;
  cog.Reg[Dira] = cog.Reg[Dirb] = cog.Reg[Outa] = cog.Reg[Outb] = 0;
  UpdatePins(*this, clock);
  Now = std::max(Now, clock);
  if (&cog == Current) RunLimit = 0;
}

void ChipState::Wake(Cog& cog, uint64_t clock) {
  cog.Clock = std::min(cog.Clock, clock);
  if (Current == nullptr || &cog == Current) return;
  // A cog numbered below the running one acts first at the same clock.
  RunLimit = std::min(RunLimit, cog.Clock + (cog.Id > Current->Id ? 1 : 0));
}

// The running cog with the smallest clock (the lowest number among equals), and the clock at
// which another cog is due: its clock, or the next one for a cog numbered above it.
Cog* ChipState::NextCog(uint64_t& limit) {
  Cog* next = nullptr;
  for (uint32_t i = 0; i < Version.Cogs; ++i) {
    Cog& cog = Cogs[i];
    if (cog.Running && (next == nullptr || cog.Clock < next->Clock)) next = &cog;
  }
  if (next == nullptr) return nullptr;
  for (uint32_t i = 0; i < Version.Cogs; ++i) {
    Cog& cog = Cogs[i];
    if (!cog.Running || &cog == next || cog.Clock == Never) continue;
    limit = std::min(limit, cog.Clock + (cog.Id > next->Id ? 1 : 0));
  }
  return next;
}

// After a fault, the other cogs run up to its clock (those numbered below the faulting cog
// through it) before the run stops.
uint64_t ChipState::EndFor(const Cog& cog, uint64_t limit) const {
  if (!Failure) return limit;
  return std::min(limit, FaultClock + (cog.Id < FaultCog ? 1 : 0));
}

// Smart pins act before the cogs at the same clock.
RunEnd ChipState::Run(uint64_t limit) {
  const RunEnd stopped = Failure ? RunEnd::Faulted : RunEnd::Stopped;
  for (;;) {
    const uint64_t end = Failure ? std::min(limit, FaultClock + 1) : limit;
    const uint64_t pinEvent = Pins.NextEvent();
    uint64_t until = std::min(end, pinEvent);
    Cog* next = NextCog(until);
    if (next == nullptr) return Failure ? RunEnd::Faulted : stopped;
    if (pinEvent <= next->Clock && pinEvent < end) {
      Now = std::max(Now, pinEvent);
      Pins.AdvanceSmartPins(pinEvent);
      UpdatePins(*this, pinEvent);
      continue;
    }
    const uint64_t cogEnd = EndFor(*next, limit);
    if (next->Clock == Never || next->Clock >= cogEnd) {
      if (Failure) return RunEnd::Faulted;
      if (next->Clock == Never) return RunEnd::Stopped;
      Now = std::max(Now, limit);
      return RunEnd::Limit;
    }
    Now = std::max(Now, next->Clock);
    Current = next;
    RunLimit = until;
    RunCog(*next, RunLimit, cogEnd);
    Current = nullptr;
  }
}

}  // namespace simulator
