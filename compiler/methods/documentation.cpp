#include "compiler/methods/documentation.h"

namespace compiler {

// TODO(issue 5): the interface text.
void WriteDocumentation() {}

}  // namespace compiler
