// Random expressions over every operator, computed by the interpreter and folded by the
// compiler: each program's results must equal those of its folded twin. A failure names the
// seed; GORSAL_DIFF_SEED set to it runs the same programs again.
#include <gtest/gtest.h>

#include "tests/interpreter/brel2_runner.h"
#include "tests/interpreter/expression_generator.h"

namespace brel2_test {

namespace {

// Mismatches shown of one program; the rest would repeat the first faults.
constexpr int MaxReported = 10;

class DifferentialTest : public Brel2Test {
 protected:
  void RunPrograms(Mix mix) {
    const uint64_t seed = DifferentialSeed();
    for (int i = 0; i < ProgramsPerRun; ++i) {
      Program program = GenerateProgram(seed + i, mix, CasesPerProgram);
      const std::string where = "GORSAL_DIFF_SEED=" + std::to_string(seed) + ", program " +
                                std::to_string(i) + " (seed " + std::to_string(seed + i) + ")";
      std::vector<Case> dropped;
      ASSERT_EQ(DropRefusedCases(program, dropped), "") << where;
      RunOptions options;
      options.VarLongs = ResultCount(program);
      const Brel2Run running = Run(OneFile(RunningSource(program)), options);
      const Brel2Run folded = Run(OneFile(FoldedSource(program)), options);
      ASSERT_TRUE(folded.Returned()) << where << ": the folded program: " << folded.Summary();
      ASSERT_TRUE(running.Returned()) << where << ": the running program: " << running.Summary();
      int reported = 0;
      for (int r = 0; r < ResultCount(program) && reported < MaxReported; ++r) {
        if (running.Vars[r] == folded.Vars[r]) continue;
        ++reported;
        ADD_FAILURE() << where << ": r[" << r << "] is " << Hex(running.Vars[r]) << " running and "
                      << Hex(folded.Vars[r]) << " folded\n  " << Describe(program, r);
      }
    }
  }
};

TEST_F(DifferentialTest, OperatorExpressionsRunAsTheyFold) {
  RunPrograms(Mix::Operators);
}

TEST_F(DifferentialTest, InPlaceFormsRunAsTheyFold) {
  RunPrograms(Mix::InPlace);
}

}  // namespace

}  // namespace brel2_test
