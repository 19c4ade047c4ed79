/*
 * Runs the Run menu's commands as chains that stop at the first step that fails. A build through
 * the host leaves its object in Interface, a compose step turns that object into RamImage, and
 * from there the image goes to a file, to the chip or to both. Composing reads whatever Interface
 * holds at that moment, so the build has to come first. Failures are shown where they occur, which
 * is why the commands return nothing.
 */
#include "loader/run_commands.h"

#include <vector>

#include "build/build_driver.h"
#include "build/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "loader/hardware.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"

namespace loader {

namespace {

using compiler::Interface;

constexpr int TopFile = 1;
constexpr int CurrentFile = 2;
constexpr uint8_t KasmProgram = 1;
constexpr uint8_t BrelProgram = 0;

// A hardware error has been shown (or, while probing, passed over) by the time it arrives here.
template <typename Operation>
void WithHardware(Operation operation) {
  // Only HardwareAbort ends here; any other exception passes through to the caller.
  try {
    operation();
  } catch (const HardwareAbort&) {
  }
}

// The file name is derived from build::CompileFileName at the time of the call, so the image lands
// beside the file compiled last.
bool WriteImage(RunHost& host, uint32_t length) {
  files::FileResult written = WriteImageFile(ImageFileName(build::CompileFileName), length);
  if (!written.Ok) host.ShowError(written.Error);
  return written.Ok;
}

// The interpreter's 5,024 bytes from the library folder; empty when it is missing or of another
// size, which has been shown.
std::vector<uint8_t> ReadInterpreter(RunHost& host) {
  const std::string path = build::LibraryDir + InterpreterFileName;
  std::vector<uint8_t> interpreter;
  if (!files::FileExists(path)) {
    host.ShowError("The Brel2 interpreter " + path + " is missing.");
    return {};
  }
  files::FileResult read = files::ReadWholeFile(path, interpreter);
  if (!read.Ok) {
    host.ShowError(read.Error);
    return {};
  }
  // ComposeRAMBrel takes a bare pointer without a length, so the size has to be checked here.
  if (interpreter.size() != InterpreterSize) {
    host.ShowError("The Brel2 interpreter " + path + " must hold 5,024 bytes.");
    return {};
  }
  return interpreter;
}

// Composes the Brel2 image and writes it to the image file; the image's length.
std::optional<uint32_t> ComposeBrelImage(RunHost& host) {
  const std::vector<uint8_t> interpreter = ReadInterpreter(host);
  if (interpreter.empty()) return std::nullopt;
  const uint32_t length = ComposeRAMBrel(Interface.Obj, interpreter.data());
  // The file gets the whole 1,048,576-byte image, while the returned length ends at the object
  // body and limits what is sent.
  if (!WriteImage(host, RamImageSize)) return std::nullopt;
  return length;
}

bool CompileBrelImage(RunHost& host, int which) {
  return host.Compile(which, BrelProgram) && ComposeBrelImage(host).has_value();
}

// With kasm 0 the image file is written before anything is sent, so a failed write also stops the
// download.
void CompileAndLoad(RunHost& host, uint8_t kasm) {
  if (!host.Compile(CurrentFile, kasm)) return;
  const std::optional<uint32_t> length = ComposeApplication(host, kasm);
  if (length.has_value()) WithHardware([&length] { LoadRam(*length); });
}

bool CompileLoaderImage(RunHost& host) {
  if (!host.Compile(CurrentFile, KasmProgram)) return false;
  ComposeRAMLoader(Interface.Obj, Interface.ObjLength);
  // The file is 2,048 bytes long whatever the object's length, as composing clears that range
  // first.
  return WriteImage(host, LoaderImageSize);
}

}  // namespace

void RunCompile(RunHost& host) {
  if (CompileLoaderImage(host)) host.ShowObjectInfo();
}

void RunCompileLoader(RunHost& host) {
  if (CompileLoaderImage(host)) WithHardware(LoadLoader);
}

void RunCompileKasm(RunHost& host) {
  CompileAndLoad(host, KasmProgram);
}

void RunCompileBrel(RunHost& host) {
  CompileAndLoad(host, BrelProgram);
}

void RunCompileTop(RunHost& host) {
  if (CompileBrelImage(host, TopFile)) host.ShowObjectInfo();
}

void RunCompileTopRun(RunHost& host) {
  CompileBrelImage(host, TopFile);
}

void RunCompileTopProgram(RunHost& host) {
  CompileBrelImage(host, TopFile);
}

void RunCompileTopSuspend(RunHost& host) {
  CompileBrelImage(host, TopFile);
}

void RunGetHardware(RunHost&) {
  WithHardware(ShowHardware);
}

// Any kasm other than 0 takes the KASM2 path, which cannot fail here and writes no image file.
std::optional<uint32_t> ComposeApplication(RunHost& host, uint8_t kasm) {
  if (kasm == BrelProgram) return ComposeBrelImage(host);
  ComposeRAMRaw(Interface.Obj, Interface.ObjLength);
  return Interface.ObjLength;
}

std::string ChangePortCaption() {
  return "C&hange from Port " + PortName();
}

}  // namespace loader
