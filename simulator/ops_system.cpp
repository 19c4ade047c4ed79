// Cogs (COGINIT, COGSTOP, COGID), locks, the prefixes AUGS, AUGD, SETQ, SETQ2, HUBSET, GETRND,
// lookup sharing, NOP, and the instructions of hardware the simulator does not model.
#include "simulator/cog_support.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

constexpr uint32_t CogNumberMask = 15;
constexpr uint32_t AnyFreeCog = 0x10;
constexpr uint32_t HubExecution = 0x20;
// A cog started in cog execution loads its 496 registers first, one a clock; one started in
// hub execution waits for its FIFO.
constexpr uint64_t LoadingStart = 500;
constexpr uint64_t HubStartDelay = 16;
constexpr uint32_t ClockModeGroup = 0x0;
constexpr uint32_t FilterGroupFirst = 0x2;
constexpr uint32_t FilterGroupLast = 0x7;
// The clock mode of the 80 MHz the chip runs at: a crystal with the PLL at x4.
constexpr uint32_t RunningClockMode = 0x6D;

Cog* FreeCog(ChipState& chip) {
  for (uint32_t n = 0; n < chip.Version.Cogs; ++n) {
    if (!chip.Cogs[n].Running) return &chip.Cogs[n];
  }
  return nullptr;
}

Cog* NumberedCog(Cog& cog, uint32_t number) {
  ChipState& chip = *cog.Chip;
  if (number < chip.Version.Cogs) return &chip.Cogs[number];
  Fail(cog, "no cog " + std::to_string(number) + " on hardware version " +
                std::string(1, chip.Version.Letter));
  return nullptr;
}

// COGINIT D, S: starts cog D[3:0], or with D[4] the lowest-numbered free one (its number into a
// register D; C = 1 when none was free). D[5] = 0: the cog loads 496 longs from hub S into its
// registers and runs from register 0; D[5] = 1: it runs hub code at S with its registers
// cleared. PTRB = S, PTRA = the value of a SETQ before.
void Coginit(Cog& cog, const Decoded& code) {
  const uint32_t d = DValue(cog, code);
  const uint32_t s = SValue(cog, code) & AddressMask;
  const uint32_t ptra = (cog.Seen & PrefixSetq) ? cog.Q : 0;
  ChipState& chip = *cog.Chip;
  Cog* target = (d & AnyFreeCog) ? FreeCog(chip) : NumberedCog(cog, d & CogNumberMask);
  if (target == nullptr) {
    if (d & AnyFreeCog) SetC(cog, code, true);
    return;
  }
  SetC(cog, code, false);
  if ((d & AnyFreeCog) && !(code.Flags & DImmediate)) WriteRegister(cog, code.D, target->Id);
  const bool hub = (d & HubExecution) != 0;
  if (!hub && !CheckHub(cog, s, LoadedRegisters * 4)) return;
  for (uint32_t i = 0; i < LoadedRegisters; ++i) target->Reg[i] = hub ? 0 : chip.HubLong(s + 4 * i);
  // The cog that starts itself goes on from the start clock, without this instruction's 2.
  const uint64_t start =
      cog.Clock + (hub ? HubStartDelay : LoadingStart) - (target == &cog ? 2 : 0);
  chip.StartCog(*target, start, hub ? s : 0, ptra, s);
}

void Cogstop(Cog& cog, const Decoded& code) {
  if (Cog* target = NumberedCog(cog, DValue(cog, code) & CogNumberMask)) {
    cog.Chip->StopCog(*target, cog.Clock);
  }
}

// COGID D: the cog's number into D; with WC, C = whether cog D[3:0] runs.
void Cogid(Cog& cog, const Decoded& code) {
  if (code.Flags & WriteC) {
    const uint32_t number = DValue(cog, code) & CogNumberMask;
    cog.C = number < cog.Chip->Version.Cogs && cog.Chip->Cogs[number].Running;
  } else if (!(code.Flags & DImmediate)) {
    Result(cog, code, cog.Id);
  }
}

// LOCKNEW D: the lowest free lock into D, C = 0; C = 1 when none is free.
void Locknew(Cog& cog, const Decoded& code) {
  ChipState& chip = *cog.Chip;
  for (uint32_t n = 0; n < LockCount; ++n) {
    if (chip.LockAllocated[n]) continue;
    chip.LockAllocated[n] = true;
    chip.LockSet[n] = false;
    SetC(cog, code, false);
    return Result(cog, code, n);
  }
  SetC(cog, code, true);
}

void Lockret(Cog& cog, const Decoded& code) {
  const uint32_t n = DValue(cog, code) & (LockCount - 1);
  cog.Chip->LockAllocated[n] = false;
  cog.Chip->LockSet[n] = false;
}

// LOCKSET/LOCKCLR: C = the lock's state before.
template <bool Set>
void LockWrite(Cog& cog, const Decoded& code) {
  bool& lock = cog.Chip->LockSet[DValue(cog, code) & (LockCount - 1)];
  SetC(cog, code, lock);
  lock = Set;
}

void Augs(Cog& cog, const Decoded& code) {
  cog.AugS = code.S;
  cog.Prefix |= PrefixAugS;
  cog.Slow |= SlowPrefix;
}

