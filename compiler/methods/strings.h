// String constants of a method: recorded while its body compiles, placed after its code.
#pragma once

namespace compiler {

// Forgets the previous method's strings and allows new ones.
void ResetStrings();
// Places the method's strings after its code and patches their references.
void PlaceStrings();

}  // namespace compiler
