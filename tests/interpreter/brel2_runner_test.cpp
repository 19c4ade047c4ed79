// The harness itself, against stand-ins for the interpreter: KASM2 programs at the interpreter's
// place in the image that write the status block and the top object's variables, drive a pin or
// fault.
#include "tests/interpreter/brel2_runner.h"

#include <gtest/gtest.h>

#include "loader/ram_image.h"
#include "tests/compiler/compile_support.h"

namespace brel2_test {

namespace {

// The image of a KASM2 program assembled at the interpreter's address, after the four longs the
// composition fills in.
std::vector<uint8_t> StandIn(std::initializer_list<const char*> code) {
  std::string text = test::Lines({"DAT", "        ORGH    $0E80", "        LONG    0, 0, 0, 0"});
  for (const char* line : code) text += std::string(line) + "\r";
  EXPECT_FALSE(test::Compile(text, 1));
  const uint8_t* image = compiler::Interface.Obj + loader::InterpreterAddress;
  return std::vector<uint8_t>(image, image + loader::InterpreterSize);
}

// Stores -5 and 7 in the first two variables, whose base the composition put in the first long,
// returns 42, lights pin 27 and stops.
std::vector<uint8_t> Returning() {
  return StandIn({
      "        RDLONG  $100, ##$0E80",
      "        WRLONG  ##-5, $100",
      "        ADD     $100, #4",
      "        WRLONG  #7, $100",
      "        WRLONG  #42, ##$0E74",
      "        WRLONG  #1, ##$0E70",
      "        DRVH    #27",
      "        COGID   $101",
      "        COGSTOP $101",
  });
}

TEST(Brel2Runner, ReadsTheStatusBlockTheVariablesAndThePins) {
  RunOptions options;
  options.VarLongs = 3;
  const Brel2Run run =
      RunBrel2(Returning(), OneFile({"VAR", "  LONG a, b, c", "PUB go", "  a := 1"}), options);
  ASSERT_TRUE(run.Build.Ok) << run.Build.Error;
  EXPECT_TRUE(run.Returned()) << run.Summary();
  EXPECT_EQ(run.End, simulator::RunEnd::Stopped);
  EXPECT_EQ(run.Value, 42u);
  EXPECT_EQ(run.Vars, (std::vector<uint32_t>{0xFFFFFFFB, 7, 0}));
  EXPECT_EQ(run.Summary(), "status 1 (the first method returned), value $0000002A, after " +
                               std::to_string(run.Clocks) + " clocks");
  const std::vector<PinEdge> edges = run.EdgesOf(27);
  // Undriven from the start, driven high, and let go when the cog stops.
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].Clock, 0u);
  EXPECT_FALSE(edges[0].High || edges[0].Driven);
  EXPECT_GT(edges[1].Clock, 0u);
  EXPECT_TRUE(edges[1].High && edges[1].Driven);
  EXPECT_GT(edges[2].Clock, edges[1].Clock);
  EXPECT_FALSE(edges[2].High || edges[2].Driven);
}

TEST(Brel2Runner, AFaultEndsTheRunAndIsShown) {
  const Brel2Run run = RunBrel2(StandIn({"        JMP     #\\$90000"}), OneFile({"PUB go"}), {});
  EXPECT_EQ(run.End, simulator::RunEnd::Faulted);
  EXPECT_FALSE(run.Returned());
  EXPECT_EQ(run.Summary(), "fault: cog 0 at $00E90: $FD890000: jump to $90000, outside hub memory");
}

// A program that never stops runs to the clock limit, with the outside holding a pin meanwhile
// (the stand-in copies pin 16 to pin 24).
TEST(Brel2Runner, RunsToTheLimitHoldingPins) {
  RunOptions options;
  options.Clocks = 10'000;
  options.Holds = {{4'000, 16, true}, {6'000, 16, false}};
  const Brel2Run run = RunBrel2(StandIn({
                                    "loop    TESTP   #16 WC",
                                    "        DRVC    #24",
                                    "        JMP     #loop",
                                }),
                                OneFile({"PUB go"}), options);
  EXPECT_EQ(run.End, simulator::RunEnd::Limit);
  EXPECT_GE(run.Clocks, 10'000u);
  EXPECT_EQ(run.Status, Running);
  const std::vector<PinEdge> edges = run.EdgesOf(24);
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_TRUE(edges[1].Driven && !edges[1].High);
  EXPECT_TRUE(edges[2].High);
  EXPECT_GE(edges[2].Clock, 4'000u);
  EXPECT_LT(edges[2].Clock, 4'100u);
  EXPECT_FALSE(edges[3].High);
  EXPECT_GE(edges[3].Clock, 6'000u);
}

// A compile error names the file and line that hold it, in the sub-object too.
TEST(Brel2Runner, CompileErrorsNameTheirFileAndLine) {
  const Compiled top = CompileBrel2(OneFile({"PUB go", "  x := 1"}));
  EXPECT_FALSE(top.Ok);
  EXPECT_EQ(top.ErrorFile, "top.brel2");
  EXPECT_EQ(top.ErrorLine, 2u);
  const std::vector<SourceFile> files = {{"top.brel2", {"OBJ", "  c : \"child\"", "PUB go"}},
                                         {"child.brel2", {"PUB get", "", "  x := 1"}}};
  const Compiled child = CompileBrel2(files);
  EXPECT_FALSE(child.Ok);
  EXPECT_EQ(child.ErrorFile, "child.brel2");
  EXPECT_EQ(child.ErrorLine, 3u);
  const std::string diagnostic =
      "child.brel2:3:3: error: Expected an instruction or variable.\n  x := 1\n  ^\n";
  ASSERT_GE(child.Error.size(), diagnostic.size());
  EXPECT_EQ(child.Error.substr(child.Error.size() - diagnostic.size()), diagnostic);
  const Brel2Run run = RunBrel2(Returning(), files, {});
  EXPECT_FALSE(run.Returned());
  EXPECT_TRUE(run.Summary().starts_with("compile error: /")) << run.Summary();
  EXPECT_TRUE(run.Summary().ends_with(diagnostic)) << run.Summary();
}

}  // namespace

}  // namespace brel2_test
