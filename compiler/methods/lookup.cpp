#include "compiler/core/compiler_interface.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/blocks.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/calls.h"
#include "compiler/methods/expressions.h"

namespace compiler {

namespace {

constexpr uint32_t LookupLabels = 1;  // label 0: the end of the value list
constexpr uint32_t EndLabel = 0;

struct LookupForm {
  uint8_t FirstItem;  // the number of the first item
  uint8_t Value;
  uint8_t Range;
};

// By kind: LOOKUPZ, LOOKUP, LOOKDOWNZ, LOOKDOWN.
constexpr LookupForm LookupForms[] = {
    {BcConZero, BcLookupValue, BcLookupRange},
    {BcConOne, BcLookupValue, BcLookupRange},
    {BcConZero, BcLookdownValue, BcLookdownRange},
    {BcConOne, BcLookdownValue, BcLookdownRange},
};

// The address of the end, then ( expression : item, first..last, ... ).
void CompileLookupList(const LookupForm& form) {
  EmitByte(BcObjAddr);
  EmitLabelAddress(EndLabel);
  ExpectElement(TypeLeftParen);
  CompileExpression();
  ExpectElement(TypeColon);
  EmitByte(form.FirstItem);
  do {
    CompileExpression();
    bool range = CheckElement(TypeDotDot);
    if (range) CompileExpression();
    EmitByte(range ? form.Range : form.Value);
  } while (ExpectCommaOrRightParen());
  EmitByte(BcLookupDone);
  SetLabel(EndLabel);
}

}  // namespace

void CompileLookup(uint32_t kind) {
  const LookupForm& form = LookupForms[kind];
  PushBlock(BlockKindLookup, LookupLabels);
  IterateBlock([&form] { CompileLookupList(form); });
  PopBlock();
}

}  // namespace compiler
