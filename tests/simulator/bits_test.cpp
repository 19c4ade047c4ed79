// Bit operations, nibble/byte/word fields, bit-level transforms and ALT chains, through the
// register harness.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

// A bit number S keeps the first bit in its low five bits and the count of further bits above
// them, so #4 | 3 << 5 means bits 4 to 7 and gives $F0. A range starting at bit 31 with one
// further bit goes on at bit 0, giving $80000001.
TEST(BitsTest, SingleBitsAndRanges) {
  // The numbers after the register list are C and Z, with -1 where a case states no flag. The
  // TESTB cases preset the flag so that doing nothing would fail: ANDC starts with C = 1 and bit 1
  // of 4 is 0, so C must fall to 0.
  ExpectRegisters({
      {"BITL: WCZ gives the old bit", {"  MOV r0, #$FF", "  BITL r0, #3 WCZ"}, {0xF7}, 1, 1},
      {"BITH", {"  BITH r0, #4"}, {0x10}},
      {"BITH over a range of four", {"  BITH r0, #4 | 3 << 5"}, {0xF0}},
      {"a range wraps past bit 31", {"  BITH r0, ##31 | 1 << 5"}, {0x80000001}},
      {"BITC", {"  MODC _SET WC", "  BITC r0, #2"}, {4}},
      {"BITNC", {"  MOV r0, #4", "  MODC _SET WC", "  BITNC r0, #2"}, {0}},
      {"BITZ", {"  MODZ _SET WZ", "  BITZ r0, #1"}, {2}},
      {"BITNZ", {"  MODZ _SET WZ", "  MOV r0, #3", "  BITNZ r0, #1"}, {1}},
      {"BITNOT", {"  MOV r0, #5", "  BITNOT r0, #0 WCZ"}, {4}, 1, 1},
      {"TESTB", {"  MOV r0, #4", "  TESTB r0, #2 WC"}, {}, 1},
      {"TESTB ANDC", {"  MODC _SET WC", "  MOV r0, #4", "  TESTB r0, #1 ANDC"}, {}, 0},
      {"TESTB ORZ", {"  MODZ _CLR WZ", "  MOV r0, #4", "  TESTB r0, #2 ORZ"}, {}, -1, 1},
      {"TESTBN XORC", {"  MODC _SET WC", "  MOV r0, #4", "  TESTBN r0, #1 XORC"}, {}, 0},
      {"DECOD", {"  DECOD r0, #5"}, {0x20}},
      {"BMASK", {"  BMASK r0, #4", "  BMASK r1, #31"}, {0x1F, 0xFFFFFFFF}},
      {"REV", {"  MOV r0, #6", "  REV r0"}, {0x60000000}},
  });
}

// RCZR shifts right by two, filling bits 31 and 30 with the old C and Z and moving bits 1 and 0
// out into them. With C = 1, Z = 0 and D = 3, D becomes $80000000 and both flags end up set. RCZL
// is the mirror image.
TEST(BitsTest, FlagMoves) {
  ExpectRegisters({
      {"RCZR", {"  MODCZ _SET, _CLR WCZ", "  MOV r0, #3", "  RCZR r0 WCZ"}, {0x80000000}, 1, 1},
      {"RCZL", {"  MODCZ _SET, _SET WCZ", "  MOV r0, ##$80000000", "  RCZL r0 WCZ"}, {3}, 1, 0},
      {"WRC WRNC WRZ WRNZ",
       {"  MODCZ _SET, _CLR WCZ", "  WRC r0", "  WRNC r1", "  WRZ r2", "  WRNZ r3"},
       {1, 0, 0, 1}},
      {"MODCZ from the old flags", {"  MODCZ _SET, _CLR WCZ", "  MODCZ _NC, _NZ WCZ"}, {}, 0, 1},
      {"MODC leaves Z", {"  MODCZ _CLR, _SET WCZ", "  MODC _SET WC"}, {}, 1, 1},
  });
}

