// Simulated instructions per second of the simulated chip: one busy cog, and all eight cogs of
// version F busy, each running the same loop of arithmetic and logic with a jump back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_compile.h"
#include "compiler/core/compiler_interface.h"
#include "simulator/chip.h"

namespace {

// Cog 0 starts cogs 1 .. COGS - 1 from the same image, then every cog runs the loop.
std::string BusyProgram(int cogs) {
  return "CON\r  COGS = " + std::to_string(cogs) +
         "\r"
         "DAT\r"
         "        ORG\r"
         "        COGID   id\r"
         "        TJNZ    id, #busy\r"
         "        MOV     count, #COGS - 1\r"
         "        TJZ     count, #busy\r"
         "        MOV     target, #1\r"
         "start   COGINIT target, #0\r"
         "        ADD     target, #1\r"
         "        DJNZ    count, #start\r"
         "busy    ADD     a, #3\r"
         "        XOR     b, a\r"
         "        SHL     c, #1 WC\r"
         "        ADDX    d, c\r"
         "        SUB     a, b\r"
         "        MOV     e, a\r"
         "        JMP     #busy\r"
         "id      LONG    0\r"
         "count   LONG    0\r"
         "target  LONG    0\r"
         "a       LONG    0\r"
         "b       LONG    0\r"
         "c       LONG    1\r"
         "d       LONG    0\r"
         "e       LONG    0\r";
}

// Each iteration runs the chip for a tenth of a simulated second.
constexpr uint64_t IterationClocks = 8'000'000;

void RunBusy(benchmark::State& state, int cogs) {
  const std::string error = bench::CompileText(BusyProgram(cogs), 1);
  if (!error.empty()) return state.SkipWithError(error.c_str());
  const auto& ci = compiler::Interface;
  const std::vector<uint8_t> image(ci.Obj, ci.Obj + ci.ObjLength);
  simulator::Chip chip(*simulator::FindChipVersion('F'));
  chip.Boot(image.data(), static_cast<uint32_t>(image.size()));
  uint64_t limit = 0;
  for (auto _ : state) {
    limit += IterationClocks;
    if (chip.Run(limit) != simulator::RunEnd::Limit) return state.SkipWithError("the run ended");
  }
  state.counters["instructions_per_second"] = benchmark::Counter(
      static_cast<double>(chip.InstructionsExecuted()), benchmark::Counter::kIsRate);
}

void BM_SimOneBusyCog(benchmark::State& state) {
  RunBusy(state, 1);
}
BENCHMARK(BM_SimOneBusyCog)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SimEightBusyCogs(benchmark::State& state) {
  RunBusy(state, 8);
}
BENCHMARK(BM_SimEightBusyCogs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
