/*
 * Reads a member name, qualifies it with the file number and accepts the symbol found only when
 * its type suits the requested kind.
 */
#include "compiler/core/object_members.h"

#include "compiler/core/compiler_interface.h"
#include "compiler/core/scanner.h"
#include "compiler/core/symbol_types.h"

namespace compiler {

Symbol FindObjMember(ObjMemberKind kind, uint32_t fileIndex) {
  const char* message =
      kind == MemberMethod ? "Expected a subroutine name" : "Expected a constant name";
  ExpectName(message);
  // ExpectName has to come first, because the qualifier extends the name just read before
  // FindSymbol looks it up.
  AppendFindQualifier(static_cast<uint8_t>(fileIndex + 1));
  Symbol member = FindSymbol();
  if (kind == MemberMethod && member.Type == TypeObjMethod) return member;
  if (kind == MemberConstant && member.Type == TypeObjConInt) return {TypeConInt, member.Value};
  if (kind == MemberConstant && member.Type == TypeObjConFloat) {
    return {TypeConFloat, member.Value};
  }
  ErrorAbort(message);
}

}  // namespace compiler
