// The constant expression resolver: reads an expression from the element stream and evaluates
// it with 32-bit integer or single-precision arithmetic.
#pragma once

#include <cstdint>

namespace compiler {

enum ConstantFlags : uint8_t {
  AllowUndefined = 1,  // an undefined name does not stop the compile
  AsmOperand = 2,      // KASM2 operand: "$", registers and local labels allowed
};

struct Constant {
  uint32_t Value;
  bool IsFloat;
  bool UndefinedMet;  // the value is meaningless when set
};

Constant GetConstant(uint8_t flags);
Constant GetIntConstant(uint8_t flags);
// Sets ErrorStart/ErrorFinish back to the span of the last expression resolved.
void RestoreExpressionSpan();

}  // namespace compiler
