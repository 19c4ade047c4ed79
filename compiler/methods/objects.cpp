#include "compiler/methods/objects.h"

namespace compiler {

// TODO(issue 4): DEV and OBJ blocks, import, appending, distiller and object header.
void ScanDevBlocks() {}
void ScanObjBlocks() {}
void ImportObjects() {}
void AppendSubObjects() {}
void DistillObjects() {}
void FinishObject() {}

}  // namespace compiler
