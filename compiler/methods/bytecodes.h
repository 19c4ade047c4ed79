// The interpreter's bytecodes and variable sub-operations that the method compiler emits.
#pragma once

#include <cstdint>

namespace compiler {

constexpr uint8_t BcSqrt = 0x20;
constexpr uint8_t BcConNeg1 = 0x52;
constexpr uint8_t BcConZero = 0x53;
constexpr uint8_t BcConOne = 0x54;
constexpr uint8_t BcConByte = 0x55;
constexpr uint8_t BcConByte256 = 0x56;
constexpr uint8_t BcConNotByte = 0x57;
constexpr uint8_t BcConMask = 0x58;
constexpr uint8_t BcConWord = 0x59;
constexpr uint8_t BcConNotWord = 0x5A;
constexpr uint8_t BcConLong = 0x5B;
constexpr uint8_t BcRegRead = 0x76;
constexpr uint8_t BcRegWrite = 0x77;
constexpr uint8_t BcRegOp = 0x78;
constexpr uint8_t BcRegBitRead = 0x79;
constexpr uint8_t BcRegBitWrite = 0x7A;
constexpr uint8_t BcRegBitOp = 0x7B;
constexpr uint8_t BcAtAt = 0x97;  // followed by $00, after the operand of "@@"
constexpr uint8_t BcString = 0x87;
constexpr uint8_t BcLocalReadShort = 0x88;  // + local index 0..7
constexpr uint8_t BcLocalWriteShort = 0x90;
constexpr uint8_t BcLocalOpShort = 0x98;
constexpr uint8_t BcLocalRead = 0xA0;
constexpr uint8_t BcLocalWrite = 0xA1;
constexpr uint8_t BcLocalOp = 0xA2;
constexpr uint8_t BcLocalIdxRead = 0xA3;
constexpr uint8_t BcLocalIdxWrite = 0xA4;
constexpr uint8_t BcLocalIdxOp = 0xA5;
constexpr uint8_t BcLocalBitRead = 0xA6;
constexpr uint8_t BcLocalBitWrite = 0xA7;
constexpr uint8_t BcLocalBitOp = 0xA8;
// Memory accesses take the size code (0 byte, 1 word, 2 long) added to their opcode.
constexpr uint8_t BcMemRead = 0xA9;
constexpr uint8_t BcMemWrite = 0xAC;
constexpr uint8_t BcMemOp = 0xAF;
constexpr uint8_t BcMemBitRead = 0xB2;
constexpr uint8_t BcMemBitWrite = 0xB5;
constexpr uint8_t BcMemBitOp = 0xB8;
constexpr uint8_t BcLocalAddr = 0xBB;
constexpr uint8_t BcVarAddr = 0xBC;
constexpr uint8_t BcObjAddr = 0xBD;
constexpr uint8_t BcIndex = 0xBE;  // + size code
constexpr uint8_t BcJmp = 0xC1;
constexpr uint8_t BcJmpBack = 0xC2;
constexpr uint8_t BcJz = 0xC3;
constexpr uint8_t BcJzBack = 0xC4;
constexpr uint8_t BcJnz = 0xC5;
constexpr uint8_t BcJnzBack = 0xC6;
constexpr uint8_t BcRepeatStart = 0xC7;
constexpr uint8_t BcRepeatLoop = 0xC8;
constexpr uint8_t BcFrame = 0xC9;
constexpr uint8_t BcFrameResult = 0xCA;
constexpr uint8_t BcFrameTrap = 0xCB;
constexpr uint8_t BcFrameTrapResult = 0xCC;
constexpr uint8_t BcCallObj = 0xCD;  // +1 with a method index, +2 with an instance index
constexpr uint8_t BcCallSub = 0xD1;
constexpr uint8_t BcCallSubIndexed = 0xD2;
constexpr uint8_t BcCallPointer = 0xD3;
constexpr uint8_t BcReturn = 0xD4;  // plain return: every method ends with it
constexpr uint8_t BcReturnValue = 0xD5;
constexpr uint8_t BcAbort = 0xD6;
constexpr uint8_t BcAbortValue = 0xD7;
constexpr uint8_t BcPointerSelf = 0xD8;
constexpr uint8_t BcPointerObj = 0xD9;
constexpr uint8_t BcPointerObjIndexed = 0xDA;
constexpr uint8_t BcPointerMethod = 0xDB;
constexpr uint8_t BcPointerMethodIndexed = 0xDC;
constexpr uint8_t BcCaseValue = 0xDD;
constexpr uint8_t BcCaseRange = 0xDE;
constexpr uint8_t BcCaseDone = 0xDF;
constexpr uint8_t BcLookupRange = 0xE0;
constexpr uint8_t BcLookupValue = 0xE1;
constexpr uint8_t BcLookdownRange = 0xE2;
constexpr uint8_t BcLookdownValue = 0xE3;
constexpr uint8_t BcLookupDone = 0xE4;
constexpr uint8_t BcTernary = 0xF7;
constexpr uint8_t BcBitSingle = 0xF8;
constexpr uint8_t BcPop = 0xF9;
constexpr uint8_t BcAdd = 0x37;  // "+", used to add an index to a register or local number
constexpr uint8_t BcNegate = 0x0F;

// Sub-operations after an operation opcode: what to do with the variable in place.
constexpr uint8_t SubAssignKeep = 0x02;
constexpr uint8_t SubRepeatStep = 0x04;
constexpr uint8_t SubPostClear = 0x08;
constexpr uint8_t SubPostSet = 0x0C;
constexpr uint8_t SubPostNot = 0x10;
constexpr uint8_t SubInc = 0x14;
constexpr uint8_t SubPreInc = 0x16;
constexpr uint8_t SubPostInc = 0x18;
constexpr uint8_t SubDec = 0x1C;
constexpr uint8_t SubPreDec = 0x1E;
constexpr uint8_t SubPostDec = 0x20;
constexpr uint8_t SubNotAfterStatement = 0x34;  // "!" after a variable, as a statement

}  // namespace compiler
