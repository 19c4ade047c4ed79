// Events (CT, pin edges and patterns, attention, timeouts) and the interrupts they trigger.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// Each case runs on a freshly booted chip, and the C it expects is the one its last flag-writing
// instruction leaves. A poll clears the flag it reads, so the CT1 case ends with C = 0. In the
// JCT1 case r0 stays 0 if the jump is taken, and r1 stays 0 if the jump also cleared the flag. The
// timeout case reads 102, two clocks past the 100 given through SETQ, with C = 1 for the timeout.
TEST(EventsTest, PollsJumpsAndWaits) {
  ExpectRegisters({
      {"a CT event flags once its clock has come",
       {"  GETCT r7", "  ADDCT1 r7, #50", "  POLLCT1 WC", "  WRC r0", "  WAITX #60", "  POLLCT1 WC",
        "  WRC r1", "  POLLCT1 WC"},
       {0, 1},
       0},
      {"JCT1 jumps on the flag and clears it",
       {"  GETCT r7", "  ADDCT1 r7, #10", "  WAITX #20", "  JCT1 #over", "  MOV r0, #1",
        "over JNCT1 #over2", "  MOV r1, #1", "over2"},
       {0, 0}},
      {"a pin rise is a selectable event",
       {"  SETSE1 #%001_000011", "  POLLSE1 WC", "  WRC r0", "  DRVH #3", "  POLLSE1 WC",
        "  WRC r1"},
       {0, 1}},
      {"a level event holds while the level does",
       {"  SETSE2 #%101_000100", "  DRVH #4", "  POLLSE2 WC", "  WRC r0", "  POLLSE2 WC",
        "  WRC r1", "  DRVL #4", "  POLLSE2 WC"},
       {1, 1},
       0},
      {"the pattern event",
       {"  MODCZ _CLR, _CLR WCZ", "  SETPAT #%1100, #%0100", "  POLLPAT WC", "  WRC r0",
        "  DRVH #2", "  POLLPAT WC"},
       {0},
       1},
      {"a wait times out at the counter value of SETQ",
       {"  GETCT r1", "  MOV r2, r1", "  ADD r2, #100", "  SETQ r2", "  WAITATN WC", "  GETCT r0",
        "  SUB r0, r1"},
       {102},
       1},
      {"WAITSE1 on the cog's own pin",
       {"  SETSE1 #%011_000101", "  DRVH #5", "  WAITSE1 WC"},
       {},
       0},
  });
}

TEST(EventsTest, Interrupts) {
  // Passed as case data, so the routines stand behind the harness's COGSTOP and its registers,
  // where the main code never falls into them. isr2 copies r1 to r2 after triggering INT1, so r2 =
  // 1 proves that isr1 ran inside it.
  const std::vector<std::string> handlers = {"isr1    ADD     r1, #1", "        RETI1",
                                             "isr2    TRGINT1",        "        NOP",
                                             "        MOV     r2, r1", "        RETI2"};
  // The first case loops until isr1 makes r1 non-zero; C = 0 from the CMP then means at least 10
  // passes ran before that. In the STALLI and WAITINT cases r3 is a snapshot of r1: 0 while the
  // interrupt is held off, 1 once it has been taken.
  ExpectRegisters({
      {"a CT1 interrupt interrupts a loop and returns to it",
       {"  MOV ijmp1, #isr1", "  SETINT1 #1", "  GETCT r7", "  ADDCT1 r7, #200", "loop ADD r0, #1",
        "  TJZ r1, #loop", "  SETINT1 #0", "  CMP r0, #10 WC"},
       {},
       0,
       -1,
       handlers},
      {"TRGINT1, held off by STALLI until ALLOWI",
       {"  MOV ijmp1, #isr1", "  STALLI", "  TRGINT1", "  NOP", "  MOV r3, r1", "  ALLOWI",
        "  NOP"},
       {0, 1, 0, 0},
       -1,
       -1,
       handlers},
      {"INT1 interrupts INT2's routine",
       {"  MOV ijmp1, #isr1", "  MOV ijmp2, #isr2", "  TRGINT2", "  NOP"},
       {0, 1, 1},
       -1,
       -1,
       handlers},
      {"GETINT",
       {"  STALLI", "  SETINT2 #5", "  TRGINT3", "  GETINT r0 WCZ"},
       {5 << 4 | 4 << 16 | 1 << 24},
       0,
       1},
      {"WAITINT ends when an interrupt is pending, which is taken next",
       {"  MOV ijmp1, #isr1", "  SETINT1 #1", "  GETCT r7", "  ADDCT1 r7, #100", "  WAITINT",
        "  MOV r3, r1"},
       {0, 1, 0, 1},
       -1,
       -1,
       handlers},
  });
}

}  // namespace
