#include "compiler/methods/strings.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/constant_resolver.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"

namespace compiler {

uint32_t StringAllowed = 1;
bool RecordStrings = true;

namespace {

constexpr uint32_t StringTableLimit = 256;
constexpr uint32_t StringPoolSize = 32768;
constexpr uint32_t StringAddressLimit = 0x8000;  // the reference holds 15 address bits
constexpr uint8_t StringReferenceFlag = 0x80;    // bit 15 of the reference is always set
constexpr uint32_t CharacterMin = 1;
constexpr uint32_t CharacterMax = 255;

// One STRING term of the method, known by the source position of its "(". Its characters keep
// the pool place where the term was first met, however often and in whatever order the term is
// compiled again.
struct StringEntry {
  uint32_t Position;
  uint32_t Offset;  // in StringPool
  uint32_t Patch;   // the reference's place in Obj, valid when Patched
  bool Patched;
  SourceSpan Span;  // the whole term, for an address that cannot be referenced
};

StringEntry StringTable[StringTableLimit];
uint32_t StringCount;
uint8_t StringPool[StringPoolSize];
uint32_t StringPoolLength;

// The entry of the term whose "(" lies at position; a term met for the first time gets a new
// entry at the end of the pool. Sets isNew accordingly.
StringEntry& FindOrAddEntry(uint32_t position, bool& isNew) {
  for (uint32_t i = 0; i < StringCount; i++) {
    if (StringTable[i].Position == position) {
      isNew = false;
      return StringTable[i];
    }
  }
  if (StringCount == StringTableLimit) ErrorAbort("Too many string constants");
  isNew = true;
  StringEntry& entry = StringTable[StringCount++];
  entry = {position, StringPoolLength, 0, false, {}};
  return entry;
}

void AppendToPool(uint32_t value) {
  if (StringPoolLength == StringPoolSize) ErrorAbort("Too many string constant characters");
  StringPool[StringPoolLength++] = static_cast<uint8_t>(value);
}

uint32_t ReadCharacter() {
  Constant character = GetConstant(0);
  if (character.IsFloat || character.Value < CharacterMin || character.Value > CharacterMax) {
    ErrorAbort("String characters must range from 1 to 255");
  }
  return character.Value;
}

void PatchReference(const StringEntry& entry) {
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
  StringAllowed = 1;
  RecordStrings = true;
  StringCount = 0;
  StringPoolLength = 0;
}

// STRING ( character, ... ): the STRING word has been read.
void CompileString() {
  uint32_t start = Interface.ErrorStart;
  if (StringAllowed == 0) ErrorAbort("STRING not allowed here");
  ExpectElement(TypeLeftParen);
  bool isNew = false;
  StringEntry& entry = FindOrAddEntry(Interface.ErrorStart, isNew);
  do {
    uint32_t character = ReadCharacter();
    if (isNew) AppendToPool(character);
  } while (ExpectCommaOrRightParen());
  if (isNew) AppendToPool(0);
  entry.Span = {start, Interface.ErrorFinish};
  EmitByte(BcString);
  if (RecordStrings) {
    entry.Patch = Interface.ObjLength;
    entry.Patched = true;
  }
  EmitByte(StringReferenceFlag);
  EmitByte(0);
}

void PlaceStrings() {
  for (uint32_t i = 0; i < StringCount; i++) {
    if (StringTable[i].Patched) PatchReference(StringTable[i]);
  }
  for (uint32_t i = 0; i < StringPoolLength; i++) EmitByte(StringPool[i]);
  StringCount = 0;
  StringPoolLength = 0;
}

}  // namespace compiler
