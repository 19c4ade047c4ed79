// The Run menu's commands: which build each runs, which RAM image it composes, which image file
// it writes and which hardware operation follows. A failed build, a missing interpreter, an
// image file that cannot be written or a hardware error ends the command there.
#pragma once

#include <cstdint>
#include <string>

#include "builder/search_paths.h"
#include "loader/serial_link.h"

namespace ide {

// What the commands need from the window: the build, the object info window, and the loader's
// host (error and information boxes, the progress window) for the composition and the download.
class RunHost : public loader::LoaderHost {
 public:
  // The build of the top file's tree or the current file's, as a KASM2-only program or not.
  // False when it failed; the failure has been shown.
  virtual bool Compile(builder::SearchMode which, bool kasm) = 0;
  // The object info window, shown modally.
  virtual void ShowObjectInfo() = 0;
  // The Simulator window, on a fresh chip booted with the RAM image's first length bytes.
  virtual void OpenSimulator(uint32_t length, bool kasm) = 0;
  // An application has been downloaded into the chip on loader::Link.ComPort and runs there.
  virtual void ApplicationLoaded() {}
};

void RunCompile(RunHost& host);
void RunCompileBrelInfo(RunHost& host);
void RunCompileLoader(RunHost& host);
void RunCompileKasm(RunHost& host);
void RunCompileBrel(RunHost& host);
void RunCompileKasmSimulator(RunHost& host);
void RunCompileBrelSimulator(RunHost& host);
void RunCompileTop(RunHost& host);
void RunCompileTopRun(RunHost& host);
void RunCompileTopProgram(RunHost& host);
void RunCompileTopSuspend(RunHost& host);
void RunGetHardware(RunHost& host);

// The change-port item's caption, set whenever the Run menu opens.
std::string ChangePortCaption();

}  // namespace ide
