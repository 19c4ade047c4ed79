// Arithmetic and flags, shifts and rotates, logic, moves and counts, as docs/instructions.md
// defines them: each case computes into r0.. and the flags, which the harness stores in hub
// memory.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// A row gives its name, the source lines, the values expected from r0 on, then C and Z. The X
// forms chain longs: they add or subtract C as well, and leave Z set only if it was set before and
// the result is zero. In the first ADDX row the low long becomes 0 with C 1, and the high long 1 +
// 0 + 1 = 2 clears Z.
TEST(ArithmeticTest, AdditionAndSubtractionWithTheirCarries) {
  // Signed forms put the true result's sign in C, even when 32 bits cannot hold it: $7FFFFFFF + 1
  // gives $80000000 with C 0, since the sum is positive. SUBSX reaches 0 yet expects Z 0, because
  // no earlier line set Z. CMPSUB sets C when it subtracts, so 10 becomes 7 with C 1 while 2
  // stays.
  ExpectRegisters({
      {"ADD", {"  MOV r0, #5", "  ADD r0, #3 WCZ"}, {8}, 0, 0},
      {"ADD carries out", {"  MOV r0, ##$FFFFFFFF", "  ADD r0, #2 WCZ"}, {1}, 1, 0},
      {"ADD to zero", {"  MOV r0, ##$FFFFFFFF", "  ADD r0, #1 WCZ"}, {0}, 1, 1},
      {"ADDX carries into the high long",
       {"  MOV r0, ##$FFFFFFFF", "  MOV r1, #1", "  ADD r0, #1 WCZ", "  ADDX r1, #0 WCZ"},
       {0, 2},
       0,
       0},
      {"ADDX keeps Z only while both longs are zero",
       {"  MOV r0, ##$FFFFFFFF", "  MOV r1, ##$FFFFFFFF", "  ADD r0, #1 WCZ", "  ADDX r1, #0 WCZ"},
       {0, 0},
       1,
       1},
      {"ADDS: C is the true sign", {"  MOV r0, ##$7FFFFFFF", "  ADDS r0, #1 WC"}, {0x80000000}, 0},
      {"ADDS below the range",
       {"  MOV r0, ##$80000000", "  ADDS r0, ##$FFFFFFFF WC"},
       {0x7FFFFFFF},
       1},
      {"ADDSX", {"  MODC _SET WC", "  MOV r0, ##-3", "  ADDSX r0, #1 WC"}, {0xFFFFFFFF}, 1},
      {"SUB borrows", {"  MOV r0, #3", "  SUB r0, #5 WCZ"}, {0xFFFFFFFE}, 1, 0},
      {"SUBX borrows from the high long",
       {"  MOV r0, #0", "  MOV r1, #1", "  SUB r0, #1 WCZ", "  SUBX r1, #0 WCZ"},
       {0xFFFFFFFF, 0},
       0,
       0},
      {"SUBS", {"  MOV r0, ##$80000000", "  SUBS r0, #1 WC"}, {0x7FFFFFFF}, 1},
      {"SUBSX", {"  MODC _CLR WC", "  MOV r0, #1", "  SUBSX r0, #1 WCZ"}, {0}, 0, 0},
      {"SUBR", {"  MOV r0, #3", "  SUBR r0, #10 WCZ"}, {7}, 0, 0},
      {"CMPSUB subtracts", {"  MOV r0, #10", "  CMPSUB r0, #3 WCZ"}, {7}, 1, 0},
      {"CMPSUB leaves a smaller D", {"  MOV r0, #2", "  CMPSUB r0, #3 WCZ"}, {2}, 0, 0},
  });
}

// CMPR swaps the operands: 5 - 3 does not borrow, so C is 0 where CMP of 3 with 5 gives 1. CMPSX
// finds equal values but expects Z 0, as Z was not set beforehand.
TEST(ArithmeticTest, ComparisonsWriteOnlyFlags) {
  ExpectRegisters({
      {"CMP below", {"  MOV r0, #3", "  CMP r0, #5 WCZ"}, {3}, 1, 0},
      {"CMP equal", {"  MOV r0, #5", "  CMP r0, #5 WCZ"}, {5}, 0, 1},
      {"CMPX of two longs",
       {"  MOV r0, #5", "  MOV r1, #7", "  CMP r0, #5 WCZ", "  CMPX r1, #7 WCZ"},
       {5, 7},
       0,
       1},
      {"CMPS signed", {"  MOV r0, ##-1", "  CMPS r0, #1 WCZ"}, {}, 1, 0},
      {"CMPSX", {"  MODC _CLR WC", "  MOV r0, ##-1", "  CMPSX r0, ##-1 WCZ"}, {}, 0, 0},
      {"CMPR", {"  MOV r0, #3", "  CMPR r0, #5 WCZ"}, {}, 0, 0},
      {"CMPM: C is the difference's top bit", {"  MOV r0, #3", "  CMPM r0, #5 WCZ"}, {}, 1, 0},
  });
}

