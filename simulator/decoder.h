// Instruction words decoded into the instruction row they encode, their form and their operand
// fields, from the assembler's own instruction table, so that the encoder and the simulator
// read every word alike.
#pragma once

#include <cstdint>

namespace simulator {

// Forms of one mnemonic that the chip executes differently.
enum class InstructionForm : uint8_t {
  Plain,
  Register,  // JMP/CALL/CALLA/CALLB D, CALLD D, S
  Short,     // CALLD D, #relative in S
};

enum OperandFlag : uint8_t {
  WriteC = 1,
  WriteZ = 2,
  SImmediate = 4,  // S is an immediate value (or a pointer expression of a hub access)
  DImmediate = 8,  // D is an immediate value; GETRND: there is no D register
  Relative = 16,   // the 20-bit address of a jump, call, CALLD or LOC is relative
  Augment = 32,    // AUGS or AUGD: passes the other prefixes on to the instruction after it
};

constexpr int16_t UndefinedRow = -1;

struct Instruction {
  int16_t Row;  // index into compiler::Instructions, or UndefinedRow
  InstructionForm Form;
  uint8_t Condition;
  uint8_t Flags;  // OperandFlag bits
  // The selector N of nibble, byte and word forms; the logic operation of TESTB, TESTBN,
  // TESTP, TESTPN (0 plain, 1 AND, 2 OR, 3 XOR); the register W of CALLD and LOC (0 PA .. 3 PTRB).
  uint8_t Extra;
  uint32_t D;  // the D field (9 bits)
  uint32_t S;  // the S field (9 bits); the 20-bit address of address forms; AUGS/AUGD: the
               // value the prefix contributes (bits 31-9)
};

Instruction DecodeWord(uint32_t word);

}  // namespace simulator
