// Jumps, calls and returns from register, lookup and hub execution; the counting and testing
// jumps; REP blocks and SKIP patterns.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// Return addresses count longs from register 0, where the case's code starts. A ## operand adds a
// prefix long, so in the CALLA case MOV takes 0 and 1, CALLA sits at 2, and the long pushed at
// $6000 is 3. RETA steps PTRA back to $6000.
TEST(BranchTest, CallsAndReturnsInTheThreeExecutionModes) {
  // The three routines end in the same work, which sets r1 to 1, so r1 shows that the nested call
  // ran and its return found the way back to the caller. hubsub adds 3 five times, leaving r4 = 15
  // and r3 = 0.
  const std::vector<std::string> routines = {
      "work     MOV     r1, #1",
      "        RET",
      "        ORG     $200",
      "lutsub  ADD     r2, #3",
      "        CALL    #work",
      "        RET",
      "lutend",
      "        ORGH    $800",
      "hubsub  MOV     r3, #5",
      "hubloop ADD     r4, #3",
      "        DJNZ    r3, #hubloop",
      "        CALL    #work",
      "        RET",
      "hubfar  CALL    #\\lutsub",
      "        RET",
  };
  // SETQ2 turns the next RDLONG into a block read into lookup memory, and its count is one less
  // than the number of longs: 2 for the three of lutsub. Without this load, a call to $200 would
  // run whatever lookup memory holds.
  const std::vector<std::string> loadLut = {"  SETQ2 #lutend - lutsub - 1",
                                            "  RDLONG 0, ##@lutsub"};
  auto with = [&](std::vector<std::string> code) {
    code.insert(code.begin(), loadLut.begin(), loadLut.end());
    return code;
  };
  // JMP and POP with WCZ take C from bit 31 and Z from bit 30 instead of testing for zero, so
  // popping $80000005 gives C = 1 and Z = 0.
  ExpectRegisters({
      {"register code calls register code",
       {"  CALL #work", "  ADD r0, #10"},
       {10, 1},
       -1,
       -1,
       routines},
      {"register code calls hub code, which loops and calls back",
       {"  CALL #hubsub"},
       {0, 1, 0, 0, 15},
       -1,
       -1,
       routines},
      {"register code calls lookup code, which calls back",
       with({"  CALL #lutsub"}),
       {0, 1, 3},
       -1,
       -1,
       routines},
      {"hub code calls lookup code", with({"  CALL #hubfar"}), {0, 1, 3}, -1, -1, routines},
      {"CALLA and RETA on the PTRA stack",
       {"  MOV ptra, ##$6000", "  CALLA #\\hubret", "  MOV r0, ptra", "  RDLONG r2, ##$6000"},
       {0x6000, 0, 3},
       -1,
       -1,
       {"        ORGH    $800", "hubret  RETA"}},
      {"CALLB and RETB on the PTRB stack",
       {"  MOV ptrb, ##$6000", "  CALLB #\\hubret", "  MOV r0, ptrb"},
       {0x6000},
       -1,
       -1,
       {"        ORGH    $800", "hubret  RETB"}},
      {"CALLD through PA, back with JMP PA",
       {"  CALLD pa, #work3", "  MOV r0, pa"},
       {1, 7},
       -1,
       -1,
       {"work3 MOV r1, #7", "  JMP pa"}},
      {"CALLPA", {"  CALLPA #5, #work4"}, {0, 5}, -1, -1, {"work4 MOV r1, pa", "  RET"}},
      {"_RET_ returns after its instruction",
       {"  CALL #work5", "  ADD r0, #1"},
       {1, 3},
       -1,
       -1,
       {"work5 _RET_ MOV r1, #3"}},
      {"JMP D sets C and Z from D",
       {"  MOV r4, ##$C0000000 + over", "  JMP r4 WCZ", "  MOV r0, #99", "over"},
       {0},
       1,
       1},
      {"JMPREL skips ahead", {"  JMPREL #1", "  MOV r0, #1", "  MOV r1, #1"}, {0, 1}},
      {"PUSH and POP", {"  PUSH ##$80000005", "  POP r0 WCZ"}, {0x80000005}, 1, 0},
      {"LOC", {"  LOC pb, #\\$1234", "  MOV r0, pb"}, {0x1234}},
  });
}

