// Method bodies: the block compiler, the block nest with its labels, jumps, and the iteration of
// a block until its size settles.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"

namespace compiler {

enum BlockKindCode : uint8_t {
  BlockKindIf = 0x20,
  BlockKindCase = 0x25,
  BlockKindRepeat = 0x27,
  BlockKindRepeatFrom = 0x28,
  BlockKindRepeatCount = 0x29,
  BlockKindLookup = 0x31,
};

constexpr uint32_t LabelUnknown = 0x1FFF0;  // a distance that needs the longest jump form

enum class JumpDirection : uint8_t { Forward, Backward };

// Empties the block nest before a method body and leaves grow-only mode.
void ResetBlockNest();
// Compiles the lines whose first element stands right of column, up to the next block
// designator or the end of the source; the element that ends the block is left unread.
void CompileBlock(uint32_t column);

void PushBlock(uint8_t kind, uint32_t labels);
void PopBlock();
// Changes the kind of the innermost block (REPEAT becomes a FROM or counted loop).
void SetBlockKind(uint8_t kind);
// Label n of the innermost block := ObjLength.
void SetLabel(uint32_t n);
uint32_t LabelValue(uint32_t n);
void EmitJump(uint8_t opcode, uint32_t target, JumpDirection direction);
// The packed address of label n of the innermost block (CASE, REPEAT FROM, LOOKUP).
void EmitLabelAddress(uint32_t n);

// Runs of one block without settling after which the rest of the method is compiled grow-only:
// from then on no jump distance or label address gets shorter than the longest it has been at
// the same place in the source, so that a block whose size alternates between two values, and
// every block around it, settles.
constexpr uint32_t SettleRuns = 8;
void EnterGrowOnly();

// Runs a block routine until the code size settles: each run starts again at the same scan
// position and ObjLength and uses the labels the run before left.
template <class Routine>
void IterateBlock(Routine routine) {
  uint32_t position = Scanner.ScanPosition;
  uint32_t length = Interface.ObjLength;
  uint32_t previous = 0;
  for (uint32_t run = 1;; run++) {
    Rescan(position);
    Interface.ObjLength = length;
    routine();
    if (Interface.ObjLength == previous) return;
    previous = Interface.ObjLength;
    if (run == SettleRuns) EnterGrowOnly();
  }
}

// The statements NEXT and QUIT (value 0 and 1), RETURN and ABORT (their bytecode).
void CompileNextQuit(uint32_t value);
void CompileReturn(uint32_t bytecode);

}  // namespace compiler
