// The system counter (GETCT, WAITX, ADDCTn), the event instructions (POLLxxx, WAITxxx, Jxxx,
// JNxxx, SETSEn, SETPAT, COGATN) and the interrupt controls.
#include <iterator>
#include <vector>

#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

// Runs the instructions that read or spend clock time, test or arm events, and steer interrupts,
// each as a handler working on one cog's state. For polls, waits and event jumps one handler
// serves a whole family of names and finds its event in the decoded D field. The flags, targets
// and sources themselves are kept by shared event routines, so the handlers mostly decode operands
// and pass them on. EventHandlers publishes the table that ties names to handlers.
constexpr uint32_t EventMask = 15;
constexpr uint32_t NegatedEvent = 16;

// A range test, so it relies on the streamer's events being numbered without a gap from EventXmt
// to EventXrl.
bool Streamer(uint32_t event) {
  return event >= EventXmt && event <= EventXrl;
}

// The result is the low 32 bits of the cog's 64-bit clock, so it wraps to 0 after $FFFFFFFF.
void Getct(Cog& cog, const Decoded& code) {
  Result(cog, code, static_cast<uint32_t>(cog.Clock));
}

// Waiting just moves the cog's own clock forward; D = 0 adds nothing.
void Waitx(Cog& cog, const Decoded& code) {
  cog.Clock += DValue(cog, code);
}

template <uint32_t N>
void Addct(Cog& cog, const Decoded& code) {
  // The sum wraps at 32 bits like the count GETCT gives: $FFFFFFF0 + $20 sets the target $10.
  const uint32_t target = cog.Reg[code.D] + SValue(cog, code);
  SetCounterTarget(cog, N, target);
  Result(cog, code, target);
}

// POLLxxx and WAITxxx carry their event in D, bit 4 set for the waits.
void PollOrWait(Cog& cog, const Decoded& code) {
  // A D field of $12 gives event 2 with bit 4 set, so it waits; $02 polls the same event.
  const uint32_t event = code.D & EventMask;
  if (!(code.D & NegatedEvent)) {
    const bool flagged = TakeEvent(cog, event);
    SetCZ(cog, code, flagged, flagged);
    return;
  }
  // Polls have returned by now, so only a wait on a streamer event faults.
  if (Streamer(event)) return Fail(cog, "not simulated: the streamer's events");
  WaitForEvent(cog, code.Flags, event);
}

// Jxxx S jumps when the event is flagged, JNxxx when it is not; both clear the flag.
void EventJump(Cog& cog, const Decoded& code) {
  const uint32_t target = BranchTarget(cog, code);
  const bool flagged = TakeEvent(cog, code.D & EventMask);
  // Jumps when the flag and bit 4 differ: with a D field of $11, event 1 unflagged gives false
  // against true, and the jump is taken.
  if (flagged != ((code.D & NegatedEvent) != 0)) Jump(cog, target);
}

template <uint32_t N>
void Setse(Cog& cog, const Decoded& code) {
  SetSelectableEvent(cog, N, DValue(cog, code));
}

void Setpat(Cog& cog, const Decoded& code) {
  SetPattern(cog, DValue(cog, code), SValue(cog, code));
}

// Bit n of D selects cog n, so %0101 signals cogs 0 and 2. Bits beyond the version's cog count are
// ignored, stopped cogs are skipped, and the event carries the sender's clock.
void Cogatn(Cog& cog, const Decoded& code) {
  const uint32_t cogs = DValue(cog, code);
  for (uint32_t n = 0; n < cog.Chip->Version.Cogs; ++n) {
    Cog& other = cog.Chip->Cogs[n];
    if ((cogs >> n & 1) && other.Running) SignalEvent(other, EventAtn, cog.Clock);
  }
}

template <uint32_t N>
void Setint(Cog& cog, const Decoded& code) {
  // Only the low four bits count, so D = 17 selects event 1.
  const uint32_t event = DValue(cog, code) & EventMask;
  if (Streamer(event)) return Fail(cog, "not simulated: the streamer's events");
  SetInterruptSource(cog, N, event);
}

// ALLOWI, STALLI, TRGINTn, NIXINTn: D holds the operation ($20 .. $27).
void InterruptControl(Cog& cog, const Decoded& code) {
  // $23 gives 3 and sets pending bit 1 (INT2); $26 gives 6 and clears that same bit.
  const uint32_t operation = code.D & 7;
  if (operation == 0) cog.IntStalled = false;
  if (operation == 1) cog.IntStalled = true;
  if (operation >= 2 && operation <= 4) cog.IntPending |= 1u << (operation - 2);
  if (operation >= 5) cog.IntPending &= ~(1u << (operation - 5));
  // Comes last so that it sees the new stall and pending bits.
  UpdateInterruptState(cog);
}

