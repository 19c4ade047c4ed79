// Instruction lines assembled through whole KASM2 compiles: every mnemonic, the condition
// prefixes, effects, immediate and prefixed operands, selectors, pointer expressions, relative
// branches and addresses in both addressing modes, and the error messages with their spans.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "tests/compiler/compile_support.h"

namespace {

using Words = std::vector<uint32_t>;

// x and y name registers $12 and $34: D = $2400, S = $34 in the words below.
constexpr const char* Registers = "CON\r x = $12\r y = $34\r";
constexpr const char* CogStart = "DAT\r ORG\r";        // cog address 0 at image offset 0
constexpr const char* HubStart = "DAT\r ORGH $400\r";  // hub address $400
// The hub origin has to match the ORGH operand in HubStart. ExpectLines uses it as the image
// offset of the first expected long, so changing one without the other compares the wrong part of
// the image.
constexpr uint32_t HubOrigin = 0x400;

// One source snippet and the longs it must assemble to. The number of longs listed also sets the
// object length that ExpectLines expects, so zero longs such as NOP and the AUGS or AUGD prefix
// longs have to be written out too.
struct LineCase {
  const char* Text;  // one or more lines, joined with CR
  // Gaps made by ORG in cog mode take no room here. "top NOP\rORG 255\rDJNZ x, #top" expects two
  // adjacent longs although their cog addresses are 0 and 255.
  Words Expected;    // the image from the start of the text on
};

// Pairs the source lines that choose an addressing mode with the image offset where the code after
// them lands. The two must agree, because the expected words are read from Origin on.
struct Addressing {
  const char* Start;
  uint32_t Origin;
};
constexpr Addressing Cog{CogStart, 0};
constexpr Addressing Hub{HubStart, HubOrigin};

// Builds a complete program around the snippet. The closing CR ends the last line and also serves
// as the token an error can point at: "TESTB x, #3" is 11 characters long and its missing effect
// is reported at 11 to 12, which is this CR.
std::string Source(const Addressing& addressing, const char* text) {
  return std::string(Registers) + addressing.Start + text + "\r";
}

// Reads the image bytes from offset from up to, but not including, to as little-endian longs, so
// BYTE 1, 2, 3, 4 reads back as $04030201. An incomplete long at the end of the range is dropped.
Words ImageWords(uint32_t from, uint32_t to) {
  // The interface object is shared by all compiles, so the words must be read after the compile
  // they belong to and before the next one starts.
  const auto& ci = compiler::Interface;
  Words words;
  for (uint32_t i = from; i + 4 <= to; i += 4) {
    // The top byte is widened before its shift because a byte operand is promoted to int, and a
    // value of $80 or more moved up by 24 bits does not fit a 32-bit int. Words with the default
    // condition $F all have such a top byte.
    words.push_back(ci.Obj[i] | ci.Obj[i + 1] << 8 | ci.Obj[i + 2] << 16 |
                    static_cast<uint32_t>(ci.Obj[i + 3]) << 24);
  }
  return words;
}

// Turns the words into text so that a mismatch prints both sides as hexadecimal longs, which can
// be read field by field, instead of as decimal numbers.
std::string Hex(const Words& words) {
  std::string text;
  // A space, eight digits and the terminating zero need 10 bytes, so 12 are enough for any 32-bit
  // word.
  char buffer[12];
  for (uint32_t word : words) {
    std::snprintf(buffer, sizeof buffer, " %08X", word);
    text += buffer;
  }
  return text;
}

// Compiles each row as a program of its own, so labels and addresses do not carry over between
// rows. The checks are non-fatal, and one run therefore reports every row that differs, each
// labelled with its text.
void ExpectLines(const Addressing& addressing, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    auto failure = test::Compile(Source(addressing, c.Text), 1);
    // A row that fails to compile has no image worth comparing, so the compiler's message is
    // recorded and the loop moves on to the next row.
    if (failure) {
      ADD_FAILURE() << c.Text << ": " << failure->Message;
      continue;
    }
    // The image offset just past the last expected long. Two longs in cog mode end at 8, and three
    // longs in hub mode end at $400 + 12 = $40C.
    uint32_t end = addressing.Origin + 4 * static_cast<uint32_t>(c.Expected.size());
    // The word comparison below stops at end and cannot see anything emitted after it, so the
    // object length is checked as well. The expected length comes from the same end offset, passed
    // through PaddedLength.
    EXPECT_EQ(compiler::Interface.ObjLength, test::PaddedLength(end)) << c.Text;
    EXPECT_EQ(Hex(ImageWords(addressing.Origin, end)), Hex(c.Expected)) << c.Text;
  }
}

