// The compiler's text output: one current buffer with a hard limit, and the printers and
// listing lines written into it.
#pragma once

#include <cstdint>

namespace compiler {

void SetOutput(uint8_t* buffer, uint32_t limit);
uint32_t OutputLength();

void PrintChar(uint8_t c);
void PrintString(const char* text);
void PrintLine();
void PrintHex(uint32_t value, uint32_t digits);
void PrintDecimal(uint32_t value);

// The listing line of the symbol in the entry scratch, about to be entered.
void ListSymbol(uint8_t type, uint32_t value);
// The listing tail: object size, clock values and the hex dump of the image.
void ListObject();

}  // namespace compiler
