// The whole simulated chip as the instructions see it: hub memory with its decoded
// instructions, the cogs, the pins, the locks, the fault that ends a run, and the scheduler that
// runs the cog furthest behind next.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/chip.h"
#include "simulator/chip_version.h"
#include "simulator/cog.h"
#include "simulator/pins.h"

namespace simulator {

constexpr uint32_t LockCount = 16;

struct ChipState {
  explicit ChipState(const ChipVersion& version);

  const ChipVersion& Version;
  std::vector<uint8_t> Hub;
  std::vector<Decoded> HubCode;  // per hub long
  std::unique_ptr<Cog[]> Cogs;
  PinBank Pins;
  bool LockAllocated[LockCount] = {};
  bool LockSet[LockCount] = {};
  std::optional<Fault> Failure;
  uint64_t FaultClock = 0;  // the other cogs catch up to a fault's clock before the run stops
  uint32_t FaultCog = 0;
  // The running cog keeps the clock order up to this clock; anything that lets another cog or a
  // pin act sooner lowers it.
  uint64_t RunLimit = 0;
  uint64_t Now = 0;        // the clock the run has reached
  Cog* Current = nullptr;  // the cog stepping now

  // Hub memory, little-endian. The callers check the addresses.
  uint32_t HubLong(uint32_t address) const;
  void SetHubLong(uint32_t address, uint32_t value);
  bool InHub(uint32_t address, uint32_t bytes) const {
    return address <= Hub.size() && bytes <= Hub.size() - address;
  }

  // Stops the run with a fault of cog at the instruction it runs.
  void RaiseFault(Cog& cog, const std::string& reason);
  // Starts cog at clock: in cog execution from its registers, or at a hub address.
  void StartCog(Cog& cog, uint64_t clock, uint32_t pc, uint32_t ptra, uint32_t ptrb);
  void StopCog(Cog& cog, uint64_t clock);
  // Lets the scheduler know that cog may act at clock, before the running cog goes on.
  void Wake(Cog& cog, uint64_t clock);

  // Runs until the clock reaches limit, every cog has stopped or a fault.
  RunEnd Run(uint64_t limit);

 private:
  Cog* NextCog(uint64_t& limit);
  uint64_t EndFor(const Cog& cog, uint64_t limit) const;
};

}  // namespace simulator