void Augd(Cog& cog, const Decoded& code) {
  cog.AugD = code.S;
  cog.Prefix |= PrefixAugD;
  cog.Slow |= SlowPrefix;
}

template <uint32_t Kind>
void Setq(Cog& cog, const Decoded& code) {
  cog.Q = DValue(cog, code);
  cog.Prefix = (cog.Prefix & ~(PrefixSetq | PrefixSetq2)) | Kind;
  cog.Slow |= SlowPrefix;
}

// HUBSET D: D[31:28] selects what is set. Group 0 sets the clock mode D[7:0], of which the
// simulated chip takes only its own 80 MHz mode; groups 2-7 set up the pins' input filters,
// which the simulated pins do without.
void Hubset(Cog& cog, const Decoded& code) {
  const uint32_t d = DValue(cog, code);
  const uint32_t group = d >> 28;
  if (group == ClockModeGroup && (d & 0xFF) == RunningClockMode) return;
  if (group >= FilterGroupFirst && group <= FilterGroupLast) return;
  if (group == ClockModeGroup) {
    return Fail(cog, "not simulated: clock mode " + Hex(d & 0xFF, 2) +
                         " (the simulated chip runs at 80 MHz)");
  }
  Fail(cog, "not simulated: HUBSET " + Hex(d, 8));
}

// GETRND D: a random long into D; C and Z its bits 31 and 30. GETRND with only an effect
// writes only the flags.
void Getrnd(Cog& cog, const Decoded& code) {
  const uint32_t value = RandomLong(cog);
  SetCZ(cog, code, Msb(value), (value >> 30 & 1) != 0);
  if (!(code.Flags & DImmediate)) Result(cog, code, value);
}

void Setluts(Cog& cog, const Decoded& code) {
  cog.LutShared = (DValue(cog, code) & 1) != 0;
}

void Nop(Cog&, const Decoded&) {}

// XINIT #0, #0 (XSTOP) stops a streamer that never runs here; every other streamer use faults.
void Xinit(Cog& cog, const Decoded& code) {
  const bool stop =
      (code.Flags & DImmediate) && (code.Flags & SImmediate) && code.D == 0 && code.S == 0;
  if (!stop) Fail(cog, "not simulated: the streamer");
}

void NoStreamer(Cog& cog, const Decoded&) {
  Fail(cog, "not simulated: the streamer");
}

void NoDacs(Cog& cog, const Decoded&) {
  Fail(cog, "not simulated: the pins' DACs");
}

void NoColourSpace(Cog& cog, const Decoded&) {
  Fail(cog, "not simulated: the colour space converter");
}

void NoDebug(Cog& cog, const Decoded&) {
  Fail(cog, "not simulated: the debug interrupt");
}

constexpr NamedHandler Handlers[] = {
    {"COGINIT", InstructionForm::Plain, Coginit, Reach::Chip},
    {"COGSTOP", InstructionForm::Plain, Cogstop, Reach::Chip},
    {"COGID", InstructionForm::Plain, Cogid, Reach::Chip},
    {"LOCKNEW", InstructionForm::Plain, Locknew, Reach::Chip},
    {"LOCKRET", InstructionForm::Plain, Lockret, Reach::Chip},
    {"LOCKSET", InstructionForm::Plain, LockWrite<true>, Reach::Chip},
    {"LOCKCLR", InstructionForm::Plain, LockWrite<false>, Reach::Chip},
    {"AUGS", InstructionForm::Plain, Augs},
    {"AUGD", InstructionForm::Plain, Augd},
    {"SETQ", InstructionForm::Plain, Setq<PrefixSetq>},
    {"SETQ2", InstructionForm::Plain, Setq<PrefixSetq2>},
    {"HUBSET", InstructionForm::Plain, Hubset, Reach::Chip},
    {"GETRND", InstructionForm::Plain, Getrnd},
    {"SETLUTS", InstructionForm::Plain, Setluts, Reach::Chip},
    {"NOP", InstructionForm::Plain, Nop},
    {"XINIT", InstructionForm::Plain, Xinit, Reach::Chip},
    {"XZERO", InstructionForm::Plain, NoStreamer, Reach::Chip},
    {"XCONT", InstructionForm::Plain, NoStreamer, Reach::Chip},
    {"SETXFRQ", InstructionForm::Plain, NoStreamer, Reach::Chip},
    {"GETXACC", InstructionForm::Plain, NoStreamer, Reach::Chip},
    {"SETDACS", InstructionForm::Plain, NoDacs, Reach::Chip},
    {"SETCY", InstructionForm::Plain, NoColourSpace, Reach::Chip},
    {"SETCI", InstructionForm::Plain, NoColourSpace, Reach::Chip},
    {"SETCQ", InstructionForm::Plain, NoColourSpace, Reach::Chip},
    {"SETCFRQ", InstructionForm::Plain, NoColourSpace, Reach::Chip},
    {"SETCMOD", InstructionForm::Plain, NoColourSpace, Reach::Chip},
    {"BRK", InstructionForm::Plain, NoDebug, Reach::Chip},
};

}  // namespace

std::span<const NamedHandler> SystemHandlers() {
  return Handlers;
}

}  // namespace simulator
