// The KASM2 instruction set as data: every mnemonic with its operand format, the flag effects it
// permits and its opcode bits, in the order of the automatic symbol table.
// The instruction rows of AutoSymbols are computed from this table with RowValue, which is why
// it lies in core, below the encoder that also reads it.
#pragma once

#include <cstdint>
#include <iterator>

namespace compiler {

// Operand formats 0-34; the names hint at the syntax or a typical
// member. D = register, #D = D operand that may be immediate (L bit), S = S operand, rel = relative
// branch, #A = 20-bit address.
enum OperandFormat : uint8_t {
  // Effects differ from row to row here: ADD permits all, MUL only WZ, RQPIN only WC and SETR
  // none. Since the format number is 0, the row value is just effects and opcode: ADD gives 0x600
  // + 0x020 = 0x620.
  FormatDS = 0,          // D, S
  // The rows carry EffectsNone although the syntax has WCZ, so the permission for it comes from
  // the format and not from the Effects field. BITL gives 0x800 + 0x080 = 0x880.
  FormatDSWcz = 1,       // D, S {WCZ}                   BITL ..
  // TESTB and TESTBN have the same OpcodeBits as BITL and BITH, 0x080 and 0x084; only the format
  // tells the rows apart. TESTB gives 0x1000 + 0x080 = 0x1080. The effect in the syntax is again
  // not in the Effects field.
  FormatTestb = 2,       // D, S, effect                 TESTB TESTBN
  // Most rows permit all effects, while DECOD and BMASK permit none: NOT gives 0x1800 + 0x600 +
  // 0x0C4 = 0x1EC4, DECOD 0x1800 + 0x138 = 0x1938. TEST belongs here but TESTN is FormatDS, so the
  // two do not share the short form.
  FormatDSOrD = 3,       // D {, S}, S = D without S     NOT ABS ..
  // Kept apart from FormatAlt because the value that stands in for a left-out S differs. ALTI is
  // its single row, with value 0x2000 + 0x134 = 0x2134.
  FormatAlti = 4,        // D {, S}, #$164 without S     ALTI
  // Covers ALTSN to ALTB, the ten consecutive opcodes 0x12A to 0x133. ALTSN gives 0x2800 + 0x12A =
  // 0x292A.
  FormatAlt = 5,         // D {, S}, #0 without S        ALTSN ..
  // SETNIB is 0x100 and the next row starts at 0x108, so the low three OpcodeBits are zero and
  // leave eight codes, one for each N. The row value is 0x3000 + 0x100 = 0x3100.
  FormatSetNib = 6,      // D, S, #N or S alone (N 0..7)
  // GETNIB at 0x108 and ROLNIB at 0x110 are eight codes apart, again one for each N. The optional
  // part is S and N together. GETNIB gives 0x3800 + 0x108 = 0x3908.
  FormatGetNib = 7,      // D {, S, #N} (N 0..7)
  // Four values of N need four codes: SETBYTE takes 0x118 to 0x11B and GETBYTE follows at 0x11C.
  // The row value is 0x4000 + 0x118 = 0x4118.
  FormatSetByte = 8,     // as 6, N 0..3
  // GETBYTE at 0x11C and ROLBYTE at 0x120 have four codes each, ending where SETWORD starts at
  // 0x124. GETBYTE gives 0x4800 + 0x11C = 0x491C.
  FormatGetByte = 9,     // as 7, N 0..3
  // With N only 0 or 1 two codes are enough: SETWORD is 0x124 and GETWORD follows at 0x126. The
  // row value is 0x5000 + 0x124 = 0x5124.
  FormatSetWord = 10,    // as 6, N 0..1
  // GETWORD at 0x126 and ROLWORD at 0x128 have two codes each, and ALTSN follows at 0x12A. GETWORD
  // gives 0x5800 + 0x126 = 0x5926.
  FormatGetWord = 11,    // as 7, N 0..1
  // DJZ to TJV take consecutive opcodes, 0x16C to 0x178, with no free bit between them: D has no
  // immediate form here, unlike in FormatLDRel. DJNZ gives 0x6000 + 0x16D = 0x616D.
  FormatDRel = 12,       // D, rel                       DJNZ ..
  // Every opcode of this format is even, which leaves the lowest bit free for the immediate D.
  // COGINIT also permits WC and therefore takes four codes, 0x19C up to QMUL at 0x1A0. Its value
  // is 0x6800 + 0x400 + 0x19C = 0x6D9C.
  FormatLDS = 13,        // #D, S                        WRPIN ..
  // CALLPA at 0x168 and CALLPB at 0x16A are two apart, as the D operand may be immediate. CALLPA
  // gives 0x7000 + 0x168 = 0x7168.
  FormatLDRel = 14,      // #D, rel                      CALLPA CALLPB
  // RDBYTE, RDWORD and RDLONG permit all effects, but WMLONG of the same format permits none.
  // RDLONG gives 0x7800 + 0x600 + 0x160 = 0x7F60, WMLONG 0x7800 + 0x14F = 0x794F.
  FormatRead = 15,       // D, PtrExpression or S        RDLONG ..
  // Differs from FormatRead in that D may be immediate, hence the even opcodes 0x188, 0x18A and
  // 0x18C. No row permits effects. WRLONG gives 0x8000 + 0x18C = 0x818C.
  FormatWrite = 16,      // #D, PtrExpression or S       WRLONG ..
  // REP sits among the FormatLDS opcodes, at 0x19A between XCONT and COGINIT, but needs its own
  // format for the @end operand. Its value is 0x8800 + 0x19A = 0x899A.
  FormatRep = 17,        // @end, S or #D, S             REP
  // One mnemonic covers both an address and a register, so the operand decides the form. The row
  // holds only the opcode 0x1B0, giving 0x9000 + 0x1B0 = 0x91B0.
  FormatJmp = 18,        // #A or D                      JMP
  // Same operands as FormatJmp but a separate number, so code that switches on the format can tell
  // a call from a jump. CALL, CALLA and CALLB are four codes apart; CALL gives 0x9800 + 0x1B4 =
  // 0x99B4.
  FormatCall = 19,       // #A or D                      CALL CALLA CALLB
  // Two quite different operand pairs share this single row, so its OpcodeBits cannot describe
  // both forms alone. The value is 0xA000 + 0x1C0 = 0xA1C0.
  FormatCalld = 20,      // D, S or W, #A                CALLD
  // Unlike the other formats below 24, OpcodeBits holds an event number and not instruction bits
  // 27-19. It must fit five bits, which the check in instruction_table.cpp enforces. Bit 4 marks
  // the JN form: JCT1 is 0x001 and JNCT1 is 0x011, with value 0xA800 + 0x011 = 0xA811.
  FormatEventJump = 21,  // rel, event in D              JINT ..
  // The low four OpcodeBits are zero: LOC is 0x1D0 and the next opcode, AUGS, is 0x1E0. The wide
  // address and W need that room. The value is 0xB000 + 0x1D0 = 0xB1D0.
  FormatLoc = 22,        // W, #A                        LOC
  // AUGS at 0x1E0 and AUGD at 0x1F0 leave sixteen codes each, as the value takes up bits that
  // other formats use for the opcode. AUGD gives 0xB800 + 0x1F0 = 0xB9F0.
  FormatAug = 23,        // #value                       AUGS AUGD
  // From this format on OpcodeBits is a sub-opcode, so small numbers that occur in formats 0-23
  // appear again with another meaning: GETCT and RCL's neighbours do not clash, because the format
  // is part of the value. GETCT gives 0xC000 + 0x01A = 0xC01A.
  FormatD = 24,          // D                            GETCT ..
  // GETRND is the only row; it may be written with an effect and no D at all. The value is 0xC800
  // + 0x600 + 0x01B = 0xCE1B.
  FormatDOrEffect = 25,  // D or effect                  GETRND
  // Shares one numbering with FormatD: COGSTOP is 0x003, LOCKNEW of FormatD 0x004 and LOCKRET
  // 0x005. COGID permits WC and gives 0xD000 + 0x400 + 0x001 = 0xD401.
  FormatLD = 26,         // #D                           HUBSET ..
  // All three rows have sub-opcode 0x06F, which WRNZ of FormatD has too. Only Effects separates
  // them: MODCZ gives 0xDE6F, MODC 0xDC6F and MODZ 0xDA6F, so the permitted effects also tell
  // which of c and z are written.
  FormatModcz = 27,      // c, z / c / z                 MODCZ MODC MODZ
  // The sub-opcode goes into D, so it may equal one of FormatLD without a clash: NIXINT1 and
  // SETINT1 are both 0x025. POLL and WAIT rows permit all effects, ALLOWI to NIXINT3 none. WAITCT1
  // gives 0xE000 + 0x600 + 0x011 = 0xE611.
  FormatPollWait = 28,   // (none), D = OpcodeBits       POLLINT .. NIXINT3
  // Fills the sub-opcodes 0x040 to 0x05F without a gap, eight each for DIR, OUT, FLT and DRV. WCZ
  // is permitted by the format, as the rows carry EffectsNone. DIRL gives 0xE800 + 0x040 = 0xE840.
  FormatPin = 29,        // #D {WCZ}                     DIRL ..
  // TESTP and TESTPN have the sub-opcodes of DIRL and DIRH, 0x040 and 0x041, just as TESTB and
  // TESTBN share theirs with BITL and BITH. TESTP gives 0xF000 + 0x040 = 0xF040.
  FormatTestp = 30,      // #D, effect                   TESTP TESTPN
  // OpcodeBits is an index into PushPopWords and must stay below its size. POPA has index 2 and so
  // the word 0x0B04015F; its row value is 0xF800 + 0x600 + 2 = 0xFE02.
  FormatPushPop = 31,    // #D or D, fixed word          PUSHA PUSHB POPA POPB
  // OpcodeBits is an index into FixedWords, whose order is not quite that of the rows: LUTSON
  // comes before LUTSOFF in the table but has index 0x00D against 0x00C. Moving a word means
  // changing the index in its row. RET gives 0x10000 + 0x600 = 0x10600.
  FormatFixed = 32,      // (none), fixed word           RET .. LUTSON
  // The row has sub-opcode 0 and no effects, so the format number alone identifies AKPIN. The
  // value is 33 * 0x800 = 0x10800.
  FormatAkpin = 33,      // S                            AKPIN
  // The highest format in use, with value 34 * 0x800 = 0x11000. That is why a row value does not
  // fit 16 bits.
  FormatNop = 34,        // (none), word 0               NOP
};
// One more than the last format. The check in instruction_table.cpp rejects a row at or above it,
// so a new format has to raise this count. The six format bits of the row value set the ceiling at
// 64.
constexpr uint32_t OperandFormatCount = 35;

// AllowedEffects: bit 1 WC permitted, bit 0 WZ permitted; both permit WC, WZ and WCZ.
enum AllowedEffects : uint8_t {
  // Means that the row itself grants nothing. The syntax of some formats, such as FormatDSWcz and
  // FormatTestb, still has an effect.
  EffectsNone = 0,
  // Adds 0x200 to the row value: MUL is 0x200 + 0x140 = 0x340. The rows with it in formats 0-23,
  // MUL to SCAS, are two codes apart, with the lowest OpcodeBit zero.
  EffectsWZ = 1,
  // Adds 0x400 to the row value: RDPIN is 0x400 + 0x151 = 0x551. In formats 0-23 the rows with it
  // have bit 1 of OpcodeBits zero.
  EffectsWC = 2,
  // The largest value the two effect bits can hold; the check in instruction_table.cpp rejects
  // more, since it would change the format above. In formats 0-23 rows with it have the low two
  // OpcodeBits zero, as ROR 0x000 and ROL 0x004.
  EffectsAll = 3,
};

// OpcodeBits does not identify an instruction by itself: it has to be read together with Format,
// and for the MODCZ group with Effects as well.
struct InstructionRow {
  // Upper case in each row. The element cache likewise puts a name into the find scratch in upper
  // case.
  const char* Name;
  uint8_t Format;       // OperandFormat
  uint8_t Effects;      // AllowedEffects
  // At most 0x1FF, or it would run into the effect bits of the row value. Formats 21, 31 and 32
  // are narrower still: an event number or an index into a word table.
  uint16_t OpcodeBits;  // formats 0-23: instruction bits 27-19; formats 24-34: 9-bit sub-opcode
};

// The instruction row value of AutoSymbols: bits 0-8 OpcodeBits, bits 9-10 AllowedEffects,
// bits 11-16 OperandFormat.
constexpr uint32_t RowValue(const InstructionRow& row) {
  // The fields do not overlap as long as each keeps to its width, so adding them equals joining
  // their bits and the three functions below can take them apart again. POP gives 24 * 0x800 + 3 *
  // 0x200 + 0x02B = 0xC62B.
  return row.Format * 0x800u + row.Effects * 0x200u + row.OpcodeBits;
}
// For POP's 0xC62B the shift by 11 gives 24, FormatD. The mask drops whatever lies above bit 16.
constexpr uint8_t RowFormat(uint32_t value) {
  return value >> 11 & 0x3F;
}
// For 0xC62B the shift by 9 gives 99, and 99 & 3 is 3, EffectsAll; the mask removes the format
// bits.
constexpr uint8_t RowEffects(uint32_t value) {
  return value >> 9 & 3;
}
// For 0xC62B this leaves 0x02B. What the number means still depends on RowFormat of the same
// value.
constexpr uint16_t RowOpcodeBits(uint32_t value) {
  return value & 0x1FF;
}

// Written out and not taken from the array, so that a row added or lost by mistake stops the build
// at the static_assert below the table. Change it together with the rows.
constexpr uint32_t InstructionCount = 356;

// clang-format off
inline constexpr InstructionRow Instructions[] = {
    {"ROR",     FormatDS,         EffectsAll,  0x000},
    {"ROL",     FormatDS,         EffectsAll,  0x004},
    {"SHR",     FormatDS,         EffectsAll,  0x008},
    {"SHL",     FormatDS,         EffectsAll,  0x00C},
    {"RCR",     FormatDS,         EffectsAll,  0x010},
    {"RCL",     FormatDS,         EffectsAll,  0x014},
    {"SAR",     FormatDS,         EffectsAll,  0x018},
    {"SAL",     FormatDS,         EffectsAll,  0x01C},
    {"ADD",     FormatDS,         EffectsAll,  0x020},
    {"ADDX",    FormatDS,         EffectsAll,  0x024},
    {"ADDS",    FormatDS,         EffectsAll,  0x028},
    {"ADDSX",   FormatDS,         EffectsAll,  0x02C},
    {"SUB",     FormatDS,         EffectsAll,  0x030},
    {"SUBX",    FormatDS,         EffectsAll,  0x034},
    {"SUBS",    FormatDS,         EffectsAll,  0x038},
    {"SUBSX",   FormatDS,         EffectsAll,  0x03C},
    {"CMP",     FormatDS,         EffectsAll,  0x040},
    {"CMPX",    FormatDS,         EffectsAll,  0x044},
    {"CMPS",    FormatDS,         EffectsAll,  0x048},
    {"CMPSX",   FormatDS,         EffectsAll,  0x04C},
    {"CMPR",    FormatDS,         EffectsAll,  0x050},
    {"CMPM",    FormatDS,         EffectsAll,  0x054},
    {"SUBR",    FormatDS,         EffectsAll,  0x058},
    {"CMPSUB",  FormatDS,         EffectsAll,  0x05C},
    {"FGE",     FormatDS,         EffectsAll,  0x060},
    {"FLE",     FormatDS,         EffectsAll,  0x064},
    {"FGES",    FormatDS,         EffectsAll,  0x068},
    {"FLES",    FormatDS,         EffectsAll,  0x06C},
    {"SUMC",    FormatDS,         EffectsAll,  0x070},
    {"SUMNC",   FormatDS,         EffectsAll,  0x074},
    {"SUMZ",    FormatDS,         EffectsAll,  0x078},
    {"SUMNZ",   FormatDS,         EffectsAll,  0x07C},
    {"BITL",    FormatDSWcz,      EffectsNone, 0x080},
    {"BITH",    FormatDSWcz,      EffectsNone, 0x084},
    {"BITC",    FormatDSWcz,      EffectsNone, 0x088},
    {"BITNC",   FormatDSWcz,      EffectsNone, 0x08C},
    {"BITZ",    FormatDSWcz,      EffectsNone, 0x090},
    {"BITNZ",   FormatDSWcz,      EffectsNone, 0x094},
    {"BITRND",  FormatDSWcz,      EffectsNone, 0x098},
    {"BITNOT",  FormatDSWcz,      EffectsNone, 0x09C},
    {"TESTB",   FormatTestb,      EffectsNone, 0x080},
    {"TESTBN",  FormatTestb,      EffectsNone, 0x084},
    {"AND",     FormatDS,         EffectsAll,  0x0A0},
    {"ANDN",    FormatDS,         EffectsAll,  0x0A4},
    {"OR",      FormatDS,         EffectsAll,  0x0A8},
    {"XOR",     FormatDS,         EffectsAll,  0x0AC},
    {"MUXC",    FormatDS,         EffectsAll,  0x0B0},
    {"MUXNC",   FormatDS,         EffectsAll,  0x0B4},
    {"MUXZ",    FormatDS,         EffectsAll,  0x0B8},
    {"MUXNZ",   FormatDS,         EffectsAll,  0x0BC},
    {"MOV",     FormatDS,         EffectsAll,  0x0C0},
    {"NOT",     FormatDSOrD,      EffectsAll,  0x0C4},
    {"ABS",     FormatDSOrD,      EffectsAll,  0x0C8},
    {"NEG",     FormatDSOrD,      EffectsAll,  0x0CC},
    {"NEGC",    FormatDSOrD,      EffectsAll,  0x0D0},
    {"NEGNC",   FormatDSOrD,      EffectsAll,  0x0D4},
    {"NEGZ",    FormatDSOrD,      EffectsAll,  0x0D8},
    {"NEGNZ",   FormatDSOrD,      EffectsAll,  0x0DC},
    {"INCMOD",  FormatDS,         EffectsAll,  0x0E0},
    {"DECMOD",  FormatDS,         EffectsAll,  0x0E4},
    {"ZEROX",   FormatDS,         EffectsAll,  0x0E8},
    {"SIGNX",   FormatDS,         EffectsAll,  0x0EC},
    {"ENCOD",   FormatDSOrD,      EffectsAll,  0x0F0},
    {"ONES",    FormatDSOrD,      EffectsAll,  0x0F4},
    {"TEST",    FormatDSOrD,      EffectsAll,  0x0F8},
    {"TESTN",   FormatDS,         EffectsAll,  0x0FC},
    {"SETNIB",  FormatSetNib,     EffectsNone, 0x100},
    {"GETNIB",  FormatGetNib,     EffectsNone, 0x108},
    {"ROLNIB",  FormatGetNib,     EffectsNone, 0x110},
    {"SETBYTE", FormatSetByte,    EffectsNone, 0x118},
    {"GETBYTE", FormatGetByte,    EffectsNone, 0x11C},
    {"ROLBYTE", FormatGetByte,    EffectsNone, 0x120},
    {"SETWORD", FormatSetWord,    EffectsNone, 0x124},
    {"GETWORD", FormatGetWord,    EffectsNone, 0x126},
    {"ROLWORD", FormatGetWord,    EffectsNone, 0x128},
    {"ALTSN",   FormatAlt,        EffectsNone, 0x12A},
    {"ALTGN",   FormatAlt,        EffectsNone, 0x12B},
    {"ALTSB",   FormatAlt,        EffectsNone, 0x12C},
    {"ALTGB",   FormatAlt,        EffectsNone, 0x12D},
    {"ALTSW",   FormatAlt,        EffectsNone, 0x12E},
    {"ALTGW",   FormatAlt,        EffectsNone, 0x12F},
    {"ALTR",    FormatAlt,        EffectsNone, 0x130},
    {"ALTD",    FormatAlt,        EffectsNone, 0x131},
    {"ALTS",    FormatAlt,        EffectsNone, 0x132},
    {"ALTB",    FormatAlt,        EffectsNone, 0x133},
    {"ALTI",    FormatAlti,       EffectsNone, 0x134},
    {"SETR",    FormatDS,         EffectsNone, 0x135},
    {"SETD",    FormatDS,         EffectsNone, 0x136},
    {"SETS",    FormatDS,         EffectsNone, 0x137},
    {"DECOD",   FormatDSOrD,      EffectsNone, 0x138},
    {"BMASK",   FormatDSOrD,      EffectsNone, 0x139},
    {"CRCBIT",  FormatDS,         EffectsNone, 0x13A},
    {"CRCNIB",  FormatDS,         EffectsNone, 0x13B},
    {"MUXNITS", FormatDS,         EffectsNone, 0x13C},
    {"MUXNIBS", FormatDS,         EffectsNone, 0x13D},
    {"MUXQ",    FormatDS,         EffectsNone, 0x13E},
    {"MOVBYTS", FormatDS,         EffectsNone, 0x13F},
    {"MUL",     FormatDS,         EffectsWZ,   0x140},
    {"MULS",    FormatDS,         EffectsWZ,   0x142},
    {"SCA",     FormatDS,         EffectsWZ,   0x144},
    {"SCAS",    FormatDS,         EffectsWZ,   0x146},
    {"ADDPIX",  FormatDS,         EffectsNone, 0x148},
    {"MULPIX",  FormatDS,         EffectsNone, 0x149},
    {"BLNPIX",  FormatDS,         EffectsNone, 0x14A},
    {"MIXPIX",  FormatDS,         EffectsNone, 0x14B},
    {"ADDCT1",  FormatDS,         EffectsNone, 0x14C},
    {"ADDCT2",  FormatDS,         EffectsNone, 0x14D},
    {"ADDCT3",  FormatDS,         EffectsNone, 0x14E},
    {"WMLONG",  FormatRead,       EffectsNone, 0x14F},
    {"RQPIN",   FormatDS,         EffectsWC,   0x150},
    {"RDPIN",   FormatDS,         EffectsWC,   0x151},
    {"RDLUT",   FormatDS,         EffectsAll,  0x154},
    {"RDBYTE",  FormatRead,       EffectsAll,  0x158},
    {"RDWORD",  FormatRead,       EffectsAll,  0x15C},
    {"RDLONG",  FormatRead,       EffectsAll,  0x160},
    {"CALLPA",  FormatLDRel,      EffectsNone, 0x168},
    {"CALLPB",  FormatLDRel,      EffectsNone, 0x16A},
    {"DJZ",     FormatDRel,       EffectsNone, 0x16C},
    {"DJNZ",    FormatDRel,       EffectsNone, 0x16D},
    {"DJF",     FormatDRel,       EffectsNone, 0x16E},
    {"DJNF",    FormatDRel,       EffectsNone, 0x16F},
    {"IJZ",     FormatDRel,       EffectsNone, 0x170},
    {"IJNZ",    FormatDRel,       EffectsNone, 0x171},
    {"TJZ",     FormatDRel,       EffectsNone, 0x172},
    {"TJNZ",    FormatDRel,       EffectsNone, 0x173},
    {"TJF",     FormatDRel,       EffectsNone, 0x174},
    {"TJNF",    FormatDRel,       EffectsNone, 0x175},
    {"TJS",     FormatDRel,       EffectsNone, 0x176},
    {"TJNS",    FormatDRel,       EffectsNone, 0x177},
    {"TJV",     FormatDRel,       EffectsNone, 0x178},
    {"JINT",    FormatEventJump,  EffectsNone, 0x000},
    {"JCT1",    FormatEventJump,  EffectsNone, 0x001},
    {"JCT2",    FormatEventJump,  EffectsNone, 0x002},
    {"JCT3",    FormatEventJump,  EffectsNone, 0x003},
    {"JSE1",    FormatEventJump,  EffectsNone, 0x004},
    {"JSE2",    FormatEventJump,  EffectsNone, 0x005},
    {"JSE3",    FormatEventJump,  EffectsNone, 0x006},
    {"JSE4",    FormatEventJump,  EffectsNone, 0x007},
    {"JPAT",    FormatEventJump,  EffectsNone, 0x008},
    {"JFBW",    FormatEventJump,  EffectsNone, 0x009},
    {"JXMT",    FormatEventJump,  EffectsNone, 0x00A},
    {"JXFI",    FormatEventJump,  EffectsNone, 0x00B},
    {"JXRO",    FormatEventJump,  EffectsNone, 0x00C},
    {"JXRL",    FormatEventJump,  EffectsNone, 0x00D},
    {"JATN",    FormatEventJump,  EffectsNone, 0x00E},
    {"JQMT",    FormatEventJump,  EffectsNone, 0x00F},
    {"JNINT",   FormatEventJump,  EffectsNone, 0x010},
    {"JNCT1",   FormatEventJump,  EffectsNone, 0x011},
    {"JNCT2",   FormatEventJump,  EffectsNone, 0x012},
    {"JNCT3",   FormatEventJump,  EffectsNone, 0x013},
    {"JNSE1",   FormatEventJump,  EffectsNone, 0x014},
    {"JNSE2",   FormatEventJump,  EffectsNone, 0x015},
    {"JNSE3",   FormatEventJump,  EffectsNone, 0x016},
    {"JNSE4",   FormatEventJump,  EffectsNone, 0x017},
    {"JNPAT",   FormatEventJump,  EffectsNone, 0x018},
    {"JNFBW",   FormatEventJump,  EffectsNone, 0x019},
    {"JNXMT",   FormatEventJump,  EffectsNone, 0x01A},
    {"JNXFI",   FormatEventJump,  EffectsNone, 0x01B},
    {"JNXRO",   FormatEventJump,  EffectsNone, 0x01C},
    {"JNXRL",   FormatEventJump,  EffectsNone, 0x01D},
    {"JNATN",   FormatEventJump,  EffectsNone, 0x01E},
    {"JNQMT",   FormatEventJump,  EffectsNone, 0x01F},
    {"SETPAT",  FormatLDS,        EffectsNone, 0x17E},
    {"WRPIN",   FormatLDS,        EffectsNone, 0x180},
    {"WXPIN",   FormatLDS,        EffectsNone, 0x182},
    {"WYPIN",   FormatLDS,        EffectsNone, 0x184},
    {"WRLUT",   FormatLDS,        EffectsNone, 0x186},
    {"WRBYTE",  FormatWrite,      EffectsNone, 0x188},
    {"WRWORD",  FormatWrite,      EffectsNone, 0x18A},
    {"WRLONG",  FormatWrite,      EffectsNone, 0x18C},
    {"RDFAST",  FormatLDS,        EffectsNone, 0x18E},
    {"WRFAST",  FormatLDS,        EffectsNone, 0x190},
    {"FBLOCK",  FormatLDS,        EffectsNone, 0x192},
    {"XINIT",   FormatLDS,        EffectsNone, 0x194},
    {"XZERO",   FormatLDS,        EffectsNone, 0x196},
    {"XCONT",   FormatLDS,        EffectsNone, 0x198},
    {"REP",     FormatRep,        EffectsNone, 0x19A},
    {"COGINIT", FormatLDS,        EffectsWC,   0x19C},
    {"QMUL",    FormatLDS,        EffectsNone, 0x1A0},
    {"QDIV",    FormatLDS,        EffectsNone, 0x1A2},
    {"QFRAC",   FormatLDS,        EffectsNone, 0x1A4},
    {"QSQRT",   FormatLDS,        EffectsNone, 0x1A6},
    {"QROTATE", FormatLDS,        EffectsNone, 0x1A8},
    {"QVECTOR", FormatLDS,        EffectsNone, 0x1AA},
    {"HUBSET",  FormatLD,         EffectsNone, 0x000},
    {"COGID",   FormatLD,         EffectsWC,   0x001},
    {"COGSTOP", FormatLD,         EffectsNone, 0x003},
    {"LOCKNEW", FormatD,          EffectsWC,   0x004},
    {"LOCKRET", FormatLD,         EffectsNone, 0x005},
    {"LOCKCLR", FormatLD,         EffectsWC,   0x006},
    {"LOCKSET", FormatLD,         EffectsWC,   0x007},
    {"QLOG",    FormatLD,         EffectsNone, 0x00E},
    {"QEXP",    FormatLD,         EffectsNone, 0x00F},
    {"RFBYTE",  FormatD,          EffectsAll,  0x010},
    {"RFWORD",  FormatD,          EffectsAll,  0x011},
    {"RFLONG",  FormatD,          EffectsAll,  0x012},
    {"RFVAR",   FormatD,          EffectsAll,  0x013},
    {"RFVARS",  FormatD,          EffectsAll,  0x014},
    {"WFBYTE",  FormatLD,         EffectsNone, 0x015},
    {"WFWORD",  FormatLD,         EffectsNone, 0x016},
    {"WFLONG",  FormatLD,         EffectsNone, 0x017},
    {"GETQX",   FormatD,          EffectsAll,  0x018},
    {"GETQY",   FormatD,          EffectsAll,  0x019},
    {"GETCT",   FormatD,          EffectsNone, 0x01A},
    {"GETRND",  FormatDOrEffect,  EffectsAll,  0x01B},
    {"SETDACS", FormatLD,         EffectsNone, 0x01C},
    {"SETXFRQ", FormatLD,         EffectsNone, 0x01D},
    {"GETXACC", FormatD,          EffectsNone, 0x01E},
    {"WAITX",   FormatLD,         EffectsNone, 0x01F},
    {"SETSE1",  FormatLD,         EffectsNone, 0x020},
    {"SETSE2",  FormatLD,         EffectsNone, 0x021},
    {"SETSE3",  FormatLD,         EffectsNone, 0x022},
    {"SETSE4",  FormatLD,         EffectsNone, 0x023},
    {"POLLINT", FormatPollWait,   EffectsAll,  0x000},
    {"POLLCT1", FormatPollWait,   EffectsAll,  0x001},
    {"POLLCT2", FormatPollWait,   EffectsAll,  0x002},
    {"POLLCT3", FormatPollWait,   EffectsAll,  0x003},
    {"POLLSE1", FormatPollWait,   EffectsAll,  0x004},
    {"POLLSE2", FormatPollWait,   EffectsAll,  0x005},
    {"POLLSE3", FormatPollWait,   EffectsAll,  0x006},
    {"POLLSE4", FormatPollWait,   EffectsAll,  0x007},
    {"POLLPAT", FormatPollWait,   EffectsAll,  0x008},
    {"POLLFBW", FormatPollWait,   EffectsAll,  0x009},
    {"POLLXMT", FormatPollWait,   EffectsAll,  0x00A},
    {"POLLXFI", FormatPollWait,   EffectsAll,  0x00B},
    {"POLLXRO", FormatPollWait,   EffectsAll,  0x00C},
    {"POLLXRL", FormatPollWait,   EffectsAll,  0x00D},
    {"POLLATN", FormatPollWait,   EffectsAll,  0x00E},
    {"POLLQMT", FormatPollWait,   EffectsAll,  0x00F},
    {"WAITINT", FormatPollWait,   EffectsAll,  0x010},
    {"WAITCT1", FormatPollWait,   EffectsAll,  0x011},
    {"WAITCT2", FormatPollWait,   EffectsAll,  0x012},
    {"WAITCT3", FormatPollWait,   EffectsAll,  0x013},
    {"WAITSE1", FormatPollWait,   EffectsAll,  0x014},
    {"WAITSE2", FormatPollWait,   EffectsAll,  0x015},
    {"WAITSE3", FormatPollWait,   EffectsAll,  0x016},
    {"WAITSE4", FormatPollWait,   EffectsAll,  0x017},
    {"WAITPAT", FormatPollWait,   EffectsAll,  0x018},
    {"WAITFBW", FormatPollWait,   EffectsAll,  0x019},
    {"WAITXMT", FormatPollWait,   EffectsAll,  0x01A},
    {"WAITXFI", FormatPollWait,   EffectsAll,  0x01B},
    {"WAITXRO", FormatPollWait,   EffectsAll,  0x01C},
    {"WAITXRL", FormatPollWait,   EffectsAll,  0x01D},
    {"WAITATN", FormatPollWait,   EffectsAll,  0x01E},
    {"ALLOWI",  FormatPollWait,   EffectsNone, 0x020},
    {"STALLI",  FormatPollWait,   EffectsNone, 0x021},
    {"TRGINT1", FormatPollWait,   EffectsNone, 0x022},
    {"TRGINT2", FormatPollWait,   EffectsNone, 0x023},
    {"TRGINT3", FormatPollWait,   EffectsNone, 0x024},
    {"NIXINT1", FormatPollWait,   EffectsNone, 0x025},
    {"NIXINT2", FormatPollWait,   EffectsNone, 0x026},
    {"NIXINT3", FormatPollWait,   EffectsNone, 0x027},
    {"SETINT1", FormatLD,         EffectsNone, 0x025},
    {"SETINT2", FormatLD,         EffectsNone, 0x026},
    {"SETINT3", FormatLD,         EffectsNone, 0x027},
    {"SETQ",    FormatLD,         EffectsNone, 0x028},
    {"SETQ2",   FormatLD,         EffectsNone, 0x029},
    {"PUSH",    FormatLD,         EffectsNone, 0x02A},
    {"POP",     FormatD,          EffectsAll,  0x02B},
    {"JMPREL",  FormatLD,         EffectsNone, 0x030},
    {"SKIP",    FormatLD,         EffectsNone, 0x031},
    {"SKIPF",   FormatLD,         EffectsNone, 0x032},
    {"EXECF",   FormatLD,         EffectsNone, 0x033},
    {"GETPTR",  FormatD,          EffectsNone, 0x034},
    {"GETINT",  FormatLD,         EffectsAll,  0x035},
    {"BRK",     FormatLD,         EffectsNone, 0x036},
    {"SETLUTS", FormatLD,         EffectsNone, 0x037},
    {"SETCY",   FormatLD,         EffectsNone, 0x038},
    {"SETCI",   FormatLD,         EffectsNone, 0x039},
    {"SETCQ",   FormatLD,         EffectsNone, 0x03A},
    {"SETCFRQ", FormatLD,         EffectsNone, 0x03B},
    {"SETCMOD", FormatLD,         EffectsNone, 0x03C},
    {"SETPIV",  FormatLD,         EffectsNone, 0x03D},
    {"SETPIX",  FormatLD,         EffectsNone, 0x03E},
    {"COGATN",  FormatLD,         EffectsNone, 0x03F},
    {"TESTP",   FormatTestp,      EffectsNone, 0x040},
    {"TESTPN",  FormatTestp,      EffectsNone, 0x041},
    {"DIRL",    FormatPin,        EffectsNone, 0x040},
    {"DIRH",    FormatPin,        EffectsNone, 0x041},
    {"DIRC",    FormatPin,        EffectsNone, 0x042},
    {"DIRNC",   FormatPin,        EffectsNone, 0x043},
    {"DIRZ",    FormatPin,        EffectsNone, 0x044},
    {"DIRNZ",   FormatPin,        EffectsNone, 0x045},
    {"DIRRND",  FormatPin,        EffectsNone, 0x046},
    {"DIRNOT",  FormatPin,        EffectsNone, 0x047},
    {"OUTL",    FormatPin,        EffectsNone, 0x048},
    {"OUTH",    FormatPin,        EffectsNone, 0x049},
    {"OUTC",    FormatPin,        EffectsNone, 0x04A},
    {"OUTNC",   FormatPin,        EffectsNone, 0x04B},
    {"OUTZ",    FormatPin,        EffectsNone, 0x04C},
    {"OUTNZ",   FormatPin,        EffectsNone, 0x04D},
    {"OUTRND",  FormatPin,        EffectsNone, 0x04E},
    {"OUTNOT",  FormatPin,        EffectsNone, 0x04F},
    {"FLTL",    FormatPin,        EffectsNone, 0x050},
    {"FLTH",    FormatPin,        EffectsNone, 0x051},
    {"FLTC",    FormatPin,        EffectsNone, 0x052},
    {"FLTNC",   FormatPin,        EffectsNone, 0x053},
    {"FLTZ",    FormatPin,        EffectsNone, 0x054},
    {"FLTNZ",   FormatPin,        EffectsNone, 0x055},
    {"FLTRND",  FormatPin,        EffectsNone, 0x056},
    {"FLTNOT",  FormatPin,        EffectsNone, 0x057},
    {"DRVL",    FormatPin,        EffectsNone, 0x058},
    {"DRVH",    FormatPin,        EffectsNone, 0x059},
    {"DRVC",    FormatPin,        EffectsNone, 0x05A},
    {"DRVNC",   FormatPin,        EffectsNone, 0x05B},
    {"DRVZ",    FormatPin,        EffectsNone, 0x05C},
    {"DRVNZ",   FormatPin,        EffectsNone, 0x05D},
    {"DRVRND",  FormatPin,        EffectsNone, 0x05E},
    {"DRVNOT",  FormatPin,        EffectsNone, 0x05F},
    {"SPLITB",  FormatD,          EffectsNone, 0x060},
    {"MERGEB",  FormatD,          EffectsNone, 0x061},
    {"SPLITW",  FormatD,          EffectsNone, 0x062},
    {"MERGEW",  FormatD,          EffectsNone, 0x063},
    {"SEUSSF",  FormatD,          EffectsNone, 0x064},
    {"SEUSSR",  FormatD,          EffectsNone, 0x065},
    {"RGBSQZ",  FormatD,          EffectsNone, 0x066},
    {"RGBEXP",  FormatD,          EffectsNone, 0x067},
    {"XORO32",  FormatD,          EffectsNone, 0x068},
    {"REV",     FormatD,          EffectsNone, 0x069},
    {"RCZR",    FormatD,          EffectsAll,  0x06A},
    {"RCZL",    FormatD,          EffectsAll,  0x06B},
    {"WRC",     FormatD,          EffectsNone, 0x06C},
    {"WRNC",    FormatD,          EffectsNone, 0x06D},
    {"WRZ",     FormatD,          EffectsNone, 0x06E},
    {"WRNZ",    FormatD,          EffectsNone, 0x06F},
    {"MODCZ",   FormatModcz,      EffectsAll,  0x06F},
    {"MODC",    FormatModcz,      EffectsWC,   0x06F},
    {"MODZ",    FormatModcz,      EffectsWZ,   0x06F},
    {"JMP",     FormatJmp,        EffectsNone, 0x1B0},
    {"CALL",    FormatCall,       EffectsNone, 0x1B4},
    {"CALLA",   FormatCall,       EffectsNone, 0x1B8},
    {"CALLB",   FormatCall,       EffectsNone, 0x1BC},
    {"CALLD",   FormatCalld,      EffectsNone, 0x1C0},
    {"LOC",     FormatLoc,        EffectsNone, 0x1D0},
    {"AUGS",    FormatAug,        EffectsNone, 0x1E0},
    {"AUGD",    FormatAug,        EffectsNone, 0x1F0},
    {"PUSHA",   FormatPushPop,    EffectsNone, 0x000},
    {"PUSHB",   FormatPushPop,    EffectsNone, 0x001},
    {"POPA",    FormatPushPop,    EffectsAll,  0x002},
    {"POPB",    FormatPushPop,    EffectsAll,  0x003},
    {"RET",     FormatFixed,      EffectsAll,  0x000},
    {"RETA",    FormatFixed,      EffectsAll,  0x001},
    {"RETB",    FormatFixed,      EffectsAll,  0x002},
    {"RETI0",   FormatFixed,      EffectsNone, 0x003},
    {"RETI1",   FormatFixed,      EffectsNone, 0x004},
    {"RETI2",   FormatFixed,      EffectsNone, 0x005},
    {"RETI3",   FormatFixed,      EffectsNone, 0x006},
    {"RESI0",   FormatFixed,      EffectsNone, 0x007},
    {"RESI1",   FormatFixed,      EffectsNone, 0x008},
    {"RESI2",   FormatFixed,      EffectsNone, 0x009},
    {"RESI3",   FormatFixed,      EffectsNone, 0x00A},
    {"XSTOP",   FormatFixed,      EffectsNone, 0x00B},
    {"LUTSON",  FormatFixed,      EffectsNone, 0x00D},
    {"LUTSOFF", FormatFixed,      EffectsNone, 0x00C},
    {"AKPIN",   FormatAkpin,      EffectsNone, 0x000},
    {"NOP",     FormatNop,        EffectsNone, 0x000},
};
// clang-format on
static_assert(std::size(Instructions) == InstructionCount);

// Fixed words of format 31, indexed by OpcodeBits; the encoder adds the condition in bits 31-28
// (and D for PUSHA/PUSHB/POPA/POPB).
inline constexpr uint32_t PushPopWords[] = {
    0x0C640161,  // PUSHA
    0x0C6401E1,  // PUSHB
    0x0B04015F,  // POPA
    0x0B0401DF,  // POPB
};

// Fixed words of format 32, indexed by OpcodeBits; the condition is added in bits 31-28.
inline constexpr uint32_t FixedWords[] = {
    0x0D64002D,  // RET
    0x0D64002E,  // RETA
    0x0D64002F,  // RETB
    0x0B3BFFFF,  // RETI0
    0x0B3BFFF5,  // RETI1
    0x0B3BFFF3,  // RETI2
    0x0B3BFFF1,  // RETI3
    0x0B3BFDFF,  // RESI0
    0x0B3BE9F5,  // RESI1
    0x0B3BE5F3,  // RESI2
    0x0B3BE1F1,  // RESI3
    0x0CAC0000,  // XSTOP
    0x0D640037,  // LUTSOFF
    0x0D640237,  // LUTSON
};

}  // namespace compiler
