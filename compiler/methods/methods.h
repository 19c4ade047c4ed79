// PUB and PRI methods: the header scan of the first entry point and the method compiler.
#pragma once

namespace compiler {

void ScanMethods();
void CompileMethods();

}  // namespace compiler
