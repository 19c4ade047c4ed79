// OBJ and DEV blocks, sub-object import, appending, the distiller and the finished object.
#pragma once

#include <cstdint>

#include "compiler/core/symbol_table.h"

namespace compiler {

// The object table that the OBJ blocks reserve: where its first ObjEntry long lies in Obj and
// how many longs it holds, one per sub-object instance.
extern uint32_t ObjTableStart;
extern uint32_t ObjInstanceCount;

void ScanDevBlocks();
void ScanObjBlocks();
void ImportObjects();
void AppendSubObjects();
void DistillObjects();
void FinishObject();

enum ObjMemberKind : uint8_t { MemberMethod, MemberConstant };

// Reads the member name after "object#" or "object.", and returns the member of the sub-object
// file fileIndex: a method as its TypeObjMethod symbol, a constant as TypeConInt or TypeConFloat
// with its value. A missing member stops the compile.
Symbol FindObjMember(ObjMemberKind kind, uint32_t fileIndex);

}  // namespace compiler
