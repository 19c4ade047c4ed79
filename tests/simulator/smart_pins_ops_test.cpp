// The smart pin instructions on the chip: the repository mode's handshake, and serial words sent
// by a smart pin as the pin shows them.
#include <gtest/gtest.h>

#include "simulator/serial_line.h"
#include "tests/simulator/sim_support.h"

namespace {

TEST(SmartPinsOpsTest, RepositoryHandshake) {
  test::ExpectRegisters({
      {"WXPIN stores, IN rises, RDPIN reads and acknowledges",
       {"  WRPIN #%00001 << 1, #10", "  DIRH #10", "  TESTP #10 WC", "  WRC r2",
        "  WXPIN ##$12345678, #10", "  TESTP #10 WC", "  RQPIN r1, #10", "  RDPIN r0, #10",
        "  TESTP #10 WZ"},
       {0x12345678, 0x12345678, 0},
       1,
       0},
      {"WRPIN on a pin range",
       {"  WRPIN #%00001 << 1, #4 | 2 << 6", "  DIRH #4 | 2 << 6", "  WYPIN #9, #6",
        "  RDPIN r0, #6", "  RDPIN r1, #5"},
       {9, 0}},
  });
}

TEST(SmartPinsOpsTest, ASmartPinSendsSerialWords) {
  auto chip = test::Booted(test::Assemble({
      "DAT",
      "        ORG",
      "        WRPIN   #%11110 << 1, #62",
      "        WXPIN   ##694 << 16 | 7, #62",
      "        DIRH    #62",
      "        WYPIN   #\"H\", #62",
      "        AKPIN   #62",
      "        WYPIN   #\"i\", #62",
      "free    TESTP   #62 WC",
      "  IF_NC JMP     #free",
      "busy    RQPIN   state, #62",
      "        TJNZ    state, #busy",
      "        COGID   state",
      "        COGSTOP state",
      "state   LONG    0",
  }));
  simulator::TransmitPin serial(62, 115200);
  chip->SetPinObserver(&serial);
  EXPECT_EQ(chip->Run(1'000'000), simulator::RunEnd::Stopped);
  EXPECT_EQ(serial.Take(chip->Clock()), "Hi");
  // Two frames of 10 bits, 694 clocks each, with no gap.
  EXPECT_GE(chip->Clock(), 2u * 10 * 694);
  EXPECT_LT(chip->Clock(), 2u * 10 * 694 + 100);
}

}  // namespace
