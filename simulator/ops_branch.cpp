// Jumps, calls and returns through the hardware stack, hub stacks (PTRA, PTRB) and registers
// (CALLD), the decrement/increment/test jumps, LOC, REP blocks and SKIP patterns.
#include "simulator/cog_support.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

constexpr uint32_t PointerRegisters = Pa;  // W 0..3: PA, PB, PTRA, PTRB

void JmpAddress(Cog& cog, const Decoded& code) {
  Jump(cog, AddressTarget(cog, code));
}

// JMP D: C and Z come from D as the effects ask.
void JmpRegister(Cog& cog, const Decoded& code) {
  ReturnTo(cog, code, cog.Reg[code.D]);
}

void CallAddress(Cog& cog, const Decoded& code) {
  if (Push(cog, ReturnAddress(cog))) Jump(cog, AddressTarget(cog, code));
}

void CallRegister(Cog& cog, const Decoded& code) {
  const uint32_t target = cog.Reg[code.D];
  if (Push(cog, ReturnAddress(cog))) ReturnTo(cog, code, target);
}

// CALLA/CALLB push the return address on the hub stack at PTRA/PTRB, which moves up.
template <uint32_t Pointer>
bool PushHub(Cog& cog) {
  const uint32_t address = cog.Reg[Pointer] & AddressMask;
  if (!CheckHub(cog, address, 4)) return false;
  cog.Clock += HubWriteExtra + HubWait(cog, address);
  WriteHub(cog, address, ReturnAddress(cog), 4);
  cog.Reg[Pointer] += 4;
  return true;
}

template <uint32_t Pointer>
void CallHubAddress(Cog& cog, const Decoded& code) {
  const uint32_t target = AddressTarget(cog, code);
  if (PushHub<Pointer>(cog)) Jump(cog, target);
}

template <uint32_t Pointer>
void CallHubRegister(Cog& cog, const Decoded& code) {
  const uint32_t target = cog.Reg[code.D];
  if (PushHub<Pointer>(cog)) ReturnTo(cog, code, target);
}

template <uint32_t Pointer>
void ReturnHub(Cog& cog, const Decoded& code) {
  const uint32_t address = (cog.Reg[Pointer] - 4) & AddressMask;
  if (!CheckHub(cog, address, 4)) return;
  cog.Clock += HubReadExtra + HubWait(cog, address);
  cog.Reg[Pointer] -= 4;
  ReturnTo(cog, code, ReadHub(cog, address, 4));
}

void Ret(Cog& cog, const Decoded& code) {
  uint32_t saved = 0;
  if (Pop(cog, saved)) ReturnTo(cog, code, saved);
}

// CALLD W, #A: the return address goes to PA, PB, PTRA or PTRB.
void CalldAddress(Cog& cog, const Decoded& code) {
  const uint32_t target = AddressTarget(cog, code);
  cog.Reg[PointerRegisters + code.Extra] = ReturnAddress(cog);
  Jump(cog, target);
}

// CALLD D, S: a jump through S that returns through D; with WC and WZ through IRETn it ends
// that interrupt's service (RETIn, RESIn).
void CalldRegister(Cog& cog, const Decoded& code) {
  const uint32_t target = cog.Reg[code.S];
  if ((code.Flags & (WriteC | WriteZ)) == (WriteC | WriteZ)) EndInterrupt(cog, code.S);
  WriteRegister(cog, code.R, ReturnAddress(cog));
  ReturnTo(cog, code, target);
}

void CalldShort(Cog& cog, const Decoded& code) {
  const uint32_t target = BranchTarget(cog, code);
  WriteRegister(cog, code.R, ReturnAddress(cog));
  Jump(cog, target);
}

template <uint32_t Register>
void CallP(Cog& cog, const Decoded& code) {
  const uint32_t target = BranchTarget(cog, code);
  cog.Reg[Register] = DValue(cog, code);
  if (Push(cog, ReturnAddress(cog))) Jump(cog, target);
}

enum class Test { Zero, NotZero, Full, NotFull, Sign, NotSign, Overflow };

bool Passes(Test test, uint32_t value, const Cog& cog) {
  switch (test) {
    case Test::Zero:
      return value == 0;
    case Test::NotZero:
      return value != 0;
    case Test::Full:
      return value == ~0u;
    case Test::NotFull:
      return value != ~0u;
    case Test::Sign:
      return Msb(value);
    case Test::NotSign:
      return !Msb(value);
    case Test::Overflow:
      return Msb(value) != cog.C;
  }
  return false;
}

// DJxx/IJxx change D by step, then test it; TJxx test D as it is.
template <int Step, Test When>
void CountJump(Cog& cog, const Decoded& code) {
  const uint32_t target = BranchTarget(cog, code);
  const uint32_t value = cog.Reg[code.D] + static_cast<uint32_t>(Step);
  if (Step != 0) WriteRegister(cog, code.D, value);
  if (Passes(When, value, cog)) Jump(cog, target);
}

