/*
 * Chains each Run command from a build through an image composition to what follows: the object
 * info window, a download, the simulator or nothing more. A build leaves its object code in the
 * shared compiler::Interface, the composition turns that into the global RAM image, and the
 * download or simulation takes its bytes from there, so the steps must run in this order. The
 * build and composition steps report failure as false or an empty optional, and the command then
 * stops quietly because the error has already been shown.
 */
#include "ide/run_commands.h"

#include <optional>

#include "builder/build_driver.h"
#include "compiler/core/compiler_interface.h"
#include "loader/application_image.h"
#include "loader/hardware.h"
#include "loader/ram_image.h"

namespace ide {

namespace {

using builder::SearchCurrent;
using builder::SearchTop;
using compiler::Interface;

constexpr bool KasmProgram = true;
constexpr bool BrelProgram = false;

// A hardware error has been shown (or, while probing, passed over) by the time it arrives here.
template <typename Operation>
void WithHardware(Operation operation) {
  // Only HardwareAbort is absorbed; any other exception passes on to the caller. Whatever follows
  // the throwing call inside operation is skipped.
  try {
    operation();
  } catch (const loader::HardwareAbort&) {
  }
}

// The build and the application's RAM image: the image's length, or nothing when either failed.
std::optional<uint32_t> CompileApplication(RunHost& host, builder::SearchMode which, bool kasm) {
  if (!host.Compile(which, kasm)) return std::nullopt;
  return loader::ComposeApplication(host, kasm);
}

bool CompileBrelImage(RunHost& host, builder::SearchMode which) {
  return CompileApplication(host, which, BrelProgram).has_value();
}

void CompileAndLoad(RunHost& host, builder::SearchMode which, bool kasm) {
  const std::optional<uint32_t> length = CompileApplication(host, which, kasm);
  if (!length.has_value()) return;
  // LoadRam leaves by an exception when the hardware fails, so ApplicationLoaded is reached only
  // after the download went through.
  WithHardware([&host, &length] {
    loader::LoadRam(*length);
    host.ApplicationLoaded();
  });
}

// The image the load command would send, run in the Simulator window instead.
void CompileAndSimulate(RunHost& host, bool kasm) {
  const std::optional<uint32_t> length = CompileApplication(host, SearchCurrent, kasm);
  if (length.has_value()) host.OpenSimulator(*length, kasm);
}

bool CompileLoaderImage(RunHost& host) {
  if (!host.Compile(SearchCurrent, KasmProgram)) return false;
  loader::ComposeRAMLoader(Interface.Obj, Interface.ObjLength);
  // The file gets the fixed loader size whatever the object's length; shorter code is followed by
  // zeros.
  return loader::WriteApplicationImage(host, loader::LoaderImageSize);
}

}  // namespace

void RunCompile(RunHost& host) {
  if (CompileLoaderImage(host)) host.ShowObjectInfo();
}

void RunCompileBrelInfo(RunHost& host) {
  if (CompileBrelImage(host, SearchCurrent)) host.ShowObjectInfo();
}

void RunCompileLoader(RunHost& host) {
  if (CompileLoaderImage(host)) WithHardware(loader::LoadLoader);
}

void RunCompileKasm(RunHost& host) {
  CompileAndLoad(host, SearchCurrent, KasmProgram);
}

void RunCompileBrel(RunHost& host) {
  CompileAndLoad(host, SearchCurrent, BrelProgram);
}

void RunCompileKasmSimulator(RunHost& host) {
  CompileAndSimulate(host, KasmProgram);
}

void RunCompileBrelSimulator(RunHost& host) {
  CompileAndSimulate(host, BrelProgram);
}

void RunCompileTop(RunHost& host) {
  if (CompileBrelImage(host, SearchTop)) host.ShowObjectInfo();
}

void RunCompileTopRun(RunHost& host) {
  CompileAndLoad(host, SearchTop, BrelProgram);
}

// Ends with the image in memory and in its file: no window opens and no hardware is touched.
void RunCompileTopProgram(RunHost& host) {
  CompileBrelImage(host, SearchTop);
}

void RunCompileTopSuspend(RunHost& host) {
  CompileBrelImage(host, SearchTop);
}

void RunGetHardware(RunHost&) {
  WithHardware(loader::ShowHardware);
}

std::string ChangePortCaption() {
  return "C&hange from Port " + loader::PortName();
}

}  // namespace ide
