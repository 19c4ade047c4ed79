// DAT blocks: the data-file scan of the first entry point and the two assembly passes.
#pragma once

#include <cstdint>

namespace compiler {

// Assembler state that constant expressions read ("$" and local labels).
extern uint8_t HubMode;      // 1 hub addressing, 0 cog addressing
extern uint32_t CogOrigin;   // current cog address in bytes
extern uint32_t LocalScope;  // global labels met in this pass: two 5-bit counters, low first

void ScanDatFiles();
void AssembleDat();

}  // namespace compiler
