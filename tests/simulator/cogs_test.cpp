// Several cogs: COGINIT of another cog that writes a result, free cogs, hub execution starts,
// locks, attention between cogs, shared lookup memory.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// Cog 0 waits until the long at $5000 is not zero, then reads it and the long at $5004.
const std::vector<std::string> AwaitResult = {
    "wait    RDLONG  r0, ##$5000 WZ", "  IF_Z  JMP     #wait", "        RDLONG  r1, ##$5004"};

// The added polling loop uses r0 and r1 for the values from $5000 and $5004, so a case keeps its
// own results from r2 on. The long at $5000 is the ready signal: the other cog must write $5004
// before it.
std::vector<std::string> Then(std::vector<std::string> code) {
  code.insert(code.end(), AwaitResult.begin(), AwaitResult.end());
  return code;
}

// The second cog's code, loaded from its hub address into registers from 0.
const std::vector<std::string> SecondCog = {
    "        ORG",
    "second  WRLONG  ptra, ##$5004",
    "        COGID   me",
    "        ADD     me, #100",
    "        WRLONG  me, ##$5000",
    "        COGID   me",
    "        COGSTOP me",
    "me      LONG    0",
    "        ORGH    $1800",
    "hubcog  WRLONG  #55, ##$5000",
    "        COGID   $100",
    "        COGSTOP $100",
};

// The second cog reports its own number plus 100, which also keeps the signal nonzero: cog 3 gives
// 103. Bit 4 in D asks for a free cog, whose number replaces $10 in r2. A hub execution start
// loads no registers, so hubcog uses register $100 as scratch instead of me.
TEST(CogsTest, CoginitStartsACogThatWritesAResult) {
  ExpectRegisters({
      {"a numbered cog, PTRA from SETQ",
       Then({"  SETQ #123", "  COGINIT #3, ##@second"}),
       {103, 123},
       -1,
       -1,
       SecondCog},
      {"the lowest free cog, its number into D",
       Then({"  MOV r2, #$10", "  COGINIT r2, ##@second WC"}),
       {101, 0, 1},
       0,
       -1,
       SecondCog},
      {"hub execution", Then({"  COGINIT #$21, ##hubcog"}), {55}, -1, -1, SecondCog},
  });
}

// The COGINIT has an immediate D and cannot return a number there, so failure shows in C alone,
// read here from the long 32 bytes past ResultAddress.
TEST(CogsTest, NoFreeCog) {
  auto chip = test::RunRegisters({"  COGINIT #$10, ##@second WC"}, SecondCog, 'C');
  EXPECT_EQ(chip->HubLong(test::ResultAddress + 32), 1u) << "C";
}

// LOCKSET and LOCKCLR return the lock's previous state in C, hence 0, 1, 1. After lock 0 is
// returned, LOCKNEW hands it out again although lock 1 is still taken.
TEST(CogsTest, Locks) {
  ExpectRegisters({
      {"new, set, clear, return",
       {"  LOCKNEW r0 WC", "  LOCKSET r0 WC", "  WRC r1", "  LOCKSET r0 WC", "  WRC r2",
        "  LOCKCLR r0 WC", "  WRC r3", "  LOCKNEW r4", "  LOCKRET r0", "  LOCKNEW r5"},
       {0, 0, 1, 1, 1, 0}},
      {"the seventeenth lock",
       {"  REP @e, #16", "  LOCKNEW r0", "e", "  LOCKNEW r1 WC"},
       {15, 0},
       1},
  });
}

// Sharing is switched on before $5008 is set, because cog 0 writes lookup memory as soon as it
// sees that flag and an earlier write would not arrive.
const std::vector<std::string> Listener = {
    "        ORG",
    "listen  SETLUTS #1",
    "        WRLONG  #1, ##$5008",
    "        WAITATN",
    "        RDLUT   got, #7",
    "        WRLONG  got, ##$5004",
    "        WRLONG  #1, ##$5000",
    "        COGID   got",
    "        COGSTOP got",
    "got     LONG    0",
};

// Lookup sharing works between the two cogs of a pair, so the listener must be cog 1 and not just
// a free one. Mask %10 addresses that cog.
TEST(CogsTest, AttentionAndSharedLookupMemory) {
  ExpectRegisters({
      {"the neighbour's lookup writes arrive; COGATN wakes the waiting cog",
       Then({"  COGINIT #1, ##@listen", "ready RDLONG r2, ##$5008 WZ", "  IF_Z JMP #ready",
             "  WRLUT ##$1234, #7", "  COGATN #%10"}),
       {1, 0x1234, 1},
       -1,
       -1,
       Listener},
  });
}

}  // namespace
