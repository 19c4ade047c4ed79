// The cost of compiling one method whose blocks nest 8 deep: every block is compiled again until
// its size settles, and inner blocks again in every run of the outer ones.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_compile.h"

namespace {

// The nested block openers, outermost first. The case line of the CASE is a level of its own
// that holds no plain statements.
struct Level {
  const char* Opener;
  bool Statements;
};
constexpr Level Levels[] = {
    {"REPEAT i FROM 1 TO 10", true},
    {"IF a > 100", true},
    {"REPEAT WHILE b < 1000", true},
    {"CASE b & 7", true},
    {"1..3:", false},
    {"REPEAT 4", true},
    {"IFNOT d & 256", true},
    {"REPEAT j FROM 0 TO 3", true},
    {"IF j == 2", true},
};

const char* const Statements[] = {
    "a := a + i * 3 - b", "b ^= a >> 2",          "c := LOOKUP(d & 3 : 10, 20..25, 30)",
    "d := d << 1 | 1",    "k := (a ? b : c) + p",
};

// A method of about 200 lines whose blocks nest 8 deep (9 counting the case line), with CASE,
// every REPEAT form, IF, LOOKUP and a STRING.
std::string NestedMethod() {
  constexpr int StatementsPerLevel = 22;
  std::string text = "PUB go(p) : r | a, b, c, d, i, j, k\r";
  int depth = 0;
  for (const Level& level : Levels) {
    std::string indent(2 + 2 * depth++, ' ');
    for (int n = 0; level.Statements && n < StatementsPerLevel; n++) {
      text += indent + Statements[(n + depth) % 5] + "\r";
    }
    text += indent + level.Opener + "\r";
    if (std::string(level.Opener).rfind("CASE", 0) == 0) text += indent + "  0: c := c + 1\r";
  }
  text += std::string(2 + 2 * depth, ' ') + "QUIT\r";
  text += "  r := STRING(\"done\")\r";
  return text;
}

void CompileNestedMethod(benchmark::State& state) {
  std::string text = NestedMethod();
  for (auto _ : state) {
    std::string error = bench::CompileText(text, 0);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}
BENCHMARK(CompileNestedMethod)->Unit(benchmark::kMillisecond);

}  // namespace
