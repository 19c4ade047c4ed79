// String constants of a method: recorded while its body compiles, placed after its code.
#pragma once

#include <cstdint>

namespace compiler {

// STRING terms may be compiled while this is nonzero (REPEAT FROM values lower it).
extern uint32_t StringAllowed;
// Patch positions are recorded only while this is set (it is cleared during TrialCompile).
extern bool RecordStrings;

// Forgets the previous method's strings and allows new ones.
void ResetStrings();
// A STRING term: the characters go to the method's pool, the code gets a reference.
void CompileString();
// Places the method's strings after its code and patches their references.
void PlaceStrings();

}  // namespace compiler
