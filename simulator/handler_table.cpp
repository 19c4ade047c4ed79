/*
 * Turns an instruction word into the record a cog runs: its handler, operand fields and flags. The
 * handler lists of the instruction groups are gathered once, on first use, into arrays indexed by
 * form and instruction table row, so later lookups are plain array reads. DecodeInto splits the
 * word, looks up its handler and then adds the flag for chip order. A word without a handler still
 * gets one to run, which fails the cog.
 */
#include "simulator/handler_table.h"

#include <cstring>
#include <iterator>

#include "compiler/core/instruction_table.h"
#include "simulator/cog_support.h"

namespace simulator {

namespace {

constexpr size_t FormCount = 3;

// Entries left unfilled stay nullptr in Runs and Reach::Cog, the zero value, in Reaches.
struct Table {
  Handler Runs[FormCount][compiler::InstructionCount] = {};
  Reach Reaches[FormCount][compiler::InstructionCount] = {};
};

int16_t RowNamed(const char* name) {
  for (size_t i = 0; i < std::size(compiler::Instructions); ++i) {
    if (std::strcmp(compiler::Instructions[i].Name, name) == 0) return static_cast<int16_t>(i);
  }
  return UndefinedRow;
}

Table BuildTable() {
  Table table;
  struct Group {
    std::span<const NamedHandler> (*Handlers)();
    bool ReachesChip;
  };
  constexpr Group Groups[] = {
      {ArithmeticHandlers, false}, {LogicHandlers, false}, {BitHandlers, false},
      {FieldHandlers, false},      {AltHandlers, false},   {BranchHandlers, false},
      {HubHandlers, true},         {FifoHandlers, true},   {EventHandlers, false},
      {SystemHandlers, false},     {PinHandlers, true},    {SmartPinHandlers, true},
      {CordicHandlers, false},     {PixelHandlers, false},
  };
  for (const Group& group : Groups) {
    for (const NamedHandler& entry : group.Handlers()) {
      const int16_t row = RowNamed(entry.Name);
      // A name missing from the instruction table is skipped silently, and its handler can then
      // never be reached.
      if (row == UndefinedRow) continue;
      const size_t form = static_cast<size_t>(entry.Form);
      table.Runs[form][row] = entry.Run;
      // A group marked as reaching the chip overrides the scope of its entries; elsewhere the
      // entry decides, as CALLA does among the branches.
      table.Reaches[form][row] = group.ReachesChip ? Reach::Chip : entry.Scope;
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

Reach ReachOf(int16_t row, InstructionForm form) {
  if (row < 0 || row >= static_cast<int16_t>(compiler::InstructionCount)) return Reach::Chip;
  return Handlers().Reaches[static_cast<size_t>(form)][row];
}

// Whether D and S of a decoded row and form are register operands, not the bits of an address.
bool HasRegisterOperands(const Instruction& instruction) {
  // This test also keeps UndefinedRow from being used as an index below.
  if (instruction.Row == UndefinedRow || instruction.Form != InstructionForm::Plain) return true;
  switch (compiler::Instructions[instruction.Row].Format) {
    case compiler::FormatJmp:
    case compiler::FormatCall:
    case compiler::FormatCalld:
    case compiler::FormatLoc:
    case compiler::FormatAug:
      return false;
    default:
      return true;
  }
}

// A word without a handler counts as reaching the chip. Address forms skip the pin test because
// their D and S bits could look like pin registers by chance.
uint8_t OrderOf(const Instruction& instruction, const Decoded& code, bool known) {
  const Reach reach = known ? ReachOf(instruction.Row, instruction.Form) : Reach::Chip;
  if (reach == Reach::Chip || (HasRegisterOperands(instruction) && ReachesPins(code))) {
    return InChipOrder;
  }
  return 0;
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
  // This comes last because ReachesPins reads the fields of code filled in above.
  code.Flags |= OrderOf(instruction, code, run != nullptr);
}

const Decoded& RunOffMemory() {
  static const Decoded outside{OutsideMemory, 0, 0, 0, 0, 0xF, 0, 0};
  return outside;
}

}  // namespace simulator
