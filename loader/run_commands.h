// The Run menu's commands: which build each runs, which RAM image it composes, which image file
// it writes and which hardware operation follows. A failed build, a missing interpreter, an
// image file that cannot be written or a hardware error ends the command there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace loader {

// The Brel2 interpreter's image, in the library folder.
constexpr const char* InterpreterFileName = "Brel2_Interpreter.bin";

// What the commands need from the window.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // The build: which 1 builds the top file's tree, 2 the current file's; kasm goes into
  // KasmMode. False when it failed; the failure has been shown.
  virtual bool Compile(int which, uint8_t kasm) = 0;
  // The object info window, shown modally.
  virtual void ShowObjectInfo() = 0;
  // An error box for a file error.
  virtual void ShowError(const std::string& message) = 0;
};

void RunCompile(RunHost& host);
void RunCompileLoader(RunHost& host);
void RunCompileKasm(RunHost& host);
void RunCompileBrel(RunHost& host);
void RunCompileTop(RunHost& host);
void RunCompileTopRun(RunHost& host);
void RunCompileTopProgram(RunHost& host);
void RunCompileTopSuspend(RunHost& host);
void RunGetHardware(RunHost& host);

// Composes the application just built as the load commands do: kasm 1 the KASM2 program
// unchanged, kasm 0 the Brel2 program behind the interpreter, written to its image file as well.
// The number of bytes to send, or nothing once the failure has been shown.
std::optional<uint32_t> ComposeApplication(RunHost& host, uint8_t kasm);

// The change-port item's caption, set whenever the Run menu opens.
std::string ChangePortCaption();

}  // namespace loader
