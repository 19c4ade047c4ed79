// The cog's instruction cycle: fetch the decoded instruction (decoding it again only when its long
// has changed), test its condition, run it. The fast path serves a cog without prefixes, REP,
// SKIP, interrupts or waits; the full path handles those. A cog runs in the chip's clock order,
// but ahead of it through instructions that act on the cog alone.
#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

// Bit c * 2 + z of a condition tells whether the instruction runs with those flags.
inline bool ConditionMet(const Cog& cog, uint8_t condition) {
  return (condition >> (uint32_t{cog.C} << 1 | uint32_t{cog.Z}) & 1) != 0;
}

inline const Decoded& Cached(Decoded& code, uint32_t word) {
  if (code.Word != word) DecodeInto(word, code);
  return code;
}

const Decoded& FetchHub(Cog& cog, uint32_t pc) {
  ChipState& chip = *cog.Chip;
  cog.Pc = (pc + 4) & AddressMask;
  if (!chip.InHub(pc, 4)) return RunOffMemory();
  const uint32_t word = chip.HubLong(pc);
  if (pc & 3) {
    static thread_local Decoded unaligned;
    DecodeInto(word, unaligned);
    return unaligned;
  }
  return Cached(chip.HubCode[pc >> 2], word);
}

inline const Decoded& Fetch(Cog& cog) {
  const uint32_t pc = cog.Pc;
  cog.Here = pc;
  if (pc < LutStart) {
    cog.Pc = pc + 1;
    return Cached(cog.RegCode[pc], cog.Reg[pc]);
  }
  if (pc < HubStart) {
    cog.Pc = pc + 1;
    return Cached(cog.LutCode[pc - LutStart], cog.Lut[pc - LutStart]);
  }
  return FetchHub(cog, pc);
}

// _RET_: the instruction, then a return unless it branched.
void RunAndReturn(Cog& cog, const Decoded& code) {
  const uint32_t next = cog.Pc;
  code.Run(cog, code);
  if (cog.Pc != next || !cog.Running || (cog.Slow & SlowWaiting)) return;
  uint32_t saved = 0;
  if (Pop(cog, saved)) Jump(cog, saved);
}

inline void Execute(Cog& cog, const Decoded& code) {
  if (ConditionMet(cog, code.Condition)) {
    code.Run(cog, code);
  } else if (code.Condition == 0) {
    RunAndReturn(cog, code);
  }
  cog.Clock += 2;
}

// A REP block repeats when execution runs into its end.
void RepeatBlock(Cog& cog) {
  if (cog.RepLeft == 1) {
    cog.Slow &= ~SlowRep;
    return;
  }
  if (cog.RepLeft != 0) --cog.RepLeft;
  cog.Pc = cog.RepStart;
}

// Whether the next instruction of a SKIP pattern is skipped; SKIPF skips in no time in
// registers and lookup memory, SKIP (and SKIPF in hub memory) in 2 clocks.
bool Skipped(Cog& cog) {
  const bool skip = (cog.SkipPattern & 1) != 0;
  cog.SkipPattern >>= 1;
  if (cog.SkipPattern == 0) cog.Slow &= ~SlowSkip;
  if (!skip) return false;
  if (!cog.SkipFast || cog.Here >= HubStart) cog.Clock += 2;
  return true;
}

