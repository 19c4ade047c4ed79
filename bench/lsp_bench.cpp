// The language server's diagnostics on a 250 KB KASM2 source: the time from a didChange to the
// publishDiagnostics it leads to, through the real `gorsalc lsp` beside the benchmark program
// (50 ms of it the server's wait for further changes). Target: under 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/program_generator.h"
#include "builder/build_host.h"
#include "tests/cli/lsp_client.h"

namespace {

using nlohmann::json;

constexpr uint32_t SourceSize = 256000;
constexpr const char* Uri = "file:///tmp/gorsal_lsp_bench.brel2";

json LineRange(uint32_t fromLine, uint32_t toLine) {
  return {{"start", {{"line", fromLine}, {"character", 0}}},
          {"end", {{"line", toLine}, {"character", 0}}}};
}

void BM_LspDiagnostics250kb(benchmark::State& state) {
  std::string program = builder::RunningProgramPath();
  program = program.substr(0, program.rfind('/') + 1) + "gorsalc";
  cli_test::LspClient client(program);
  client.Request("initialize", {{"initializationOptions", {{"kasm", true}}}});
  const std::string text = bench::GenerateKasmProgram(bench::KasmShapeOfSize(SourceSize));
  client.Notify("textDocument/didOpen",
                {{"textDocument", {{"uri", Uri}, {"version", 1}, {"text", text}}}});
  if (client.Diagnostics(Uri) != json::array()) {
    state.SkipWithError("the generated program does not build");
    return;
  }
  int version = 1;
  double slowest = 0;
  for (auto _ : state) {
    // Alternately a comment line inserted before the first line and removed again.
    bool insert = version % 2 == 1;
    json change = {{"range", insert ? LineRange(0, 0) : LineRange(0, 1)},
                   {"text", insert ? "' edited\n" : ""}};
    auto start = std::chrono::steady_clock::now();
    client.Notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", Uri}, {"version", ++version}}}, {"contentChanges", {change}}});
    json diagnostics = client.Diagnostics(Uri);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (diagnostics != json::array()) state.SkipWithError("the edited program does not build");
    state.SetIterationTime(elapsed.count());
    slowest = std::max(slowest, elapsed.count() * 1000);
  }
  state.counters["slowest_ms"] = slowest;
  client.Request("shutdown", nullptr);
  client.Notify("exit", nullptr);
  client.ExitStatus();
}
BENCHMARK(BM_LspDiagnostics250kb)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
