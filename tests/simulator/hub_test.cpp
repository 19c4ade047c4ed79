// Hub reads and writes of every size with PTRA/PTRB expressions, SETQ and SETQ2 block moves,
// lookup memory and the FIFO.
#include <gtest/gtest.h>

#include "tests/simulator/sim_support.h"

namespace {

using test::ExpectRegisters;

TEST(HubTest, ReadsAndWritesOfEverySize) {
  // The narrow writes are checked through one long: byte $12 at $2003 and word $3456 at the odd
  // address $2001 surround the old $FF, giving $123456FF. C comes from the RDBYTE, as the later
  // reads name no flags: it is the top bit of $FF.
  ExpectRegisters({
      {"bytes, words and longs",
       {"  WRLONG ##$000080FF, ##$2000", "  RDBYTE r0, ##$2000 WC", "  RDWORD r1, ##$2000",
        "  WRBYTE #$12, ##$2003", "  WRWORD ##$3456, ##$2001", "  RDLONG r2, ##$2000"},
       {0xFF, 0x80FF, 0x123456FF},
       1},
      {"RDLONG: C the top bit, Z a zero", {"  RDLONG r0, ##$2000 WCZ"}, {0}, 0, 1},
      {"a register holds the address",
       {"  MOV r3, ##$2004", "  WRLONG #7, r3", "  RDLONG r0, r3"},
       {7}},
      {"WMLONG writes the non-zero bytes",
       {"  WRLONG ##$55555555, ##$2000", "  MOV r1, ##$12003400", "  WMLONG r1, ##$2000",
        "  RDLONG r0, ##$2000"},
       {0x12553455}},
  });
}

TEST(HubTest, PointerExpressions) {
  const std::vector<std::string> start = {"  MOV ptra, ##$2000", "  MOV ptrb, ##$3000"};
  // Puts the pointer setup before the code and copies both pointers to r6 and r7 after it, so each
  // expected list has eight values and the last two are the final PTRA and PTRB.
  auto with = [&](std::vector<std::string> code) {
    code.insert(code.begin(), start.begin(), start.end());
    code.push_back("  MOV r6, ptra");
    code.push_back("  MOV r7, ptrb");
    return code;
  };
  // An index scales with the access: ptrb[3] on a word is $3000 + 3 * 2 = $3006, while ptrb++[2]
  // on a byte uses $3000 and then moves PTRB by 2. In the first case --ptra steps from $2008 to
  // $2004 before reading the 2, and ptra[-1] reads the 1 at $2000 without moving PTRA.
  ExpectRegisters({
      {"PTRA++ and --PTRA",
       with({"  WRLONG #1, ptra++", "  WRLONG #2, ptra++", "  RDLONG r0, --ptra",
             "  RDLONG r1, ptra[-1]"}),
       {2, 1, 0, 0, 0, 0, 0x2004, 0x3000}},
      {"indexes count in the access size",
       with({"  WRWORD #9, ptrb[3]", "  RDWORD r0, ##$3006", "  WRBYTE #5, ptrb++[2]",
             "  RDBYTE r1, ##$3000"}),
       {9, 5, 0, 0, 0, 0, 0x2000, 0x3002}},
      {"PTRB-- reads before moving down",
       with({"  WRLONG #4, ptrb", "  RDLONG r0, ptrb--"}),
       {4, 0, 0, 0, 0, 0, 0x2000, 0x2FFC}},
      {"an index with AUGS counts bytes",
       with({"  WRLONG #3, ##$2100", "  RDLONG r0, ptra[##$100]", "  RDLONG r1, ++ptra[##$100]"}),
       {3, 3, 0, 0, 0, 0, 0x2100, 0x3000}},
  });
}

TEST(HubTest, BlockMovesAndLookupMemory) {
  // SETQ and SETQ2 take the count less one: SETQ #2 moves three longs, and SETQ #3 with ptra++
  // moves PTRA by 4 * 4 bytes to $3010. The register blocks rely on r0 to r7 lying next to each
  // other in the harness. In the ALT case r0 = 20 replaces the 0 in WRLONG, so $3204 receives
  // lookup long 21, which is 6.
  ExpectRegisters({
      {"SETQ moves a block of registers and back",
       {"  MOV r0, #1", "  MOV r1, #2", "  MOV r2, #3", "  SETQ #2", "  WRLONG r0, ##$3000",
        "  SETQ #2", "  RDLONG r4, ##$3000"},
       {1, 2, 3, 0, 1, 2, 3}},
      {"SETQ2 moves lookup memory",
       {"  WRLONG #8, ##$3000", "  WRLONG #9, ##$3004", "  SETQ2 #1", "  RDLONG 10, ##$3000",
        "  RDLUT r0, #11", "  WRLUT #6, #12", "  SETQ2 #2", "  WRLONG 10, ##$3100",
        "  RDLONG r1, ##$3108"},
       {9, 6}},
      {"an ALT prefix between SETQ2 and the block keeps the block",
       {"  WRLUT #5, #20", "  WRLUT #6, #21", "  MOV r0, #20", "  SETQ2 #1", "  ALTD r0, #0",
        "  WRLONG 0, ##$3200", "  RDLONG r1, ##$3204"},
       {20, 6}},
      {"a block with PTRA++ moves PTRA past it",
       {"  MOV ptra, ##$3000", "  SETQ #3", "  WRLONG r0, ptra++", "  MOV r0, ptra"},
       {0x3010}},
      {"RDLUT: C the top bit",
       {"  WRLUT ##$80000000, #5", "  RDLUT r0, #5 WCZ"},
       {0x80000000},
       1,
       0},
  });
}

TEST(HubTest, Fifo) {
  // RFVAR joins seven bits a byte, low group first: $81, $01 give 1 + (1 << 7) = $81. RFVARS
  // extends the sign from bit 6, so $7F reads as -1. A block is 64 bytes: after 64 reads GETPTR
  // still gives $4040, and the 65th read wraps to $4000, or goes to the FBLOCK address if one was
  // given.
  ExpectRegisters({
      {"WRFAST then RDFAST",
       {"  WRFAST #0, ##$4000", "  WFBYTE #1", "  WFWORD ##$0302", "  WFLONG ##$07060504",
        "  RDFAST #0, ##$4000", "  RFBYTE r0", "  RFWORD r1", "  RFLONG r2 WC", "  GETPTR r3"},
       {1, 0x0302, 0x07060504, 0x4007},
       0},
      {"RFVAR and RFVARS",
       {"  WRFAST #0, ##$4000", "  WFBYTE #$81", "  WFBYTE #$01", "  WFBYTE #$7F", "  WFBYTE #$05",
        "  RDFAST #0, ##$4000", "  RFVAR r0", "  RFVARS r1", "  RFVARS r2"},
       {0x81, 0xFFFFFFFF, 5}},
      {"a run of one block wraps and flags FBW",
       {"  WRLONG #$AA, ##$4000", "  RDFAST #1, ##$4000", "  REP @e, #64", "  RFBYTE r1", "e",
        "  GETPTR r2", "  RFBYTE r0", "  GETPTR r3", "  POLLFBW WC"},
       {0xAA, 0, 0x4040, 0x4001},
       1},
      {"FBLOCK gives the next run",
       {"  WRLONG #$BB, ##$5000", "  RDFAST #1, ##$4000", "  FBLOCK #0, ##$5000", "  REP @e, #64",
        "  RFBYTE r1", "e", "  RFBYTE r0"},
       {0xBB}},
  });
}

}  // namespace
