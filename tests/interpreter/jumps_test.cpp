// Jump forms that only some programs compile to, run by the interpreter: a forward jump with a
// negative distance, and distances and addresses padded with continuation bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/interpreter/brel2_runner.h"

namespace brel2_test {

namespace {

class JumpsTest : public Brel2Test {};

// NEXT first in a plain loop jumps forward to itself, 4 bytes back, and spins there. Landing
// anywhere else shows: the code before the loop would count again, the distance bytes $FC $FF
// $07 are undefined bytecodes that stop the program, and the statement after NEXT would count.
TEST_F(JumpsTest, NextFirstInAPlainLoopLandsOnTheLoopTop) {
  RunOptions options;
  options.Clocks = 1'000'000;
  options.VarLongs = 2;
  const Brel2Run run = Run(OneFile({
                               "VAR",
                               "  LONG before, after",
                               "PUB go",
                               "  before++",
                               "  REPEAT",
                               "    NEXT",
                               "    after++",
                           }),
                           options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  EXPECT_EQ(run.End, simulator::RunEnd::Limit) << run.Summary();
  EXPECT_FALSE(run.Fault) << run.Summary();
  EXPECT_EQ(run.Status, Running) << run.Summary();
  EXPECT_EQ(run.Vars, (std::vector<uint32_t>{1, 0}));
}

// An IF whose size alternates between two values in the loop around it: its jumps settle in
// padded forms, which the interpreter reads as the values they hold. The first pass takes the
// ELSEIF part and its NEXT, the two others the first part.
TEST_F(JumpsTest, PaddedDistancesOfABlockThatAlternatesRunAsTheirValues) {
  std::vector<std::string> lines = {"PUB go : r | k", "  REPEAT 3", "    IF k", "      r += 100",
                                    "    ELSEIF r == 0"};
  lines.insert(lines.end(), 19, "      k := $12345678");
  lines.insert(lines.end(), {"      k := 1", "      r += 10", "      NEXT"});
  RunOptions options;
  options.Clocks = 1'000'000;
  const Brel2Run run = Run(OneFile(lines), options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  // The ELSEIF's jump over its body holds $7C in two bytes, the NEXT 0 in three.
  for (const std::vector<uint8_t>& padded :
       {std::vector<uint8_t>{0xC3, 0xFC, 0x00}, std::vector<uint8_t>{0xC1, 0x80, 0x80, 0x00}}) {
    EXPECT_NE(std::search(run.Build.Obj.begin(), run.Build.Obj.end(), padded.begin(), padded.end()),
              run.Build.Obj.end())
        << "no padded jump " << static_cast<int>(padded[0]);
  }
  EXPECT_TRUE(run.Returned()) << run.Summary();
  EXPECT_EQ(run.Value, 210u) << run.Summary();
}

}  // namespace

}  // namespace brel2_test
