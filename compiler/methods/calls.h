// Calls of this object's and sub-objects' methods and through method pointers, method
// pointers, and the LOOKUP family.
#pragma once

#include <cstdint>

#include "compiler/core/scanner.h"

namespace compiler {

// A call: first is an object name, a method name or "~"; frame is BcFrame, BcFrameResult,
// BcFrameTrap or BcFrameTrapResult.
void CompileCall(uint8_t frame, const Element& first);
// After a backslash: reads the callee, which must be one of the three, and compiles the call.
void CompileTrappedCall(uint8_t frame);
// "@" followed by a method or object name; element is that name.
void CompileMethodPointer(const Element& element);
// LOOKUPZ 0, LOOKUP 1, LOOKDOWNZ 2, LOOKDOWN 3.
void CompileLookup(uint32_t kind);

}  // namespace compiler
