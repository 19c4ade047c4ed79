// gorsalc sim: builds a file, composes its RAM image as load does and runs it on the simulated
// chip, printing the serial output of a pin as it arrives, then the dumps asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simulator {
struct Fault;
}

namespace cli {

struct SimOptions {
  bool Kasm = false;
  char Hardware = 'F';
  std::optional<uint64_t> Cycles;  // the run's limit in clocks; none: until every cog stops
  uint32_t SerialPin = 62;
  uint32_t Baud = 115200;
  std::optional<uint32_t> HubAddress;
  uint32_t HubLongs = 0;
  uint32_t Vars = 0;
  std::string Vcd;  // empty: no dump
  std::string File;
  bool Serve = false;  // the chip on a pseudo-terminal instead of a run of FILE
};

// Reads the arguments after "sim" into options; returns the usage error's message, or an empty
// text when they are right.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& options);

// Exit status: 0 the run ended (every cog stopped, the limit, or Ctrl+C), 1 compile, build or
// file error, 4 the chip faulted or the interpreter stopped the Brel2 program on an error (an
// abort no trap caught among them), which is reported on standard error.
int RunSim(const SimOptions& options);

// The run of the image composed in the RAM image, whose first length bytes the chip boots (for
// a Brel2 image, the top object's variables start there), with RunSim's outputs and statuses.
int SimulateImage(const SimOptions& options, uint32_t length);

// Prints the fault line on standard error.
void ReportFault(const simulator::Fault& fault);

}  // namespace cli
