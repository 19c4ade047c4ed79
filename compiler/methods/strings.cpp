#include "compiler/methods/strings.h"

namespace compiler {

// TODO(issue 5): STRING constants.
void ResetStrings() {}
void PlaceStrings() {}

}  // namespace compiler
