// OBJ and DEV blocks, sub-object import, appending, the distiller and the finished object.
#pragma once

namespace compiler {

void ScanDevBlocks();
void ScanObjBlocks();
void ImportObjects();
void AppendSubObjects();
void DistillObjects();
void FinishObject();

}  // namespace compiler
