// The compiler's two entry points. Compile1 scans the source for what the build driver must
// load (sub-objects, data files); Compile2 continues the same compile with them loaded and
// produces the object image, the listing and the documentation. Both report through the
// interface block: ErrorFlag, ErrorMessage and the error span.
#pragma once

namespace compiler {

void Compile1();
void Compile2();

}  // namespace compiler