// GETINT D: the sources of INT1..INT3 in bits 3-0, 7-4, 11-8, the pending interrupts in bits
// 18-16, those in service in bits 22-20, STALLI in bit 24; C = one is in service, Z = one is
// pending. With an immediate D only the flags are written.
void Getint(Cog& cog, const Decoded& code) {
  // Sources 1, 2 and 0 with only INT1 pending give $00010021. SETINTn masks its source to four
  // bits, which keeps the neighbouring fields apart.
  const uint32_t value = cog.IntSource[0] | cog.IntSource[1] << 4 | cog.IntSource[2] << 8 |
                         cog.IntPending << 16 | cog.IntActive << 20 |
                         uint32_t{cog.IntStalled} << 24;
  SetCZ(cog, code, cog.IntActive != 0, cog.IntPending != 0);
  if (!(code.Flags & DImmediate)) Result(cog, code, value);
}

// Names only: a name's position is not passed to PollOrWait, which reads the event from the D
// field. QMT has a poll but no wait.
constexpr const char* PollWaitNames[] = {
    "POLLINT", "POLLCT1", "POLLCT2", "POLLCT3", "POLLSE1", "POLLSE2", "POLLSE3", "POLLSE4",
    "POLLPAT", "POLLFBW", "POLLXMT", "POLLXFI", "POLLXRO", "POLLXRL", "POLLATN", "POLLQMT",
    "WAITINT", "WAITCT1", "WAITCT2", "WAITCT3", "WAITSE1", "WAITSE2", "WAITSE3", "WAITSE4",
    "WAITPAT", "WAITFBW", "WAITXMT", "WAITXFI", "WAITXRO", "WAITXRL", "WAITATN",
};
constexpr const char* EventJumpNames[] = {
    "JINT",  "JCT1",  "JCT2",  "JCT3",  "JSE1",  "JSE2",  "JSE3",  "JSE4",
    "JPAT",  "JFBW",  "JXMT",  "JXFI",  "JXRO",  "JXRL",  "JATN",  "JQMT",
    "JNINT", "JNCT1", "JNCT2", "JNCT3", "JNSE1", "JNSE2", "JNSE3", "JNSE4",
    "JNPAT", "JNFBW", "JNXMT", "JNXFI", "JNXRO", "JNXRL", "JNATN", "JNQMT",
};
constexpr const char* InterruptControlNames[] = {
    "ALLOWI", "STALLI", "TRGINT1", "TRGINT2", "TRGINT3", "NIXINT1", "NIXINT2", "NIXINT3",
};

constexpr NamedHandler Fixed[] = {
    {"GETCT", InstructionForm::Plain, Getct},
    {"WAITX", InstructionForm::Plain, Waitx},
    {"ADDCT1", InstructionForm::Plain, Addct<1>},
    {"ADDCT2", InstructionForm::Plain, Addct<2>},
    {"ADDCT3", InstructionForm::Plain, Addct<3>},
    {"SETSE1", InstructionForm::Plain, Setse<1>, Reach::Chip},
    {"SETSE2", InstructionForm::Plain, Setse<2>, Reach::Chip},
    {"SETSE3", InstructionForm::Plain, Setse<3>, Reach::Chip},
    {"SETSE4", InstructionForm::Plain, Setse<4>, Reach::Chip},
    {"SETPAT", InstructionForm::Plain, Setpat, Reach::Chip},
    {"COGATN", InstructionForm::Plain, Cogatn, Reach::Chip},
    {"SETINT1", InstructionForm::Plain, Setint<1>, Reach::Chip},
    {"SETINT2", InstructionForm::Plain, Setint<2>, Reach::Chip},
    {"SETINT3", InstructionForm::Plain, Setint<3>, Reach::Chip},
    {"GETINT", InstructionForm::Plain, Getint, Reach::Chip},
};

std::vector<NamedHandler> BuildHandlers() {
  std::vector<NamedHandler> handlers(std::begin(Fixed), std::end(Fixed));
  for (const char* name : PollWaitNames)
    handlers.push_back({name, InstructionForm::Plain, PollOrWait, Reach::Chip});
  for (const char* name : EventJumpNames)
    handlers.push_back({name, InstructionForm::Plain, EventJump, Reach::Chip});
  for (const char* name : InterruptControlNames) {
    handlers.push_back({name, InstructionForm::Plain, InterruptControl, Reach::Chip});
  }
  return handlers;
}

}  // namespace

std::span<const NamedHandler> EventHandlers() {
  // Built on the first call and kept, because the returned span does not own its elements.
  static const std::vector<NamedHandler> handlers = BuildHandlers();
  return handlers;
}

}  // namespace simulator
