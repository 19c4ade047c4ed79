// A step runs one instruction of the chosen cog, the other cogs up to its clock; a waiting cog's
// step ends with its wait; a stopped cog does not step.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

// Cog 0 starts cog 1 (its registers loaded from $400), which waits for an attention that cog 0
// sends after a WAITX longer than cog 1's start, then both stop.
const std::vector<std::string> Program = {
    "DAT",
    "        ORG",
    "        COGINIT #1, ##waiter",  // $000-$001
    "        WAITX   ##1000",        // $002-$003
    "        COGATN  #%10",          // $004
    "        COGID   id",            // $005
    "        COGSTOP id",            // $006
    "id      LONG    0",
    "        ORGH    $400",
    "waiter  WAITATN",  // cog 1's $000
    "        COGID   pa",
    "        COGSTOP pa",
};

TEST(StepTest, StepsOneInstructionOfACog) {
  auto chip = test::Booted(test::Assemble(Program));
  struct Step {
    uint32_t Cog;
    bool Stepped;
    uint32_t Pc;  // of the stepped cog after the step
  };
  const Step steps[] = {
      {0, true, 0x001}, {0, true, 0x002}, {1, true, 0x001},   // cog 1 begins its wait
      {1, true, 0x001},                                       // which the COGATN ends
      {0, true, 0x006}, {0, true, 0x007}, {0, false, 0x007},  // cog 0 has stopped
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "cog " << step.Cog << " to $" << std::hex << step.Pc);
    EXPECT_EQ(chip->Step(step.Cog, chip->Clock() + 10'000), step.Stepped);
    EXPECT_EQ(chip->CogPc(step.Cog), step.Pc);
  }
  EXPECT_FALSE(chip->LastFault().has_value());
}

}  // namespace
