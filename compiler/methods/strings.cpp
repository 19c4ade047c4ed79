/*
 * Collects a method's string constants while its code is compiled and lays them out behind that
 * code. A term may be compiled several times, so it is identified by its source position and its
 * characters enter the pool only once. CompileString emits a two-byte placeholder, which
 * PlaceStrings fills in once the method's code is complete.
 */
#include "compiler/methods/strings.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"

namespace compiler {

StringsState Strings;

namespace {

constexpr uint32_t StringAddressLimit = 0x8000;  // the reference holds 15 address bits
constexpr uint8_t StringReferenceFlag = 0x80;    // bit 15 of the reference is always set
constexpr uint32_t CharacterMin = 1;
constexpr uint32_t CharacterMax = 255;

// The entry of the term whose "(" lies at position; a term met for the first time gets a new
// entry at the end of the pool. Sets isNew accordingly.
StringEntry& FindOrAddEntry(uint32_t position, bool& isNew) {
  for (uint32_t i = 0; i < Strings.StringCount; i++) {
    if (Strings.StringTable[i].Position == position) {
      isNew = false;
      return Strings.StringTable[i];
    }
  }
  if (Strings.StringCount == StringTableLimit) ErrorAbort("Too many string constants");
  isNew = true;
  StringEntry& entry = Strings.StringTable[Strings.StringCount++];
  entry = {position, Strings.StringPoolLength, 0, false, {}};
  return entry;
}

void AppendToPool(uint32_t value) {
  if (Strings.StringPoolLength == StringPoolSize) ErrorAbort("Too many string constant characters");
  Strings.StringPool[Strings.StringPoolLength++] = static_cast<uint8_t>(value);
}

uint32_t ReadCharacter() {
  Constant character = GetConstant(0);
  // 0 is excluded because it ends each string in the pool.
  if (character.IsFloat || character.Value < CharacterMin || character.Value > CharacterMax) {
    ErrorAbort("String characters must range from 1 to 255");
  }
  return character.Value;
}

void PatchReference(const StringEntry& entry) {
  // The pool will start at the current end of the code: ObjLength 0x1234 and Offset 5 give 0x1239,
  // stored high byte first as 0x92 0x39.
  uint32_t address = Interface.ObjLength + entry.Offset;
  if (address >= StringAddressLimit) {
    SetSpan(entry.Span);
    ErrorAbort("String constant address exceeds $7FFF");
  }
  Interface.Obj[entry.Patch] = static_cast<uint8_t>(StringReferenceFlag | address >> 8);
  Interface.Obj[entry.Patch + 1] = static_cast<uint8_t>(address);
}

}  // namespace

void ResetStrings() {
  Strings.StringAllowed = 1;
  Strings.RecordStrings = true;
  Strings.StringCount = 0;
  Strings.StringPoolLength = 0;
}

// STRING ( character, ... ): the STRING word has been read.
void CompileString() {
  uint32_t start = Interface.ErrorStart;
  if (Strings.StringAllowed == 0) ErrorAbort("STRING not allowed here");
  ExpectElement(TypeLeftParen);
  bool isNew = false;
  StringEntry& entry = FindOrAddEntry(Interface.ErrorStart, isNew);
  // A known term is still read to its end, which moves the scanner past it, but adds nothing to
  // the pool.
  do {
    uint32_t character = ReadCharacter();
    if (isNew) AppendToPool(character);
  } while (ExpectCommaOrRightParen());
  if (isNew) AppendToPool(0);
  entry.Span = {start, Interface.ErrorFinish};
  EmitByte(BcString);
  // Code from a trial compile does not stay, so its place must not be patched later.
  if (Strings.RecordStrings) {
    entry.Patch = Interface.ObjLength;
    entry.Patched = true;
  }
  EmitByte(StringReferenceFlag);
  EmitByte(0);
}

void PlaceStrings() {
  // References are patched first: PatchReference takes ObjLength as the pool's start, and emitting
  // the pool moves it. Entries without a recorded reference are skipped, but their characters are
  // still emitted, which keeps the other offsets right.
  for (uint32_t i = 0; i < Strings.StringCount; i++) {
    if (Strings.StringTable[i].Patched) PatchReference(Strings.StringTable[i]);
  }
  for (uint32_t i = 0; i < Strings.StringPoolLength; i++) EmitByte(Strings.StringPool[i]);
  Strings.StringCount = 0;
  Strings.StringPoolLength = 0;
}

}  // namespace compiler
