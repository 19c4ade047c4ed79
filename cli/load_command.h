// gorsalc load: builds a file, composes the application's RAM image and downloads it.
#pragma once

#include <cstdint>
#include <string>

#include "cli/monitor_command.h"

namespace cli {

struct LoadOptions {
  bool Kasm = false;  // the KASM2 application; otherwise the Brel2 application
  int Port = 1;       // the COM port the search starts from
  std::string File;
  bool Monitor = false;  // the monitor on the chip's port after the download
  uint32_t Baud = MonitorBaudDefault;
};

// Exit status: 0 success, 1 compile, build or file error, 3 hardware or port error; with Monitor
// the monitor's after a successful download.
int RunLoad(const LoadOptions& options);

}  // namespace cli
