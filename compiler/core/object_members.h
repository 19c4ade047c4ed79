// The members of sub-objects: "object#name" names a constant and "object.name" a method of the
// sub-object's file, entered in the symbol table under the name qualified by the file.
#pragma once

#include <cstdint>

#include "compiler/core/symbol_table.h"

namespace compiler {

enum ObjMemberKind : uint8_t { MemberMethod, MemberConstant };

// Reads the member name after "object#" or "object.", and returns the member of the sub-object
// file fileIndex: a method as its TypeObjMethod symbol, a constant as TypeConInt or TypeConFloat
// with its value. A missing member stops the compile.
Symbol FindObjMember(ObjMemberKind kind, uint32_t fileIndex);

}  // namespace compiler
