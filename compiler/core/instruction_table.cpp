// Compile-time checks of the instruction table: every row's fields fit their bits of the row value,
// and the fixed-word tables cover the opcode bits of formats 31 and 32.
#include "compiler/core/instruction_table.h"

namespace compiler {
namespace {

constexpr bool RowsFitTheirFields() {
  for (const InstructionRow& row : Instructions) {
    if (row.Format >= OperandFormatCount || row.Effects > EffectsAll || row.OpcodeBits > 0x1FF) {
      return false;
    }
    if (row.Format == FormatEventJump && row.OpcodeBits > 0x1F) return false;
    if (row.Format == FormatPushPop && row.OpcodeBits >= std::size(PushPopWords)) return false;
    if (row.Format == FormatFixed && row.OpcodeBits >= std::size(FixedWords)) return false;
  }
  return true;
}
static_assert(RowsFitTheirFields());

}  // namespace
}  // namespace compiler
