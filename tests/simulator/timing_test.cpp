// The timing model of docs/simulator.md: instruction clocks, waits, the CT events, hub access,
// branches, SKIPF, and what pins show of it.
#include <gtest/gtest.h>

#include <sstream>

#include "simulator/pin_trace.h"
#include "tests/simulator/sim_support.h"
#include "tests/simulator/vcd_reader.h"

namespace {

using test::ExpectRegisters;

// Each case leaves the clocks between its two GETCTs in r0.
std::vector<std::string> Timed(std::vector<std::string> code) {
  // Both GETCTs cost 2 clocks, and the difference runs from one to the next, so each result
  // includes the first one's 2 clocks: three plain instructions give 2 + 3 * 2 = 8. The timed code
  // must leave r7 alone, as it holds the start count.
  code.insert(code.begin(), "  GETCT r7");
  code.push_back("  GETCT r0");
  // The subtraction comes after the second GETCT, so its own clocks are not counted.
  code.push_back("  SUB r0, r7");
  return code;
}

TEST(TimingTest, ClocksOfInstructionsAndWaits) {
  // Expected values fill the registers from r0 upwards. In the WAITX loop the sum is GETCT 2, MOV
  // 2, ten waits of 52, nine taken DJNZ of 4 and a last untaken one of 2, which makes 562.
  ExpectRegisters({
      {"two clocks an instruction", Timed({"  ADD r1, #1", "  NOP", "  MOV r2, r1"}), {8}},
      {"a false condition takes its 2 clocks", Timed({"  IF_C ADD r1, #1"}), {4}},
      {"WAITX D waits 2 + D", Timed({"  WAITX #100"}), {104}},
      {"a WAITX loop",
       Timed({"  MOV r1, #10", "loop WAITX #50", "  DJNZ r1, #loop"}),
       {2 + 2 + 10 * 52 + 9 * 4 + 2}},
      {"a WAITCT1 loop keeps the CT1 period",
       Timed({"  MOV r2, r7", "  ADDCT1 r2, #200", "  MOV r1, #5", "loop WAITCT1",
              "  ADDCT1 r2, #200", "  DJNZ r1, #loop"}),
       {1000 + 6}},
      {"a taken jump to a register takes 4", Timed({"  JMP #onward", "onward"}), {6}},
      {"SKIPF skips in no time, SKIP in 2 clocks each",
       Timed({"  SKIPF #%0110", "  NOP", "  NOP", "  NOP", "  NOP", "  GETCT r3", "  SUB r3, r7",
              "  SKIP #%0110", "  NOP", "  NOP", "  NOP", "  NOP"}),
       {2 + 4 + 4 + 2 + 8 + 2, 0, 0, 2 + 4 + 2}},
  });
}

TEST(TimingTest, HubAccessWaitsForItsSlice) {
  // On a one-cog version every slice belongs to cog 0 at every clock.
  const std::vector<std::string> hub = {"        ORGH    $400", "hubret  RET"};
  auto timed = [&](std::vector<std::string> code) {
    // The hub lines are passed separately so that the closing GETCT and SUB stay in the cog code
    // and do not end up behind the ORGH.
    return test::RunRegisters(Timed(std::move(code)), hub, 'D')->HubLong(test::ResultAddress);
  };
  EXPECT_EQ(timed({"  RDLONG r1, r2"}), 2u + 9);
  EXPECT_EQ(timed({"  WRLONG r1, r2"}), 2u + 3);
  // SETQ #3 turns the read into a block of four longs: 9 clocks for the first and one for each of
  // the other three, so 16 with the SETQ and the first GETCT.
  EXPECT_EQ(timed({"  SETQ #3", "  RDLONG r1, r2"}), 2u + 2 + 9 + 3);
  EXPECT_EQ(timed({"  CALL #\\hubret"}), 2u + 13 + 4);
  // Among 8 cogs, cog 0 owns slice (address / 4) mod 8 at the clocks t with t mod 8 = slice;
  // cog 0 starts at clock 0.
  ExpectRegisters({
      {"reads wait for their slice",
       {"  MOV r4, #4", "  GETCT r7", "  RDLONG r1, r2", "  RDLONG r1, r4", "  GETCT r0",
        "  RDLONG r1, r2", "  GETCT r3", "  MOV r1, #0"},
       {2 + 2 + (9 + 4) + 9, 0, 0, 26 + 2 + (9 + 4), 4, 0, 0, 2}},
  });
}

// Records the pins into a VCD.
class VcdRecorder : public simulator::PinObserver {
 public:
  VcdRecorder() : writer_(text_) {}
  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) override {
    writer_.Change(clock, levels, driven);
  }
  std::string Finish(uint64_t clock) {
    writer_.Finish(clock);
    return text_.str();
  }

 private:
  // The writer is constructed on this stream, and members are initialised in declaration order, so
  // the stream has to stay declared before it.
  std::ostringstream text_;
  simulator::VcdWriter writer_;
};

TEST(TimingTest, APinToggledEveryHundredClocksShowsThatPeriodInTheVcd) {
  // One pass takes DRVNOT 2, WAITX 2 + 92 and the taken JMP 4, which is exactly 100 clocks.
  auto chip = test::Booted(test::Assemble({"DAT", "        ORG", "loop    DRVNOT  #0",
                                           "        WAITX   #92", "        JMP     #loop"}));
  VcdRecorder vcd;
  // The observer is set before the run because the first toggle already happens at clock 0.
  chip->SetPinObserver(&vcd);
  EXPECT_EQ(chip->Run(1000), simulator::RunEnd::Limit);
  const std::string text = vcd.Finish(chip->Clock());
  const auto changes = test::WireChanges(text, "p0");
  // Toggles fall at clocks 0, 100 and so on up to 900, so the limit of 1000 leaves ten. The
  // assertion also guards the index below.
  ASSERT_EQ(changes.size(), 10u) << text;
  EXPECT_EQ(changes[0], (std::pair<uint64_t, int>{0, 1}));
  for (uint64_t period : test::Periods(changes)) EXPECT_EQ(period, 100u);
  // DRVNOT keeps driving the pin, so its direction changes once, however often the level toggles.
  EXPECT_EQ(test::WireChanges(text, "p0_dir"), (std::vector<std::pair<uint64_t, int>>{{0, 1}}));
}

TEST(TimingTest, ARunWithoutEndStopsAtTheLimit) {
  auto chip = test::Booted(test::Assemble({"DAT", "        ORG", "loop    JMP     #loop"}));
  EXPECT_EQ(chip->Run(10'000), simulator::RunEnd::Limit);
  EXPECT_EQ(chip->Clock(), 10'000u);
  // A taken JMP is 4 clocks, so 10,000 clocks hold 2,500 of them.
  EXPECT_EQ(chip->InstructionsExecuted(), 2'500u);
  // The limit is a clock to reach, not a number of clocks to add: this run goes on from 10,000 and
  // executes another 2,500 jumps.
  EXPECT_EQ(chip->Run(20'000), simulator::RunEnd::Limit);
  EXPECT_EQ(chip->InstructionsExecuted(), 5'000u);
}

}  // namespace
