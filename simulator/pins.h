// The 64 pins: each cog's DIR and OUT registers ORed together (a cog's OUT counts only where its
// DIR drives), the smart pins beside them, the level every pin shows and the IN that INA and INB
// read.
#pragma once

#include <cstdint>

#include "simulator/smart_pin.h"

namespace simulator {

class PinObserver;
struct Cog;

class PinBank {
 public:
  // Every pin an input, every smart pin off; smartPins: the pins that have one.
  void Reset(uint64_t smartPins);
  void SetObserver(PinObserver* observer) { observer_ = observer; }
  // Recomputes the pins from the cogs' DIR and OUT registers and the smart pins at clock, tells
  // the observer what changed and returns the pins whose IN changed.
  uint64_t Update(const Cog* cogs, uint32_t count, uint64_t clock);
  // Lets the smart pins act on their own up to clock (call Update after).
  void AdvanceSmartPins(uint64_t clock);
  // The next clock at which a smart pin acts on its own, UINT64_MAX when none will.
  uint64_t NextEvent() const { return nextEvent_; }
  bool HasSmartPin(uint32_t pin) const { return (smartPins_ >> pin & 1) != 0; }
  // The smart pin of a pin that has one; after changing it, call Touched, then Update.
  SmartPin& Smart(uint32_t pin) { return smart_[pin]; }
  void Touched(uint32_t pin, uint64_t clock);
  // The level the outside holds an undriven pin at (call Update after).
  void Hold(uint32_t pin, bool high);

  uint64_t Inputs() const { return inputs_; }
  uint64_t Driven() const { return driven_; }
  uint64_t Levels() const { return levels_; }
  uint64_t Held() const { return held_; }

 private:
  void Drive(uint32_t pin, std::optional<bool> level);
  uint64_t Lines(uint64_t dirs, uint64_t outs, uint64_t& driven) const;
  void NoteNextEvent();

  PinObserver* observer_ = nullptr;
  SmartPin smart_[64];
  uint64_t smartPins_ = 0;
  uint64_t smartActive_ = 0;   // smart pins with a mode set
  uint64_t smartDriving_ = 0;  // smart pins that drive their pin, at smartLevels_
  uint64_t smartLevels_ = 0;
  uint64_t enabled_ = 0;     // smart pins whose DIR is high
  uint64_t smartInput_ = 0;  // the line levels the smart pins were last given
  uint64_t held_ = 0;        // the levels of the undriven pins
  uint64_t nextEvent_ = UINT64_MAX;
  uint64_t driven_ = 0;
  uint64_t levels_ = 0;
  uint64_t inputs_ = 0;
};

}  // namespace simulator
