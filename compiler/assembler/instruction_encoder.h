// KASM2 instruction lines: condition prefix, mnemonic, operands and flag effect, assembled into
// instruction words with any AUGS/AUGD prefixes.
#pragma once

#include "compiler/core/scanner.h"

namespace compiler {

// Assembles the instruction line whose first statement element (a condition prefix, a mnemonic
// or one of the operator words NOT, AND, OR, XOR) has just been read.
void AssembleInstructionLine(const Element& first);

// Whether an element starts an instruction line.
bool StartsInstruction(const Element& element);

}  // namespace compiler
