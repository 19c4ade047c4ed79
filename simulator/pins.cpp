/*
 * Works out the level of all 64 pins from the cogs' registers, the smart pins and what the outside
 * holds. State is kept as masks with one bit per pin. Update does the main work: it combines the
 * cogs, switches smart pins on or off, lets their outputs settle, tells the observer and returns
 * the input bits that changed. Touched and AdvanceSmartPins only change what smart pins drive; the
 * lines and inputs follow at the next Update.
 */
#include "simulator/pins.h"

#include <algorithm>

#include "simulator/chip.h"
#include "simulator/cog.h"

namespace simulator {

namespace {

// The serial receive pin: the idle host line keeps it high while nothing drives it. Every other
// undriven pin reads low until the outside holds it.
constexpr uint64_t IdleHighLines = uint64_t{1} << 63;
// A smart pin's drive may change its own input: a few rounds settle any feedback.
constexpr int SettleRounds = 4;

uint64_t PortPair(uint32_t low, uint32_t high) {
  return uint64_t{high} << 32 | low;
}

uint64_t Bit(uint32_t pin) {
  return uint64_t{1} << pin;
}

}  // namespace

void PinBank::Reset(uint64_t smartPins) {
  smartPins_ = smartPins;
  for (SmartPin& pin : smart_) {
    pin = SmartPin();
    pin.SetEnabled(false, 0);
  }
  smartActive_ = smartDriving_ = smartLevels_ = enabled_ = 0;
  held_ = IdleHighLines;
  smartInput_ = held_;
  // The largest value stands for no event pending.
  nextEvent_ = UINT64_MAX;
  driven_ = 0;
  levels_ = 0;
  // Starting from the held levels keeps the first Update from reporting the idle high line as a
  // change.
  inputs_ = held_;
}

void PinBank::Hold(uint32_t pin, bool high) {
  held_ = (held_ & ~Bit(pin)) | (high ? Bit(pin) : 0);
}

void PinBank::Drive(uint32_t pin, std::optional<bool> level) {
  // No level releases the pin and clears its level bit too, so an old level can't linger.
  smartDriving_ = (smartDriving_ & ~Bit(pin)) | (level ? Bit(pin) : 0);
  smartLevels_ = (smartLevels_ & ~Bit(pin)) | (level.value_or(false) ? Bit(pin) : 0);
}

// The line levels: where a smart pin with a mode is set it drives or leaves the pin undriven,
// elsewhere DIR and OUT decide.
uint64_t PinBank::Lines(uint64_t dirs, uint64_t outs, uint64_t& driven) const {
  // For a smart pin with a mode, DIR does not drive the line; only the smart pin's own output
  // counts. Held levels show through just where nothing drives.
  driven = (dirs & ~smartActive_) | smartDriving_;
  const uint64_t levels = (outs & ~smartActive_) | (smartLevels_ & smartDriving_);
  return (levels & driven) | (held_ & ~driven);
}

void PinBank::NoteNextEvent() {
  nextEvent_ = UINT64_MAX;
  // Clearing the lowest set bit each time visits just the active pins, and the loop's test keeps
  // zero from __builtin_ctzll, whose result for it is undefined.
  for (uint64_t active = smartActive_; active != 0; active &= active - 1) {
    nextEvent_ = std::min(nextEvent_, smart_[__builtin_ctzll(active)].NextEvent());
  }
}

void PinBank::Touched(uint32_t pin, uint64_t clock) {
  const bool active = smart_[pin].Active();
  smartActive_ = (smartActive_ & ~Bit(pin)) | (active ? Bit(pin) : 0);
  // A pin that is no longer active gets no level, which releases whatever it drove before.
  // nextEvent_ is not refreshed here; Update does that.
  Drive(pin, active ? smart_[pin].Advance(clock, (smartInput_ >> pin & 1) != 0) : std::nullopt);
}

void PinBank::AdvanceSmartPins(uint64_t clock) {
  for (uint64_t active = smartActive_; active != 0; active &= active - 1) {
    const uint32_t pin = static_cast<uint32_t>(__builtin_ctzll(active));
    if (smart_[pin].NextEvent() <= clock) {
      Drive(pin, smart_[pin].Advance(clock, (smartInput_ >> pin & 1) != 0));
    }
  }
  NoteNextEvent();
}

uint64_t PinBank::Update(const Cog* cogs, uint32_t count, uint64_t clock) {
  uint64_t dirs = 0;
  uint64_t outs = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t dir = PortPair(cogs[i].Reg[Dira], cogs[i].Reg[Dirb]);
    dirs |= dir;
    // Each cog's OUT is masked by its own DIR before combining. If cog 0 drives a pin low and cog
    // 1 has OUT set but DIR clear, the pin stays low.
    outs |= dir & PortPair(cogs[i].Reg[Outa], cogs[i].Reg[Outb]);
  }
  // DIR acts as a smart pin's enable, so only the pins whose combined DIR bit differs from last
  // time are switched.
  const uint64_t toggled = (dirs & smartPins_) ^ enabled_;
  enabled_ = dirs & smartPins_;
  for (uint64_t pins = toggled; pins != 0; pins &= pins - 1) {
    const uint32_t pin = static_cast<uint32_t>(__builtin_ctzll(pins));
    smart_[pin].SetEnabled((enabled_ >> pin & 1) != 0, clock);
    Touched(pin, clock);
  }
  uint64_t driven = 0;
  uint64_t lines = Lines(dirs, outs, driven);
  for (int round = 0; round < SettleRounds; ++round) {
    // Only active smart pins whose line differs from what they last saw are advanced. Their new
    // output may move lines again, hence the repeat; a loop that never settles is cut off after
    // the last round.
    const uint64_t moved = (lines ^ smartInput_) & smartActive_;
    smartInput_ = lines;
    if (moved == 0) break;
    for (uint64_t pins = moved; pins != 0; pins &= pins - 1) {
      const uint32_t pin = static_cast<uint32_t>(__builtin_ctzll(pins));
      Drive(pin, smart_[pin].Advance(clock, (lines >> pin & 1) != 0));
    }
    lines = Lines(dirs, outs, driven);
  }
  // When the rounds run out, lines is newer than the stored input, so it is stored once more.
  smartInput_ = lines;
  NoteNextEvent();
  // Undriven pins count as low for the observer, even those held high from outside; driven tells
  // the two apart.
  const uint64_t levels = lines & driven;
  if (driven != driven_ || levels != levels_) {
    driven_ = driven;
    levels_ = levels;
    if (observer_ != nullptr) observer_->PinsChanged(clock, levels, driven);
  }
  uint64_t flags = 0;
  for (uint64_t active = smartActive_; active != 0; active &= active - 1) {
    const uint32_t pin = static_cast<uint32_t>(__builtin_ctzll(active));
    if (smart_[pin].InFlag()) flags |= Bit(pin);
  }
  // An active smart pin's input bit shows its IN flag instead of the line's level.
  const uint64_t inputs = (lines & ~smartActive_) | flags;
  const uint64_t changed = inputs ^ inputs_;
  inputs_ = inputs;
  return changed;
}

}  // namespace simulator
