// Jump sizing when a block's size does not settle: after a number of runs the method's jump
// distances and label addresses may only grow, padded with continuation bytes, so that every
// block settles; the code it leaves must still land every jump where it belongs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "compiler/methods/blocks.h"
#include "compiler/methods/bytecodes.h"
#include "tests/compiler/compile_support.h"
#include "tests/compiler/object_support.h"

namespace {

using namespace compiler;
using test::Bytes;
using test::Hex;

// ---- Emissions in grow-only mode, one place in the source.

struct GrowCase {
  const char* What;
  uint8_t Opcode;  // 0 for the label address of a LOOKUP
  JumpDirection Direction;
  uint32_t At;                     // where the opcode goes
  std::optional<uint32_t> Before;  // the target of an earlier emission at the same place
  uint32_t Target;
  const char* Bytes;
};

// Emits c's jump or label address to target at c.At; its bytes.
Bytes Emit(const GrowCase& c, uint32_t target) {
  auto error = test::RunOn("", [&c, target] {
    if (c.Opcode != 0) {
      Interface.ObjLength = c.At;
      EmitJump(c.Opcode, target, c.Direction);
      return;
    }
    PushBlock(BlockKindLookup, 1);
    Interface.ObjLength = target;
    SetLabel(0);
    Interface.ObjLength = c.At;
    EmitLabelAddress(0);
    PopBlock();
  });
  EXPECT_FALSE(error) << c.What << ": " << error->Message;
  return Bytes(Interface.Obj + c.At + (c.Opcode != 0 ? 1 : 0), Interface.Obj + Interface.ObjLength);
}

TEST(JumpSizing, GrowOnlyLengthsNeverShrinkAtOnePlace) {
  constexpr auto F = JumpDirection::Forward;
  constexpr auto B = JumpDirection::Backward;
  const GrowCase cases[] = {
      {"a distance of 5 after one of two bytes", BcJmp, F, 0x10, 0x200, 0x18, "85 00"},
      // The form a label not yet set gives is not kept.
      {"a distance of 6 after an unknown label", BcJmp, F, 0x10, LabelUnknown, 0x18, "06"},
      // Where the rule gives one byte of $7F, one short, the fewest bytes that reach it.
      {"$7F in two bytes", BcJmp, F, 0x10, std::nullopt, 0x92, "FF 00"},
      {"the jump itself, 4 bytes back", BcJmp, F, 0x10, std::nullopt, 0x10, "FC FF 07"},
      {"a backward distance after one of three bytes", BcJmpBack, B, 0x5000, 0x1003, 0x4FF0,
       "94 80 00"},
      {"a backward distance that needs two bytes now", BcJmpBack, B, 0x100, 0xF0, 0x80, "83 01"},
      {"an address after one of two bytes", 0, F, 0x10, 0x200, 0x20, "A0 00"},
      {"an address after an unknown label", 0, F, 0x10, LabelUnknown, 0x20, "20"},
  };
  for (const GrowCase& c : cases) {
    ResetBlockNest();
    EnterGrowOnly();
    if (c.Before) Emit(c, *c.Before);
    EXPECT_EQ(Emit(c, c.Target), Hex(c.Bytes)) << c.What;
  }
  // A new method starts with the rule again.
  ResetBlockNest();
  EXPECT_EQ(Emit(cases[2], cases[2].Target), Hex("7F"));
}

// ---- Blocks whose size alternates between two values.

// Compiles text in a child process, which is ended at the limit: a block that never settles
// would hang the test otherwise. The first method's bytes, or the compile's error.
struct TimedCompile {
  bool Finished = false;
  std::chrono::milliseconds Took{0};
  std::string Error;
  Bytes Method;
};

constexpr auto CompileLimit = std::chrono::seconds(1);

void CompileInChild(const std::string& text, int out) {
  auto error = test::Compile(text, 0);
  std::string report = error ? "E" + error->Message : "B";
  if (!error) {
    Bytes method = test::MethodBytes(0);
    report.append(method.begin(), method.end());
  }
  for (size_t sent = 0; sent < report.size();) {
    ssize_t n = write(out, report.data() + sent, report.size() - sent);
    if (n <= 0) _exit(1);
    sent += static_cast<size_t>(n);
  }
  _exit(0);
}

// Reads the child's report until it closes the pipe or the limit passes.
bool ReadReport(int in, std::chrono::steady_clock::time_point deadline, std::string& report) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{in, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n <= 0) return n == 0;
    report.append(buffer, static_cast<size_t>(n));
  }
}

