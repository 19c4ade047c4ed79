// OBJ and DEV blocks, sub-object import, appending, the distiller and the finished object.
#pragma once

#include <cstdint>

#include "compiler/core/compiler_interface.h"

namespace compiler {

struct ObjectsState {
  // The object table that the OBJ blocks reserve: where its first ObjEntry long lies in Obj and
  // how many longs it holds, one per sub-object instance.
  uint32_t ObjTableStart;
  uint32_t ObjInstanceCount;
  // Where the body of each sub-object file was appended in Obj, and its variable space.
  uint32_t SubObjStart[FileTableLimit];
  uint32_t SubObjVarSize[FileTableLimit];
};
extern ObjectsState Objects;

void ScanDevBlocks();
void ScanObjBlocks();
void ImportObjects();
void AppendSubObjects();
void DistillObjects();
void FinishObject();

}  // namespace compiler
