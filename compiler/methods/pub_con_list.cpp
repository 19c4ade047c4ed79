/*
 * Builds the PUB/CON list in one fixed buffer; every append passes through AppendPubConByte, which
 * aborts the compile once the buffer is full.
 */
#include "compiler/methods/pub_con_list.h"

#include "compiler/core/compiler_interface.h"

namespace compiler {

uint8_t PubConList[PubConListLimit];
uint32_t PubConListLength;

void ResetPubConList() {
  PubConListLength = 0;
}

void AppendPubConByte(uint8_t byte) {
  if (PubConListLength == PubConListLimit) ErrorAbort("PUB/CON list overflow");
  PubConList[PubConListLength++] = byte;
}

void AppendPubConName(const char* name) {
  while (*name != 0) AppendPubConByte(static_cast<uint8_t>(*name++));
}

void AppendPubConConstant(const char* name, bool isFloat, uint32_t value) {
  // The name gets no terminator: the kind byte after it marks its end.
  AppendPubConName(name);
  AppendPubConByte(isFloat ? PubConFloat : PubConInt);
  for (int shift = 0; shift < 32; shift += 8)
    AppendPubConByte(static_cast<uint8_t>(value >> shift));
}

}  // namespace compiler
