#include "compiler/assembler/var_blocks.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

VarState Var;

namespace {

constexpr const char* TooMuchSpaceMessage = "Too much variable space is declared";
constexpr uint32_t VarSpaceGranule = 32;

void SetVarSpace(uint32_t size) {
  if (size > VarSpaceLimit) ErrorAbort(TooMuchSpaceMessage);
  Var.VarSpace = size;
}

void AlignVarSpace(uint32_t alignment) {
  SetVarSpace((Var.VarSpace + alignment - 1) & ~(alignment - 1));
}

// "[count]" after a name, or 1 without it.
uint32_t GetCount() {
  if (!CheckElement(TypeLeftBracket)) return 1;
  uint32_t count = GetIntConstant(0).Value;
  if (count > VarSpaceLimit) ErrorAbort(TooMuchSpaceMessage);
  ExpectElement(TypeRightBracket);
  return count;
}

// One name with its optional count, placed at the current end of the variable space. A
// variable that does not fit is reported at its name.
void CompileVariable(uint8_t sizeCode) {
  if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique variable name");
  SourceSpan name = CurrentSpan();
  CopyFindToEntry();
  uint32_t count = GetCount();
  SetSpan(name);
  uint32_t offset = Var.VarSpace;
  SetVarSpace(Var.VarSpace + (count << sizeCode));
  EnterListedSymbol(TypeVarByte + sizeCode, offset);
}

// A size keyword has been read with its size code: the names that follow it on the line.
void CompileLine(uint8_t sizeCode) {
  AlignVarSpace(1u << sizeCode);
  do {
    CompileVariable(sizeCode);
  } while (ExpectCommaOrEnd());
}

// The lines of one VAR block, up to the next block designator or the end of the source.
void CompileBlock() {
  for (;;) {
    Element element = GetElement();
    if (element.Type == TypeEnd) {
      if (element.EndOfFile) return;
    } else if (element.Type == TypeSize) {
      CompileLine(static_cast<uint8_t>(element.Value));
    } else if (element.Type == TypeBlock) {
      BackElement();
      return;
    } else {
      ErrorAbort("Expected BYTE, WORD, or LONG");
    }
  }
}

}  // namespace

void CompileVarBlocks() {
  Var = VarState{};
  ResetElement();
  while (NextBlock(BlockVar)) CompileBlock();
  AlignVarSpace(VarSpaceGranule);
}

}  // namespace compiler
