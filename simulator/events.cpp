/*
 * Tracks a cog's events, the waits on them and the interrupts they raise. Pin changes are pushed
 * by UpdatePins through SignalEvent, while counter matches are precomputed clocks in CtFire that
 * are folded in when the cog next looks. Both set a bit in EventFlags, which polls and waits
 * consume, and one in EventOccurred, which interrupts consume, so neither side takes the other's
 * event. WaitForEvent parks the cog when nothing is flagged yet, and ResumeWait then ends the wait
 * or parks it again.
 */
#include "simulator/events.h"

#include <algorithm>

#include "simulator/chip_state.h"
#include "simulator/cog_support.h"

namespace simulator {

namespace {

constexpr uint64_t CounterWrap = uint64_t{1} << 32;
constexpr uint32_t CtEvents = 3;
constexpr uint32_t SeEvents = 4;
constexpr uint32_t Interrupts = 3;
constexpr uint32_t NoSource = 0;

// SETSEn modes (value bits 8-6) of the IN of the pin in bits 5-0.
enum SeKind : uint32_t { SeOff, SeRise, SeFall, SeChange, SeLow, SeHigh };

constexpr uint32_t Bit(uint32_t event) {
  return uint32_t{1} << event;
}

SeKind KindOf(uint32_t mode) {
  return static_cast<SeKind>(mode >> 6 & 7);
}

bool PinIn(const Cog& cog, uint32_t pin) {
  const uint32_t port = pin < 32 ? cog.Reg[Ina] : cog.Reg[Inb];
  return (port >> (pin & 31) & 1) != 0;
}

bool LevelHolds(const Cog& cog, uint32_t mode) {
  const SeKind kind = KindOf(mode);
  if (kind != SeLow && kind != SeHigh) return false;
  return PinIn(cog, mode & 63) == (kind == SeHigh);
}

// PatMatch holds no bits outside PatMask, so comparing the masked inputs is enough; PatNotEqual
// then inverts the answer.
bool PatternMatches(const Cog& cog) {
  const uint64_t in = uint64_t{cog.Reg[Inb]} << 32 | cog.Reg[Ina];
  return ((in & cog.PatMask) == cog.PatMatch) != cog.PatNotEqual;
}

// Level events hold as long as their pin's level does.
void UpdateLevelEvents(Cog& cog) {
  for (uint32_t n = 0; n < SeEvents; ++n) {
    // EventOccurred is left alone, so polling a pin held at its level raises no interrupt.
    if (LevelHolds(cog, cog.SeMode[n])) cog.EventFlags |= Bit(EventSe1 + n);
  }
}

// An interrupt whose source has occurred becomes pending, and flags the INT event.
void UpdatePendingInterrupts(Cog& cog) {
  for (uint32_t n = 0; n < Interrupts; ++n) {
    const uint32_t source = cog.IntSource[n];
    if (source == NoSource || !(cog.EventOccurred & Bit(source))) continue;
    cog.EventOccurred &= ~Bit(source);
    cog.IntPending |= Bit(n);
    cog.EventFlags |= Bit(EventInt);
  }
}

// The clock at which a waited-for event occurs by the counter alone, or Never.
uint64_t EventClock(const Cog& cog, uint32_t event) {
  if (event >= EventCt1 && event < EventCt1 + CtEvents) return cog.CtFire[event - EventCt1];
  // Other events arrive through SignalEvent, which wakes the cog, so they give no clock. A wait
  // for INT can end at the earliest counter match among the interrupt sources.
  if (event != EventInt) return Never;
  uint64_t clock = Never;
  for (uint32_t n = 0; n < Interrupts; ++n) {
    const uint32_t source = cog.IntSource[n];
    if (source >= EventCt1 && source < EventCt1 + CtEvents) {
      clock = std::min(clock, cog.CtFire[source - EventCt1]);
    }
  }
  return clock;
}

// Whether the event waited for is flagged (WAITINT: an interrupt is pending); clears it.
bool WaitOver(Cog& cog, uint32_t event) {
  UpdateCounterEvents(cog);
  UpdatePendingInterrupts(cog);
  // IntPending is kept, so the interrupt that ended the wait can still be taken afterwards.
  if (event == EventInt && cog.IntPending != 0) {
    cog.EventFlags &= ~Bit(EventInt);
    return true;
  }
  return TakeEvent(cog, event);
}

void EndWait(Cog& cog, bool timedOut) {
  if (cog.WaitFlags & WriteC) cog.C = timedOut;
  if (cog.WaitFlags & WriteZ) cog.Z = timedOut;
  cog.Slow &= ~SlowWaiting;
}

// Parks the cog until its wait may end: it runs again at clock (Never: when an event wakes it).
void Park(Cog& cog, uint64_t clock) {
  cog.Slow |= SlowWaiting;
  cog.Clock = clock;
}

void PinEventsOf(Cog& cog, uint64_t changed, uint64_t clock) {
  for (uint32_t n = 0; n < SeEvents; ++n) {
    const uint32_t mode = cog.SeMode[n];
    const SeKind kind = KindOf(mode);
    if (kind == SeOff) continue;
    const uint32_t pin = mode & 63;
    const bool level = PinIn(cog, pin);
    const bool edge = (changed >> pin & 1) != 0;
    const bool occurs = (kind == SeRise && edge && level) || (kind == SeFall && edge && !level) ||
                        (kind == SeChange && edge) || LevelHolds(cog, mode);
    if (occurs) SignalEvent(cog, EventSe1 + n, clock);
  }
  if (!cog.PatActive) return;
  const bool matches = PatternMatches(cog);
  // PAT fires on the change from no match to match; PatHeld keeps it from firing again at further
  // pin changes while the match lasts.
  if (matches && !cog.PatHeld) SignalEvent(cog, EventPat, clock);
  cog.PatHeld = matches;
}

}  // namespace

uint64_t NextCounterMatch(uint64_t after, uint32_t target) {
  // The match is strictly later than after: from 0x1_0000_0005, target 9 gives 0x1_0000_0009, but
  // target 5 gives 0x2_0000_0005, a whole wrap on.
  uint64_t clock = (after & ~(CounterWrap - 1)) | target;
  if (clock <= after) clock += CounterWrap;
  return clock;
}

void UpdatePins(ChipState& chip, uint64_t clock) {
  const uint64_t changed = chip.Pins.Update(chip.Cogs.get(), chip.Version.Cogs, clock);
  // Done before the early return, because the next pin event limits the run even when no input
  // changed.
  chip.RunLimit = std::min(chip.RunLimit, chip.Pins.NextEvent());
  if (changed == 0) return;
  const uint32_t ina = static_cast<uint32_t>(chip.Pins.Inputs());
  const uint32_t inb = static_cast<uint32_t>(chip.Pins.Inputs() >> 32);
  for (uint32_t i = 0; i < chip.Version.Cogs; ++i) {
    Cog& cog = chip.Cogs[i];
    // PinEventsOf reads levels from these registers, so they must be current first; stopped cogs
    // get them too but receive no events.
    cog.Reg[Ina] = ina;
    cog.Reg[Inb] = inb;
    if (cog.Running) PinEventsOf(cog, changed, clock);
  }
}

void ResetEvents(Cog& cog, uint64_t clock) {
  cog.EventFlags = 0;
  cog.EventOccurred = 0;
  for (uint32_t n = 0; n < CtEvents; ++n) {
    cog.CtTarget[n] = 0;
    cog.CtFire[n] = NextCounterMatch(clock, 0);
  }
  std::fill(std::begin(cog.SeMode), std::end(cog.SeMode), 0);
  cog.PatActive = false;
  cog.PatHeld = false;
  std::fill(std::begin(cog.IntSource), std::end(cog.IntSource), NoSource);
  cog.IntPending = 0;
  cog.IntActive = 0;
  cog.IntStalled = false;
  cog.WaitTimeout = Never;
}

void UpdateCounterEvents(Cog& cog) {
  for (uint32_t n = 0; n < CtEvents; ++n) {
    if (cog.Clock < cog.CtFire[n]) continue;
    cog.EventFlags |= Bit(EventCt1 + n);
    cog.EventOccurred |= Bit(EventCt1 + n);
    // Moves CtFire past Clock however many wraps went by: at CtFire + 2^32 + 5 the factor is 1 + 1
    // = 2. Several missed matches leave one flag.
    cog.CtFire[n] += ((cog.Clock - cog.CtFire[n]) / CounterWrap + 1) * CounterWrap;
  }
}

bool TakeEvent(Cog& cog, uint32_t event) {
  UpdateCounterEvents(cog);
  UpdateLevelEvents(cog);
  const bool flagged = (cog.EventFlags & Bit(event)) != 0;
  // Reading consumes the flag, though a level event is set again by the next call while its pin
  // holds.
  cog.EventFlags &= ~Bit(event);
  return flagged;
}

void SignalEvent(Cog& cog, uint32_t event, uint64_t clock) {
  cog.EventFlags |= Bit(event);
  cog.EventOccurred |= Bit(event);
  if (!(cog.Slow & SlowWaiting)) return;
  bool wakes = cog.WaitEvent == event;
  for (uint32_t n = 0; n < Interrupts; ++n) {
    wakes = wakes || (cog.WaitEvent == EventInt && cog.IntSource[n] == event);
  }
  // The waiting cog sees an event of another cog or a pin one clock later.
  if (wakes) cog.Chip->Wake(cog, clock + 1);
}

void SetCounterTarget(Cog& cog, uint32_t n, uint32_t target) {
  cog.CtTarget[n - 1] = target;
  cog.CtFire[n - 1] = NextCounterMatch(cog.Clock, target);
  // Occurrences of the old target are dropped, so they cannot end a wait or raise an interrupt on
  // behalf of the new one.
  cog.EventFlags &= ~Bit(EventCt1 + n - 1);
  cog.EventOccurred &= ~Bit(EventCt1 + n - 1);
}

bool SetSelectableEvent(Cog& cog, uint32_t n, uint32_t mode) {
  if (KindOf(mode) > SeHigh) {
    Fail(cog, "not simulated: selectable event mode " + Hex(mode >> 6 & 7, 1));
    return false;
  }
  cog.SeMode[n - 1] = mode & 0x1FF;
  cog.EventFlags &= ~Bit(EventSe1 + n - 1);
  cog.EventOccurred &= ~Bit(EventSe1 + n - 1);
  return true;
}

void SetPattern(Cog& cog, uint32_t mask, uint32_t match) {
  const uint32_t shift = cog.C ? 32 : 0;
  cog.PatMask = uint64_t{mask} << shift;
  cog.PatMatch = uint64_t{match & mask} << shift;
  cog.PatNotEqual = cog.Z;
  cog.PatActive = true;
  // A pattern that already matches counts as an event at once; PatHeld stops the next pin change
  // from signalling it again.
  cog.PatHeld = PatternMatches(cog);
  cog.EventFlags &= ~Bit(EventPat);
  if (cog.PatHeld) SignalEvent(cog, EventPat, cog.Clock);
}

void WaitForEvent(Cog& cog, uint8_t flags, uint32_t event) {
  cog.WaitFlags = flags;
  cog.WaitEvent = event;
  // A Q equal to the current counter value times out a full 2^32 clocks later, not at once.
  cog.WaitTimeout = (cog.Seen & PrefixSetq) ? NextCounterMatch(cog.Clock, cog.Q) : Never;
  if (WaitOver(cog, event)) return EndWait(cog, false);
  const uint64_t at = std::min(EventClock(cog, event), cog.WaitTimeout);
  // The instruction's 2 clocks follow the end of the wait.
  Park(cog, at == Never ? Never - 2 : at - 2);
}

void ResumeWait(Cog& cog) {
  // The event is tested first, so one that arrives at the timeout clock does not count as a
  // timeout.
  if (WaitOver(cog, cog.WaitEvent)) {
    EndWait(cog, false);
  } else if (cog.Clock >= cog.WaitTimeout) {
    EndWait(cog, true);
  } else {
    Park(cog, std::min(EventClock(cog, cog.WaitEvent), cog.WaitTimeout));
    return;
  }
  cog.Clock += 2;
}

void SetInterruptSource(Cog& cog, uint32_t n, uint32_t event) {
  cog.IntSource[n - 1] = event;
  // An occurrence from before the source was chosen must not trigger the interrupt.
  if (event != NoSource) cog.EventOccurred &= ~Bit(event);
  UpdateInterruptState(cog);
}

void UpdateInterruptState(Cog& cog) {
  // A pending interrupt keeps SlowInterrupts set even after its source is turned off.
  const bool armed = cog.IntPending != 0 || cog.IntSource[0] != NoSource ||
                     cog.IntSource[1] != NoSource || cog.IntSource[2] != NoSource;
  if (armed) {
    cog.Slow |= SlowInterrupts;
  } else {
    cog.Slow &= ~SlowInterrupts;
  }
}

bool TakeInterrupt(Cog& cog) {
  UpdateCounterEvents(cog);
  UpdatePendingInterrupts(cog);
  if (cog.IntPending == 0 || cog.IntStalled) return false;
  for (uint32_t n = 0; n < Interrupts; ++n) {
    // INT1 comes first; a level in service holds off itself and the levels below it.
    if (cog.IntActive & ((Bit(n) << 1) - 1)) return false;
    if (!(cog.IntPending & Bit(n))) continue;
    cog.IntPending &= ~Bit(n);
    cog.IntActive |= Bit(n);
    // The jump and return registers come in pairs, two lower for each level, with the return
    // address one above the jump address. It is saved before Jump redirects the cog.
    const uint32_t ijmp = Ijmp1 - 2 * n;
    cog.Reg[ijmp + 1] = ReturnAddress(cog);
    Jump(cog, cog.Reg[ijmp]);
    cog.Clock += 2;
    UpdateInterruptState(cog);
    return true;
  }
  return false;
}

void EndInterrupt(Cog& cog, uint32_t iretRegister) {
  for (uint32_t n = 0; n < Interrupts; ++n) {
    // Uses the same spacing of two as TakeInterrupt; a register that belongs to no level changes
    // nothing.
    if (iretRegister == Iret1 - 2 * n) cog.IntActive &= ~Bit(n);
  }
}

}  // namespace simulator
