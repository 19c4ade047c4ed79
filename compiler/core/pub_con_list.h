// The object's public list: one record per PUB method and per CON constant, appended to the
// object file so that parent objects can import them. The CON blocks and the methods both add
// to it.
#pragma once

#include <cstdint>

namespace compiler {

constexpr uint32_t PubConListLimit = 8192;
constexpr uint8_t PubConInt = 0x10;
constexpr uint8_t PubConFloat = 0x11;

struct PubConListState {
  uint8_t PubConList[PubConListLimit];
  uint32_t PubConListLength;
};
extern PubConListState PubCon;

void ResetPubConList();
void AppendPubConByte(uint8_t byte);
// The name's characters without terminator.
void AppendPubConName(const char* name);
// A constant record: name, type byte, value least significant byte first.
void AppendPubConConstant(const char* name, bool isFloat, uint32_t value);

}  // namespace compiler
