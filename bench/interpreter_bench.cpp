// The Brel2 interpreter's cost of a bytecode: a program of calls, loops, local and VAR variables
// and arithmetic runs behind the library folder's interpreter on a version-F chip for a tenth of
// a simulated second, while the chip counts the runs of the interpreter's fetch-and-dispatch
// instruction, register $000 of cog 0, once per bytecode.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_compile.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/methods/object_file.h"
#include "files/file_io.h"
#include "loader/program_end.h"
#include "loader/ram_image.h"
#include "simulator/chip.h"

namespace {

// The top method loops for ever, so every run lasts its whole time.
constexpr const char* MixProgram =
    "VAR\r"
    "  LONG total, rounds, table[8]\r"
    "\r"
    "PUB main | i, sum\r"
    "  REPEAT\r"
    "    sum := 0\r"
    "    REPEAT i FROM 0 TO 7\r"
    "      table[i] := mix(i, sum)\r"
    "      sum += table[i]\r"
    "    total := total ^ sum\r"
    "    rounds++\r"
    "\r"
    "PRI mix(a, b) : r | t\r"
    "  t := a * 3 + b\r"
    "  r := t ^ (b >> 2)\r"
    "  IF r < 0\r"
    "    r := -r\r"
    "  r := r // 1000 + square(a)\r"
    "\r"
    "PRI square(x) : y\r"
    "  y := x * x\r";

constexpr uint32_t DispatchCog = 0;
// Every dispatch of a bytecode starts with this fetch, wherever it stands in the interpreter.
constexpr const char* DispatchFetch = "DAT\r  ORG\r  RFBYTE $1EF\r";
constexpr uint64_t RunClocks = 8'000'000;

// The word of the fetch instruction, assembled; 0 with error set when it does not assemble.
uint32_t DispatchWord(std::string& error) {
  error = bench::CompileText(DispatchFetch, 1);
  if (!error.empty()) return 0;
  return compiler::ReadLong(compiler::Interface.Obj);
}

// Composes the program behind the interpreter in the RAM image; the image's length, or 0 with
// the reason in error.
uint32_t ComposeMix(std::string& error) {
  std::vector<uint8_t> interpreter;
  const files::FileResult read = files::ReadWholeFile(INTERPRETER_IMAGE, interpreter);
  if (!read.Ok) {
    error = read.Error;
    return 0;
  }
  if (interpreter.size() != loader::InterpreterSize) {
    error = std::string(INTERPRETER_IMAGE) + " must hold 5,024 bytes";
    return 0;
  }
  error = bench::CompileText(MixProgram, 0);
  if (!error.empty()) return 0;
  return loader::ComposeRAMBrel(compiler::Interface.Obj, interpreter.data());
}

// Why a run tells nothing of the interpreter's speed: a fault, or a program stopped on an error.
std::string RunError(const simulator::Chip& chip, simulator::RunEnd end) {
  if (end == simulator::RunEnd::Faulted) return "fault: " + chip.LastFault()->Reason;
  return loader::ProgramEndError(loader::ReadProgramEnd(chip));
}

void BM_InterpreterMix(benchmark::State& state) {
  std::string error;
  const uint32_t fetch = DispatchWord(error);
  if (!error.empty()) return state.SkipWithError(error.c_str());
  const uint32_t length = ComposeMix(error);
  if (length == 0) return state.SkipWithError(error.c_str());
  uint64_t bytecodes = 0;
  uint64_t clocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    simulator::Chip chip(*simulator::FindChipVersion('F'));
    chip.CountInstructionWord(DispatchCog, fetch);
    chip.Boot(loader::RamImage, length);
    state.ResumeTiming();
    const simulator::RunEnd end = chip.Run(RunClocks);
    error = RunError(chip, end);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    bytecodes = chip.CountedExecutions();
    clocks = chip.Clock();
  }
  state.counters["bytecodes"] = static_cast<double>(bytecodes);
  // An interpreter that runs no bytecode (one that stops at once) has no cost to show.
  state.counters["clocks_per_bytecode"] =
      bytecodes == 0 ? 0 : static_cast<double>(clocks) / static_cast<double>(bytecodes);
  if (bytecodes == 0) state.SetLabel("the interpreter ran no bytecode");
}
BENCHMARK(BM_InterpreterMix)->Unit(benchmark::kMillisecond);

}  // namespace
