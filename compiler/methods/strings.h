// String constants of a method: recorded while its body compiles, placed after its code.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"

namespace compiler {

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
constexpr uint32_t StringTableLimit = 256;
constexpr uint32_t StringPoolSize = 32768;

struct StringsState {
  // STRING terms may be compiled while this is nonzero (REPEAT FROM values lower it).
  uint32_t StringAllowed = 1;
  // Patch positions are recorded only while this is set (it is cleared during TrialCompile).
  bool RecordStrings = true;
  // The method's strings, and their characters.
  StringEntry StringTable[StringTableLimit];
  uint32_t StringCount;
  uint8_t StringPool[StringPoolSize];
  uint32_t StringPoolLength;
};
extern StringsState Strings;

// Forgets the previous method's strings and allows new ones.
void ResetStrings();
// A STRING term: the characters go to the method's pool, the code gets a reference.
void CompileString();
// Places the method's strings after its code and patches their references.
void PlaceStrings();

}  // namespace compiler
