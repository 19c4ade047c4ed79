#include "compiler/assembler/dat_blocks.h"

#include <cstring>

#include "compiler/assembler/instruction_encoder.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_table.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

namespace {

constexpr uint32_t LocalScopeLimit = 1024;  // two 5-bit counters
constexpr uint32_t HubAddressMask = 0x000FFFFF;
constexpr uint32_t HubLabelCog = 0xFFF;
constexpr uint32_t HubOriginLimit = 0x100000;
constexpr uint32_t HubFitLimit = 0x100000;
constexpr uint32_t CogOriginMax = 0x400;  // in longs
constexpr uint32_t CogDefaultLimit = 0x1F8;
constexpr uint32_t CogHalf = 0x200;

enum Directive : uint32_t {
  DirectiveOrgh = 0,
  DirectiveAlignw = 1,
  DirectiveAlignl = 2,
  DirectiveOrg = 3,
  DirectiveOrgf = 4,
  DirectiveRes = 5,
  DirectiveFit = 6,
};

bool IsDatLabel(uint8_t type) {
  return type >= TypeDatByte && type <= TypeDatRes;
}

void AdvanceLocalScope() {
  Dat.LocalScope = (Dat.LocalScope + 1) % LocalScopeLimit;
  if (Dat.LocalScope == 0) ErrorAbort("Limit of 1024 DAT symbols exceeded");
}

void EmitZerosUntil(uint32_t length) {
  DatEmit(0, length - Interface.ObjLength, DatSizeByte);
}

void PadCogToLong() {
  while (Dat.CogOrigin % 4 != 0) DatEmit(0, 1, DatSizeByte);
}

// An operand that decides sizes or addresses: it must resolve in the first pass.
uint32_t AddressOperand() {
  return GetIntConstant(AsmOperand).Value;
}

bool LineEnds() {
  return CheckElement(TypeEnd);
}

// ---- Labels.

// The name at the start of a line: a global name, or a local one written after ".". Returns the
// symbol the name already has (TypeUndefined for a new one) with the name in the find scratch.
Element LineName(const Element& first, bool& local) {
  local = first.Type == TypeDot;
  return local ? ReadLocalLabel() : first;
}

void BeginLabel(const Element& name, bool local) {
  if (!local) AdvanceLocalScope();
  if (name.Type == TypeUndefined) {
    Dat.Pending = {true, false, {}, CurrentSpan()};
    std::memcpy(Dat.Pending.Name, Symbols.FindScratch, ScratchSize);
    return;
  }
  if (Dat.DatPass == 0) ErrorAbort("Symbol is already defined");
}

// ---- Statements.

void Data(uint8_t size) {
  Dat.DatSize = size;
  EnterPendingLabel();
  if (LineEnds()) return;
  do {
    Constant value =
        size == DatSizeLong ? GetConstant(DatOperandFlags()) : GetIntConstant(DatOperandFlags());
    uint32_t count = 1;
    if (CheckElement(TypeLeftBracket)) {
      count = AddressOperand();
      ExpectElement(TypeRightBracket);
    }
    RestoreExpressionSpan();
    DatEmit(value.Value, count, size);
  } while (ExpectCommaOrEnd());
}

void FileData() {
  Dat.DatSize = DatSizeByte;
  EnterPendingLabel();
  char name[FileNameSize];
  GetFilename(name);
  const auto& ci = Interface;
  uint32_t file = 0;
  while (file < ci.DatFileCount && std::strcmp(ci.DatFileNames[file], name) != 0) file++;
  if (file == ci.DatFileCount) ErrorAbort("Internal DAT file not found");
  const uint8_t* bytes = &ci.DatFileData[ci.DatFileOffset[file]];
  for (uint32_t i = 0; i < ci.DatFileLength[file]; i++) DatEmit(bytes[i], 1, DatSizeByte);
  ExpectEnd();
}

void Orgh() {
  Dat.HubMode = 1;
  if (LineEnds()) return;
  uint32_t address = AddressOperand();
  if (address > HubOriginLimit) ErrorAbort("Hub origin exceeds $80000 limit");
  if (Interface.ObjLength > address) ErrorAbort("Hub origin already exceeds target");
  EmitZerosUntil(address);
  ExpectEnd();
}

// A label before ALIGNW or ALIGNL names the aligned address.
void Align(uint32_t multiple) {
  if (Dat.HubMode == 0) ErrorAbort("ALIGNx only allowed in ORGH mode");
  while (Interface.ObjLength % multiple != 0) DatEmit(0, 1, DatSizeByte);
  EnterPendingLabel();
  ExpectEnd();
}

void Org() {
  uint32_t origin = 0;
  uint32_t limit = CogDefaultLimit;
  if (!LineEnds()) {
    origin = AddressOperand();
    if (origin > CogOriginMax) ErrorAbort("Cog origin exceeds $400 limit");
    limit = origin < CogHalf ? CogHalf : CogOriginMax;
    if (CheckElement(TypeComma)) {
      limit = AddressOperand();
      if (origin > limit) ErrorAbort("Cog origin exceeds limit");
      if (limit > CogOriginMax) ErrorAbort("Cog origin exceeds $400 limit");
    }
    ExpectEnd();
  }
  Dat.CogOrigin = origin * 4;
  Dat.CogLimit = limit * 4;
  Dat.HubMode = 0;
}

void Orgf() {
  if (Dat.HubMode != 0) ErrorAbort("ORGF is not allowed in ORGH mode");
  uint64_t target = uint64_t{AddressOperand()} * 4;
  if (target > Dat.CogLimit) ErrorAbort("Cog origin exceeds limit");
  if (target < Dat.CogOrigin) ErrorAbort("Origin already exceeds target");
  DatEmit(0, static_cast<uint32_t>(target) - Dat.CogOrigin, DatSizeByte);
  ExpectEnd();
}

void Res() {
  if (Dat.HubMode != 0) ErrorAbort("RES is not allowed in ORGH mode");
  PadCogToLong();
  Dat.Pending.Res = true;
  EnterPendingLabel();
  uint64_t count = 1;
  bool given = !LineEnds();
  if (given) count = AddressOperand();
  uint64_t origin = Dat.CogOrigin + count * 4;
  if (origin > Dat.CogLimit) ErrorAbort("Cog origin exceeds limit");
  Dat.CogOrigin = static_cast<uint32_t>(origin);
  if (given) ExpectEnd();
}

void Fit() {
  bool hub = Dat.HubMode != 0;
  uint64_t limit = hub ? HubFitLimit : Dat.CogLimit / 4;
  bool given = !LineEnds();
  if (given) {
    limit = AddressOperand();
  } else {
    SetSpan(Dat.DirectiveSpan);
  }
  uint64_t origin = hub ? Interface.ObjLength : Dat.CogOrigin;
  if (origin > (hub ? limit : limit * 4)) ErrorAbort("Origin exceeds FIT limit");
  if (given) ExpectEnd();
}

void DirectiveLine(uint32_t directive) {
  Dat.DirectiveSpan = CurrentSpan();
  Dat.DatSize = DatSizeLong;
  bool takesNoLabel = directive == DirectiveOrgh || directive == DirectiveOrg ||
                      directive == DirectiveOrgf || directive == DirectiveFit;
  if (takesNoLabel && Dat.Pending.Present) {
    ErrorAbort("This directive cannot be preceded by a symbol");
  }
  using Handler = void (*)();
  static constexpr Handler Handlers[] = {
      Orgh, [] { Align(2); }, [] { Align(4); }, Org, Orgf, Res, Fit,
  };
  Handlers[directive]();
}

// ---- Lines and blocks.

// One statement after the optional label; false when it is the next block's designator.
bool Statement(const Element& element) {
  if (element.Type == TypeSize) {
    Data(static_cast<uint8_t>(element.Value));
  } else if (element.Type == TypeFile) {
    FileData();
  } else if (element.Type == TypeDirective) {
    DirectiveLine(element.Value);
  } else if (StartsInstruction(element)) {
    AssembleInstructionLine(element);
  } else if (element.Type == TypeBlock) {
    BackElement();
    return false;
  } else {
    ErrorAbort("Expected a unique name, BYTE, WORD, LONG, or assembly instruction");
  }
  return true;
}

// Assembles lines up to the next block designator or the end of the source.
void AssembleBlock() {
  for (;;) {
    Element element = GetElement();
    if (element.Type == TypeEnd) {
      if (element.EndOfFile) return;
      continue;
    }
    if (element.Type == TypeBlock) {
      BackElement();
      return;
    }
    Dat.Pending.Present = false;
    bool local = false;
    Element name = LineName(element, local);
    if (local || name.Type == TypeUndefined || IsDatLabel(name.Type)) {
      BeginLabel(name, local);
      element = GetElement();
      if (element.Type == TypeEnd) {
        EnterPendingLabel();
        if (element.EndOfFile) return;
        continue;
      }
    }
    if (!Statement(element)) return;
  }
}

// Each pass assembles the DAT blocks from start, the length of the image before them, in hub
// addressing.
void AssemblePass(uint8_t pass, uint32_t start) {
  Dat = DatState{};
  Dat.DatPass = pass;
  Dat.HubMode = 1;
  Interface.ObjLength = start;
  ResetElement();
  while (NextBlock(BlockDat)) {
    uint32_t designator = Interface.ErrorStart;
    uint32_t blockStart = Interface.ObjLength;
    AssembleBlock();
    if (pass == 0) {
      AddInfoRecord(designator, Scanner.ScanPosition, InfoDatBlock, blockStart,
                    Interface.ObjLength);
    }
  }
}

}  // namespace

