// Runs the benchmarks and ends with their figures, one a line as "name: value": times in
// milliseconds and the ratios that the targets are set as, all taken from this one run. A figure
// whose benchmarks did not run (filtered out or skipped) is left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// A time figure: the real time of one iteration of a benchmark.
struct TimeFigure {
  const char* Name;
  const char* Benchmark;
};
constexpr TimeFigure TimeFigures[] = {
    {"compile_250kb_ms", "CompileKasm/250kb"},
    {"compile_500kb_ms", "CompileKasm/500kb"},
    {"compile_1mb_ms", "CompileKasm/1mb"},
    {"scan_250kb_ms", "ScanKasm/250kb"},
    {"scan_500kb_ms", "ScanKasm/500kb"},
    {"scan_1mb_ms", "ScanKasm/1mb"},
    {"brel_near_limit_ms", "CompileBrel/near_limit"},
    {"brel_scan_ms", "ScanBrel/near_limit"},
    {"nested_method_ms", "CompileNestedMethod"},
};

// A ratio figure of two time figures, and the largest value its target allows (0: none).
struct RatioFigure {
  const char* Name;
  const char* Numerator;
  const char* Denominator;
  double Target;
};
constexpr double ScanPassesTarget = 25;  // a compile costs at most this many scanner passes
constexpr double GrowthTarget = 4.5;     // four times the source costs at most this much more
constexpr RatioFigure RatioFigures[] = {
    {"compile_vs_scan_250kb", "compile_250kb_ms", "scan_250kb_ms", ScanPassesTarget},
    {"compile_vs_scan_500kb", "compile_500kb_ms", "scan_500kb_ms", ScanPassesTarget},
    {"compile_vs_scan_1mb", "compile_1mb_ms", "scan_1mb_ms", ScanPassesTarget},
    {"compile_growth_1mb_250kb", "compile_1mb_ms", "compile_250kb_ms", GrowthTarget},
    {"brel_vs_scan", "brel_near_limit_ms", "brel_scan_ms", ScanPassesTarget},
};

// The editor benchmarks time single keystrokes in a 9 MB text; the figure is the slowest.
constexpr const char* KeystrokeBenchmarks[] = {
    "TypeAtStart",
    "TypeAtEnd",
    "JumpBetweenStartAndEnd",
    "TypeAfterJump/manual_time",
};
constexpr const char* KeystrokeCounter = "per_keystroke";

// Figures that a benchmark counts itself: the counter in units of Unit, shown with Decimals, and
// the range its target allows.
struct CounterFigure {
  const char* Name;
  const char* Benchmark;  // the function's name
  const char* Counter;
  double Unit;
  int Decimals;
  double Minimum;
  double Maximum;
};
constexpr double NoLimit = std::numeric_limits<double>::infinity();
constexpr double Millions = 1e6;
// The simulator's simulated instructions a second: one busy cog twice the real chip (2 clocks an
// instruction at 80 MHz), all eight cogs of version F at half the real speed. The terminal's
// stream reaches 2 Mbit/s but for the writer's last step.
constexpr CounterFigure CounterFigures[] = {
    {"sim_one_cog_mips", "BM_SimOneBusyCog", "instructions_per_second", Millions, 1, 80, NoLimit},
    {"sim_eight_cogs_mips", "BM_SimEightBusyCogs", "instructions_per_second", Millions, 1, 160,
     NoLimit},
    {"terminal_keystroke_max_ms", "BM_TerminalUnderLoad", "keystroke_max_ms", 1, 2, 0, 50},
    {"terminal_keystroke_mean_ms", "BM_TerminalUnderLoad", "keystroke_mean_ms", 1, 2, 0, NoLimit},
    {"terminal_stream_mbit_s", "BM_TerminalUnderLoad", "stream_mbit_per_s", 1, 2, 1.98, NoLimit},
};

// The benchmark's name without what repetitions add to it.
std::string NameOf(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& name = run.run_name;
  std::string text = name.function_name;
  for (const std::string* part : {&name.args, &name.iterations, &name.time_type}) {
    if (!part->empty()) text += "/" + *part;
  }
  return text;
}

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  FigureReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // A repeated benchmark counts with the fastest of its repetitions.
      bool repeated = run.run_type == Run::RT_Aggregate;
      if (repeated && run.aggregate_name != "min") continue;
      const std::string name = NameOf(run);
      const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
      times_[name] = run.GetAdjustedRealTime() / perSecond * 1000;
      auto counter = run.counters.find(KeystrokeCounter);
      if (counter != run.counters.end()) keystrokes_[name] = counter->second * 1000;
      for (const auto& [counter, value] : run.counters) {
        counters_[run.run_name.function_name + "." + counter] = value;
      }
    }
  }

  void PrintFigures() const {
    std::map<std::string, double> figures;
    for (const TimeFigure& figure : TimeFigures) {
      auto time = times_.find(figure.Benchmark);
      if (time != times_.end()) Print(figures, figure.Name, time->second, 3);
    }
    bool met = true;
    for (const RatioFigure& figure : RatioFigures) {
      auto numerator = figures.find(figure.Numerator);
      auto denominator = figures.find(figure.Denominator);
      if (numerator == figures.end() || denominator == figures.end()) continue;
      const double ratio = numerator->second / denominator->second;
      Print(figures, figure.Name, ratio, 2);
      met = met && ratio <= figure.Target;
    }
    PrintKeystroke(figures);
    for (const CounterFigure& figure : CounterFigures) {
      auto counter = counters_.find(std::string(figure.Benchmark) + "." + figure.Counter);
      if (counter == counters_.end()) continue;
      const double value = counter->second / figure.Unit;
      Print(figures, figure.Name, value, figure.Decimals);
      met = met && value >= figure.Minimum && value <= figure.Maximum;
    }
    std::printf("targets_met: %s\n", met ? "yes" : "no");
  }

 private:
  static void Print(std::map<std::string, double>& figures, const char* name, double value,
                    int decimals) {
    figures[name] = value;
    std::printf("%s: %.*f\n", name, decimals, value);
  }

  void PrintKeystroke(std::map<std::string, double>& figures) const {
    double slowest = -1;
    for (const char* name : KeystrokeBenchmarks) {
      auto time = keystrokes_.find(name);
      if (time != keystrokes_.end()) slowest = std::max(slowest, time->second);
    }
    if (slowest >= 0) Print(figures, "keystroke_9mb_ms", slowest, 3);
  }

  std::map<std::string, double> times_;
  std::map<std::string, double> keystrokes_;
  std::map<std::string, double> counters_;  // "function.counter"
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  reporter.PrintFigures();
  benchmark::Shutdown();
  return 0;
}
