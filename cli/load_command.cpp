#include "cli/load_command.h"

#include <cstdio>
#include <optional>

#include "cli/build_command.h"
#include "cli/cli_loader_host.h"
#include "cli/exit_status.h"
#include "loader/application_image.h"
#include "loader/hardware.h"
#include "loader/serial_link.h"

namespace cli {

namespace {

// The build is gorsalc build's; errors, of files and of the hardware alike, go to standard
// error, information to standard output.
bool Compile(const LoadOptions& options) {
  BuildOptions build;
  build.Kasm = options.Kasm;
  build.File = options.File;
  return RunBuild(build) == ExitSuccess;
}

int Download(uint32_t length) {
  try {
    loader::LoadRam(length);
  } catch (const loader::HardwareAbort&) {
    return ExitHardwareError;
  }
  return ExitSuccess;
}

}  // namespace

int RunLoad(const LoadOptions& options) {
  CliLoaderHost host;
  if (!Compile(options)) return ExitFailure;
  const std::optional<uint32_t> length = loader::ComposeApplication(host, options.Kasm);
  if (!length.has_value()) return ExitFailure;
  loader::LoaderHostScope scope(host);
  loader::Link.ComPort = options.Port;
  const int status = Download(*length);
  if (status != ExitSuccess || !options.Monitor) return status;
  return RunMonitor({loader::Link.ComPort, options.Baud});
}

}  // namespace cli