// CRCNIB feeds Q's top four bits through the CRCBIT step, highest first. For %1000 and polynomial
// $8C, D goes 0, $8C, $46, $23, $9D; the last step applies the polynomial again because $23 has
// its low bit set.
TEST(BitsTest, Transforms) {
  // A zero field in S leaves D's field alone in MUXNITS and MUXNIBS, so S = $102 changes nibbles 0
  // and 2 and keeps the F between them. SPLITB sends bit n to byte n mod 4, so $12 (bits 1 and 4)
  // becomes $102. The CMP in the SEUSSF case expects Z = 0, which proves that the scrambled value
  // differs from the original.
  ExpectRegisters({
      {"CRCBIT", {"  MODC _SET WC", "  CRCBIT r0, #$8C"}, {0x8C}},
      {"CRCNIB takes Q's top nibble", {"  SETQ ##$80000000", "  CRCNIB r0, #$8C"}, {0x9D}},
      {"MUXNITS", {"  MOV r0, ##$FFFFFFFF", "  MUXNITS r0, #%00_10_00_01"}, {0xFFFFFFED}},
      {"MUXNIBS", {"  MOV r0, ##$FFFFFFFF", "  MUXNIBS r0, #$102"}, {0xFFFFF1F2}},
      {"MUXQ", {"  SETQ #$FF", "  MOV r0, ##$AAAAAAAA", "  MUXQ r0, ##$55555555"}, {0xAAAAAA55}},
      {"MOVBYTS", {"  MOV r0, ##$44332211", "  MOVBYTS r0, #%00_01_10_11"}, {0x11223344}},
      {"SPLITW and MERGEW",
       {"  MOV r0, #%1010", "  SPLITW r0", "  MOV r1, r0", "  MERGEW r1"},
       {0x00030000, 0xA}},
      {"SPLITB and MERGEB",
       {"  MOV r0, #$12", "  SPLITB r0", "  MOV r1, r0", "  MERGEB r1"},
       {0x102, 0x12}},
      {"SEUSSF and SEUSSR undo each other",
       {"  MOV r0, ##$12345678", "  MOV r1, r0", "  SEUSSF r1", "  MOV r2, r1", "  SEUSSR r2",
        "  CMP r1, r0 WZ"},
       {0x12345678, 0xF5E71C96, 0x12345678},
       -1,
       0},
      {"RGBSQZ and RGBEXP",
       {"  MOV r0, ##$F8FC0800", "  RGBSQZ r0", "  MOV r1, r0", "  RGBEXP r1"},
       {0xFFE1, 0xFFFF0800}},
  });
}

// Field numbers count from the low end: nibble 6 of $12345678 is 2. The ROL forms shift D left by
// one field and put the chosen one at the bottom, so $AB with nibble 7 becomes $AB1.
TEST(BitsTest, NibbleByteAndWordFields) {
  const std::vector<std::string> value = {"  MOV r1, ##$12345678"};
  // The code is taken by value, so the load of r1 goes in front of a private copy of the case's
  // lines.
  auto with = [&](std::vector<std::string> code) {
    code.insert(code.begin(), value.begin(), value.end());
    return code;
  };
  ExpectRegisters({
      {"SETNIB", {"  SETNIB r0, #$A, #3"}, {0xA000}},
      {"GETNIB", with({"  GETNIB r0, r1, #6"}), {2}},
      {"ROLNIB", with({"  MOV r0, #$AB", "  ROLNIB r0, r1, #7"}), {0xAB1}},
      {"SETBYTE", {"  SETBYTE r0, #$55, #2"}, {0x550000}},
      {"GETBYTE", with({"  GETBYTE r0, r1, #3"}), {0x12}},
      {"ROLBYTE", with({"  MOV r0, #$AB", "  ROLBYTE r0, r1, #0"}), {0xAB78}},
      {"SETWORD", {"  MOV r0, ##$FFFFFFFF", "  SETWORD r0, #$1FF, #1"}, {0x01FFFFFF}},
      {"GETWORD", with({"  GETWORD r0, r1, #1"}), {0x1234}},
      {"ROLWORD", with({"  MOV r0, #$AB", "  ROLWORD r0, r1, #0"}), {0xAB5678}},
      {"SETR SETD SETS",
       {"  SETR r0, #$1FF", "  SETD r1, #$1FF", "  SETS r2, #$1FF"},
       {0x0FF80000, 0x3FE00, 0x1FF}},
  });
}

