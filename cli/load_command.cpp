#include "cli/load_command.h"

#include <cstdio>
#include <optional>

#include "cli/build_command.h"
#include "cli/cli_loader_host.h"
#include "loader/hardware.h"
#include "loader/run_commands.h"
#include "loader/serial_link.h"

namespace cli {

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitBuildError = 1;
constexpr int ExitHardwareError = 3;
constexpr int CurrentFile = 2;

// The build is gorsalc build's; errors, of files and of the hardware alike, go to standard
// error, information to standard output. There is no object info window or progress window.
class CliRunHost final : public loader::RunHost, public CliLoaderHost {
 public:
  explicit CliRunHost(const LoadOptions& options) : options_(options) {}

  bool Compile(int, uint8_t kasm) override {
    BuildOptions build;
    build.Kasm = kasm != 0;
    build.File = options_.File;
    return RunBuild(build) == ExitSuccess;
  }
  void ShowObjectInfo() override {}
  void ShowError(const std::string& message) override { CliLoaderHost::ShowError(message); }

 private:
  const LoadOptions& options_;
};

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
  CliRunHost host(options);
  const uint8_t kasm = options.Kasm ? 1 : 0;
  if (!host.Compile(CurrentFile, kasm)) return ExitBuildError;
  const std::optional<uint32_t> length = loader::ComposeApplication(host, kasm);
  if (!length.has_value()) return ExitBuildError;
  loader::SetLoaderHost(&host);
  loader::ComPort = options.Port;
  const int status = Download(*length);
  loader::SetLoaderHost(nullptr);
  return status;
}

}  // namespace cli
