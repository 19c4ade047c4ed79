// DAT blocks: the data-file scan of the first entry point and the two assembly passes, and the
// assembler state and emission that the instruction encoder shares.
#pragma once

#include <cstdint>

namespace compiler {

enum DatSizeCode : uint8_t { DatSizeByte = 0, DatSizeWord = 1, DatSizeLong = 2 };

// Assembler state.
extern uint8_t DatPass;      // 0 first pass, 1 final pass
extern uint8_t HubMode;      // 1 hub addressing, 0 cog addressing
extern uint32_t CogOrigin;   // current cog address in bytes
extern uint32_t CogLimit;    // highest value CogOrigin may reach, in bytes
extern uint8_t DatSize;      // size code of the current line for its label
extern uint32_t LocalScope;  // global labels met in this pass: two 5-bit counters, low first

void ScanDatFiles();
void AssembleDat();

// Emits value count times as 1, 2 or 4 bytes (size code), least significant byte first; in cog
// addressing each byte advances CogOrigin, which must stay within CogLimit.
void DatEmit(uint32_t value, uint32_t count, uint8_t size);
void DatEmitLong(uint32_t word);

// Enters the line's pending label, if any, at the current address with DatSize (in cog
// addressing CogOrigin must then be long-aligned).
void EnterPendingLabel();

// Reads the name after a "." and looks up the local label it names in the current local scope;
// the qualified name is left in the find scratch.
struct Element;
Element ReadLocalLabel();

// Resolver flags for operands whose value may be a forward reference: AsmOperand, plus
// AllowUndefined in the first pass.
uint8_t DatOperandFlags();

}  // namespace compiler
