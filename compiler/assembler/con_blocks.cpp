#include "compiler/assembler/con_blocks.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/pub_con_list.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

struct ConState {
  uint8_t FinalPass;
  uint8_t EnumActive;
  uint32_t EnumValue;  // signed in meaning; steps wrap around 32 bits
};
ConState Con;

// The item being compiled: its name (in the entry scratch), its span, and in the final run the
// symbol the first run already defined under that name.
struct ConItem {
  bool IsNew;
  Symbol Previous;
  SourceSpan Name;
};

uint8_t ResolverFlags() {
  return Con.FinalPass == 0 ? AllowUndefined : 0;
}

void BeginBlock() {
  Con.EnumActive = 1;
  Con.EnumValue = 0;
}

void Define(const ConItem& item, bool isFloat, uint32_t value) {
  uint8_t type = isFloat ? TypeConFloat : TypeConInt;
  if (item.IsNew) {
    AddInfoRecord(item.Name.Start, item.Name.Finish, isFloat ? InfoConFloat : InfoConInt, value);
    AppendPubConConstant(Symbols.EntryScratch, isFloat, value);
    EnterListedSymbol(type, value);
    return;
  }
  SetSpan(item.Name);
  if (item.Previous.Type != type || item.Previous.Value != value) {
    ErrorAbort("Symbol is already defined");
  }
}

void Enumerate(const ConItem& item, uint32_t step) {
  if (Con.EnumActive == 0) return;
  uint32_t value = Con.EnumValue;
  Con.EnumValue += step;
  Define(item, false, value);
}

// "#expression" sets the next enumeration value, or leaves it unknown.
void SetEnumeration() {
  Constant start = GetIntConstant(ResolverFlags());
  Con.EnumActive = 0;
  if (start.UndefinedMet) return;
  Con.EnumActive = 1;
  Con.EnumValue = start.Value;
}

ConItem BeginItem(const Element& name) {
  ConItem item{true, {TypeUndefined, 0}, CurrentSpan()};
  bool existing = name.Type == TypeConInt || name.Type == TypeConFloat;
  if (existing && Con.FinalPass != 0) {
    item.IsNew = false;
    item.Previous = {name.Type, name.Value};
  } else if (name.Type != TypeUndefined) {
    ErrorAbort("Expected a unique constant name or \"#\"");
  }
  CopyFindToEntry();
  return item;
}

// NAME = expression, NAME[step], NAME or #expression.
void CompileItem(const Element& first) {
  if (first.Type == TypePound) {
    SetEnumeration();
    return;
  }
  ConItem item = BeginItem(first);
  Element next = GetElement();
  if (next.Type == TypeEqual) {
    Constant value = GetConstant(ResolverFlags());
    if (!value.UndefinedMet) Define(item, value.IsFloat, value.Value);
  } else if (next.Type == TypeLeftBracket) {
    Constant step = GetIntConstant(ResolverFlags());
    ExpectElement(TypeRightBracket);
    if (step.UndefinedMet) {
      Con.EnumActive = 0;
    } else {
      Enumerate(item, step.Value);
    }
  } else if (next.Type == TypeComma || next.Type == TypeEnd) {
    BackElement();
    Enumerate(item, 1);
  } else {
    ErrorAbort("Expected \"=\" \"[\" \",\" or end of line");
  }
}

}  // namespace

// The text before the first block designator counts as a CON block, as does every block a CON
// designator opens; a designator of another kind skips to the next CON designator.
void CompileConBlocks(uint8_t finalPass) {
  Con = ConState{};
  Con.FinalPass = finalPass;
  ResetElement();
  BeginBlock();
  for (;;) {
    Element element = GetElement();
    if (element.Type == TypeEnd) {
      if (element.EndOfFile) return;
      continue;
    }
    for (;;) {
      if (element.Type == TypeBlock) {
        BackElement();
        if (!NextBlock(BlockCon)) return;
        BeginBlock();
        break;
      }
      CompileItem(element);
      if (!ExpectCommaOrEnd()) break;
      element = GetElement();
    }
  }
}

}  // namespace compiler
