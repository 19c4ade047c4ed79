// The smart pin instructions on the chip: the repository mode's handshake, and serial words sent
// by a smart pin as the pin shows them.
#include <gtest/gtest.h>

#include "simulator/pin_trace.h"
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

// Decodes pin 62 as serial at 115,200 baud.
class SerialRecorder : public simulator::PinObserver {
 public:
  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t) override {
    const bool level = (levels >> 62 & 1) != 0;
    if (level != level_) text += decoder_.Change(clock, level);
    level_ = level;
  }
  std::string text;

 private:
  simulator::SerialDecoder decoder_{115200};
  bool level_ = false;
};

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
  SerialRecorder serial;
  chip->SetPinObserver(&serial);
  EXPECT_EQ(chip->Run(1'000'000), simulator::RunEnd::Stopped);
  EXPECT_EQ(serial.text, "Hi");
  // Two frames of 10 bits, 694 clocks each, with no gap.
  EXPECT_GE(chip->Clock(), 2u * 10 * 694);
  EXPECT_LT(chip->Clock(), 2u * 10 * 694 + 100);
}

}  // namespace
