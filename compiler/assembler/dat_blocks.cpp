#include "compiler/assembler/dat_blocks.h"

namespace compiler {

uint8_t HubMode;
uint32_t CogOrigin;
uint32_t LocalScope;

// TODO(issue 3): FILE names, labels, directives, data and instructions.
void ScanDatFiles() {}
void AssembleDat() {}

}  // namespace compiler