TimedCompile CompileWithin(const std::string& text) {
  TimedCompile result;
  int ends[2];
  if (pipe(ends) != 0) return result;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    CompileInChild(text, ends[1]);
  }
  close(ends[1]);
  std::string report;
  result.Finished = child > 0 && ReadReport(ends[0], start + CompileLimit, report);
  result.Took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  close(ends[0]);
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  if (!result.Finished || report.empty()) return result;
  if (report[0] == 'E') {
    result.Error = report.substr(1);
    return result;
  }
  result.Method.assign(report.begin() + 1, report.end());
  return result;
}

// A decoded instruction; a jump or an object address also the method offset it reaches.
struct Instruction {
  uint32_t At;
  uint8_t Code;
  std::optional<uint32_t> Reaches;
};

// What a packed value after a bytecode is.
enum class PackedKind : uint8_t { None, Forward, Backward, Address };

struct OpcodeForm {
  uint8_t Code;
  uint32_t FixedBytes;
  PackedKind Packed;
};

// The bytecodes that the programs below compile to.
constexpr OpcodeForm OpcodeForms[] = {
    {BcLocalReadShort, 0, PackedKind::None},   // r, local 0
    {BcLocalWriteShort, 0, PackedKind::None},  // r :=
    {BcConOne, 0, PackedKind::None},           // 1
    {BcConByte, 1, PackedKind::None},          // 2
    {BcConLong, 4, PackedKind::None},          // $12345678
    {BcObjAddr, 0, PackedKind::Address},       // the end of a LOOKUP
    {BcJmp, 0, PackedKind::Forward},           // NEXT, the end of an IF part
    {BcJz, 0, PackedKind::Forward},            // IF, ELSEIF
    {BcRepeatStart, 0, PackedKind::Forward},   // REPEAT count
    {BcRepeatLoop, 0, PackedKind::Backward},   // its end
    {BcLookupValue, 0, PackedKind::None},      // a LOOKUP item
    {BcLookupDone, 0, PackedKind::None},       // no item found
    {BcReturn, 0, PackedKind::None},           // the method's end
};

// The method's code starts at body offset 8: its object holds this one method.
constexpr uint32_t CodeStart = 8;
constexpr uint32_t LongestPacked = 3;

const OpcodeForm* FormOf(uint8_t code) {
  for (const OpcodeForm& form : OpcodeForms) {
    if (form.Code == code) return &form;
  }
  return nullptr;
}

