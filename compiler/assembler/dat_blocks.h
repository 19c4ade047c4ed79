// DAT blocks: the data-file scan of the first entry point and the two assembly passes, and the
// emission that the instruction encoder shares. The assembler's state, Dat, is declared in
// compiler/core/dat_state.h.
#pragma once

#include <cstdint>

#include "compiler/core/dat_state.h"

namespace compiler {

enum DatSizeCode : uint8_t { DatSizeByte = 0, DatSizeWord = 1, DatSizeLong = 2 };

void ScanDatFiles();
void AssembleDat();

// Emits value count times as 1, 2 or 4 bytes (size code), least significant byte first; in cog
// addressing each byte advances CogOrigin, which must stay within CogLimit.
void DatEmit(uint32_t value, uint32_t count, uint8_t size);
void DatEmitLong(uint32_t word);

// Enters the line's pending label, if any, at the current address with DatSize (in cog
// addressing CogOrigin must then be long-aligned).
void EnterPendingLabel();

// Resolver flags for operands whose value may be a forward reference: AsmOperand, plus
// AllowUndefined in the first pass.
uint8_t DatOperandFlags();

}  // namespace compiler