// ALTx changes a field of the next instruction as it runs, not the stored instruction, so the 0
// operands are placeholders. In the nibble, byte and word forms the low 3, 2 or 1 bits of idx
// choose the field and the bits above are added to the base register: %1_101 with #r0 means nibble
// 5 of r1.
TEST(BitsTest, AltChains) {
  // stride packs two values: the base r0 in the low nine bits and a step of 1 above them, which
  // ALTD adds to idx after use. Four passes from idx = 0 therefore write r0 to r3.
  const std::vector<std::string> data = {"idx     LONG    0", "stride  LONG    1 << 9 | r0",
                                         "model   MOV     r0, #42"};
  // ALTR redirects the result alone: ADD r5, #1 still reads r5 = 4, writes 5 to r1 and leaves r5
  // unchanged. ALTB divides the bit index by 32, so 32 selects r1, while the bit within it still
  // comes from the #3 of BITH.
  ExpectRegisters({
      {"ALTD", {"  MOV idx, #2", "  ALTD idx, #r0", "  MOV 0, #7"}, {0, 0, 7}, -1, -1, data},
      {"ALTS",
       {"  MOV r3, #9", "  MOV idx, #3", "  ALTS idx, #r0", "  MOV r0, 0"},
       {9, 0, 0, 9},
       -1,
       -1,
       data},
      {"ALTR",
       {"  MOV r5, #4", "  MOV idx, #1", "  ALTR idx, #r0", "  ADD r5, #1"},
       {0, 5, 0, 0, 0, 4},
       -1,
       -1,
       data},
      {"ALTD with a stride in S: a REP loop fills r0..r3",
       {"  MOV r4, #1", "  REP @end, #4", "  ALTD idx, stride", "  MOV 0, r4", "  ADD r4, #1",
        "end"},
       {1, 2, 3, 4, 5},
       -1,
       -1,
       data},
      {"ALTSN",
       {"  MOV idx, #%1_101", "  ALTSN idx, #r0", "  SETNIB #$C"},
       {0, 0xC00000},
       -1,
       -1,
       data},
      {"ALTGN",
       {"  MOV r1, ##$12345678", "  MOV idx, #%1_010", "  ALTGN idx, #r0", "  GETNIB r2"},
       {0, 0x12345678, 6},
       -1,
       -1,
       data},
      {"ALTSB",
       {"  MOV idx, #%10_11", "  ALTSB idx, #r0", "  SETBYTE #$AB"},
       {0, 0, 0xAB000000},
       -1,
       -1,
       data},
      {"ALTGB",
       {"  MOV r1, ##$12345678", "  MOV idx, #%1_01", "  ALTGB idx, #r0", "  GETBYTE r2"},
       {0, 0x12345678, 0x56},
       -1,
       -1,
       data},
      {"ALTSW",
       {"  MOV idx, #%11_1", "  ALTSW idx, #r0", "  SETWORD #$1AB"},
       {0, 0, 0, 0x01AB0000},
       -1,
       -1,
       data},
      {"ALTGW",
       {"  MOV r1, ##$12345678", "  MOV idx, #%1_1", "  ALTGW idx, #r0", "  GETWORD r2"},
       {0, 0x12345678, 0x1234},
       -1,
       -1,
       data},
      {"ALTB", {"  MOV idx, #32", "  ALTB idx, #r0", "  BITH 0, #3"}, {0, 8}, -1, -1, data},
      {"ALTI runs D as the next instruction", {"  ALTI model", "  NOP"}, {42}, -1, -1, data},
  });
}

}  // namespace