// The FGE and FLE forms set C when the limit replaces D. For the SUM forms a flag chooses the
// sign, so MODC or MODZ has to set it first: with C set, SUMC gives 10 - 3 = 7 and SUMNC 10 + 3 =
// 13.
TEST(ArithmeticTest, LimitsAndSums) {
  ExpectRegisters({
      {"FGE", {"  MOV r0, #3", "  FGE r0, #5 WC"}, {5}, 1},
      {"FLE", {"  MOV r0, #9", "  FLE r0, #5 WC"}, {5}, 1},
      {"FGES", {"  MOV r0, ##-5", "  FGES r0, #2 WC"}, {2}, 1},
      {"FLES", {"  MOV r0, #7", "  FLES r0, ##-1 WC"}, {0xFFFFFFFF}, 1},
      {"FGE not forced", {"  MOV r0, #9", "  FGE r0, #5 WC"}, {9}, 0},
      {"SUMC subtracts with C", {"  MODC _SET WC", "  MOV r0, #10", "  SUMC r0, #3 WC"}, {7}, 0},
      {"SUMNC adds with C", {"  MODC _SET WC", "  MOV r0, #10", "  SUMNC r0, #3 WC"}, {13}, 0},
      {"SUMZ", {"  MODZ _SET WZ", "  MOV r0, #1", "  SUMZ r0, #3 WC"}, {0xFFFFFFFE}, 1},
      {"SUMNZ", {"  MODZ _SET WZ", "  MOV r0, #1", "  SUMNZ r0, #3 WC"}, {4}, 0},
  });
}

// MUL ignores D's upper word: $2345 * 10 = $160B2. MULS reads $FFFF as -1, giving -3. The -1 in
// the C place belongs to rows that write only Z.
TEST(ArithmeticTest, MultiplyAndScale) {
  // SCA and SCAS leave D alone and replace the S of the next instruction, so the MOV must follow
  // directly and its #0 never reaches r1. SCA shifts the product right by 16: $8000 * $6000 gives
  // $3000. SCAS shifts by 14, which makes $4000 equal to 1.0, so $E000 comes through as -$2000.
  ExpectRegisters({
      {"MUL takes the low words", {"  MOV r0, ##$12345", "  MUL r0, #10 WZ"}, {0x160B2}, -1, 0},
      {"MULS", {"  MOV r0, ##$FFFF", "  MULS r0, #3"}, {0xFFFFFFFD}},
      {"MUL by zero", {"  MOV r0, #7", "  MUL r0, #0 WZ"}, {0}, -1, 1},
      {"SCA gives the next S",
       {"  MOV r0, ##$8000", "  MOV r2, ##$6000", "  SCA r0, r2", "  MOV r1, #0"},
       {0x8000, 0x3000}},
      {"SCAS scales by a 2.14 fraction",
       {"  MOV r0, ##$4000", "  MOV r2, ##$E000", "  SCAS r0, r2", "  MOV r1, #0"},
       {0x4000, 0xFFFFE000}},
  });
}

// C takes the last bit shifted out: SHL of $40000001 by 2 ends with bit 30, so C is 1. RCR and RCL
// fill every vacated bit with the old C, which MODC sets first: 8 shifted right by 2 becomes
// $C0000002. Only the low five bits of a count matter, so 36 shifts by 4.
TEST(ArithmeticTest, ShiftsAndRotates) {
  ExpectRegisters({
      {"ROR", {"  MOV r0, #$13", "  ROR r0, #1 WCZ"}, {0x80000009}, 1, 0},
      {"ROL", {"  MOV r0, ##$80000001", "  ROL r0, #1 WC"}, {3}, 1},
      {"SHR", {"  MOV r0, #$1F", "  SHR r0, #2 WC"}, {7}, 1},
      {"SHR by 0: C is bit 0", {"  MOV r0, #5", "  SHR r0, #0 WC"}, {5}, 1},
      {"SHL", {"  MOV r0, ##$40000001", "  SHL r0, #2 WC"}, {4}, 1},
      {"SHL to zero", {"  MOV r0, ##$80000000", "  SHL r0, #1 WCZ"}, {0}, 1, 1},
      {"RCR fills with C", {"  MODC _SET WC", "  MOV r0, #8", "  RCR r0, #2 WC"}, {0xC0000002}, 0},
      {"RCL fills with C", {"  MODC _SET WC", "  MOV r0, #1", "  RCL r0, #3 WC"}, {0xF}, 0},
      {"SAR", {"  MOV r0, ##$80000010", "  SAR r0, #4 WC"}, {0xF8000001}, 0},
      {"SAL fills with bit 0", {"  MOV r0, #3", "  SAL r0, #2 WC"}, {0xF}, 0},
      {"shift count from a register", {"  MOV r1, #36", "  MOV r0, #1", "  SHL r0, r1"}, {16}},
  });
}

