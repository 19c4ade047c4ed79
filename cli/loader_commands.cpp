#include "cli/loader_commands.h"

#include <cstdio>
#include <string>

#include "loader/hardware.h"
#include "loader/serial_link.h"

namespace cli {

namespace {

constexpr int ExitHardwareError = 3;

// Message boxes become lines: information on standard output, errors on standard error. The
// progress window has no counterpart.
class CliLoaderHost : public loader::LoaderHost {
 public:
  void ShowError(const std::string& message) override {
    std::fprintf(stderr, "gorsalc: %s\n", Lines(message).c_str());
  }
  void ShowInformation(const std::string& message) override {
    std::printf("%s\n", Lines(message).c_str());
  }
  void ShowProgress(const std::string&) override {}
  void SetProgressStatus(const std::string&) override {}
  void HideProgress() override {}

 private:
  static std::string Lines(std::string text) {
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    return text;
  }
};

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
