/*
 * Builds the list as one flat byte array, with every record passing through AppendPubConByte and
 * its limit check; ResetPubConList starts a new list by clearing only the length.
 */
#include "compiler/core/pub_con_list.h"

#include "compiler/core/compiler_interface.h"

namespace compiler {

PubConListState PubCon;

void ResetPubConList() {
  PubCon.PubConListLength = 0;
}

void AppendPubConByte(uint8_t byte) {
  if (PubCon.PubConListLength == PubConListLimit) ErrorAbort("PUB/CON list overflow");
  PubCon.PubConList[PubCon.PubConListLength++] = byte;
}

void AppendPubConName(const char* name) {
  while (*name != 0) AppendPubConByte(static_cast<uint8_t>(*name++));
}

void AppendPubConConstant(const char* name, bool isFloat, uint32_t value) {
  AppendPubConName(name);
  AppendPubConByte(isFloat ? PubConFloat : PubConInt);
  // Value 0x12345678 is stored as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8)
    AppendPubConByte(static_cast<uint8_t>(value >> shift));
}

}  // namespace compiler