// One row per mnemonic, in cog addressing at cog address 0 ("#$" branches to the instruction
// itself).
TEST(InstructionEncoder, EveryMnemonic) {
  // The top digit of a word is the condition, $F when none is written. Bit 18 marks an immediate
  // S, D sits in bits 9 to 17 and S in bits 0 to 8: "ADD x, #y" is $F1000000 + $40000 + ($12 << 9)
  // + $34 = $F1042434. When S is left out, some mnemonics repeat D, as "ABS x" does with S = $12,
  // while others take an immediate 0, as "ALTD x" does. "#$" in a short branch gives S = $1FF,
  // which is -1 counted from the next instruction, and in JMP it gives the byte distance -4, or
  // $FFFFC.
  const std::vector<LineCase> cases = {
      {"ROR x, y", {0xF0002434}},
      {"ROL x, y", {0xF0202434}},
      {"SHR x, #y", {0xF0442434}},
      {"SHL x, y", {0xF0602434}},
      {"RCR x, y", {0xF0802434}},
      {"RCL x, #y", {0xF0A42434}},
      {"SAR x, y", {0xF0C02434}},
      {"SAL x, y", {0xF0E02434}},
      {"ADD x, #y", {0xF1042434}},
      {"ADDX x, y", {0xF1202434}},
      {"ADDS x, y", {0xF1402434}},
      {"ADDSX x, #y", {0xF1642434}},
      {"SUB x, y", {0xF1802434}},
      {"SUBX x, y", {0xF1A02434}},
      {"SUBS x, #y", {0xF1C42434}},
      {"SUBSX x, y", {0xF1E02434}},
      {"CMP x, y", {0xF2002434}},
      {"CMPX x, #y", {0xF2242434}},
      {"CMPS x, y", {0xF2402434}},
      {"CMPSX x, y", {0xF2602434}},
      {"CMPR x, #y", {0xF2842434}},
      {"CMPM x, y", {0xF2A02434}},
      {"SUBR x, y", {0xF2C02434}},
      {"CMPSUB x, #y", {0xF2E42434}},
      {"FGE x, y", {0xF3002434}},
      {"FLE x, y", {0xF3202434}},
      {"FGES x, #y", {0xF3442434}},
      {"FLES x, y", {0xF3602434}},
      {"SUMC x, y", {0xF3802434}},
      {"SUMNC x, #y", {0xF3A42434}},
      {"SUMZ x, y", {0xF3C02434}},
      {"SUMNZ x, y", {0xF3E02434}},
      {"AND x, #y", {0xF5042434}},
      {"ANDN x, y", {0xF5202434}},
      {"OR x, y", {0xF5402434}},
      {"XOR x, #y", {0xF5642434}},
      {"MUXC x, y", {0xF5802434}},
      {"MUXNC x, y", {0xF5A02434}},
      {"MUXZ x, #y", {0xF5C42434}},
      {"MUXNZ x, y", {0xF5E02434}},
      {"MOV x, y", {0xF6002434}},
      {"INCMOD x, #y", {0xF7042434}},
      {"DECMOD x, y", {0xF7202434}},
      {"ZEROX x, y", {0xF7402434}},
      {"SIGNX x, #y", {0xF7642434}},
      {"TESTN x, y", {0xF7E02434}},
      {"SETR x, y", {0xF9A82434}},
      {"SETD x, #y", {0xF9B42434}},
      {"SETS x, y", {0xF9B82434}},
      {"CRCBIT x, y", {0xF9D02434}},
      {"CRCNIB x, #y", {0xF9DC2434}},
      {"MUXNITS x, y", {0xF9E02434}},
      {"MUXNIBS x, y", {0xF9E82434}},
      {"MUXQ x, #y", {0xF9F42434}},
      {"MOVBYTS x, y", {0xF9F82434}},
      {"MUL x, y", {0xFA002434}},
      {"MULS x, #y", {0xFA142434}},
      {"SCA x, y", {0xFA202434}},
      {"SCAS x, y", {0xFA302434}},
      {"ADDPIX x, #y", {0xFA442434}},
      {"MULPIX x, y", {0xFA482434}},
      {"BLNPIX x, y", {0xFA502434}},
      {"MIXPIX x, #y", {0xFA5C2434}},
      {"ADDCT1 x, y", {0xFA602434}},
      {"ADDCT2 x, y", {0xFA682434}},
      {"ADDCT3 x, #y", {0xFA742434}},
      {"RQPIN x, y", {0xFA802434}},
      {"RDPIN x, y", {0xFA882434}},
      {"RDLUT x, #y", {0xFAA42434}},
      {"BITL x, #3", {0xF4042403}},
      {"BITH x, #3", {0xF4242403}},
      {"BITC x, #3", {0xF4442403}},
      {"BITNC x, #3", {0xF4642403}},
      {"BITZ x, #3", {0xF4842403}},
      {"BITNZ x, #3", {0xF4A42403}},
      {"BITRND x, #3", {0xF4C42403}},
      {"BITNOT x, #3", {0xF4E42403}},
      {"TESTB x, #3 WC", {0xF4142403}},
      {"TESTBN x, y XORZ", {0xF4E82434}},
      {"NOT x, y", {0xF6202434}},
      {"ABS x", {0xF6402412}},
      {"NEG x, y", {0xF6602434}},
      {"NEGC x", {0xF6802412}},
      {"NEGNC x, y", {0xF6A02434}},
      {"NEGZ x", {0xF6C02412}},
      {"NEGNZ x, y", {0xF6E02434}},
      {"ENCOD x", {0xF7802412}},
      {"ONES x, y", {0xF7A02434}},
      {"TEST x", {0xF7C02412}},
      {"DECOD x, y", {0xF9C02434}},
      {"BMASK x", {0xF9C82412}},
      {"ALTI x", {0xF9A42564}},
      {"ALTSN x, #5", {0xF9542405}},
      {"ALTGN x", {0xF95C2400}},
      {"ALTSB x, #5", {0xF9642405}},
      {"ALTGB x", {0xF96C2400}},
      {"ALTSW x, #5", {0xF9742405}},
      {"ALTGW x", {0xF97C2400}},
      {"ALTR x, #5", {0xF9842405}},
      {"ALTD x", {0xF98C2400}},
      {"ALTS x, #5", {0xF9942405}},
      {"ALTB x", {0xF99C2400}},
      {"SETNIB x, y, #5", {0xF8282434}},
      {"GETNIB x, y, #3", {0xF8582434}},
      {"ROLNIB x", {0xF8802400}},
      {"SETBYTE x, #y, #3", {0xF8DC2434}},
      {"GETBYTE x, y, #2", {0xF8F02434}},
      {"ROLBYTE x, y, #3", {0xF9182434}},
      {"SETWORD #5", {0xF9240005}},
      {"GETWORD x, y, #1", {0xF9382434}},
      {"ROLWORD x", {0xF9402400}},
      {"DJZ x, #$", {0xFB6425FF}},
      {"DJNZ x, #$", {0xFB6C25FF}},
      {"DJF x, #$", {0xFB7425FF}},
      {"DJNF x, #$", {0xFB7C25FF}},
      {"IJZ x, #$", {0xFB8425FF}},
      {"IJNZ x, #$", {0xFB8C25FF}},
      {"TJZ x, #$", {0xFB9425FF}},
      {"TJNZ x, #$", {0xFB9C25FF}},
      {"TJF x, #$", {0xFBA425FF}},
      {"TJNF x, #$", {0xFBAC25FF}},
      {"TJS x, #$", {0xFBB425FF}},
      {"TJNS x, #$", {0xFBBC25FF}},
      {"TJV x, #$", {0xFBC425FF}},
      {"SETPAT x, y", {0xFBF02434}},
      {"WRPIN #x, #y", {0xFC0C2434}},
      {"WXPIN x, y", {0xFC102434}},
      {"WYPIN #x, #y", {0xFC2C2434}},
      {"WRLUT x, y", {0xFC302434}},
      {"RDFAST #x, #y", {0xFC7C2434}},
      {"WRFAST x, y", {0xFC802434}},
      {"FBLOCK #x, #y", {0xFC9C2434}},
      {"XINIT x, y", {0xFCA02434}},
      {"XZERO #x, #y", {0xFCBC2434}},
      {"XCONT x, y", {0xFCC02434}},
      {"COGINIT #x, #y", {0xFCEC2434}},
      {"QMUL x, y", {0xFD002434}},
      {"QDIV #x, #y", {0xFD1C2434}},
      {"QFRAC x, y", {0xFD202434}},
      {"QSQRT #x, #y", {0xFD3C2434}},
      {"QROTATE x, y", {0xFD402434}},
      {"QVECTOR #x, #y", {0xFD5C2434}},
      {"CALLPA #x, #$", {0xFB4C25FF}},
      {"CALLPB x, y", {0xFB502434}},
      {"WMLONG x, PTRB--[2]", {0xFA7C25FE}},
      {"RDBYTE x, #y", {0xFAC42434}},
      {"RDWORD x, PTRA++", {0xFAE42561}},
      {"RDLONG x, y", {0xFB002434}},
      {"WRBYTE #x, PTRB", {0xFC4C2580}},
      {"WRWORD x, ++PTRA[3]", {0xFC542543}},
      {"WRLONG x, y", {0xFC602434}},
      {"REP #x, #y", {0xFCDC2434}},
      {"JMP #$", {0xFD9FFFFC}},
      {"CALL #\\$12345", {0xFDA12345}},
      {"CALLA x", {0xFD60242E}},
      {"CALLB #$", {0xFDFFFFFC}},
      {"CALLD PA, #$", {0xFB27EDFF}},
      {"JINT #$", {0xFBCC01FF}},
      {"JCT1 #$", {0xFBCC03FF}},
      {"JCT2 #$", {0xFBCC05FF}},
      {"JCT3 #$", {0xFBCC07FF}},
      {"JSE1 #$", {0xFBCC09FF}},
      {"JSE2 #$", {0xFBCC0BFF}},
      {"JSE3 #$", {0xFBCC0DFF}},
      {"JSE4 #$", {0xFBCC0FFF}},
      {"JPAT #$", {0xFBCC11FF}},
      {"JFBW #$", {0xFBCC13FF}},
      {"JXMT #$", {0xFBCC15FF}},
      {"JXFI #$", {0xFBCC17FF}},
      {"JXRO #$", {0xFBCC19FF}},
      {"JXRL #$", {0xFBCC1BFF}},
      {"JATN #$", {0xFBCC1DFF}},
      {"JQMT #$", {0xFBCC1FFF}},
      {"JNINT #$", {0xFBCC21FF}},
      {"JNCT1 #$", {0xFBCC23FF}},
      {"JNCT2 #$", {0xFBCC25FF}},
      {"JNCT3 #$", {0xFBCC27FF}},
      {"JNSE1 #$", {0xFBCC29FF}},
      {"JNSE2 #$", {0xFBCC2BFF}},
      {"JNSE3 #$", {0xFBCC2DFF}},
      {"JNSE4 #$", {0xFBCC2FFF}},
      {"JNPAT #$", {0xFBCC31FF}},
      {"JNFBW #$", {0xFBCC33FF}},
      {"JNXMT #$", {0xFBCC35FF}},
      {"JNXFI #$", {0xFBCC37FF}},
      {"JNXRO #$", {0xFBCC39FF}},
      {"JNXRL #$", {0xFBCC3BFF}},
      {"JNATN #$", {0xFBCC3DFF}},
      {"JNQMT #$", {0xFBCC3FFF}},
      {"LOC PTRA, #\\$400", {0xFEC00400}},
      {"AUGS #$12345678", {0xFF091A2B}},
      {"AUGD #$0ABCDE00", {0xFF855E6F}},
      {"LOCKNEW x", {0xFD602404}},
      {"RFBYTE x", {0xFD602410}},
      {"RFWORD x", {0xFD602411}},
      {"RFLONG x", {0xFD602412}},
      {"RFVAR x", {0xFD602413}},
      {"RFVARS x", {0xFD602414}},
      {"GETQX x", {0xFD602418}},
      {"GETQY x", {0xFD602419}},
      {"GETCT x", {0xFD60241A}},
      {"GETXACC x", {0xFD60241E}},
      {"POP x", {0xFD60242B}},
      {"GETPTR x", {0xFD602434}},
      {"SPLITB x", {0xFD602460}},
      {"MERGEB x", {0xFD602461}},
      {"SPLITW x", {0xFD602462}},
      {"MERGEW x", {0xFD602463}},
      {"SEUSSF x", {0xFD602464}},
      {"SEUSSR x", {0xFD602465}},
      {"RGBSQZ x", {0xFD602466}},
      {"RGBEXP x", {0xFD602467}},
      {"XORO32 x", {0xFD602468}},
      {"REV x", {0xFD602469}},
      {"RCZR x", {0xFD60246A}},
      {"RCZL x", {0xFD60246B}},
      {"WRC x", {0xFD60246C}},
      {"WRNC x", {0xFD60246D}},
      {"WRZ x", {0xFD60246E}},
      {"WRNZ x", {0xFD60246F}},
      {"GETRND x", {0xFD60241B}},
      {"HUBSET #x", {0xFD642400}},
      {"COGID x", {0xFD602401}},
      {"COGSTOP #x", {0xFD642403}},
      {"LOCKRET x", {0xFD602405}},
      {"LOCKCLR #x", {0xFD642406}},
      {"LOCKSET x", {0xFD602407}},
      {"QLOG #x", {0xFD64240E}},
      {"QEXP x", {0xFD60240F}},
      {"WFBYTE #x", {0xFD642415}},
      {"WFWORD x", {0xFD602416}},
      {"WFLONG #x", {0xFD642417}},
      {"SETDACS x", {0xFD60241C}},
      {"SETXFRQ #x", {0xFD64241D}},
      {"WAITX x", {0xFD60241F}},
      {"SETSE1 #x", {0xFD642420}},
      {"SETSE2 x", {0xFD602421}},
      {"SETSE3 #x", {0xFD642422}},
      {"SETSE4 x", {0xFD602423}},
      {"SETINT1 #x", {0xFD642425}},
      {"SETINT2 x", {0xFD602426}},
      {"SETINT3 #x", {0xFD642427}},
      {"SETQ x", {0xFD602428}},
      {"SETQ2 #x", {0xFD642429}},
      {"PUSH x", {0xFD60242A}},
      {"JMPREL #x", {0xFD642430}},
      {"SKIP x", {0xFD602431}},
      {"SKIPF #x", {0xFD642432}},
      {"EXECF x", {0xFD602433}},
      {"GETINT #x", {0xFD642435}},
      {"BRK x", {0xFD602436}},
      {"SETLUTS #x", {0xFD642437}},
      {"SETCY x", {0xFD602438}},
      {"SETCI #x", {0xFD642439}},
      {"SETCQ x", {0xFD60243A}},
      {"SETCFRQ #x", {0xFD64243B}},
      {"SETCMOD x", {0xFD60243C}},
      {"SETPIV #x", {0xFD64243D}},
      {"SETPIX x", {0xFD60243E}},
      {"COGATN #x", {0xFD64243F}},
      {"MODCZ _SET, _CLR", {0xFD65E06F}},
      {"MODC _NC WC", {0xFD74606F}},
      {"MODZ _Z WZ", {0xFD6C146F}},
      {"POLLINT", {0xFD600024}},
      {"POLLCT1", {0xFD600224}},
      {"POLLCT2", {0xFD600424}},
      {"POLLCT3", {0xFD600624}},
      {"POLLSE1", {0xFD600824}},
      {"POLLSE2", {0xFD600A24}},
      {"POLLSE3", {0xFD600C24}},
      {"POLLSE4", {0xFD600E24}},
      {"POLLPAT", {0xFD601024}},
      {"POLLFBW", {0xFD601224}},
      {"POLLXMT", {0xFD601424}},
      {"POLLXFI", {0xFD601624}},
      {"POLLXRO", {0xFD601824}},
      {"POLLXRL", {0xFD601A24}},
      {"POLLATN", {0xFD601C24}},
      {"POLLQMT", {0xFD601E24}},
      {"WAITINT", {0xFD602024}},
      {"WAITCT1", {0xFD602224}},
      {"WAITCT2", {0xFD602424}},
      {"WAITCT3", {0xFD602624}},
      {"WAITSE1", {0xFD602824}},
      {"WAITSE2", {0xFD602A24}},
      {"WAITSE3", {0xFD602C24}},
      {"WAITSE4", {0xFD602E24}},
      {"WAITPAT", {0xFD603024}},
      {"WAITFBW", {0xFD603224}},
      {"WAITXMT", {0xFD603424}},
      {"WAITXFI", {0xFD603624}},
      {"WAITXRO", {0xFD603824}},
      {"WAITXRL", {0xFD603A24}},
      {"WAITATN", {0xFD603C24}},
      {"ALLOWI", {0xFD604024}},
      {"STALLI", {0xFD604224}},
      {"TRGINT1", {0xFD604424}},
      {"TRGINT2", {0xFD604624}},
      {"TRGINT3", {0xFD604824}},
      {"NIXINT1", {0xFD604A24}},
      {"NIXINT2", {0xFD604C24}},
      {"NIXINT3", {0xFD604E24}},
      {"DIRL #x", {0xFD642440}},
      {"DIRH x", {0xFD602441}},
      {"DIRC #x", {0xFD642442}},
      {"DIRNC x", {0xFD602443}},
      {"DIRZ #x", {0xFD642444}},
      {"DIRNZ x", {0xFD602445}},
      {"DIRRND #x", {0xFD642446}},
      {"DIRNOT x", {0xFD602447}},
      {"OUTL #x", {0xFD642448}},
      {"OUTH x", {0xFD602449}},
      {"OUTC #x", {0xFD64244A}},
      {"OUTNC x", {0xFD60244B}},
      {"OUTZ #x", {0xFD64244C}},
      {"OUTNZ x", {0xFD60244D}},
      {"OUTRND #x", {0xFD64244E}},
      {"OUTNOT x", {0xFD60244F}},
      {"FLTL #x", {0xFD642450}},
      {"FLTH x", {0xFD602451}},
      {"FLTC #x", {0xFD642452}},
      {"FLTNC x", {0xFD602453}},
      {"FLTZ #x", {0xFD642454}},
      {"FLTNZ x", {0xFD602455}},
      {"FLTRND #x", {0xFD642456}},
      {"FLTNOT x", {0xFD602457}},
      {"DRVL #x", {0xFD642458}},
      {"DRVH x", {0xFD602459}},
      {"DRVC #x", {0xFD64245A}},
      {"DRVNC x", {0xFD60245B}},
      {"DRVZ #x", {0xFD64245C}},
      {"DRVNZ x", {0xFD60245D}},
      {"DRVRND #x", {0xFD64245E}},
      {"DRVNOT x", {0xFD60245F}},
      {"TESTP x WC", {0xFD702440}},
      {"TESTPN #x ANDZ", {0xFD6C2443}},
      {"PUSHA #x", {0xFC6C2561}},
      {"PUSHB x", {0xFC6425E1}},
      {"POPA x WC", {0xFB14255F}},
      {"POPB x", {0xFB0425DF}},
      {"RET", {0xFD64002D}},
      {"RETA", {0xFD64002E}},
      {"RETB", {0xFD64002F}},
      {"RETI0", {0xFB3BFFFF}},
      {"RETI1", {0xFB3BFFF5}},
      {"RETI2", {0xFB3BFFF3}},
      {"RETI3", {0xFB3BFFF1}},
      {"RESI0", {0xFB3BFDFF}},
      {"RESI1", {0xFB3BE9F5}},
      {"RESI2", {0xFB3BE5F3}},
      {"RESI3", {0xFB3BE1F1}},
      {"XSTOP", {0xFCAC0000}},
      {"LUTSOFF", {0xFD640037}},
      {"LUTSON", {0xFD640237}},
      {"AKPIN #x", {0xFC0C0212}},
      {"NOP", {0x00000000}},
  };
  // Several rows share an encoding with another instruction, which helps when checking a word by
  // hand. "PUSHA #x" is WRLONG with S = $161, the code of PTRA++, and "POPB x" is RDLONG with S =
  // $1DF, the code of --PTRB. The event mnemonics differ in D alone: POLLINT has D = 0, and
  // POLLCT1 has D = 1, which adds $200.
  ExpectLines(Cog, cases);
}