// The instruction as its prefixes change it.
void ApplyPrefixes(Cog& cog, Decoded& code) {
  const uint32_t prefix = cog.Prefix;
  if (prefix & PrefixAltI) {
    // The substituted fields decide what the word is, so the whole word is decoded again.
    uint32_t word = (cog.AltWord & 0xFFFC0000) | (code.Word & 0x3FFFF);
    if (prefix & PrefixAltD) word = (word & ~(0x1FFu << 9)) | cog.AltD << 9;
    if (prefix & PrefixAltS) word = (word & ~0x1FFu) | cog.AltS;
    DecodeInto(word, code);
  } else {
    if (prefix & PrefixAltD) code.D = code.R = static_cast<uint16_t>(cog.AltD);
    if (prefix & PrefixAltS) code.S = cog.AltS;
  }
  if (prefix & PrefixAltR) code.R = static_cast<uint16_t>(cog.AltR);
  if (prefix & PrefixAltN) code.Extra = static_cast<uint8_t>(cog.AltN);
  if (prefix & PrefixNextS) {
    code.S = cog.NextS;
    code.Flags |= SImmediate;
  }
  cog.Seen = prefix & PrefixOnce;
  if ((prefix & PrefixAugS) && (code.Flags & SImmediate) && !(prefix & PrefixNextS)) {
    code.S = cog.AugS | (code.S & 0x1FF);
    cog.Seen |= PrefixAugS;
  }
  if ((prefix & PrefixAugD) && (code.Flags & DImmediate)) {
    code.D = cog.AugD | (code.D & 0x1FF);
    cog.Seen |= PrefixAugD;
  }
  cog.Prefix = prefix & ~cog.Seen & ~PrefixOnce;
}

// Out of line: inlined, even this test changes how the compiler lays out the fast path.
[[gnu::noinline]] void CountRun(Cog& cog, const Decoded& code) {
  if (cog.CountWords ? code.Word == cog.CountedWord : cog.Here == cog.CountedAddress) {
    ++cog.CountedRuns;
  }
}

void SlowStep(Cog& cog) {
  if (cog.Slow & SlowWaiting) return ResumeWait(cog);
  const bool held = cog.Prefix != 0 || (cog.Slow & (SlowRep | SlowSkip));
  if ((cog.Slow & SlowInterrupts) && !held && TakeInterrupt(cog)) return;
  if ((cog.Slow & SlowRep) && cog.Pc == cog.RepEnd) RepeatBlock(cog);
  const Decoded& fetched = Fetch(cog);
  ++cog.Executed;
  if ((cog.Slow & SlowSkip) && Skipped(cog)) return;
  if (cog.Slow & SlowCounting) [[unlikely]]
    CountRun(cog, fetched);
  if (cog.Prefix == 0 || (fetched.Flags & Augment)) return Execute(cog, fetched);
  Decoded code = fetched;
  ApplyPrefixes(cog, code);
  Execute(cog, code);
  cog.Seen = 0;
  if (cog.Prefix == 0) cog.Slow &= ~SlowPrefix;
}

}  // namespace

void StepCog(Cog& cog) {
  if (cog.Slow) return SlowStep(cog);
  const Decoded& code = Fetch(cog);
  ++cog.Executed;
  Execute(cog, code);
}

// A cog may run ahead of the chip's clock order while its next instruction acts on the cog
// alone; prefixes that move registers could make it reach the pins.
bool MayRunAhead(Cog& cog) {
  constexpr uint32_t Moving = PrefixAltD | PrefixAltS | PrefixAltR | PrefixAltN | PrefixAltI;
  if ((cog.Slow & (SlowInterrupts | SlowWaiting)) || cog.LutShared || (cog.Prefix & Moving)) {
    return false;
  }
  uint32_t pc = cog.Pc;
  if ((cog.Slow & SlowRep) && pc == cog.RepEnd) pc = cog.RepStart;
  if (pc < LutStart) return !(Cached(cog.RegCode[pc], cog.Reg[pc]).Flags & InChipOrder);
  if (pc < HubStart) {
    const uint32_t at = pc - LutStart;
    return !(Cached(cog.LutCode[at], cog.Lut[at]).Flags & InChipOrder);
  }
  return false;
}

void RunCog(Cog& cog, const uint64_t& orderLimit, uint64_t endLimit) {
  while (cog.Running && cog.Clock < endLimit) {
    if (cog.Clock >= orderLimit && !MayRunAhead(cog)) return;
    StepCog(cog);
  }
}

}  // namespace simulator
