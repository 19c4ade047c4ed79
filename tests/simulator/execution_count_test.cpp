// The count of the runs of one instruction of one cog: a loop, a SKIPF that passes over an
// instruction, a REP block, a condition not met, another cog running the same code, and the
// timing, which counting leaves as it is.
#include <gtest/gtest.h>

#include "compiler/methods/object_file.h"
#include "tests/simulator/sim_support.h"

namespace {

// Cog 0 starts cog 1 from the same image; cog 0 runs the loop 5 times, cog 1 twice, and then
// both run the same tail.
const std::vector<std::string> CountedProgram = {
    "DAT",
    "        ORG",
    "        COGID   id",            // $000
    "        TJNZ    id, #second",   // $001
    "        COGINIT #1, #0",        // $002
    "        MOV     count, #5",     // $003
    "loop    ADD     total, #1",     // $004
    "        DJNZ    count, #loop",  // $005
    "        SKIPF   #%10",          // $006
    "        ADD     total, #1",     // $007
    "        ADD     total, #1",     // $008: skipped
    "        REP     #1, #3",        // $009
    "        ADD     total, #1",     // $00A: three times
    "  IF_C  ADD     total, #1",     // $00B: C is clear
    "        COGSTOP id",            // $00C
    "second  MOV     count, #2",     // $00D
    "        JMP     #loop",         // $00E
    "id      LONG    0",
    "count   LONG    0",
    "total   LONG    0",
};

struct CountedEnd {
  uint64_t Counted;
  uint64_t Clock;
};

// Counts from before the boot, so the count goes on across the start of each cog.
CountedEnd CountedRun(const std::vector<uint8_t>& image, uint32_t cog, uint32_t address) {
  simulator::Chip chip(*simulator::FindChipVersion('F'));
  chip.CountExecutions(cog, address);
  chip.Boot(image.data(), static_cast<uint32_t>(image.size()));
  EXPECT_EQ(chip.Run(100'000), simulator::RunEnd::Stopped);
  return {chip.CountedExecutions(), chip.Clock()};
}

TEST(ExecutionCountTest, CountsTheRunsOfOneInstructionOfOneCog) {
  struct CountCase {
    const char* Name;
    uint32_t Cog;
    uint32_t Address;
    uint64_t Runs;
  };
  const CountCase cases[] = {
      {"cog 0's first instruction", 0, 0x000, 1},
      {"cog 0's loop", 0, 0x004, 5},
      {"cog 1's loop", 1, 0x004, 2},
      {"the branch that cog 1 takes", 1, 0x00D, 1},
      {"an instruction cog 0 never reaches", 0, 0x00D, 0},
      {"the instruction after SKIPF", 0, 0x007, 1},
      {"an instruction SKIPF passes over", 0, 0x008, 0},
      {"a REP block of one instruction", 0, 0x00A, 3},
      {"a condition not met", 0, 0x00B, 1},
      {"a cog that never starts", 2, 0x000, 0},
  };
  const std::vector<uint8_t> image = test::Assemble(CountedProgram);
  simulator::Chip plain(*simulator::FindChipVersion('F'));
  plain.Boot(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_EQ(plain.Run(100'000), simulator::RunEnd::Stopped);
  EXPECT_EQ(plain.CountedExecutions(), 0u);
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CountedEnd run = CountedRun(image, c.Cog, c.Address);
    EXPECT_EQ(run.Counted, c.Runs);
    EXPECT_EQ(run.Clock, plain.Clock()) << "counting changed the timing";
  }
}

// Every instruction of one word: ADD total, #1 stands at $004 (5 runs), $007 (1) and $00A (3);
// the skipped one at $008 and the conditional one at $00B have other words or do not run.
TEST(ExecutionCountTest, CountsEveryInstructionOfOneWord) {
  const std::vector<uint8_t> image = test::Assemble(CountedProgram);
  const uint32_t word = compiler::ReadLong(&image[4 * 0x004]);
  simulator::Chip chip(*simulator::FindChipVersion('F'));
  chip.CountInstructionWord(0, word);
  chip.Boot(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_EQ(chip.Run(100'000), simulator::RunEnd::Stopped);
  EXPECT_EQ(chip.CountedExecutions(), 9u);
}

// Only the last instruction armed is counted, from zero.
TEST(ExecutionCountTest, CountingAgainReplacesTheCount) {
  const std::vector<uint8_t> image = test::Assemble(CountedProgram);
  simulator::Chip chip(*simulator::FindChipVersion('F'));
  chip.CountExecutions(0, 0x004);
  chip.CountExecutions(1, 0x004);
  chip.Boot(image.data(), static_cast<uint32_t>(image.size()));
  ASSERT_EQ(chip.Run(100'000), simulator::RunEnd::Stopped);
  EXPECT_EQ(chip.CountedExecutions(), 2u);
  chip.CountExecutions(0, 0x004);
  EXPECT_EQ(chip.CountedExecutions(), 0u);
}

}  // namespace