// Takes a few mnemonics through the variations that change a word: condition, effect, operand
// form, prefixes and target distance. Rows with labels depend on the code starting at cog address
// 0, since their distances and absolute targets are worked out from there.
TEST(InstructionEncoder, CogLines) {
  // An operand written with "##" is split between a prefix and the instruction: $12345 >> 9 = $91
  // goes into AUGS and the low nine bits, $145, into S, so D and S together read $2545. A prefix
  // made this way copies the instruction's condition, as in $CF000091 for IF_C, except that under
  // _RET_ it gets $F and the instruction alone carries the 0. Effects add to the plain word: WC
  // sets bit 20, WZ sets bit 19 and WCZ sets both.
  const std::vector<LineCase> cases = {
      // Condition prefixes; NOP is all zeros whatever its condition.
      {"IF_C ADD x, y", {0xC1002434}},
      {"IF_NC_AND_NZ MOV x, y", {0x16002434}},
      {"IF_0110 MOV x, y", {0x66002434}},
      {"_RET_ ADD x, y", {0x01002434}},
      {"IF_Z RET", {0xAD64002D}},
      {"IF_C NOP", {0x00000000}},
      // The operator words stand for their instructions, with or without a condition.
      {"NOT x", {0xF6202412}},
      {"IF_C AND x, y", {0xC5002434}},
      {"OR x, #y WZ", {0xF54C2434}},
      {"XOR x, y WCZ", {0xF5782434}},
      // Effects.
      {"ADD x, y WC", {0xF1102434}},
      {"ADD x, y WZ", {0xF1082434}},
      {"ADD x, y WCZ", {0xF1182434}},
      {"MUL x, y WZ", {0xFA082434}},
      {"BITL x, #3 WCZ", {0xF41C2403}},
      {"TESTB x, #3 ANDC", {0xF4542403}},
      {"TESTB x, #3 ORZ", {0xF48C2403}},
      {"TESTPN #x XORC", {0xFD742447}},
      {"DIRH #x WCZ", {0xFD7C2441}},
      {"GETRND WC", {0xFD74001B}},
      {"GETRND x WCZ", {0xFD78241B}},
      {"JMP x WCZ", {0xFD78242C}},
      {"CALLD x, y WC", {0xFB302434}},
      {"POPA x WCZ", {0xFB1C255F}},
      {"RET WCZ", {0xFD7C002D}},
      // Immediate and prefixed operands; prefixes come in operand order, D first.
      {"MOV x, #$1FF", {0xF60425FF}},
      {"MOV $1FF, y", {0xF603FE34}},
      {"MOV x, ##$12345", {0xFF000091, 0xF6042545}},
      {"_RET_ MOV x, ##$12345", {0xFF000091, 0x06042545}},
      {"IF_C MOV x, ##$12345", {0xCF000091, 0xC6042545}},
      {"WRPIN ##$1234, ##$5678", {0xFF800009, 0xFF00002B, 0xFC0C6878}},
      {"HUBSET ##$12345678", {0xFF891A2B, 0xFD64F000}},
      {"RDLONG x, #255", {0xFB0424FF}},
      {"RDLONG x, ##$1000", {0xFF000008, 0xFB042400}},
      {"WRLONG #x, #y", {0xFC6C2434}},
      // AUGS and AUGD written out keep their condition, _RET_ included.
      {"AUGD #$12345678", {0xFF891A2B}},
      {"_RET_ AUGS #$12345678", {0x0F091A2B}},
      {"IF_NZ AUGD #$400", {0x5F800002}},
      // Default S operands and selector forms.
      {"NEG x", {0xF6602412}},
      {"ALTI x, y", {0xF9A02434}},
      {"ALTD x", {0xF98C2400}},
      {"SETNIB x, #y, #7", {0xF83C2434}},
      {"SETNIB y", {0xF8000034}},
      {"SETBYTE ##$12345", {0xFF000091, 0xF8C40145}},
      {"ROLNIB x, y, #7", {0xF8B82434}},
      {"GETWORD x", {0xF9302400}},
      // Pointer expressions: S = %1 S U P NNNNN.
      {"RDLONG x, PTRA", {0xFB042500}},
      {"RDLONG x, PTRB", {0xFB042580}},
      {"RDLONG x, ++PTRA", {0xFB042541}},
      {"RDLONG x, --PTRA", {0xFB04255F}},
      {"RDLONG x, PTRA++", {0xFB042561}},
      {"RDLONG x, PTRB--", {0xFB0425FF}},
      {"RDLONG x, PTRA[-16]", {0xFB042510}},
      {"RDLONG x, PTRA[15]", {0xFB04250F}},
      {"RDLONG x, PTRA--[16]", {0xFB042570}},
      {"RDLONG x, --PTRB[16]", {0xFB0425D0}},
      {"RDLONG x, PTRB++[15]", {0xFB0425EF}},
      {"WRLONG x, --PTRB", {0xFC6425DF}},
      {"RDLONG x, PTRA[##$12345]", {0xFF004091, 0xFB042545}},
      {"RDLONG x, PTRB--[##4]", {0xFF007FFF, 0xFB0425FC}},
      // A register number is not a pointer name.
      {"RDLONG x, $1F8", {0xFB0025F8}},
      // Relative branches: S is the long distance from the next instruction.
      {"DJNZ x, y", {0xFB682434}},
      {"DJNZ x, #after\rafter NOP", {0xFB6C2400, 0x00000000}},
      {"top NOP\rNOP\rDJNZ x, #top", {0x00000000, 0x00000000, 0xFB6C25FD}},
      {"top NOP\rORG 255\rDJNZ x, #top", {0x00000000, 0xFB6C2500}},
      {"DJNZ x, #far\rORG 256\rfar NOP", {0xFB6C24FF, 0x00000000}},
      {"DJNZ x, ##far\rORG $3FF\rfar NOP", {0xFF000001, 0xFB6C25FD, 0x00000000}},
      {"top NOP\rDJNZ x, ##top", {0x00000000, 0xFF0001FF, 0xFB6C25FD}},
      // After an AUGD for D the distance counts from the instruction word.
      {"CALLPA ##$1000, #after\rafter NOP", {0xFF800008, 0xFB4C0000, 0x00000000}},
      // 20-bit addresses: cog targets are relative byte distances unless "\" or out of domain.
      {"JMP #after\rafter NOP", {0xFD900000, 0x00000000}},
      {"JMP #\\after\rafter NOP", {0xFD800001, 0x00000000}},
      {"JMP #$400", {0xFD800400}},
      {"LOC PA, #after\rafter NOP", {0xFE900000, 0x00000000}},
      {"LOC PB, #$400", {0xFEA00400}},
      {"LOC PTRB, #\\$400", {0xFEE00400}},
      // CALLD: the short form while the long distance fits S, with any D; else W and 20 bits.
      {"CALLD x, #$", {0xFB2425FF}},
      {"CALLD PB, #$ + 256", {0xFB27EEFF}},
      {"CALLD PB, #$ + 257", {0xFE300400}},
      {"CALLD PA, #\\$12345", {0xFE012345}},
      // REP @end: D counts the instructions of the block, less one.
      {"REP @done, #3\rNOP\rNOP\rdone NOP", {0xFCDC0403, 0x00000000, 0x00000000, 0x00000000}},
      // With a "##" S the AUGS prefix comes first; the block is counted from the REP word.
      {"REP @done, ##$1000\rNOP\rNOP\rdone NOP",
       {0xFF000008, 0xFCDC0400, 0x00000000, 0x00000000, 0x00000000}},
      // MODCZ operands are kept to 4 bits.
      {"MODCZ _C, _Z WCZ", {0xFD7D946F}},
      {"MODC _C WC", {0xFD75806F}},
      {"MODCZ $1F, $1F", {0xFD65FE6F}},
      // An instruction after a byte is padded to a long, where its label is entered.
      {"BYTE 1\rlbl NOP\rJMP #\\lbl", {0x00000001, 0x00000000, 0xFD800001}},
  };
  // Distances can be checked by counting longs. In "top NOP\rNOP\rDJNZ x, #top" the branch is at 2
  // and the next instruction at 3, so S is -3, or $1FD. The short range is -256 to 255, which the
  // rows with ORG 255 and ORG 256 reach exactly. "CALLD PB, #$ + 257" lies 256 longs ahead, one
  // too many, and so becomes the 20-bit form with the byte distance $400. For REP, done stands 3
  // longs past the REP word, which gives D = 2, or $400 in the word.
  ExpectLines(Cog, cases);
}