uint8_t DatOperandFlags() {
  uint8_t flags = AsmOperand;
  if (Dat.DatPass == 0) flags |= AllowUndefined;
  return flags;
}

void DatEmit(uint32_t value, uint32_t count, uint8_t size) {
  uint32_t bytes = 1u << size;
  for (uint32_t n = 0; n < count; n++) {
    for (uint32_t i = 0; i < bytes; i++) {
      EmitByte(value >> (8 * i));
      if (Dat.HubMode == 0 && ++Dat.CogOrigin > Dat.CogLimit) {
        ErrorAbort("Cog origin exceeds limit");
      }
    }
  }
}

void DatEmitLong(uint32_t word) {
  DatEmit(word, 1, DatSizeLong);
}

void EnterPendingLabel() {
  if (!Dat.Pending.Present) return;
  Dat.Pending.Present = false;
  if (Dat.HubMode == 0 && Dat.CogOrigin % 4 != 0) {
    SetSpan(Dat.Pending.Span);
    ErrorAbort("Cog label must be long-aligned");
  }
  uint32_t cog = Dat.HubMode != 0 ? HubLabelCog : Dat.CogOrigin / 4;
  uint32_t value = (Interface.ObjLength & HubAddressMask) | cog << 20;
  uint8_t sizeCode = Dat.Pending.Res ? uint8_t{DatSizeLong} : Dat.DatSize;
  uint8_t type =
      Dat.Pending.Res ? uint8_t{TypeDatRes} : static_cast<uint8_t>(TypeDatByte + Dat.DatSize);
  AddInfoRecord(Dat.Pending.Span.Start, Dat.Pending.Span.Finish, InfoDatSymbol, value, sizeCode);
  std::memcpy(Symbols.EntryScratch, Dat.Pending.Name, ScratchSize);
  EnterListedSymbol(type, value);
}

void ScanDatFiles() {
  auto& ci = Interface;
  ci.DatFileCount = 0;
  ResetElement();
  while (NextBlock(BlockDat)) {
    for (;;) {
      Element element = GetElement();
      if (element.EndOfFile) return;
      if (element.Type == TypeBlock) {
        BackElement();
        break;
      }
      if (element.Type != TypeFile) continue;
      char name[FileNameSize];
      GetFilename(name);
      AddFileName(ci.DatFileNames, ci.DatFileNameStart, ci.DatFileNameFinish, ci.DatFileCount, name,
                  "Limit of 32 unique DAT files exceeded");
    }
  }
}

void AssembleDat() {
  uint32_t start = Interface.ObjLength;
  AssemblePass(0, start);
  AssemblePass(1, start);
}

}  // namespace compiler
