#include "compiler/methods/variables.h"

#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/expressions.h"

namespace compiler {

namespace {

constexpr uint32_t OffsetMask = 0x1FFFF;
constexpr uint32_t ShortLocals = 8;  // locals 0..7 have one-byte accesses
constexpr uint8_t LongSize = 2;      // locals are longs, so "@" scales their index to longs

struct VariableType {
  uint8_t Type;
  VarKind Kind;
  uint8_t Size;
};

constexpr VariableType VariableTypes[] = {
    {TypeVarByte, VarKind::VarMemory, 0}, {TypeVarWord, VarKind::VarMemory, 1},
    {TypeVarLong, VarKind::VarMemory, 2}, {TypeDatByte, VarKind::DatMemory, 0},
    {TypeDatWord, VarKind::DatMemory, 1}, {TypeDatLong, VarKind::DatMemory, 2},
    {TypeRegister, VarKind::Register, 0}, {TypeLocal, VarKind::Local, 0},
    {TypeSize, VarKind::Computed, 0},
};

// Read, write and operation opcodes of one access form.
using AccessCodes = uint8_t[3];

constexpr AccessCodes RegisterCodes = {BcRegRead, BcRegWrite, BcRegOp};
constexpr AccessCodes RegisterBitCodes = {BcRegBitRead, BcRegBitWrite, BcRegBitOp};
constexpr AccessCodes LocalShortCodes = {BcLocalReadShort, BcLocalWriteShort, BcLocalOpShort};
constexpr AccessCodes LocalCodes = {BcLocalRead, BcLocalWrite, BcLocalOp};
constexpr AccessCodes LocalIndexedCodes = {BcLocalIdxRead, BcLocalIdxWrite, BcLocalIdxOp};
constexpr AccessCodes LocalBitCodes = {BcLocalBitRead, BcLocalBitWrite, BcLocalBitOp};
constexpr AccessCodes MemoryCodes = {BcMemRead, BcMemWrite, BcMemOp};
constexpr AccessCodes MemoryBitCodes = {BcMemBitRead, BcMemBitWrite, BcMemBitOp};

uint8_t CodeOf(const AccessCodes& codes, Access access) {
  return codes[static_cast<uint8_t>(access)];
}

// ---- Passing over the brackets.

void PassExpression() {
  TrialCompile(CompileExpression);
}

// The contents of a bracket after its "[", up to and including its "]"; whether it is a
// bitfield. Without indexAllowed the bracket must be a bitfield.
bool PassBracketContents(bool indexAllowed) {
  if (CheckElement(TypeDot)) {
    PassExpression();
    ExpectElement(TypeRightBracket);
    return true;
  }
  PassExpression();
  bool range = CheckElement(TypeDotDot);
  if (!range && !indexAllowed) ExpectElement(TypeDotDot);
  if (range) PassExpression();
  ExpectElement(TypeRightBracket);
  return range;
}

void PassBrackets(VariableRef& ref) {
  if (ref.Kind == VarKind::Computed) {
    ExpectElement(TypeLeftBracket);
    PassExpression();
    ExpectElement(TypeRightBracket);
  }
  if (!CheckElement(TypeLeftBracket)) return;
  if (PassBracketContents(true)) {
    ref.Bitfield = true;
    return;
  }
  ref.Indexed = true;
  if (!CheckElement(TypeLeftBracket)) return;
  PassBracketContents(false);
  ref.Bitfield = true;
}

// ---- Compiling the brackets again, in the order they stand.

// The address bracket of a computed address, or an index bracket.
void CompileBracket() {
  GetElement();
  CompileExpression();
  GetElement();
}

// A one-bit bracket gives the bit and BcBitSingle, a range bracket its two ends.
void CompileBitfield() {
  GetElement();
  if (CheckElement(TypeDot)) {
    CompileExpression();
    EmitByte(BcBitSingle);
  } else {
    CompileExpression();
    GetElement();
    CompileExpression();
  }
  GetElement();
}

// A register or local number as a value, with its index added; number 0 needs no addition.
void EmitNumber(const VariableRef& ref) {
  if (!ref.Indexed) return EmitConstant(ref.Value);
  if (ref.Value != 0) EmitConstant(ref.Value);
  CompileBracket();
  if (ref.Value != 0) EmitByte(BcAdd);
}

// The memory address of a VAR, DAT or computed variable, with its index.
void EmitMemoryAddress(const VariableRef& ref) {
  if (ref.Kind == VarKind::Computed) {
    CompileBracket();
  } else {
    EmitByte(ref.Kind == VarKind::VarMemory ? BcVarAddr : BcObjAddr);
    EmitPacked(ref.Value);
  }
  if (!ref.Indexed) return;
  CompileBracket();
  EmitByte(BcIndex + ref.Size);
}

void RegisterAccess(const VariableRef& ref, Access access) {
  EmitNumber(ref);
  if (!ref.Bitfield) return EmitByte(CodeOf(RegisterCodes, access));
  CompileBitfield();
  EmitByte(CodeOf(RegisterBitCodes, access));
}

void LocalAccess(const VariableRef& ref, Access access) {
  if (ref.Bitfield) {
    EmitNumber(ref);
    CompileBitfield();
    EmitByte(CodeOf(LocalBitCodes, access));
  } else if (ref.Indexed) {
    CompileBracket();
    EmitByte(CodeOf(LocalIndexedCodes, access));
    EmitByte(ref.Value);
  } else if (ref.Value < ShortLocals) {
    EmitByte(CodeOf(LocalShortCodes, access) + ref.Value);
  } else {
    EmitByte(CodeOf(LocalCodes, access));
    EmitByte(ref.Value);
  }
}

void MemoryAccess(const VariableRef& ref, Access access) {
  EmitMemoryAddress(ref);
  if (!ref.Bitfield) return EmitByte(CodeOf(MemoryCodes, access) + ref.Size);
  CompileBitfield();
  EmitByte(CodeOf(MemoryBitCodes, access) + ref.Size);
}

void LocalAddress(const VariableRef& ref) {
  EmitByte(BcLocalAddr);
  EmitPacked(ref.Value);
  if (!ref.Indexed) return;
  CompileBracket();
  EmitByte(BcIndex + LongSize);
}

}  // namespace

bool ParseVariable(const Element& element, VariableRef& ref) {
  uint32_t start = Interface.ErrorStart;
  for (const VariableType& type : VariableTypes) {
    if (type.Type != element.Type) continue;
    uint8_t size = type.Kind == VarKind::Computed ? element.Value : type.Size;
    ref = {type.Kind, size, element.Value & OffsetMask, false, false, Scanner.ScanPosition, {}};
    PassBrackets(ref);
    ref.Span = {start, Scanner.ScanPosition};
    return true;
  }
  return false;
}

VariableRef ExpectVariable() {
  VariableRef ref;
  if (!ParseVariable(GetElement(), ref)) ErrorAbort("Expected a variable");
  return ref;
}

void CompileVariable(const VariableRef& ref, Access access, uint8_t subOp) {
  ScanAt(ref.ScanPosition, [&] {
    if (ref.Kind == VarKind::Register) {
      RegisterAccess(ref, access);
    } else if (ref.Kind == VarKind::Local) {
      LocalAccess(ref, access);
    } else {
      MemoryAccess(ref, access);
    }
  });
  if (access == Access::Operation) EmitByte(subOp);
}

void CompileVariableAddress(const VariableRef& ref) {
  if (ref.Bitfield) {
    SetSpan(ref.Span);
    ErrorAbort("Bitfield not allowed for \"@\"");
  }
  ScanAt(ref.ScanPosition, [&] {
    if (ref.Kind == VarKind::Register) {
      EmitNumber(ref);
    } else if (ref.Kind == VarKind::Local) {
      LocalAddress(ref);
    } else {
      EmitMemoryAddress(ref);
    }
  });
}

}  // namespace compiler