// Repeats the address-dependent rows where addresses count bytes instead of longs. Short branches
// still store longs, so the byte distance is divided by 4 and has to be a multiple of it.
TEST(InstructionEncoder, HubLines) {
  // With top at $400 and the JMP at $404, the next instruction is at $408, so the distance is -8,
  // or $FFFF8. "CALLD PTRB, #$ + $400" is $3FC bytes ahead, which makes 255 longs and still fits
  // S. Adding 4 more bytes makes it 256 longs, and the long form is chosen.
  const std::vector<LineCase> cases = {
      // Hub targets from $400 on are relative byte distances; lower ones are absolute.
      {"JMP #after\rafter NOP", {0xFD900000, 0x00000000}},
      {"top NOP\rJMP #top", {0x00000000, 0xFD9FFFF8}},
      {"JMP #\\after\rafter NOP", {0xFD800404, 0x00000000}},
      {"JMP #$1F0", {0xFD8001F0}},
      {"DJNZ x, #$", {0xFB6C25FF}},
      {"DJNZ x, #after\rafter NOP", {0xFB6C2400, 0x00000000}},
      {"top NOP\rNOP\rDJNZ x, #top", {0x00000000, 0x00000000, 0xFB6C25FD}},
      {"CALLD PA, #after\rafter NOP", {0xFB27EC00, 0x00000000}},
      {"top NOP\rCALLD PB, #top", {0x00000000, 0xFB27EFFE}},
      {"CALLD PTRB, #$ + $400", {0xFB27F2FF}},
      {"CALLD PTRB, #$ + $404", {0xFE700400}},
      // A byte distance that is no multiple of 4 takes the long form.
      {"CALLD PTRA, #after + 1\rafter NOP", {0xFE500001, 0x00000000}},
      {"REP @done, #3\rNOP\rNOP\rdone NOP", {0xFCDC0403, 0x00000000, 0x00000000, 0x00000000}},
      // Hub instructions are not aligned.
      {"BYTE 1, 2, 3, 4\rNOP", {0x04030201, 0x00000000}},
  };
  // The expected words are read from image offset $400 on, so the bytes in front of the hub code
  // are not compared.
  ExpectLines(Hub, cases);
}

