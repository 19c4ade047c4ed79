#include "compiler/core/dat_state.h"

#include <cstring>

namespace compiler {

DatState Dat;

namespace {

constexpr uint32_t LocalNameMax = 29;  // with its two qualifier bytes a name fills the scratch

}  // namespace

Element ReadLocalLabel() {
  ExpectName("Expected a local symbol");
  if (std::strlen(Symbols.FindScratch) > LocalNameMax) ErrorAbort("Symbol exceeds 30 characters");
  AppendFindQualifier(static_cast<uint8_t>((Dat.LocalScope & 31) + 1));
  AppendFindQualifier(static_cast<uint8_t>((Dat.LocalScope >> 5 & 31) + 1));
  Symbol symbol = FindSymbol();
  return {symbol.Type, symbol.Value, false};
}

}  // namespace compiler
