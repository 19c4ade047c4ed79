// The CORDIC instructions as a cog issues them: operands and SETQ, results in issue order, the
// pipeline's clocks.
#include <gtest/gtest.h>

#include "simulator/cordic.h"
#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// GETQX and GETQY fetch the low and high long of a product, or the quotient and remainder. QFRAC
// #5, #7 divides 5 << 32 by 7, and QSQRT #5, #3 takes the root of (3 << 32) + 5, which is 113511
// after truncation.
TEST(CordicOpsTest, OperationsAndTheirResults) {
  // These expected values come from the CORDIC functions themselves, so the cases check how
  // operands and results are passed, not the precision of the mathematics.
  const simulator::CordicResult rotated = simulator::CordicRotate(1000, 0x40000000, 0);
  const simulator::CordicResult vector = simulator::CordicVector(3000, 4000);
  ExpectRegisters({
      {"QMUL: the 64-bit product",
       {"  QMUL ##$12345678, ##$9ABCDEF0", "  GETQX r0", "  GETQY r1"},
       {0x242D2080, 0x0B00EA4E}},
      {"QDIV with the high long from SETQ",
       {"  SETQ #1", "  QDIV #0, #16", "  GETQX r0", "  GETQY r1"},
       {0x10000000, 0}},
      {"QDIV without SETQ", {"  QDIV #47, #5", "  GETQX r0", "  GETQY r1"}, {9, 2}},
      {"QFRAC: D is the high long",
       {"  QFRAC #5, #7", "  GETQX r0", "  GETQY r1"},
       {0xB6DB6DB6, 6}},
      {"QSQRT of {S, D}",
       {"  QSQRT #5, #3", "  GETQX r0", "  QSQRT #144, #0", "  GETQX r1"},
       {113511, 12}},
      {"QROTATE: x in D, y from SETQ, the angle in S",
       {"  QROTATE ##1000, ##$40000000", "  GETQX r0", "  GETQY r1"},
       {rotated.X, rotated.Y}},
      {"QVECTOR", {"  QVECTOR ##3000, ##4000", "  GETQX r0", "  GETQY r1"}, {vector.X, vector.Y}},
      {"QLOG and QEXP",
       {"  QLOG ##1024", "  GETQX r0", "  QEXP ##10 << 27", "  GETQX r1"},
       {simulator::CordicLog(1024).X, simulator::CordicExp(10u << 27).X}},
      {"results come in issue order",
       {"  QMUL #3, #4", "  QMUL #5, #6", "  QMUL #7, #8", "  GETQX r0", "  GETQX r1", "  GETQX r2",
        "  GETQY r3"},
       {12, 30, 56, 0}},
      {"GETQX with nothing in flight: the last value and QMT",
       {"  QMUL #3, #4", "  GETQX r0", "  GETQX r1", "  POLLQMT WC"},
       {12, 12},
       1},
      {"GETQX: C the top bit, Z zero", {"  QMUL #0, #4", "  GETQX r0 WCZ"}, {0}, 0, 1},
  });
}

// Subtracting two GETCT readings cancels the point within the instruction at which the counter is
// sampled. The 4 is two clocks for the first GETCT and two for GETQX on top of the latency. With
// three QMULs, the second and third each wait for their slot: 2 + 2 * 8 + 2 = 20 clocks.
TEST(CordicOpsTest, ResultsArriveAfterTheLatencyAndOperationsIssueEightClocksApart) {
  ExpectRegisters({
      {"QMUL to GETQX",
       {"  GETCT r1", "  QMUL #3, #4", "  GETQX r2", "  GETCT r0", "  SUB r0, r1"},
       {simulator::CordicLatency + 4}},
      {"three QMULs in a row",
       {"  GETCT r1", "  QMUL #3, #4", "  QMUL #3, #4", "  QMUL #3, #4", "  GETCT r0",
        "  SUB r0, r1"},
       {2 + 2 * simulator::CordicIssueInterval + 2}},
  });
}

}  // namespace
