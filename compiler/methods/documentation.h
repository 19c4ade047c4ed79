// The documentation text: the object's interface with its documentation comments.
#pragma once

namespace compiler {

void WriteDocumentation();

}  // namespace compiler