// JMPREL D: D instructions on from the next one.
void Jmprel(Cog& cog, const Decoded& code) {
  const int32_t step = static_cast<int32_t>(DValue(cog, code));
  const uint32_t scaled = static_cast<uint32_t>(cog.Pc < HubStart ? step : step * 4);
  Jump(cog, cog.Pc + scaled);
}

void PushOp(Cog& cog, const Decoded& code) {
  Push(cog, DValue(cog, code));
}

void PopOp(Cog& cog, const Decoded& code) {
  uint32_t value = 0;
  if (!Pop(cog, value)) return;
  SetCZ(cog, code, Msb(value), (value >> 30 & 1) != 0);
  Result(cog, code, value);
}

void Loc(Cog& cog, const Decoded& code) {
  cog.Reg[PointerRegisters + code.Extra] = AddressTarget(cog, code);
}

// REP D, S: the D instructions after it run S times (S = 0: without end).
void Rep(Cog& cog, const Decoded& code) {
  const uint32_t length = DValue(cog, code) & 0x1FF;
  const uint32_t passes = SValue(cog, code);
  if (length == 0 || passes == 1) return;
  cog.RepStart = cog.Pc;
  cog.RepEnd = (cog.Pc + (cog.Pc < HubStart ? length : 4 * length)) & AddressMask;
  cog.RepLeft = passes;
  cog.Slow |= SlowRep;
}

template <bool Fast>
void Skip(Cog& cog, const Decoded& code) {
  cog.SkipPattern = DValue(cog, code);
  cog.SkipFast = Fast;
  if (cog.SkipPattern != 0) cog.Slow |= SlowSkip;
}

// EXECF D: a jump to D[9:0] and a SKIPF pattern of D[31:10].
void Execf(Cog& cog, const Decoded& code) {
  const uint32_t d = DValue(cog, code);
  Jump(cog, d & 0x3FF);
  cog.SkipPattern = d >> 10;
  cog.SkipFast = true;
  if (cog.SkipPattern != 0) cog.Slow |= SlowSkip;
}

constexpr NamedHandler Handlers[] = {
    {"JMP", InstructionForm::Plain, JmpAddress},
    {"JMP", InstructionForm::Register, JmpRegister},
    {"CALL", InstructionForm::Plain, CallAddress},
    {"CALL", InstructionForm::Register, CallRegister},
    {"CALLA", InstructionForm::Plain, CallHubAddress<Ptra>, Reach::Chip},
    {"CALLA", InstructionForm::Register, CallHubRegister<Ptra>, Reach::Chip},
    {"CALLB", InstructionForm::Plain, CallHubAddress<Ptrb>, Reach::Chip},
    {"CALLB", InstructionForm::Register, CallHubRegister<Ptrb>, Reach::Chip},
    {"RET", InstructionForm::Plain, Ret},
    {"RETA", InstructionForm::Plain, ReturnHub<Ptra>, Reach::Chip},
    {"RETB", InstructionForm::Plain, ReturnHub<Ptrb>, Reach::Chip},
    {"CALLD", InstructionForm::Plain, CalldAddress},
    {"CALLD", InstructionForm::Register, CalldRegister},
    {"CALLD", InstructionForm::Short, CalldShort},
    {"CALLPA", InstructionForm::Plain, CallP<Pa>},
    {"CALLPB", InstructionForm::Plain, CallP<Pb>},
    {"DJZ", InstructionForm::Plain, CountJump<-1, Test::Zero>},
    {"DJNZ", InstructionForm::Plain, CountJump<-1, Test::NotZero>},
    {"DJF", InstructionForm::Plain, CountJump<-1, Test::Full>},
    {"DJNF", InstructionForm::Plain, CountJump<-1, Test::NotFull>},
    {"IJZ", InstructionForm::Plain, CountJump<1, Test::Zero>},
    {"IJNZ", InstructionForm::Plain, CountJump<1, Test::NotZero>},
    {"TJZ", InstructionForm::Plain, CountJump<0, Test::Zero>},
    {"TJNZ", InstructionForm::Plain, CountJump<0, Test::NotZero>},
    {"TJF", InstructionForm::Plain, CountJump<0, Test::Full>},
    {"TJNF", InstructionForm::Plain, CountJump<0, Test::NotFull>},
    {"TJS", InstructionForm::Plain, CountJump<0, Test::Sign>},
    {"TJNS", InstructionForm::Plain, CountJump<0, Test::NotSign>},
    {"TJV", InstructionForm::Plain, CountJump<0, Test::Overflow>},
    {"JMPREL", InstructionForm::Plain, Jmprel},
    {"PUSH", InstructionForm::Plain, PushOp},
    {"POP", InstructionForm::Plain, PopOp},
    {"LOC", InstructionForm::Plain, Loc},
    {"REP", InstructionForm::Plain, Rep},
    {"SKIP", InstructionForm::Plain, Skip<false>},
    {"SKIPF", InstructionForm::Plain, Skip<true>},
    {"EXECF", InstructionForm::Plain, Execf},
};

}  // namespace

std::span<const NamedHandler> BranchHandlers() {
  return Handlers;
}

}  // namespace simulator
