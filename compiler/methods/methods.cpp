#include "compiler/methods/methods.h"

#include <cstring>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/pub_con_list.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/blocks.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/strings.h"

namespace compiler {

namespace {

constexpr uint32_t TableLimit = 0x400;  // method and object table longs lie below this offset
constexpr uint32_t FrameLimit = 15;     // parameters plus local longs
constexpr uint32_t LocalCountCap = 16;  // a larger count is taken as 16, over the frame limit
constexpr uint32_t FrameOverhead = 4;
constexpr uint32_t MethodIndexMask = 0xFF;

struct MethodsState {
  bool PubFound;
  // The header being scanned.
  uint32_t ParamCount;
  uint32_t LocalLongs;
  uint32_t NextLocal;  // the index that the next local of the method being compiled gets
};
MethodsState Methods;

bool IsResultName(const Element& element) {
  return element.Type == TypeLocal && element.Value == 0;
}

void CheckFrame() {
  if (Methods.ParamCount + Methods.LocalLongs > FrameLimit) {
    ErrorAbort("Limit of 15 parameters plus local variables exceeded");
  }
}

// ---- The header scan of the first entry point.

void ScanParameters() {
  if (!CheckElement(TypeLeftParen)) return;
  do {
    if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique parameter name");
    Methods.ParamCount++;
    CheckFrame();
  } while (ExpectCommaOrRightParen());
}

void ScanResult() {
  if (!CheckElement(TypeColon)) return;
  Element result = GetElement();
  if (result.Type != TypeUndefined && !IsResultName(result)) {
    ErrorAbort("Expected a unique result name");
  }
}

void ScanLocals() {
  if (!ExpectPipeOrEnd()) return;
  do {
    if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique variable name");
    Methods.LocalLongs++;
    CheckFrame();
    if (CheckElement(TypeLeftBracket)) {
      Methods.LocalLongs--;
      uint32_t count = GetIntConstant(0).Value;
      Methods.LocalLongs += count > FrameLimit ? LocalCountCap : count;
      CheckFrame();
      ExpectElement(TypeRightBracket);
    }
  } while (ExpectCommaOrEnd());
}

// name ( parameters ) : result | locals
void ScanHeader(uint32_t kind) {
  if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique subroutine name");
  char name[ScratchSize];
  std::memcpy(name, Symbols.FindScratch, ScratchSize);
  if (Interface.ObjLength >= TableLimit) ErrorAbort("Limit of 256 subroutines + objects exceeded");
  Methods.ParamCount = 0;
  Methods.LocalLongs = 0;
  ScanParameters();
  ScanResult();
  ScanLocals();
  std::memcpy(Symbols.EntryScratch, name, ScratchSize);
  EnterListedSymbol(TypeMethod, Interface.ObjLength / 4 + 256 * Methods.ParamCount);
  EmitLong((FrameOverhead + Methods.ParamCount + Methods.LocalLongs) << 24);
  if (kind == BlockPub) {
    AppendPubConName(name);
    AppendPubConByte(static_cast<uint8_t>(Methods.ParamCount));
  }
  Methods.PubFound = true;
}

void ScanHeaders(uint32_t kind) {
  ResetElement();
  while (NextBlock(kind)) ScanHeader(kind);
}

// ---- The method compiler of the second entry point.

void EnterLocal(uint32_t index) {
  CopyFindToEntry();
  EnterListedSymbol(TypeLocal, index);
}

void DeclareParameters() {
  if (!CheckElement(TypeLeftParen)) return;
  do {
    if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique parameter name");
    EnterLocal(Methods.NextLocal++);
  } while (ExpectCommaOrRightParen());
}

void DeclareResult() {
  if (!CheckElement(TypeColon)) return;
  Element result = GetElement();
  if (result.Type == TypeUndefined) {
    EnterLocal(0);
  } else if (!IsResultName(result)) {
    ErrorAbort("Expected a unique result name");
  }
}

void DeclareLocals() {
  if (!ExpectPipeOrEnd()) return;
  do {
    if (GetElement().Type != TypeUndefined) ErrorAbort("Expected a unique variable name");
    char name[ScratchSize];
    std::memcpy(name, Symbols.FindScratch, ScratchSize);
    uint32_t size = 1;
    if (CheckElement(TypeLeftBracket)) {
      size = GetIntConstant(0).Value;
      GetElement();  // the "]" the header scan already checked
    }
    std::memcpy(Symbols.EntryScratch, name, ScratchSize);
    EnterListedSymbol(TypeLocal, Methods.NextLocal);
    Methods.NextLocal += size;
  } while (ExpectCommaOrEnd());
}

// The body: its statements, the closing return and its strings.
void CompileMethod() {
  ResetBlockNest();
  ResetStrings();
  CompileBlock(0);
  EmitByte(BcReturn);
  PlaceStrings();
}

// ORs the code offset into the method's table long. The long's index comes from the method's
// symbol, so that it is right whether or not a header long precedes the table.
void StoreCodeOffset(uint32_t methodValue) {
  uint32_t offset = (methodValue & MethodIndexMask) * 4;
  uint32_t code = Interface.ObjLength;
  for (uint32_t i = 0; i < 4; i++)
    Interface.Obj[offset + i] |= static_cast<uint8_t>(code >> (8 * i));
}

void CompileMethodOfKind(uint32_t kind) {
  uint32_t symbolMark = Symbols.SymbolTableEnd;
  uint32_t designator = Interface.ErrorStart;
  uint32_t codeStart = Interface.ObjLength;
  Element name = GetElement();
  SourceSpan nameSpan = CurrentSpan();
  Methods.NextLocal = 1;
  DeclareParameters();
  DeclareResult();
  DeclareLocals();
  StoreCodeOffset(name.Value);
  CompileMethod();
  AddInfoRecord(designator, Scanner.ScanPosition, kind == BlockPub ? InfoPub : InfoPri, codeStart,
                Interface.ObjLength, nameSpan.Start, nameSpan.Finish);
  RestoreSymbolTableEnd(symbolMark);
}

}  // namespace

void ScanMethods() {
  Methods = MethodsState{};
  ScanHeaders(BlockPub);
  if (!Methods.PubFound && Interface.KasmMode == 0) ErrorAbort("No PUB routines found");
  ScanHeaders(BlockPri);
}

void CompileMethods() {
  for (uint32_t kind : {BlockPub, BlockPri}) {
    ResetElement();
    while (NextBlock(kind)) CompileMethodOfKind(kind);
  }
}

}  // namespace compiler
