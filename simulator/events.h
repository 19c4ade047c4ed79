// Events and interrupts of a cog: the CT events of the system counter, the selectable and pattern
// events of the pins, attention from other cogs, the waits for them, and the three interrupts
// they trigger.
#pragma once

#include <cstdint>

#include "simulator/cog.h"

namespace simulator {

struct ChipState;

// The first clock after after at which the counter's low 32 bits equal target.
uint64_t NextCounterMatch(uint64_t after, uint32_t target);

// Recomputes the pins at clock; cogs see the new INA/INB and their pin events.
void UpdatePins(ChipState& chip, uint64_t clock);

// Clears the cog's events and interrupts (a cog start at clock).
void ResetEvents(Cog& cog, uint64_t clock);
// Flags the CT events that have occurred up to the cog's clock.
void UpdateCounterEvents(Cog& cog);
// Whether event is flagged at the cog's clock; the flag is cleared.
bool TakeEvent(Cog& cog, uint32_t event);
// Event occurs for cog at clock (caused by another cog, a pin or the cog itself).
void SignalEvent(Cog& cog, uint32_t event, uint64_t clock);
// ADDCTn: a new target for CT event n (1..3).
void SetCounterTarget(Cog& cog, uint32_t n, uint32_t target);
// SETSEn (1..4) and SETPAT; false after a fault.
bool SetSelectableEvent(Cog& cog, uint32_t n, uint32_t mode);
void SetPattern(Cog& cog, uint32_t mask, uint32_t match);

// WAITxxx: waits for event; a SETQ before it gives a timeout. C and Z (as the instruction's
// effects ask) tell whether the wait timed out.
void WaitForEvent(Cog& cog, uint8_t flags, uint32_t event);
// Goes on with a cog whose wait may have ended.
void ResumeWait(Cog& cog);

// Interrupts: SETINTn (1..3) and the other interrupt controls.
void SetInterruptSource(Cog& cog, uint32_t n, uint32_t event);
void UpdateInterruptState(Cog& cog);
// Enters the highest interrupt that may be taken now; false when none is.
bool TakeInterrupt(Cog& cog);
// RETIn/RESIn: the CALLD through IRETn that ends interrupt n's service.
void EndInterrupt(Cog& cog, uint32_t iretRegister);

}  // namespace simulator
