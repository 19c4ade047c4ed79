// The pins over simulated time, as the Simulator window's waveform view shows them: every change
// of the chip's pins, recorded as the PinObserver reports it, and passed on to the next observer.
#pragma once

#include <cstdint>
#include <vector>

#include "simulator/chip.h"

class TPinRecord final : public simulator::PinObserver {
 public:
  struct Change {
    uint64_t Clock;
    uint64_t Levels;  // the line levels from Clock on: driven levels, held levels elsewhere
    uint64_t Driven;
  };

  // The most changes kept: beyond it the older half is dropped, so the view shows the recent
  // past of a busy pin.
  static constexpr size_t MaxChanges = 4'000'000;

  // next: told of every change as well (the serial decoder).
  explicit TPinRecord(simulator::PinObserver* next = nullptr) : next_(next) {}

  // Starts over with no changes, every pin low and undriven but those held at held.
  void Clear(uint64_t held);
  // The outside holds the undriven pins at held from clock on.
  void Hold(uint64_t clock, uint64_t held);
  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) override;

  // The clocks at which pin changes level from after `from` up to `to`.
  std::vector<uint64_t> Edges(uint32_t pin, uint64_t from, uint64_t to) const;
  // A pin over width columns of clocksPerPixel clocks each from start: bit 0 of a column set
  // when the pin is low somewhere in it, bit 1 when it is high somewhere.
  std::vector<uint8_t> Columns(uint32_t pin, uint64_t start, double clocksPerPixel,
                               int width) const;

 private:
  void Add(const Change& change);
  // The index of the last change at or before clock.
  size_t IndexAt(uint64_t clock) const;

  simulator::PinObserver* next_;
  std::vector<Change> changes_{{0, 0, 0}};
  uint64_t held_ = 0;
};
