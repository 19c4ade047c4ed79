#include "compiler/methods/calls.h"

#include <optional>

#include "compiler/core/compiler_interface.h"
#include "compiler/core/object_members.h"
#include "compiler/core/symbol_types.h"
#include "compiler/methods/bytecodes.h"
#include "compiler/methods/expressions.h"

namespace compiler {

namespace {

constexpr uint32_t PointerArgumentLimit = 15;
constexpr uint32_t PointerMethodLimit = 63;  // the highest method index a pointer may hold
constexpr uint8_t CallObjMethodIndexed = 1;
constexpr uint8_t CallObjInstanceIndexed = 2;

uint8_t LowByte(uint32_t value) {
  return static_cast<uint8_t>(value);
}
uint32_t ArgumentCount(uint32_t symbolValue) {
  return symbolValue >> 8 & 0xFF;
}
uint32_t FileIndex(uint32_t objectValue) {
  return objectValue >> 8 & 0xFF;
}

// An expression that was passed over earlier: compiled from where it starts, after which the
// scan continues where it was.
void CompileExpressionAt(uint32_t position) {
  ScanAt(position, CompileExpression);
}

// An optional "[" expression "]" whose code is emitted later than it is written: passes it
// over and returns where its expression starts.
std::optional<uint32_t> PassIndex() {
  if (!CheckElement(TypeLeftBracket)) return std::nullopt;
  uint32_t position = Scanner.ScanPosition;
  TrialCompile([] { CompileExpression(); });
  ExpectElement(TypeRightBracket);
  return position;
}

// The same bracket compiled in place; false when there is none.
bool CompileIndex() {
  if (!CheckElement(TypeLeftBracket)) return false;
  CompileExpression();
  ExpectElement(TypeRightBracket);
  return true;
}

// Exactly count arguments; a method without parameters takes no parentheses.
void CompileArguments(uint32_t count) {
  if (count == 0) return;
  ExpectElement(TypeLeftParen);
  for (uint32_t i = 0; i < count; i++) {
    if (i > 0) ExpectElement(TypeComma);
    CompileExpression();
  }
  ExpectElement(TypeRightParen);
}

// method [index] (arguments)
void CompileSubCall(uint32_t method) {
  std::optional<uint32_t> index = PassIndex();
  CompileArguments(ArgumentCount(method));
  if (index) {
    CompileExpressionAt(*index);
    EmitByte(BcCallSubIndexed);
  } else {
    EmitByte(BcCallSub);
  }
  EmitByte(LowByte(method));
}

// object [instance] . method [index] (arguments): the indexes follow the arguments, the method
// index first.
void CompileObjCall(uint32_t object) {
  std::optional<uint32_t> instance = PassIndex();
  ExpectElement(TypeDot);
  Symbol method = FindObjMember(MemberMethod, FileIndex(object));
  std::optional<uint32_t> index = PassIndex();
  CompileArguments(ArgumentCount(method.Value));
  uint8_t opcode = BcCallObj;
  if (index) {
    CompileExpressionAt(*index);
    opcode += CallObjMethodIndexed;
  }
  if (instance) {
    CompileExpressionAt(*instance);
    opcode += CallObjInstanceIndexed;
  }
  EmitByte(opcode);
  EmitByte(LowByte(object));
  EmitByte(LowByte(method.Value));
}

// ~ pointer (arguments): the pointer is compiled after the arguments.
void CompilePointerCall() {
  uint32_t pointer = Scanner.ScanPosition;
  TrialCompile([] { CompileExpression(); });
  if (CheckElement(TypeLeftParen)) {
    uint32_t count = 0;
    do {
      if (count == PointerArgumentLimit) {
        GetElement();
        ErrorAbort("Limit of 15 parameters exceeded");
      }
      CompileExpression();
      count++;
    } while (ExpectCommaOrRightParen());
  }
  CompileExpressionAt(pointer);
  EmitByte(BcCallPointer);
}

// The method half of a method pointer: method [index].
void CompilePointerMethod(uint32_t method) {
  if (LowByte(method) > PointerMethodLimit) {
    ErrorAbort("Subroutine pointed to must be 1st..63rd PUB/PRI");
  }
  EmitByte(CompileIndex() ? BcPointerMethodIndexed : BcPointerMethod);
  EmitByte(LowByte(method));
}

bool IsCallee(const Element& element) {
  return element.Type == TypeObject || element.Type == TypeMethod || element.Type == TypeTilde;
}

}  // namespace

void CompileCall(uint8_t frame, const Element& first) {
  EmitByte(frame);
  if (first.Type == TypeMethod) {
    CompileSubCall(first.Value);
  } else if (first.Type == TypeObject) {
    CompileObjCall(first.Value);
  } else {
    CompilePointerCall();
  }
}

void CompileTrappedCall(uint8_t frame) {
  Element callee = GetElement();
  if (!IsCallee(callee)) ErrorAbort("Expected a subroutine, object name, or ~");
  CompileCall(frame, callee);
}

// @ method [index], @ object [instance] . method [index]
void CompileMethodPointer(const Element& element) {
  if (element.Type == TypeMethod) {
    EmitByte(BcPointerSelf);
    CompilePointerMethod(element.Value);
    return;
  }
  EmitByte(CompileIndex() ? BcPointerObjIndexed : BcPointerObj);
  EmitByte(LowByte(element.Value));
  ExpectElement(TypeDot);
  CompilePointerMethod(FindObjMember(MemberMethod, FileIndex(element.Value)).Value);
}

}  // namespace compiler
