#include "simulator/handler_table.h"

#include <cstring>
#include <iterator>

#include "compiler/core/instruction_table.h"
#include "simulator/cog_support.h"

namespace simulator {

namespace {

constexpr size_t FormCount = 3;

struct Table {
  Handler Runs[FormCount][compiler::InstructionCount] = {};
};

int16_t RowNamed(const char* name) {
  for (size_t i = 0; i < std::size(compiler::Instructions); ++i) {
    if (std::strcmp(compiler::Instructions[i].Name, name) == 0) return static_cast<int16_t>(i);
  }
  return UndefinedRow;
}

Table BuildTable() {
  Table table;
  using Group = std::span<const NamedHandler> (*)();
  constexpr Group Groups[] = {
      ArithmeticHandlers, LogicHandlers,    BitHandlers,    FieldHandlers, AltHandlers,
      BranchHandlers,     HubHandlers,      FifoHandlers,   EventHandlers, SystemHandlers,
      PinHandlers,        SmartPinHandlers, CordicHandlers, PixelHandlers,
  };
  for (Group group : Groups) {
    for (const NamedHandler& entry : group()) {
      const int16_t row = RowNamed(entry.Name);
      if (row != UndefinedRow) table.Runs[static_cast<size_t>(entry.Form)][row] = entry.Run;
    }
  }
  return table;
}

const Table& Handlers() {
  static const Table table = BuildTable();
  return table;
}

void UndefinedInstruction(Cog& cog, const Decoded&) {
  Fail(cog, "undefined instruction");
}

void OutsideMemory(Cog& cog, const Decoded&) {
  Fail(cog, "execution ran outside hub memory");
}

}  // namespace

Handler HandlerOf(int16_t row, InstructionForm form) {
  if (row < 0 || row >= static_cast<int16_t>(compiler::InstructionCount)) return nullptr;
  return Handlers().Runs[static_cast<size_t>(form)][row];
}

void DecodeInto(uint32_t word, Decoded& code) {
  const Instruction instruction = DecodeWord(word);
  const Handler run = HandlerOf(instruction.Row, instruction.Form);
  code.Run = run != nullptr ? run : UndefinedInstruction;
  code.Word = word;
  code.D = instruction.D;
  code.S = instruction.S;
  code.R = static_cast<uint16_t>(instruction.D);
  code.Condition = instruction.Condition;
  code.Flags = instruction.Flags;
  code.Extra = instruction.Extra;
}

const Decoded& RunOffMemory() {
  static const Decoded outside{OutsideMemory, 0, 0, 0, 0, 0xF, 0, 0};
  return outside;
}

}  // namespace simulator