// A packed value of up to three bytes at at, which moves past it.
std::optional<uint32_t> ReadPacked(const Bytes& code, uint32_t& at) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < LongestPacked && at < code.size(); i++) {
    uint8_t byte = code[at++];
    value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// Where a packed value sends the code: a forward distance is 17 bits with bit 16 as its sign.
uint32_t Reach(PackedKind packed, uint32_t end, uint32_t value) {
  if (packed == PackedKind::Backward) return end - value;
  if (packed == PackedKind::Address) return value - CodeStart;
  constexpr uint32_t Sign = 0x10000;
  return end + ((value ^ Sign) - Sign);
}

// Decodes the method; a failure for an opcode or operand the table does not hold.
std::vector<Instruction> Decode(const Bytes& code) {
  std::vector<Instruction> instructions;
  for (uint32_t at = 0; at < code.size();) {
    Instruction instruction{at, code[at], std::nullopt};
    const OpcodeForm* form = FormOf(code[at++]);
    if (form == nullptr) {
      ADD_FAILURE() << "no such bytecode at " << instruction.At;
      return {};
    }
    at += form->FixedBytes;
    if (form->Packed != PackedKind::None) {
      std::optional<uint32_t> value = ReadPacked(code, at);
      if (!value) {
        ADD_FAILURE() << "a packed value of more than three bytes at " << instruction.At;
        return {};
      }
      instruction.Reaches = Reach(form->Packed, at, *value);
    }
    if (at > code.size()) {
      ADD_FAILURE() << "the code ends in the instruction at " << instruction.At;
      return {};
    }
    instructions.push_back(instruction);
  }
  return instructions;
}

// The instruction a jump belongs at: the n-th one (from 1) with this bytecode, or the one after
// it.
struct Anchor {
  uint8_t Code;
  uint32_t N;
  bool After;
};

std::optional<uint32_t> OffsetOf(const std::vector<Instruction>& instructions, const Anchor& a) {
  uint32_t seen = 0;
  for (size_t i = 0; i < instructions.size(); i++) {
    if (instructions[i].Code != a.Code || ++seen != a.N) continue;
    if (!a.After) return instructions[i].At;
    if (i + 1 < instructions.size()) return instructions[i + 1].At;
  }
  return std::nullopt;
}

struct AlternatingCase {
  const char* What;
  std::vector<std::string> Lines;
  std::vector<Anchor> Landings;  // of the jumps and addresses, in their order
};

std::vector<std::string> Repeated(const std::string& line, int count) {
  return std::vector<std::string>(count, line);
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

constexpr uint8_t ReadR = BcLocalReadShort;

// The loop's exit is after its closing jump, its top the IF's condition, the second read of r.
constexpr Anchor LoopExit{BcRepeatLoop, 1, true};
constexpr Anchor LoopTop{ReadR, 2, false};
// NEXT and the end of every IF part: the loop's closing jump.
constexpr Anchor LoopNext{BcRepeatLoop, 1, false};

std::vector<AlternatingCase> AlternatingCases() {
  return {
      {"IF with an ELSEIF whose body ends in NEXT",
       Concat({{"PUB go : r", "  REPEAT r", "    IF r", "    ELSEIF r"},
               Repeated("      r := $12345678", 20),
               {"      r := 1", "      NEXT"}}),
       {LoopExit, {ReadR, 3, false}, LoopNext, LoopNext, LoopNext, LoopTop}},
      {"the same IF in the body of another IF",
       Concat({{"PUB go : r", "  REPEAT r", "    IF r", "      IF r", "      ELSEIF r"},
               Repeated("        r := $12345678", 20),
               {"        r := 1", "        NEXT"}}),
       {LoopExit, LoopNext, {ReadR, 4, false}, LoopNext, LoopNext, LoopNext, LoopTop}},
      // Here the LOOKUP's end address goes from one byte to two in the alternation.
      {"a LOOKUP in the ELSEIF's body",
       Concat({{"PUB go : r", "  REPEAT r", "    IF r", "    ELSEIF r"},
               Repeated("      r := $12345678", 16),
               {"      r := LOOKUP(r : 1, 2)"},
               Repeated("      r := $12345678", 2),
               {"      r := 1", "      NEXT"}}),
       {LoopExit,
        {ReadR, 3, false},
        LoopNext,
        LoopNext,
        {BcLookupDone, 1, true},
        LoopNext,
        LoopTop}},
  };
}

TEST(JumpSizing, BlocksWhoseSizeAlternatesSettleWithEveryJumpInPlace) {
  for (const AlternatingCase& c : AlternatingCases()) {
    SCOPED_TRACE(c.What);
    TimedCompile compiled = CompileWithin(Text(c.Lines));
    ASSERT_TRUE(compiled.Finished) << "still compiling after " << compiled.Took.count() << " ms";
    EXPECT_LT(compiled.Took, CompileLimit);
    ASSERT_EQ(compiled.Error, "");
    std::vector<Instruction> instructions = Decode(compiled.Method);
    std::vector<const Instruction*> jumps;
    for (const Instruction& instruction : instructions) {
      if (instruction.Reaches) jumps.push_back(&instruction);
    }
    ASSERT_EQ(jumps.size(), c.Landings.size());
    for (size_t i = 0; i < jumps.size(); i++) {
      std::optional<uint32_t> expected = OffsetOf(instructions, c.Landings[i]);
      ASSERT_TRUE(expected) << "no instruction to land on for the jump at " << jumps[i]->At;
      EXPECT_EQ(*jumps[i]->Reaches, *expected) << "the jump at " << jumps[i]->At;
    }
  }
}

}  // namespace
