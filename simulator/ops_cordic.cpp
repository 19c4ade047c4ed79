// The CORDIC instructions: operations enter the shared pipeline, one every CordicIssueInterval
// clocks, and their results arrive CordicLatency clocks later for GETQX and GETQY. Versions
// without the unit fault on every one of them.
#include <algorithm>

#include "simulator/cog_support.h"
#include "simulator/cordic.h"
#include "simulator/events.h"
#include "simulator/handler_table.h"

namespace simulator {

namespace {

bool HasCordic(Cog& cog) {
  if (cog.Chip->Version.Cordic) return true;
  Fail(cog, std::string("hardware version ") + cog.Chip->Version.Letter + " has no CORDIC");
  return false;
}

// The value of a SETQ just before, else 0.
uint32_t QValue(const Cog& cog) {
  return (cog.Seen & PrefixSetq) ? cog.Q : 0;
}

// The instruction waits for the pipeline to take the operation.
void Issue(Cog& cog, CordicResult result) {
  const uint64_t issued = cog.Cordic.IssueClock(cog.Clock, CordicIssueInterval);
  cog.Cordic.Issue(issued, issued + CordicLatency, result.X, result.Y);
  cog.Clock = issued;
}

enum class Operation { Multiply, Divide, Fraction, SquareRoot, Rotate, Vector, Log, Exp };

template <Operation Op>
void Start(Cog& cog, const Decoded& code) {
  if (!HasCordic(cog)) return;
  const uint32_t d = DValue(cog, code);
  const uint32_t s = (Op == Operation::Log || Op == Operation::Exp) ? 0 : SValue(cog, code);
  switch (Op) {
    case Operation::Multiply:
      return Issue(cog, CordicMultiply(d, s));
    case Operation::Divide:
      return Issue(cog, CordicDivide(d, s, QValue(cog)));
    case Operation::Fraction:
      return Issue(cog, CordicFraction(d, s, QValue(cog)));
    case Operation::SquareRoot:
      return Issue(cog, CordicSquareRoot(d, s));
    case Operation::Rotate:
      return Issue(cog, CordicRotate(d, s, QValue(cog)));
    case Operation::Vector:
      return Issue(cog, CordicVector(d, s));
    case Operation::Log:
      return Issue(cog, CordicLog(d));
    case Operation::Exp:
      return Issue(cog, CordicExp(d));
  }
}

// GETQX/GETQY: waits for the oldest result not yet read; with none in flight the last value
// read, and the QMT event. C = bit 31, Z = whether it is zero.
template <bool X>
void Get(Cog& cog, const Decoded& code) {
  if (!HasCordic(cog)) return;
  uint32_t value = 0;
  uint64_t ready = 0;
  const bool taken = X ? cog.Cordic.TakeX(value, ready) : cog.Cordic.TakeY(value, ready);
  if (taken) {
    cog.Clock = std::max(cog.Clock, ready);
  } else {
    SignalEvent(cog, EventQmt, cog.Clock);
  }
  SetCZ(cog, code, Msb(value), value == 0);
  Result(cog, code, value);
}

constexpr NamedHandler Handlers[] = {
    {"QMUL", InstructionForm::Plain, Start<Operation::Multiply>},
    {"QDIV", InstructionForm::Plain, Start<Operation::Divide>},
    {"QFRAC", InstructionForm::Plain, Start<Operation::Fraction>},
    {"QSQRT", InstructionForm::Plain, Start<Operation::SquareRoot>},
    {"QROTATE", InstructionForm::Plain, Start<Operation::Rotate>},
    {"QVECTOR", InstructionForm::Plain, Start<Operation::Vector>},
    {"QLOG", InstructionForm::Plain, Start<Operation::Log>},
    {"QEXP", InstructionForm::Plain, Start<Operation::Exp>},
    {"GETQX", InstructionForm::Plain, Get<true>},
    {"GETQY", InstructionForm::Plain, Get<false>},
};

}  // namespace

std::span<const NamedHandler> CordicHandlers() {
  return Handlers;
}

}  // namespace simulator
