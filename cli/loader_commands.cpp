#include "cli/loader_commands.h"

#include <cstdio>
#include <string>

#include "cli/cli_loader_host.h"
#include "loader/hardware.h"
#include "loader/serial_link.h"

namespace cli {

namespace {

constexpr int ExitHardwareError = 3;

}  // namespace

int RunPorts() {
  for (int32_t port = loader::ComPortMin; port <= loader::ComPortMax; port++) {
    std::string device = loader::DevicePath(port);
    std::printf("COM%d  %s\n", port, device.empty() ? "(none)" : device.c_str());
  }
  return 0;
}

int RunHardware(int port) {
  CliLoaderHost host;
  loader::SetLoaderHost(&host);
  loader::ComPort = port;
  try {
    loader::ShowHardware();
  } catch (const loader::HardwareAbort&) {
    loader::SetLoaderHost(nullptr);
    return ExitHardwareError;
  }
  loader::SetLoaderHost(nullptr);
  return 0;
}

}  // namespace cli
