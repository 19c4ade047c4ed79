// Shared helpers for the simulator tests: KASM2 programs compiled with the project's compiler and
// run on a simulated chip, and a table harness that checks registers and flags through the hub.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "simulator/chip.h"
#include "tests/compiler/compile_support.h"

namespace test {

// Compiles a KASM2 program given as lines; an error fails the test and gives an empty image.
inline std::vector<uint8_t> Assemble(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  if (auto error = Compile(text, 1)) {
    ADD_FAILURE() << error->Message << " at " << error->Start << " in:\n" << text;
    return {};
  }
  const auto& ci = compiler::Interface;
  return std::vector<uint8_t>(ci.Obj, ci.Obj + ci.ObjLength);
}

// A chip of version that has booted image.
inline std::unique_ptr<simulator::Chip> Booted(const std::vector<uint8_t>& image,
                                               char version = 'F') {
  auto chip = std::make_unique<simulator::Chip>(*simulator::FindChipVersion(version));
  chip->Boot(image.data(), static_cast<uint32_t>(image.size()));
  return chip;
}

// Assembles and runs a program until every cog has stopped (a test fails when the run ends
// otherwise) or the limit.
inline std::unique_ptr<simulator::Chip> RunProgram(const std::vector<std::string>& lines,
                                                   uint64_t limit = 1'000'000, char version = 'F') {
  auto chip = Booted(Assemble(lines), version);
  const simulator::RunEnd end = chip->Run(limit);
  if (const auto& fault = chip->LastFault()) {
    ADD_FAILURE() << "fault at " << std::hex << fault->Address << ": " << fault->Reason;
  } else if (end != simulator::RunEnd::Stopped) {
    ADD_FAILURE() << "the program did not stop";
  }
  return chip;
}

// The results of the register harness: r0..r7, then C and Z.
constexpr uint32_t ResultAddress = 0x1000;

// Runs code in cog 0 (registers r0..r7 and any data lines of its own after it), then stores
// r0..r7, C and Z at ResultAddress (from the label done on) and stops.
inline std::unique_ptr<simulator::Chip> RunRegisters(const std::vector<std::string>& code,
                                                     const std::vector<std::string>& data = {},
                                                     char version = 'F') {
  std::vector<std::string> lines = {"DAT", "        ORG"};
  lines.insert(lines.end(), code.begin(), code.end());
  for (const char* line :
       {"done    WRC     cflag", "        WRZ     zflag", "        SETQ    #9",
        "        WRLONG  r0, ##$1000", "        COGID   id", "        COGSTOP id",
        "r0      LONG    0", "r1      LONG    0", "r2      LONG    0", "r3      LONG    0",
        "r4      LONG    0", "r5      LONG    0", "r6      LONG    0", "r7      LONG    0",
        "cflag   LONG    0", "zflag   LONG    0", "id      LONG    0"}) {
    lines.push_back(line);
  }
  lines.insert(lines.end(), data.begin(), data.end());
  return RunProgram(lines, 10'000'000, version);
}

// A case of the register harness: the code, and the expected r0.. and flags (-1: not checked).
struct RegisterCase {
  const char* Name;
  std::vector<std::string> Code;
  std::vector<uint32_t> R;
  int C = -1;
  int Z = -1;
  std::vector<std::string> Data = {};
};

inline void ExpectRegisters(const std::vector<RegisterCase>& cases) {
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto chip = RunRegisters(c.Code, c.Data);
    for (size_t i = 0; i < c.R.size(); ++i) {
      EXPECT_EQ(chip->HubLong(ResultAddress + 4 * static_cast<uint32_t>(i)), c.R[i])
          << "r" << i << std::hex << " = $" << chip->HubLong(ResultAddress + 4 * i);
    }
    if (c.C >= 0) {
      EXPECT_EQ(chip->HubLong(ResultAddress + 32), static_cast<uint32_t>(c.C)) << "C";
    }
    if (c.Z >= 0) {
      EXPECT_EQ(chip->HubLong(ResultAddress + 36), static_cast<uint32_t>(c.Z)) << "Z";
    }
  }
}

}  // namespace test
