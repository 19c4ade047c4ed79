// The simulated Kestrix 2: boots a RAM image as the boot ROM does and runs it, clock by clock
// of its 80 MHz, reporting the pins as they change and the fault that stops it, if any.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "simulator/chip_version.h"

namespace simulator {

struct ChipState;

// A cog's instruction that the chip cannot run: the run stops there.
struct Fault {
  uint32_t Cog;
  uint32_t Address;  // the instruction's address: a register, lookup or hub address
  uint32_t Word;     // the instruction word
  std::string Reason;
};

// "fault: cog C at $AAAAA: $XXXXXXXX: REASON", as the run reports it.
std::string FaultText(const Fault& fault);

enum class RunEnd {
  Limit,    // the clock reached the limit
  Stopped,  // every cog has stopped, or waits for something that can no longer happen
  Faulted,
};

class PinObserver {
 public:
  virtual ~PinObserver() = default;
  // From clock on, the pins with bit n set in driven are driven, at the level of bit n of
  // levels (an undriven pin's bit is 0).
  virtual void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) = 0;
};

class Chip {
 public:
  explicit Chip(const ChipVersion& version);
  ~Chip();
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;

  // Hub memory is zero except the image's first length bytes (those beyond hub memory are
  // dropped); cog 0 loads 496 longs from hub $00000 into its registers $000-$1EF and starts at
  // register 0 at clock 0; every pin is an input.
  void Boot(const uint8_t* image, uint32_t length);
  // Runs until the clock reaches limit (instructions that begin before it run), every cog has
  // stopped, or a cog faults. A later call goes on from there.
  RunEnd Run(uint64_t limit);
  // Runs the chip until cog has run one more instruction, or a cog that waits has seen its wait
  // end (the other cogs up to that clock, in their order): true then; false when the cog stopped,
  // a fault came or the clock reached limit first.
  bool Step(uint32_t cog, uint64_t limit);

  // From clock (at least the clock the run has reached) on, the outside holds pin at level
  // wherever nothing on the chip drives it, as a serial line does its receive pin.
  void HoldPin(uint32_t pin, bool high, uint64_t clock);

  uint64_t Clock() const;  // the clock the run has reached
  bool CogRunning(uint32_t cog) const;
  uint32_t CogPc(uint32_t cog) const;  // the address of the cog's next instruction
  // Bit n for pin n: driven by the chip, the level it drives (0 where undriven), the IN that the
  // cogs read, and the level the outside holds an undriven pin at.
  uint64_t PinsDriven() const;
  uint64_t PinLevels() const;
  uint64_t PinInputs() const;
  uint64_t PinsHeld() const;
  const std::optional<Fault>& LastFault() const;
  uint32_t HubLong(uint32_t address) const;  // 0 beyond hub memory
  const ChipVersion& Version() const;
  uint64_t InstructionsExecuted() const;
  // From now on counts how often cog runs the instruction at address (a register, lookup or hub
  // address, as in Fault), across restarts of the cog, in place of any count before; a
  // condition that is not met still counts as a run, a SKIP that passes over it does not. Only
  // the counting cog leaves the fast path: a chip that counts nothing runs at full speed.
  void CountExecutions(uint32_t cog, uint32_t address);
  // The same for every instruction of cog whose word is word, wherever it stands.
  void CountInstructionWord(uint32_t cog, uint32_t word);
  uint64_t CountedExecutions() const;  // 0 when nothing is counted
  void SetPinObserver(PinObserver* observer);

 private:
  void Count(uint32_t cog, uint32_t key, bool words);

  std::unique_ptr<ChipState> state_;
};

}  // namespace simulator