// In the cases that jump forward, MOV r0, #1 lies on the path not taken, so r0 = 0 means the jump
// happened and 1 means it did not. The D forms count before they test: DJF turns 0 into $FFFFFFFF
// and then jumps.
TEST(BranchTest, CountingAndTestingJumps) {
  // TJV compares bit 31 of D with C, which ADDS leaves as the true sign. $7FFFFFFF + 1 gives
  // $80000000 with C = 0, and the difference marks the overflow.
  ExpectRegisters({
      {"DJNZ counts down", {"  MOV r1, #4", "loop ADD r0, #1", "  DJNZ r1, #loop"}, {4, 0}},
      {"DJZ jumps at zero", {"  MOV r1, #1", "  DJZ r1, #over", "  MOV r0, #1", "over"}, {0, 0}},
      {"DJF jumps at -1", {"  DJF r1, #over", "  MOV r0, #1", "over"}, {0, 0xFFFFFFFF}},
      {"DJNF", {"  DJNF r1, #over", "  MOV r0, #1", "over"}, {1, 0xFFFFFFFF}},
      {"IJNZ counts up", {"  MOV r1, ##-3", "loop ADD r0, #1", "  IJNZ r1, #loop"}, {3, 0}},
      {"IJZ", {"  MOV r1, ##-1", "  IJZ r1, #over", "  MOV r0, #1", "over"}, {0, 0}},
      {"TJZ", {"  TJZ r1, #over", "  MOV r0, #1", "over"}, {0}},
      {"TJNZ", {"  TJNZ r1, #over", "  MOV r0, #1", "over"}, {1}},
      {"TJF", {"  MOV r1, ##-1", "  TJF r1, #over", "  MOV r0, #1", "over"}, {0}},
      {"TJNF", {"  TJNF r1, #over", "  MOV r0, #1", "over"}, {0}},
      {"TJS", {"  MOV r1, ##-1", "  TJS r1, #over", "  MOV r0, #1", "over"}, {0}},
      {"TJNS", {"  MOV r1, ##-1", "  TJNS r1, #over", "  MOV r0, #1", "over"}, {1}},
      {"TJV after a signed overflow",
       {"  MOV r1, ##$7FFFFFFF", "  ADDS r1, #1 WC", "  TJV r1, #over", "  MOV r0, #1", "over"},
       {0}},
      {"a register S holds an absolute address",
       {"  MOV r2, #over", "  MOV r1, #1", "  TJNZ r1, r2", "  MOV r0, #1", "over"},
       {0}},
  });
}

// Skip patterns are read from bit 0 upward, a 1 skipping the instruction: %0101 drops the adds of
// 1 and 4 and leaves 2 + 8 = 10. A REP count of 0 repeats without limit, so that block has to
// leave by its own jump.
TEST(BranchTest, RepBlocksAndSkipPatterns) {
  // If the pattern %1010 survived the taken JMP, its next bit would skip the add of 2 and r0 would
  // be 4; the expected 6 shows it was dropped. EXECF takes the address from the low ten bits and
  // the pattern from those above. It saves no return address, so its routine leaves with JMP
  // #done.
  ExpectRegisters({
      {"REP runs its block S times",
       {"  REP @e1, #3", "  ADD r0, #2", "  ADD r1, #1", "e1"},
       {6, 3}},
      {"REP without end, left by a branch",
       {"  REP @e2, #0", "  ADD r0, #1", "  CMP r0, #5 WZ", "  IF_Z JMP #out", "e2", "out"},
       {5}},
      {"REP in hub code",
       {"  CALL #hubrep"},
       {8},
       -1,
       -1,
       {"        ORGH    $800", "hubrep  REP     @e3, #4", "        ADD     r0, #2",
        "e3      RET"}},
      {"SKIP",
       {"  SKIP #%0101", "  ADD r0, #1", "  ADD r0, #2", "  ADD r0, #4", "  ADD r0, #8"},
       {10}},
      {"SKIPF",
       {"  SKIPF #%0110", "  ADD r0, #1", "  ADD r0, #2", "  ADD r0, #4", "  ADD r0, #8"},
       {9}},
      {"a taken branch ends the pattern",
       {"  SKIP #%1010", "  JMP #there", "  ADD r0, #1", "there ADD r0, #2", "  ADD r0, #4"},
       {6}},
      {"EXECF jumps and skips",
       {"  EXECF ##there | %001 << 10", "  MOV r1, #1"},
       {2, 0},
       -1,
       -1,
       {"there   ADD     r0, #1", "        ADD     r0, #2", "        JMP     #done"}},
  });
}

}  // namespace
