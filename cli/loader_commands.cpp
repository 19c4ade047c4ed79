/*
 * Runs the loader's port listing and hardware search from the command line, turning the outcome
 * into an exit status.
 */
#include "cli/loader_commands.h"

#include <cstdio>
#include <string>

#include "cli/cli_loader_host.h"
#include "cli/exit_status.h"
#include "loader/hardware.h"
#include "loader/serial_link.h"

namespace cli {

int RunPorts() {
  for (int32_t port = loader::ComPortMin; port <= loader::ComPortMax; port++) {
    std::string device = loader::DevicePath(port);
    std::printf("COM%d  %s\n", port, device.empty() ? "(none)" : device.c_str());
  }
  return ExitSuccess;
}

int RunHardware(int port) {
  CliLoaderHost host;
  loader::LoaderHostScope scope(host);
  // The search starts from this port, so it is set before ShowHardware. A HardwareAbort thrown
  // there becomes ExitHardwareError.
  loader::Link.ComPort = port;
  try {
    loader::ShowHardware();
  } catch (const loader::HardwareAbort&) {
    return ExitHardwareError;
  }
  return ExitSuccess;
}

}  // namespace cli