// A snippet that must be refused, with the exact message and the part of the text it has to point
// at.
struct ErrorCase {
  // A reference is enough here because Cog and Hub are constants at namespace scope and outlive
  // the table.
  const Addressing& Mode;
  const char* Text;
  const char* Message;
  uint32_t Start;  // offsets in Text
  // One past the last character. In "JMP #$100000" the span 5 to 12 covers the seven characters of
  // the number and leaves out the "#".
  uint32_t Finish;
};

// Checks message and position together. The limits tested here are the near side of values
// accepted in the two tests above, so a change to a range usually needs rows changed in both
// places.
TEST(InstructionEncoder, Errors) {
  // Many limits follow from the encoding. RDLONG takes immediates up to 255 because bit 8 of an
  // immediate S marks a pointer expression. Its index field has five signed bits, -16 to 15;
  // PTRA-- stores the index negated, so it accepts 16, while PTRA++ stops at 15. "TESTB x, #3 WC"
  // is the BITL word with bit 20 set, so BITL takes WCZ but not WC alone, and TESTB must name a
  // single flag. A span covers a whole expression, as "$100 + $100" at 7 to 18 shows.
  const ErrorCase cases[] = {
      {Cog, "IF_C x", "Expected an assembly instruction", 5, 6},
      {Cog, "ADD x, y, x", "Expected an assembly effect or end of line", 8, 9},
      {Cog, "SETNIB #5, y", "Expected an assembly effect or end of line", 9, 10},
      {Cog, "ADD x, y WC WZ", "Expected end of line", 12, 14},
      {Cog, "MUL x, y WC", "This effect is not allowed for this instruction", 9, 11},
      {Cog, "BITL x, #3 WC", "This effect is not allowed for this instruction", 11, 13},
      {Cog, "MODC _C WZ", "This effect is not allowed for this instruction", 8, 10},
      {Cog, "JMP #\\$400 WC", "This effect is not allowed for this instruction", 11, 13},
      {Cog, "NOP WC", "This effect is not allowed for this instruction", 4, 6},
      {Cog, "ADD $200, y", "Register cannot exceed $1FF", 4, 8},
      {Cog, "ADD x, $100 + $100", "Register cannot exceed $1FF", 7, 18},
      {Cog, "MOV x, #512", "Constant must be from 0 to 511", 8, 11},
      {Cog, "WRPIN #-1, y", "Constant must be from 0 to 511", 7, 9},
      {Cog, "RDLONG x, #256", "Constant must be from 0 to 255", 11, 14},
      {Cog, "JMP #$100000", "Address must not exceed $FFFFF", 5, 12},
      {Cog, "DJNZ x, #$400", "Relative addresses cannot cross between cog and hub domains", 9, 13},
      {Hub, "DJNZ x, #$10", "Relative addresses cannot cross between cog and hub domains", 9, 12},
      {Hub, "DJNZ x, #$ + 1", "Relative address is not aligned with instruction", 9, 14},
      {Cog, "DJNZ x, #$ + 257", "Relative address is out of range", 9, 16},
      {Cog, "top NOP\rORG 256\rDJNZ x, #top", "Relative address is out of range", 25, 28},
      {Cog, "done REP @done, #3", "REP block end is out of range", 10, 14},
      {Hub, "REP @done, #3\rBYTE 0\rdone NOP", "REP block end is out of alignment", 5, 9},
      {Cog, "CALLD x, #\\$12345", "D register must be PA/PB/PTRA/PTRB", 6, 7},
      {Cog, "CALLD y, #$ + 257", "D register must be PA/PB/PTRA/PTRB", 6, 7},
      {Cog, "LOC x, #0", "D register must be PA/PB/PTRA/PTRB", 4, 5},
      {Cog, "SETNIB x, y, #8", "Selector must be 0 to 7", 14, 15},
      {Cog, "SETBYTE x, y, #4", "Selector must be 0 to 3", 15, 16},
      {Cog, "GETWORD x, y, #2", "Selector must be 0 to 1", 15, 16},
      {Cog, "TESTB x, #3 WCZ", "Expected WC, WZ, ANDC, ANDZ, ORC, ORZ, XORC, or XORZ", 12, 15},
      {Cog, "TESTB x, #3", "Expected WC, WZ, ANDC, ANDZ, ORC, ORZ, XORC, or XORZ", 11, 12},
      {Cog, "TESTP x", "Expected WC, WZ, ANDC, ANDZ, ORC, ORZ, XORC, or XORZ", 7, 8},
      {Cog, "RDLONG x, PTRA[16]", "PTRA/PTRB index constant must range from -16 to 15", 15, 17},
      {Cog, "RDLONG x, PTRA[-17]", "PTRA/PTRB index constant must range from -16 to 15", 15, 18},
      {Cog, "RDLONG x, PTRA++[16]", "PTRA/PTRB index constant must range from 0 to 15", 17, 19},
      {Cog, "RDLONG x, ++PTRA[-1]", "PTRA/PTRB index constant must range from 0 to 15", 17, 19},
      {Cog, "RDLONG x, PTRA--[17]", "PTRA/PTRB index constant must range from 0 to 16", 17, 19},
      {Cog, "RDLONG x, PTRA[3", "Expected \"]\"", 16, 17},
      {Cog, "AUGS $400", "Expected \"#\"", 5, 9},
      {Cog, "LOC PA, $400", "Expected \"#\"", 8, 12},
      {Cog, "GETNIB x, y, 3", "Expected \"#\"", 13, 14},
      {Cog, "GETNIB x, y #3", "Expected \",\"", 12, 13},
      {Cog, "ADD x y", "Expected \",\"", 6, 7},
      {Cog, "MODCZ _SET _CLR", "Expected \",\"", 11, 15},
  };
  for (const ErrorCase& c : cases) {
    auto failure = test::Compile(Source(c.Mode, c.Text), 1);
    // Here a successful compile is the failed case. Skipping to the next row also keeps the checks
    // below from reading an error that does not exist.
    if (!failure) {
      ADD_FAILURE() << c.Text << ": no error";
      continue;
    }
    // Reported positions count from the start of the whole source, while the table counts from the
    // start of the snippet. The text in front is 22 + 9 = 31 characters in cog mode and 22 + 15 =
    // 37 in hub mode, so "IF_C x" with span 5 to 6 is expected at 36 to 37.
    uint32_t offset =
        static_cast<uint32_t>(std::string(Registers).size() + std::string(c.Mode.Start).size());
    EXPECT_EQ(failure->Message, c.Message) << c.Text;
    // Both ends are compared, so an error that starts at the right token but covers too much or
    // too little of it still fails.
    EXPECT_EQ(failure->Start, offset + c.Start) << c.Text;
    EXPECT_EQ(failure->Finish, offset + c.Finish) << c.Text;
  }
}

}  // namespace
