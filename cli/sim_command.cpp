/*
 * Parses the arguments of a simulated run, builds and composes the program, runs it on a simulated
 * chip and reports how it ended. ParseSimOptions has to succeed first, as SimulateImage
 * dereferences the chip version for the letter checked there. RunSim leaves the composed image in
 * loader::RamImage and passes on its length; SimulateImage boots from that buffer. During the run
 * PinTrace prints serial bytes as they are decoded and collects the pin dump in memory. Memory
 * dumps, the dump file and the fault or program-end report follow after the run.
 */
#include "cli/sim_command.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <sstream>

#include "builder/build_sources.h"
#include "cli/build_command.h"
#include "cli/cli_loader_host.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "loader/application_image.h"
#include "loader/program_end.h"
#include "loader/ram_image.h"
#include "simulator/chip.h"
#include "simulator/pin_trace.h"

namespace cli {

namespace {

// Pins are bits of a 64-bit mask, so this bound also keeps the shift in PinsChanged below 64.
constexpr uint32_t MaxPin = 63;
// At this rate a bit lasts two clocks. The message in Serial spells the number out and has to
// follow a change.
constexpr uint32_t MaxBaud = simulator::ClockHz / 2;
// The run goes in slices of simulated time, between which the serial output is flushed and
// Ctrl+C is seen.
constexpr uint64_t SliceClocks = 4'000'000;
// Stands for a run without a limit, which is why a limit given by the user may not equal it.
constexpr uint64_t NoLimit = UINT64_MAX;
// Eighteen nines are below the largest 64-bit value, about 1.8 * 10^19, so std::stoull cannot
// throw for text that Digits has passed.
constexpr int MaxDigits = 18;

// ---- Arguments.

bool Digits(const std::string& text, size_t from, size_t to) {
  // An empty range is refused, and testing from >= to first keeps the unsigned difference from
  // wrapping.
  if (from >= to || to - from > MaxDigits) return false;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// The digit check comes first because std::stoull alone would accept leading spaces, a sign or
// trailing text: "-1" would become a huge number.
std::optional<uint64_t> Decimal(const std::string& text) {
  if (!Digits(text, 0, text.size())) return std::nullopt;
  return std::stoull(text);
}

// Decimal, or hex after "$".
std::optional<uint64_t> Address(const std::string& text) {
  if (text.empty() || text[0] != '$') return Decimal(text);
  // One to eight hex digits after the "$", so the value fits in 32 bits.
  if (text.size() < 2 || text.size() > 9) return std::nullopt;
  for (size_t i = 1; i < text.size(); ++i) {
    // The cast matters: std::isxdigit is undefined for a negative char, which bytes above 127 can
    // be.
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  return std::stoull(text.substr(1), nullptr, 16);
}

// Simulated seconds as clocks: digits with an optional fraction, exact to the clock.
std::optional<uint64_t> SecondsAsClocks(const std::string& text) {
  // Works in integers to avoid rounding a floating-point value. "0.1" becomes the digits 01 and
  // the scale 10, and at 80 MHz 1 * 80,000,000 / 10 gives 8,000,000 clocks.
  const size_t dot = text.find('.');
  const size_t whole = dot == std::string::npos ? text.size() : dot;
  // Both sides of the dot need a digit, so ".5" and "5." are refused, and a second dot fails as a
  // non-digit.
  if (!Digits(text, 0, whole) || (dot != std::string::npos && !Digits(text, dot + 1, text.size())))
    return std::nullopt;
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // The two parts are joined into one number below, so the digit limit has to hold for their sum
  // as well.
  if (whole + fraction.size() > MaxDigits) return std::nullopt;
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  const uint64_t value = std::stoull(text.substr(0, whole) + fraction);
  // Eighteen digits times the clock rate exceed 64 bits, hence the 128-bit product. The division
  // rounds down to a whole clock.
  const unsigned __int128 clocks =
      static_cast<unsigned __int128>(value) * simulator::ClockHz / scale;
  // A time shorter than one clock comes out as 0 and is refused. The upper bound keeps the
  // narrowing cast exact and the result apart from NoLimit.
  if (clocks == 0 || clocks >= NoLimit) return std::nullopt;
  return static_cast<uint64_t>(clocks);
}

// "A:B" split at its colon.
bool Pair(const std::string& text, std::string& first, std::string& second) {
  // Splits at the first colon. A further one stays in second, where the number parsers refuse it.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  first = text.substr(0, colon);
  second = text.substr(colon + 1);
  return true;
}

// Returns an empty string on success, as the other option parsers here do. Without a colon p and b
// stay empty, so a single test covers bad form and bad range, and options changes only when both
// values are good.
std::string Serial(const std::string& value, SimOptions& options) {
  std::string pin, baud;
  std::optional<uint64_t> p, b;
  if (Pair(value, pin, baud)) {
    p = Decimal(pin);
    b = Decimal(baud);
  }
  if (!p || !b || *p > MaxPin || *b == 0 || *b > MaxBaud) {
    return "--serial takes PIN:BAUD, a pin from 0 to 63 and a baud rate from 1 to 40000000";
  }
  options.SerialPin = static_cast<uint32_t>(*p);
  options.Baud = static_cast<uint32_t>(*b);
  return "";
}

// Checks against the limit common to all versions, as --hardware may still follow. ParseSimOptions
// compares the end of the range with the chosen version once all options are known.
std::string Hub(const std::string& value, SimOptions& options) {
  std::string address, longs;
  std::optional<uint64_t> a, n;
  if (Pair(value, address, longs)) {
    a = Address(address);
    n = Decimal(longs);
  }
  if (!a || !n || *n == 0 || *a > simulator::MaxHubBytes || *n > simulator::MaxHubBytes / 4) {
    return "--hub takes ADDR:LONGS, an address (decimal or $hex) and a number of longs";
  }
  options.HubAddress = static_cast<uint32_t>(*a);
  options.HubLongs = static_cast<uint32_t>(*n);
  return "";
}

// An option with its value.
std::string Valued(const std::string& option, const std::string& value, SimOptions& options,
                   bool& seconds) {
  if (option == "--hardware") {
    // The length test comes first so that value[0] exists. Refusing unknown letters here is what
    // lets later code dereference FindChipVersion's result.
    if (value.size() != 1 || simulator::FindChipVersion(value[0]) == nullptr) {
      return "--hardware takes a version letter from A to F";
    }
    options.Hardware = value[0];
    return "";
  }
  if (option == "--cycles" || option == "--seconds") {
    // Either option fills Cycles, so giving the same one twice is refused too.
    if (options.Cycles) return "--cycles and --seconds exclude each other";
    seconds = option == "--seconds";
    options.Cycles = seconds ? SecondsAsClocks(value) : Decimal(value);
    if (!options.Cycles || *options.Cycles == 0 || *options.Cycles == NoLimit) {
      return seconds ? "--seconds takes a number of seconds above 0, such as 0.1"
                     : "--cycles takes a number of clocks above 0";
    }
    return "";
  }
  if (option == "--serial") return Serial(value, options);
  if (option == "--hub") return Hub(value, options);
  if (option == "--vars") {
    const std::optional<uint64_t> n = Decimal(value);
    // A variable is dumped as a long of four bytes, hence the quarter of the memory size.
    if (!n || *n == 0 || *n > simulator::MaxHubBytes / 4) return "--vars takes a number above 0";
    options.Vars = static_cast<uint32_t>(*n);
    return "";
  }
  // The one name left from TakesValue is --vcd. A name added there without a branch above would
  // have its value stored as the dump path.
  options.Vcd = value;
  return "";
}

bool TakesValue(const std::string& option) {
  for (const char* name :
       {"--hardware", "--cycles", "--seconds", "--serial", "--hub", "--vars", "--vcd"}) {
    if (option == name) return true;
  }
  return false;
}

// The served chip runs what the host downloads, with no limit and nothing dumped.
std::string ServeError(const SimOptions& options) {
  // Parsing leaves an option that was not given empty or, for Vars, 0. Since --vars 0 is refused,
  // a nonzero Vars proves that the option was used.
  if (!options.File.empty()) return "--serve takes no FILE";
  if (options.Kasm || options.Cycles || options.HubAddress || options.Vars != 0 ||
      !options.Vcd.empty()) {
    return "--serve takes only --hardware and --serial";
  }
  return "";
}

// ---- The run.

volatile std::sig_atomic_t Interrupted = 0;

// Sets a flag and nothing more, as little else is allowed in a signal handler. RunChip reads it
// between slices.
void OnInterrupt(int) {
  Interrupted = 1;
}

// What the run shows of the pins: the serial bytes of one pin on standard output as they come,
// and every change in the Value Change Dump.
class PinTrace : public simulator::PinObserver {
 public:
  // The serial pin is taken as low at first, so a high level in the first report counts as a
  // change.
  PinTrace(const SimOptions& options)
      : pin_(options.SerialPin), decoder_(options.Baud), vcd_(Vcd(options)) {}

  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) override {
    const bool level = (levels >> pin_ & 1) != 0;
    // The decoder hears only of edges on its own pin, while the dump below gets the changes of
    // every pin.
    if (level != level_) Print(decoder_.Change(clock, level));
    level_ = level;
    if (vcd_) vcd_->Change(clock, levels, driven);
  }

  // Call once after the run, with its last clock: no edge follows to bring out what the decoder
  // still holds, and the dump is closed at the same time.
  void Finish(uint64_t clock) {
    Print(decoder_.Finish(clock));
    if (vcd_) vcd_->Finish(clock);
  }

  std::string VcdText() const { return vcdText_.str(); }

 private:
  // Without a path there is no writer, and the run does not collect text that nobody reads.
  std::optional<simulator::VcdWriter> Vcd(const SimOptions& options) {
    if (options.Vcd.empty()) return std::nullopt;
    return std::make_optional<simulator::VcdWriter>(vcdText_);
  }

  static void Print(const std::string& bytes) {
    if (!bytes.empty()) {
      WriteStandardOutput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
  }

  uint32_t pin_;
  simulator::SerialDecoder decoder_;
  bool level_ = false;
  // Has to stay declared before vcd_: members are initialised in this order, and the writer is
  // constructed with this stream.
  std::ostringstream vcdText_;
  std::optional<simulator::VcdWriter> vcd_;
};

// Returns Limit both when the clocks are used up and when Ctrl+C ended the run, so an interrupted
// run is not reported as a fault.
simulator::RunEnd RunChip(simulator::Chip& chip, std::optional<uint64_t> cycles) {
  const uint64_t limit = cycles.value_or(NoLimit);
  // Cleared before the handler is installed, so that an interrupt from an earlier run does not end
  // this one.
  Interrupted = 0;
  void (*previous)(int) = std::signal(SIGINT, OnInterrupt);
  simulator::RunEnd end = simulator::RunEnd::Limit;
  while (!Interrupted && end == simulator::RunEnd::Limit && chip.Clock() < limit) {
    // Compares what is left instead of adding first, which could overflow near NoLimit. With a
    // limit of 10,000,000 the targets are 4,000,000, 8,000,000 and then the limit itself.
    const uint64_t slice = limit - chip.Clock() < SliceClocks ? limit : chip.Clock() + SliceClocks;
    end = chip.Run(slice);
  }
  // From here on Ctrl+C acts as it did before the run, also during the dumps.
  std::signal(SIGINT, previous);
  return end;
}

void PrintLine(const std::string& line) {
  WriteStandardOutput(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

void DumpHub(const simulator::Chip& chip, uint32_t address, uint32_t longs) {
  for (uint32_t i = 0; i < longs; ++i) {
    char line[32];
    // Addresses advance by 4, one long a line: from $100 the third line shows $00108.
    std::snprintf(line, sizeof line, "$%05X: $%08X\n", address + 4 * i,
                  chip.HubLong(address + 4 * i));
    PrintLine(line);
  }
}

void DumpVars(const simulator::Chip& chip, uint32_t base, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t value = chip.HubLong(base + 4 * i);
    char line[64];
    // The same 32 bits as a signed number and in hex: $FFFFFFFF is shown as -1.
    std::snprintf(line, sizeof line, "var[%u] = %d ($%08X)\n", i, static_cast<int32_t>(value),
                  value);
    PrintLine(line);
  }
}

bool WriteVcd(const std::string& path, const std::string& text) {
  const files::FileResult written =
      builder::WriteOutput(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!written.Ok) std::fprintf(stderr, "gorsalc: cannot write %s\n", written.Error.c_str());
  return written.Ok;
}

// A Brel2 program that the interpreter stopped on an error is reported as a fault.
int ReportProgramEnd(const simulator::Chip& chip) {
  // Reads the outcome from the chip's state after the run; an empty text means that there is no
  // error to report.
  const std::string error = loader::ProgramEndError(loader::ReadProgramEnd(chip));
  if (error.empty()) return ExitSuccess;
  std::fprintf(stderr, "gorsalc: %s\n", error.c_str());
  return ExitFault;
}

}  // namespace

void ReportFault(const simulator::Fault& fault) {
  std::fprintf(stderr, "%s\n", simulator::FaultText(fault).c_str());
}

// Returns the first error found, or an empty string. Rules that link several options wait until
// the loop is over, so the order of the arguments does not matter.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& options) {
  bool seconds = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--kasm") {
      options.Kasm = true;
    } else if (arg == "--serve") {
      options.Serve = true;
    } else if (TakesValue(arg) && i + 1 < args.size()) {
      if (std::string error = Valued(arg, args[++i], options, seconds); !error.empty()) {
        return error;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Also reached by an option that takes a value but stands last, as the branch above needs an
      // argument behind it.
      return "unknown or incomplete option " + arg;
    } else if (!options.File.empty()) {
      return "more than one FILE given";
    } else {
      options.File = arg;
    }
  }
  // Leaves before the checks below, which would demand a FILE.
  if (options.Serve) return ServeError(options);
  if (options.File.empty()) return "no FILE given";
  if (options.Kasm && options.Vars != 0) return "--vars needs a Brel2 program, not --kasm";
  const uint64_t hubBytes = simulator::FindChipVersion(options.Hardware)->HubBytes;
  // Added in 64 bits so that the sum cannot wrap. The range may end exactly at the top: address 16
  // with 4 longs needs 32 bytes.
  if (options.HubAddress && *options.HubAddress + uint64_t{options.HubLongs} * 4 > hubBytes) {
    return "--hub reaches beyond the hub memory of version " + std::string(1, options.Hardware);
  }
  return "";
}

// The order is fixed: ComposeApplication gets no path and works from what the build has left, and
// SimulateImage then boots what was composed.
int RunSim(const SimOptions& options) {
  BuildOptions build;
  build.Kasm = options.Kasm;
  build.File = options.File;
  if (RunBuild(build) != ExitSuccess) return ExitFailure;
  CliLoaderHost host;
  const std::optional<uint32_t> length = loader::ComposeApplication(host, options.Kasm);
  if (!length) return ExitFailure;
  return SimulateImage(options, *length);
}

// Expects the image in loader::RamImage already, with length as its size in bytes.
int SimulateImage(const SimOptions& options, uint32_t length) {
  simulator::Chip chip(*simulator::FindChipVersion(options.Hardware));
  PinTrace trace(options);
  // Set before Boot, so that the trace is in place for whatever the pins do from the start.
  chip.SetPinObserver(&trace);
  chip.Boot(loader::RamImage, length);
  const simulator::RunEnd end = RunChip(chip, options.Cycles);
  // Comes before the dumps, so that the last serial bytes are printed ahead of them and the dump
  // text is complete when it is written.
  trace.Finish(chip.Clock());

  // The dumps do not depend on how the run ended, so memory can be inspected after a fault or
  // Ctrl+C too.
  if (options.HubAddress) DumpHub(chip, *options.HubAddress, options.HubLongs);
  // The top object's variables follow its body, where the composed image ends.
  if (options.Vars != 0) DumpVars(chip, length, options.Vars);
  if (!options.Vcd.empty() && !WriteVcd(options.Vcd, trace.VcdText())) return ExitFailure;
  if (end == simulator::RunEnd::Faulted) {
    ReportFault(*chip.LastFault());
    return ExitFault;
  }
  // A KASM program runs without the interpreter, so there is no Brel2 program end to read.
  return options.Kasm ? ExitSuccess : ReportProgramEnd(chip);
}

}  // namespace cli
