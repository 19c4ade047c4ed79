#include "simulator/decoder.h"

#include <cstring>
#include <iterator>

#include "compiler/core/instruction_table.h"

namespace simulator {

namespace {

using compiler::InstructionRow;
using compiler::Instructions;

// Where the encoder places the forms that have no opcode bits of their own in the table: bits
// 27-19 of the word (the index), or the S field of the sub-opcode space.
constexpr uint32_t BitOpsFirst = 0x080;  // BITL .. BITNOT, TESTB, TESTBN
constexpr uint32_t BitOpsLast = 0x09F;
constexpr uint32_t CalldRegisterIndex = 0x164;  // CALLD D, S and CALLD D, #short: 0x0B200000
constexpr uint32_t CalldRegisterLast = 0x167;
constexpr uint32_t EventJumpIndex = 0x179;  // 0x0BC80000, the event number in D
constexpr uint32_t SubOpcodeIndex = 0x1AC;  // opcode %1101011: the sub-opcode in S
constexpr uint32_t SubOpcodeLast = 0x1AF;
constexpr uint32_t PollWaitSub = 0x024;      // the event operation in D
constexpr uint32_t JumpRegisterSub = 0x02C;  // JMP D; CALL, CALLA, CALLB follow
constexpr uint32_t PinOpsFirstSub = 0x040;   // DIRL .. DIRNOT share S with TESTP, TESTPN
constexpr uint32_t PinOpsTestLast = 0x047;
constexpr uint32_t AkpinD = 1;  // AKPIN S is WRPIN #1, S
constexpr uint32_t IndexCount = 512;
constexpr uint32_t PollWaitCount = 64;

enum EntryKind : uint8_t {
  KindNone,
  KindRow,
  KindBitOrTest,
  KindCalld,
  KindEventJump,
  KindSub,
  KindPollWait,
  KindPinOrTest,
  KindJumpRegister,
};

struct Entry {
  int16_t Row = UndefinedRow;
  EntryKind Kind = KindNone;
};

struct Tables {
  Entry Main[IndexCount];
  Entry Sub[IndexCount][2];  // by S, then by I
  int16_t PollWait[PollWaitCount];
  int16_t EventJumps[32];
  int16_t Wrpin;
  int16_t Akpin;
  int16_t Nop;
  int16_t Testb[2];  // TESTB, TESTBN
  int16_t Testp[2];  // TESTP, TESTPN
  int16_t Calld;
};

int16_t RowNamed(const char* name) {
  for (size_t i = 0; i < std::size(Instructions); ++i) {
    if (std::strcmp(Instructions[i].Name, name) == 0) return static_cast<int16_t>(i);
  }
  return UndefinedRow;
}

// The bits of the index that a row leaves to its operands: effects, the L bit, selectors,
// addresses.
uint32_t FreeIndexBits(const InstructionRow& row) {
  // A set bit in the result means that this index bit may hold either value; C is bit 1 of the
  // index and Z is bit 0.
  uint32_t free = 0;
  if (row.Effects & compiler::EffectsWC) free |= 2;
  if (row.Effects & compiler::EffectsWZ) free |= 1;
  switch (row.Format) {
    case compiler::FormatLDS:
    case compiler::FormatLDRel:
    case compiler::FormatWrite:
    case compiler::FormatRep:
      return free | 1;
    case compiler::FormatSetNib:
    case compiler::FormatGetNib:
      return 7;
    case compiler::FormatSetByte:
    case compiler::FormatGetByte:
      return 3;
    case compiler::FormatSetWord:
    case compiler::FormatGetWord:
      return 1;
    case compiler::FormatDSWcz:
      return 3;
    case compiler::FormatJmp:
    case compiler::FormatCall:
      return 3;
    case compiler::FormatCalld:
    case compiler::FormatLoc:
    case compiler::FormatAug:
      return 0xF;
    default:
      return free;
  }
}

// Gives the row each index that equals its opcode bits outside the free ones: opcode bits 0x0A4
// with free bits 3 would claim 0x0A4 to 0x0A7. A later row overwrites an earlier one on the same
// index, so table order matters.
void FillMainRow(Tables& tables, int16_t row) {
  const InstructionRow& entry = Instructions[row];
  const uint32_t free = FreeIndexBits(entry);
  for (uint32_t index = 0; index < IndexCount; ++index) {
    if ((index & ~free) == entry.OpcodeBits) tables.Main[index] = {row, KindRow};
  }
}

// The first row to claim a slot keeps it, the reverse of FillMainRow.
void SetSub(Tables& tables, uint32_t sub, uint32_t i, int16_t row, EntryKind kind) {
  Entry& entry = tables.Sub[sub][i];
  if (entry.Kind == KindNone) entry = {row, kind};
}

void FillSubRow(Tables& tables, int16_t row) {
  const InstructionRow& entry = Instructions[row];
  // For most formats here the opcode bits are the S value. Forms that accept an immediate D claim
  // the slots for both values of I; a slot that no row claims decodes as undefined.
  const uint32_t sub = entry.OpcodeBits;
  switch (entry.Format) {
    case compiler::FormatD:
      return SetSub(tables, sub, 0, row, KindRow);
    case compiler::FormatDOrEffect:
    case compiler::FormatLD:
    case compiler::FormatPin:
      SetSub(tables, sub, 0, row, KindRow);
      return SetSub(tables, sub, 1, row, KindRow);
    case compiler::FormatModcz:
      return SetSub(tables, sub, 1, row, KindRow);
    case compiler::FormatPollWait:
      // Here the opcode bits are the event operation found in D. These rows share one S value, so
      // the Sub entry just leads to PollWait, which holds the real row.
      tables.PollWait[sub] = row;
      return SetSub(tables, PollWaitSub, 0, row, KindPollWait);
    case compiler::FormatFixed: {
      // RET, RETA, RETB live in the sub-opcode space; the other fixed words are other
      // instructions' words (CALLD, XINIT, SETLUTS).
      const uint32_t word = compiler::FixedWords[sub];
      // The mask 0x1FC drops the C and Z bits, so indexes 0x1AC to 0x1AF pass.
      if ((word >> 19 & 0x1FC) != SubOpcodeIndex) return;
      return SetSub(tables, word & 0x1FF, word >> 18 & 1, row, KindRow);
    }
    default:
      return;
  }
}

// The order of the passes matters: the first loop places the ordinary rows, and the later passes
// override the indexes that need special decoding.
Tables BuildTables() {
  Tables tables{};
  // Value-initialization leaves 0 in these arrays, which is a valid row number, so gaps must be
  // marked explicitly.
  std::fill(std::begin(tables.PollWait), std::end(tables.PollWait), UndefinedRow);
  std::fill(std::begin(tables.EventJumps), std::end(tables.EventJumps), UndefinedRow);
  for (int16_t row = 0; row < static_cast<int16_t>(std::size(Instructions)); ++row) {
    const InstructionRow& entry = Instructions[row];
    if (entry.Format == compiler::FormatEventJump) tables.EventJumps[entry.OpcodeBits] = row;
    if (entry.Format >= compiler::FormatD) {
      FillSubRow(tables, row);
    } else if (entry.Format != compiler::FormatTestb && entry.Format != compiler::FormatEventJump) {
      FillMainRow(tables, row);
    }
  }
  for (uint32_t index = BitOpsFirst; index <= BitOpsLast; ++index) {
    // Just the kind changes; BitOrTest still needs the row that the first loop stored here.
    tables.Main[index].Kind = KindBitOrTest;
  }
  for (uint32_t index = CalldRegisterIndex; index <= CalldRegisterLast; ++index) {
    tables.Main[index] = {UndefinedRow, KindCalld};
  }
  tables.Main[EventJumpIndex] = {UndefinedRow, KindEventJump};
  for (uint32_t index = SubOpcodeIndex; index <= SubOpcodeLast; ++index) {
    tables.Main[index] = {UndefinedRow, KindSub};
  }
  for (int16_t row = 0; row < static_cast<int16_t>(std::size(Instructions)); ++row) {
    const InstructionRow& entry = Instructions[row];
    if (entry.Format == compiler::FormatJmp || entry.Format == compiler::FormatCall) {
      // The address forms of these rows are already in Main. Bits 3-2 of their index number the
      // register forms 0 to 3, giving S values 0x02C to 0x02F.
      tables.Sub[JumpRegisterSub + (entry.OpcodeBits >> 2 & 3)][0] = {row, KindJumpRegister};
    }
  }
  for (uint32_t sub = PinOpsFirstSub; sub <= PinOpsTestLast; ++sub) {
    for (Entry& entry : tables.Sub[sub]) entry.Kind = KindPinOrTest;
  }
  tables.Wrpin = RowNamed("WRPIN");
  tables.Akpin = RowNamed("AKPIN");
  tables.Nop = RowNamed("NOP");
  tables.Testb[0] = RowNamed("TESTB");
  tables.Testb[1] = RowNamed("TESTBN");
  tables.Testp[0] = RowNamed("TESTP");
  tables.Testp[1] = RowNamed("TESTPN");
  tables.Calld = RowNamed("CALLD");
  return tables;
}

const Tables& DecodeTables() {
  static const Tables tables = BuildTables();
  return tables;
}

// The fields of a word.
struct Fields {
  uint32_t Word;
  uint32_t Index;
  uint32_t D;
  uint32_t S;
  bool C;
  bool Z;
  bool I;
};

Instruction Undefined(const Fields& f) {
  return {UndefinedRow, InstructionForm::Plain, static_cast<uint8_t>(f.Word >> 28), 0, 0, f.D, f.S};
}

Instruction Make(const Fields& f, int16_t row, uint8_t flags) {
  return {row, InstructionForm::Plain, static_cast<uint8_t>(f.Word >> 28), flags, 0, f.D, f.S};
}

// The C and Z write bits where allowed; false when a bit is set that the row does not permit.
bool Effects(const Fields& f, uint8_t allowed, uint8_t& flags) {
  if ((f.C && !(allowed & compiler::EffectsWC)) || (f.Z && !(allowed & compiler::EffectsWZ))) {
    return false;
  }
  if (f.C) flags |= WriteC;
  if (f.Z) flags |= WriteZ;
  return true;
}

uint8_t SelectorMask(uint8_t format) {
  switch (format) {
    case compiler::FormatSetNib:
    case compiler::FormatGetNib:
      return 7;
    case compiler::FormatSetByte:
    case compiler::FormatGetByte:
      return 3;
    default:
      return 1;
  }
}

Instruction MainRow(const Tables& tables, const Fields& f, int16_t row) {
  const InstructionRow& entry = Instructions[row];
  uint8_t flags = f.I ? SImmediate : 0;
  switch (entry.Format) {
    case compiler::FormatLDS:
    case compiler::FormatLDRel:
    case compiler::FormatWrite:
    case compiler::FormatRep: {
      // Z carries the L bit in these formats, so it marks an immediate D and does not set WriteZ.
      if (f.Z) flags |= DImmediate;
      if (f.C && (entry.Effects & compiler::EffectsWC)) flags |= WriteC;
      // The immediate 1 in D is part of what identifies AKPIN, so DImmediate is dropped when the
      // row changes.
      if (row == tables.Wrpin && f.Z && f.D == AkpinD)
        return Make(f, tables.Akpin, flags & ~DImmediate);
      return Make(f, row, flags);
    }
    case compiler::FormatSetNib:
    case compiler::FormatGetNib:
    case compiler::FormatSetByte:
    case compiler::FormatGetByte:
    case compiler::FormatSetWord:
    case compiler::FormatGetWord: {
      Instruction decoded = Make(f, row, flags);
      decoded.Extra = f.Index & SelectorMask(entry.Format);
      return decoded;
    }
    case compiler::FormatJmp:
    case compiler::FormatCall:
    case compiler::FormatCalld:
    case compiler::FormatLoc: {
      Instruction decoded = Make(f, row, f.C ? Relative : 0);
      decoded.S = f.Word & 0xFFFFF;
      decoded.Extra = f.Word >> 21 & 3;
      return decoded;
    }
    case compiler::FormatAug: {
      Instruction decoded = Make(f, row, Augment);
      // The 23 bits land in bits 31-9, leaving the low nine for the field of the instruction they
      // extend: a value of 1 becomes 0x200.
      decoded.S = (f.Word & 0x7FFFFF) << 9;
      return decoded;
    }
    default:
      // Effect bits that are opcode bits of this row matched exactly; the others are free.
      if (f.C && (entry.Effects & compiler::EffectsWC)) flags |= WriteC;
      if (f.Z && (entry.Effects & compiler::EffectsWZ)) flags |= WriteZ;
      return Make(f, row, flags);
  }
}

// BITL .. BITNOT take no effect or WCZ; TESTB and TESTBN share their words with WC or WZ alone.
Instruction BitOrTest(const Tables& tables, const Fields& f) {
  const uint8_t flags = (f.I ? SImmediate : 0) | (f.C ? WriteC : 0) | (f.Z ? WriteZ : 0);
  // Equal C and Z mean a bit operation. Otherwise index bit 2 picks TESTB or TESTBN and bits 4-3
  // the logic: 0x08E has C set alone, bit 2 set and 1 in bits 4-3, so it is TESTBN with AND.
  if (f.C == f.Z) return Make(f, tables.Main[f.Index].Row, flags);
  Instruction decoded = Make(f, tables.Testb[f.Index >> 2 & 1], flags);
  decoded.Extra = f.Index >> 3 & 3;
  return decoded;
}

Instruction Sub(const Tables& tables, const Fields& f) {
  const Entry& entry = tables.Sub[f.S][f.I];
  uint8_t flags = 0;
  switch (entry.Kind) {
    case KindRow: {
      const InstructionRow& row = Instructions[entry.Row];
      if (row.Format == compiler::FormatPin) {
        // WCZ or nothing.
        if (f.C != f.Z) return Undefined(f);
        flags = f.C ? WriteC | WriteZ : 0;
      } else if (!Effects(f, row.Effects, flags)) {
        return Undefined(f);
      }
      if (f.I) flags |= DImmediate;
      return Make(f, entry.Row, flags);
    }
    case KindPollWait: {
      // D is nine bits wide, so values from 64 up must be refused before they index PollWait.
      if (f.D >= PollWaitCount || tables.PollWait[f.D] == UndefinedRow) return Undefined(f);
      const int16_t row = tables.PollWait[f.D];
      if (!Effects(f, Instructions[row].Effects, flags)) return Undefined(f);
      return Make(f, row, flags);
    }
    case KindPinOrTest: {
      flags = f.I ? DImmediate : 0;
      if (f.C == f.Z) return Make(f, entry.Row, flags | (f.C ? WriteC | WriteZ : 0));
      // S bit 0 picks TESTP or TESTPN and bits 2-1 the logic: S 0x043 is TESTPN with (0x43 - 0x40)
      // >> 1 = 1, AND.
      Instruction decoded = Make(f, tables.Testp[f.S & 1], flags | (f.C ? WriteC : WriteZ));
      decoded.Extra = (f.S - PinOpsFirstSub) >> 1;
      return decoded;
    }
    case KindJumpRegister: {
      if (!Effects(f, compiler::EffectsAll, flags)) return Undefined(f);
      Instruction decoded = Make(f, entry.Row, flags);
      decoded.Form = InstructionForm::Register;
      return decoded;
    }
    default:
      return Undefined(f);
  }
}

}  // namespace

Instruction DecodeWord(uint32_t word) {
  const Tables& tables = DecodeTables();
  const Fields f{word,
                 word >> 19 & 0x1FF,
                 word >> 9 & 0x1FF,
                 word & 0x1FF,
                 (word >> 20 & 1) != 0,
                 (word >> 19 & 1) != 0,
                 (word >> 18 & 1) != 0};
  // Caught before the tables, where it would be looked up as index 0 with condition 0; NOP reports
  // condition 0xF instead.
  if (word == 0) return {tables.Nop, InstructionForm::Plain, 0xF, 0, 0, 0, 0};
  const Entry& entry = tables.Main[f.Index];
  switch (entry.Kind) {
    case KindRow:
      return MainRow(tables, f, entry.Row);
    case KindBitOrTest:
      return BitOrTest(tables, f);
    case KindCalld: {
      const uint8_t flags = (f.C ? WriteC : 0) | (f.Z ? WriteZ : 0) | (f.I ? SImmediate : 0);
      Instruction decoded = Make(f, tables.Calld, flags);
      decoded.Form = f.I ? InstructionForm::Short : InstructionForm::Register;
      return decoded;
    }
    case KindEventJump:
      // A number below 32 that has no row still comes out undefined, because EventJumps holds
      // UndefinedRow there.
      if (f.D >= std::size(tables.EventJumps)) return Undefined(f);
      return Make(f, tables.EventJumps[f.D], f.I ? SImmediate : 0);
    case KindSub:
      return Sub(tables, f);
    default:
      return Undefined(f);
  }
}

}  // namespace simulator