// For AND, OR and XOR, C is 1 when the result has an odd number of ones: $10 gives 1, $FF gives 0.
// The MUX forms copy a flag, or its inverse, into the D bits that S selects: with C set, MUXC
// turns $F0 into $FF under mask $0F and MUXNC turns $FF into $F0.
TEST(ArithmeticTest, LogicMovesAndNegations) {
  ExpectRegisters({
      {"AND: C is the parity", {"  MOV r0, #$F0", "  AND r0, #$1C WCZ"}, {0x10}, 1, 0},
      {"ANDN", {"  MOV r0, #$FF", "  ANDN r0, #$0F"}, {0xF0}},
      {"OR", {"  MOV r0, #$F0", "  OR r0, #$0F WC"}, {0xFF}, 0},
      {"XOR to zero", {"  MOV r0, #$FF", "  XOR r0, #$FF WCZ"}, {0}, 0, 1},
      {"MUXC", {"  MODC _SET WC", "  MOV r0, #$F0", "  MUXC r0, #$0F"}, {0xFF}},
      {"MUXNC", {"  MODC _SET WC", "  MOV r0, #$FF", "  MUXNC r0, #$0F"}, {0xF0}},
      {"MUXZ", {"  MODZ _CLR WZ", "  MOV r0, #$FF", "  MUXZ r0, #$0F"}, {0xF0}},
      {"MUXNZ", {"  MODZ _CLR WZ", "  MOV r0, #$F0", "  MUXNZ r0, #$0F"}, {0xFF}},
      {"MOV: C is bit 31", {"  MOV r0, ##$80000000 WCZ"}, {0x80000000}, 1, 0},
      {"MOV zero", {"  MOV r0, #0 WCZ"}, {0}, 0, 1},
      {"NOT", {"  NOT r0, #0 WC"}, {0xFFFFFFFF}, 1},
      {"NOT D alone", {"  MOV r0, #1", "  NOT r0"}, {0xFFFFFFFE}},
      {"ABS", {"  MOV r1, ##-7", "  ABS r0, r1 WC"}, {7, 0xFFFFFFF9}, 1},
      {"NEG", {"  NEG r0, #5 WC"}, {0xFFFFFFFB}, 1},
      {"NEGC without C", {"  MODC _CLR WC", "  NEGC r0, #5"}, {5}},
      {"NEGNC without C", {"  MODC _CLR WC", "  NEGNC r0, #5"}, {0xFFFFFFFB}},
      {"NEGZ with Z", {"  MODZ _SET WZ", "  NEGZ r0, #5"}, {0xFFFFFFFB}},
      {"NEGNZ with Z", {"  MODZ _SET WZ", "  NEGNZ r0, #5"}, {5}},
  });
}

// INCMOD wraps to 0 when D equals S, and DECMOD wraps from 0 to S, each with C set. ZEROX and
// SIGNX put bit S of D, the top of the kept field, in C. ENCOD gives the highest set bit, 16 for
// $12345; C 0 marks a zero source. TEST and TESTN leave D as it was.
TEST(ArithmeticTest, CountersExtensionsAndCounts) {
  ExpectRegisters({
      {"INCMOD wraps", {"  MOV r0, #7", "  INCMOD r0, #7 WCZ"}, {0}, 1, 1},
      {"INCMOD counts", {"  MOV r0, #3", "  INCMOD r0, #7 WC"}, {4}, 0},
      {"DECMOD wraps", {"  MOV r0, #0", "  DECMOD r0, #7 WC"}, {7}, 1},
      {"ZEROX", {"  MOV r0, ##$FFFFFF80", "  ZEROX r0, #7 WC"}, {0x80}, 1},
      {"SIGNX", {"  MOV r0, #$80", "  SIGNX r0, #7 WC"}, {0xFFFFFF80}, 1},
      {"SIGNX of a positive field", {"  MOV r0, #$7F", "  SIGNX r0, #7 WCZ"}, {0x7F}, 0, 0},
      {"ENCOD", {"  ENCOD r0, ##$00012345 WCZ"}, {16}, 1, 0},
      {"ENCOD of zero", {"  ENCOD r0, #0 WCZ"}, {0}, 0, 1},
      {"ONES", {"  ONES r0, #$1F WCZ"}, {5}, 1, 0},
      {"TEST", {"  MOV r0, #$0F", "  TEST r0, #$F0 WCZ"}, {0x0F}, 0, 1},
      {"TEST D alone", {"  MOV r0, #7", "  TEST r0 WCZ"}, {7}, 1, 0},
      {"TESTN", {"  MOV r0, #$0F", "  TESTN r0, #$0F WZ"}, {}, -1, 1},
  });
}

}  // namespace
