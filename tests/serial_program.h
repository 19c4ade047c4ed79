// The start of the KASM2 test programs that talk over the serial line: pin 62 an asynchronous
// transmit smart pin and pin 63 a receive one, both at 115,200 baud (694 clocks a bit at 80 MHz).
#pragma once

namespace serial_test {

constexpr const char* SerialPins =
    "DAT\n"
    "        ORG\n"
    "        WRPIN   #%11110 << 1, #62\n"
    "        WXPIN   ##694 << 16 | 7, #62\n"
    "        WRPIN   #%11111 << 1, #63\n"
    "        WXPIN   ##694 << 16 | 7, #63\n"
    "        DIRH    #62\n"
    "        DIRH    #63\n";

}  // namespace serial_test
