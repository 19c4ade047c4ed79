// Programs the chip cannot run stop with a fault that names the cog, the instruction's address
// and word, and the reason; never a crash or a hang.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

struct FaultCase {
  const char* Name;
  std::vector<std::string> Code;
  char Version;
  uint32_t Address;
  const char* Reason;
};

TEST(FaultsTest, EachFaultStopsTheRunWithItsReason) {
  const FaultCase cases[] = {
      {"an undefined word", {"  NOP", "  LONG $FD6001FF"}, 'F', 1, "undefined instruction"},
      {"a jump outside hub memory",
       {"  JMP #\\$FFFF0"},
       'F',
       0,
       "jump to $FFFF0, outside hub memory"},
      {"a jump beyond the version's hub memory",
       {"  JMP #\\$8000"},
       'C',
       0,
       "jump to $08000, outside hub memory"},
      {"hub code running off the end",
       {"  JMP #\\$7FFFC"},
       'F',
       0x7FFFC + 4,
       "execution ran outside hub memory"},
      {"a read outside hub memory",
       {"  RDLONG 5, ##$80000"},
       'F',
       1,
       "hub address $80000 outside hub memory"},
      {"an analog smart pin mode",
       {"  WRPIN #%00010 << 1, #0"},
       'F',
       0,
       "smart pin mode %00010 is not simulated"},
      {"a pin without a smart pin",
       {"  WRPIN #%11110 << 1, #20"},
       'C',
       0,
       "pin 20 has no smart pin on hardware version C"},
      {"the CORDIC of a version without one",
       {"  QMUL #1, #2"},
       'C',
       0,
       "hardware version C has no CORDIC"},
      {"a cog the version does not have",
       {"  COGINIT #3, #0"},
       'D',
       0,
       "no cog 3 on hardware version D"},
      {"a return with an empty stack", {"  RET"}, 'F', 0, "return or POP with an empty call stack"},
      {"the streamer", {"  XINIT #1, #0"}, 'F', 0, "not simulated: the streamer"},
      {"a clock mode other than the 80 MHz one",
       {"  HUBSET #0"},
       'F',
       0,
       "not simulated: clock mode $00 (the simulated chip runs at 80 MHz)"},
      {"a FIFO read without RDFAST", {"  RFBYTE 5"}, 'F', 0, "FIFO read without RDFAST"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines = {"DAT", "        ORG"};
    lines.insert(lines.end(), c.Code.begin(), c.Code.end());
    auto chip = test::Booted(test::Assemble(lines), c.Version);
    EXPECT_EQ(chip->Run(1'000'000), simulator::RunEnd::Faulted);
    const auto& fault = chip->LastFault();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Cog, 0u);
    EXPECT_EQ(fault->Address, c.Address);
    EXPECT_EQ(fault->Reason, c.Reason);
  }
}

TEST(FaultsTest, TheFaultGivesTheInstructionWord) {
  auto chip = test::Booted(
      test::Assemble({"DAT", "        ORG", "        NOP", "        IF_NC QMUL #1, #2"}), 'D');
  EXPECT_EQ(chip->Run(100), simulator::RunEnd::Faulted);
  EXPECT_EQ(chip->LastFault()->Word, 0x3D0C0202u);
  // A second run goes no further.
  EXPECT_EQ(chip->Run(200), simulator::RunEnd::Faulted);
}

TEST(FaultsTest, ACogStartedLaterFaultsWithItsNumber) {
  auto chip = test::Booted(
      test::Assemble({"DAT", "        ORG", "        COGINIT #2, ##@helper", "        JMP     #$",
                      "        ORG", "helper  NOP", "        LONG    $FD6001FF"}));
  EXPECT_EQ(chip->Run(10'000), simulator::RunEnd::Faulted);
  EXPECT_EQ(chip->LastFault()->Cog, 2u);
  EXPECT_EQ(chip->LastFault()->Address, 1u);
  EXPECT_EQ(chip->LastFault()->Word, 0xFD6001FFu);
}

// A cog runs ahead of the others through instructions that act on it alone; when one of them
// faults, the others still run up to its clock, so that the pins show all they did until then.
TEST(FaultsTest, TheOtherCogsRunUpToTheFaultsClock) {
  auto chip = test::Booted(
      test::Assemble({"DAT", "        ORG", "        COGINIT #1, ##@toggler",
                      "        WAITX   ##1000", "        RET", "        ORG", "toggler DRVNOT  #0",
                      "        WAITX   #92", "        JMP     #toggler"}));
  struct Counter : simulator::PinObserver {
    void PinsChanged(uint64_t clock, uint64_t levels, uint64_t) override {
      if ((levels & 1) != last) clocks.push_back(clock);
      last = levels & 1;
    }
    uint64_t last = 0;
    std::vector<uint64_t> clocks;
  } toggles;
  chip->SetPinObserver(&toggles);
  EXPECT_EQ(chip->Run(100'000), simulator::RunEnd::Faulted);
  EXPECT_EQ(chip->Clock(), 1008u);
  // Cog 1 starts 500 clocks after the COGINIT at clock 2 and toggles every 100 clocks.
  EXPECT_EQ(toggles.clocks, (std::vector<uint64_t>{502, 602, 702, 802, 902, 1002}));
}

}  // namespace
