/*
 * Drives a simulated chip through the ChipState it owns: cogs, hub memory, pins and the clock Now.
 * Boot fills the hub and starts cog 0, after which Run or Step advances the clock up to a limit.
 * The remaining methods read that state, hold pins or set up the counting of one cog's executions.
 */
#include "simulator/chip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "simulator/chip_state.h"
#include "simulator/events.h"

namespace simulator {

std::string FaultText(const Fault& fault) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "fault: cog %u at $%05X: $%08X: ", fault.Cog, fault.Address,
                fault.Word);
  return prefix + fault.Reason;
}

Chip::Chip(const ChipVersion& version) : state_(std::make_unique<ChipState>(version)) {}

Chip::~Chip() = default;

void Chip::Boot(const uint8_t* image, uint32_t length) {
  ChipState& chip = *state_;
  // Clearing first leaves zeros behind an image shorter than the hub; a longer one is cut to the
  // hub's size.
  std::fill(chip.Hub.begin(), chip.Hub.end(), 0);
  std::memcpy(chip.Hub.data(), image, std::min<size_t>(length, chip.Hub.size()));
  Cog& first = chip.Cogs[0];
  // Needs the hub filled: register 1 takes the long at address 4.
  for (uint32_t i = 0; i < LoadedRegisters; ++i) first.Reg[i] = chip.HubLong(4 * i);
  chip.StartCog(first, 0, 0, 0, 0);
}

RunEnd Chip::Run(uint64_t limit) {
  return state_->Run(limit);
}

// Runs the whole chip, other cogs included, until this cog has executed an instruction or ended
// the wait it was in. False means that the limit, a stop or another end of the run came first.
bool Chip::Step(uint32_t cog, uint64_t limit) {
  ChipState& chip = *state_;
  if (cog >= chip.Version.Cogs) return false;
  const Cog& stepped = chip.Cogs[cog];
  const uint64_t before = stepped.Executed;
  const bool waited = (stepped.Slow & SlowWaiting) != 0;
  // A cog that waits has stepped once its wait is over.
  const auto stepDone = [&] {
    return stepped.Executed != before || (waited && !(stepped.Slow & SlowWaiting));
  };
  while (stepped.Running && !stepDone() && chip.Now < limit) {
    // A waiting cog's clock is when its wait could end by itself; another cog or a pin may end it
    // sooner, so it is followed a clock at a time.
    const bool parked = (stepped.Slow & SlowWaiting) != 0;
    // A cog with its clock at 100 is run to limit 101; a parked one gets Now + 1 instead.
    const uint64_t next = (parked ? chip.Now : stepped.Clock) + 1;
    if (chip.Run(std::min(next, limit)) != RunEnd::Limit) break;
  }
  return stepDone();
}

void Chip::HoldPin(uint32_t pin, bool high, uint64_t clock) {
  ChipState& chip = *state_;
  // The clock never goes back: with Now at 500, a hold at 300 takes effect at 500.
  chip.Now = std::max(chip.Now, clock);
  chip.Pins.Hold(pin, high);
  UpdatePins(chip, chip.Now);
}

uint64_t Chip::Clock() const {
  return state_->Now;
}

bool Chip::CogRunning(uint32_t cog) const {
  return cog < state_->Version.Cogs && state_->Cogs[cog].Running;
}

uint32_t Chip::CogPc(uint32_t cog) const {
  return cog < state_->Version.Cogs ? state_->Cogs[cog].Pc : 0;
}

uint64_t Chip::PinsDriven() const {
  return state_->Pins.Driven();
}

uint64_t Chip::PinLevels() const {
  return state_->Pins.Levels();
}

uint64_t Chip::PinInputs() const {
  return state_->Pins.Inputs();
}

uint64_t Chip::PinsHeld() const {
  return state_->Pins.Held();
}

const std::optional<Fault>& Chip::LastFault() const {
  return state_->Failure;
}

uint32_t Chip::HubLong(uint32_t address) const {
  // An address that InHub refuses for four bytes gives 0, the same as a stored 0.
  return state_->InHub(address, 4) ? state_->HubLong(address) : 0;
}

const ChipVersion& Chip::Version() const {
  return state_->Version;
}

uint64_t Chip::InstructionsExecuted() const {
  uint64_t executed = 0;
  for (uint32_t i = 0; i < state_->Version.Cogs; ++i) executed += state_->Cogs[i].Executed;
  return executed;
}

void Chip::CountExecutions(uint32_t cog, uint32_t address) {
  Count(cog, address, false);
}

void Chip::CountInstructionWord(uint32_t cog, uint32_t word) {
  Count(cog, word, true);
}

// Selects one cog and one key at a time. Every cog's flag and count are cleared first, so a new
// call drops the old count, and a cog number out of range just turns counting off.
void Chip::Count(uint32_t cog, uint32_t key, bool words) {
  for (uint32_t i = 0; i < state_->Version.Cogs; ++i) {
    Cog& each = state_->Cogs[i];
    each.Slow &= ~SlowCounting;
    each.CountedRuns = 0;
    if (i != cog) continue;
    each.Slow |= SlowCounting;
    each.CountWords = words;
    (words ? each.CountedWord : each.CountedAddress) = key;
  }
}

uint64_t Chip::CountedExecutions() const {
  uint64_t runs = 0;
  // At most the selected cog has a count other than 0, so the sum is its count.
  for (uint32_t i = 0; i < state_->Version.Cogs; ++i) runs += state_->Cogs[i].CountedRuns;
  return runs;
}

void Chip::SetPinObserver(PinObserver* observer) {
  state_->Pins.SetObserver(observer);
}

}  // namespace simulator
