// Whole compiles of generated KASM2 programs of 250 KB, 500 KB and 1 MB and of a Brel2 program
// near the runtime memory limit, and one scanner pass over each text: the floor that every
// compile pass pays. Each benchmark first checks that its program compiles and has the shape it
// is meant to have; otherwise it measures nothing and reports why.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_compile.h"
#include "bench/program_generator.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/core/dat_state.h"
#include "compiler/core/symbol_table.h"

namespace {

constexpr uint32_t RuntimeLimit = 32768;  // bytes of the chip's memory a Brel2 program may use
constexpr uint32_t RuntimeMargin = 1024;  // "near the limit": within this many bytes of it
constexpr double TableShareTolerance = 0.03;

// Each program is generated once, on first use.
const std::string& KasmProgram(uint32_t size) {
  static std::map<uint32_t, std::string> texts;
  auto [entry, added] = texts.try_emplace(size);
  if (added) entry->second = bench::GenerateKasmProgram(bench::KasmShapeOfSize(size));
  return entry->second;
}

const std::string& BrelProgram() {
  static const std::string text = bench::GenerateBrelProgram(bench::BrelNearLimitMethods);
  return text;
}

uint32_t LineCount(const std::string& text) {
  return static_cast<uint32_t>(std::count(text.begin(), text.end(), '\r'));
}

// The line of the last compile error, for the report.
std::string ErrorLine(const std::string& text) {
  uint32_t start = std::min<uint32_t>(compiler::Interface.ErrorStart, text.size());
  return std::to_string(std::count(text.begin(), text.begin() + start, '\r') + 1);
}

// Compiles text once; false (with the benchmark skipped) when it stops with an error.
bool CompilesClean(benchmark::State& state, const std::string& text, uint8_t kasmMode) {
  std::string error = bench::CompileText(text, kasmMode);
  if (error.empty()) return true;
  state.SkipWithError((error + " at line " + ErrorLine(text)).c_str());
  return false;
}

uint32_t AutoSymbolBytes() {
  compiler::ResetSymbols();
  return compiler::Symbols.SymbolTableEnd;
}

// The KASM2 program of size bytes compiles; its global labels are the scaled count (the full
// program reaches the DAT assembler's limit of 1,023), and its symbols take the same share of the
// table's room for source symbols as its size of the full program's.
bool KasmProgramFits(benchmark::State& state, uint32_t size) {
  const bench::KasmShape shape = bench::KasmShapeOfSize(size);
  const std::string& text = KasmProgram(size);
  const uint32_t autoBytes = AutoSymbolBytes();
  if (!CompilesClean(state, text, 1)) return false;
  const double room = compiler::SymbolTableFullMark - autoBytes;
  const double share = (compiler::Symbols.SymbolTableEnd - autoBytes) / room;
  const double sizeShare = static_cast<double>(size) / bench::KasmFullSize;
  state.counters["lines"] = LineCount(text);
  state.counters["global_labels"] = compiler::Dat.LocalScope;
  state.counters["table_share"] = share;
  if (compiler::Dat.LocalScope != shape.GlobalLabels) {
    state.SkipWithError("the program does not have its global labels");
    return false;
  }
  if (std::fabs(share - sizeShare) > TableShareTolerance || share > 1) {
    state.SkipWithError("the program's symbols do not take their share of the table");
    return false;
  }
  return true;
}

// The Brel2 program compiles, and the memory it needs at run time (its variables and code, with
// the 16 reserved bytes) lies within RuntimeMargin below the limit.
bool BrelProgramFits(benchmark::State& state) {
  const std::string& text = BrelProgram();
  if (!CompilesClean(state, text, 0)) return false;
  const uint8_t* header = compiler::Interface.Obj;
  const uint32_t varSize16 = (header[0] | header[1] << 8) & 0x1FFF;
  const uint32_t codeSize16 = (header[2] | header[3] << 8) & 0x1FFF;
  const uint32_t runtime = (varSize16 + codeSize16) * 16 + 16;
  state.counters["lines"] = LineCount(text);
  state.counters["runtime_bytes"] = runtime;
  if (runtime > RuntimeLimit || runtime + RuntimeMargin < RuntimeLimit) {
    state.SkipWithError("the object is not near the runtime memory limit");
    return false;
  }
  return true;
}

void CompileKasm(benchmark::State& state, uint32_t size) {
  if (!KasmProgramFits(state, size)) return;
  const std::string& text = KasmProgram(size);
  for (auto _ : state) benchmark::DoNotOptimize(bench::CompileText(text, 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

void ScanKasm(benchmark::State& state, uint32_t size) {
  if (!KasmProgramFits(state, size)) return;
  for (auto _ : state) benchmark::DoNotOptimize(bench::ScanSource());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * KasmProgram(size).size());
}

void CompileBrel(benchmark::State& state) {
  if (!BrelProgramFits(state)) return;
  const std::string& text = BrelProgram();
  for (auto _ : state) benchmark::DoNotOptimize(bench::CompileText(text, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}

void ScanBrel(benchmark::State& state) {
  if (!BrelProgramFits(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(bench::ScanSource());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BrelProgram().size());
}

constexpr uint32_t Kasm250KB = bench::KasmFullSize / 4;
constexpr uint32_t Kasm500KB = bench::KasmFullSize / 2;
constexpr uint32_t Kasm1MB = bench::KasmFullSize;

// The figures are the fastest of a few repetitions: the cost itself, least disturbed by whatever
// else the machine does.
constexpr int Repetitions = 5;
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* benchmark) {
  return benchmark->Unit(benchmark::kMillisecond)
      ->Repetitions(Repetitions)
      ->ComputeStatistics("min", Fastest)
      ->ReportAggregatesOnly(true);
}

[[maybe_unused]] const benchmark::internal::Benchmark* const Registered[] = {
    Timed(benchmark::RegisterBenchmark("CompileKasm/250kb", CompileKasm, Kasm250KB)),
    Timed(benchmark::RegisterBenchmark("CompileKasm/500kb", CompileKasm, Kasm500KB)),
    Timed(benchmark::RegisterBenchmark("CompileKasm/1mb", CompileKasm, Kasm1MB)),
    Timed(benchmark::RegisterBenchmark("ScanKasm/250kb", ScanKasm, Kasm250KB)),
    Timed(benchmark::RegisterBenchmark("ScanKasm/500kb", ScanKasm, Kasm500KB)),
    Timed(benchmark::RegisterBenchmark("ScanKasm/1mb", ScanKasm, Kasm1MB)),
    Timed(benchmark::RegisterBenchmark("CompileBrel/near_limit", CompileBrel)),
    Timed(benchmark::RegisterBenchmark("ScanBrel/near_limit", ScanBrel)),
};

}  // namespace
