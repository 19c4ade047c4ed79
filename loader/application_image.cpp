#include "loader/application_image.h"

#include <string>
#include <vector>

#include "builder/build_driver.h"
#include "builder/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "loader/ram_image.h"

namespace loader {

namespace {

using compiler::Interface;

// The interpreter's 5,024 bytes from the library folder; empty when it is missing or of another
// size, which has been shown.
std::vector<uint8_t> ReadInterpreter(LoaderHost& host) {
  const std::string path = builder::Folders.LibraryDir + InterpreterFileName;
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
  if (interpreter.size() != InterpreterSize) {
    host.ShowError("The Brel2 interpreter " + path + " must hold 5,024 bytes.");
    return {};
  }
  return interpreter;
}

// Composes the Brel2 image and writes it to the image file; the image's length.
std::optional<uint32_t> ComposeBrelImage(LoaderHost& host) {
  const std::vector<uint8_t> interpreter = ReadInterpreter(host);
  if (interpreter.empty()) return std::nullopt;
  const uint32_t length = ComposeRAMBrel(Interface.Obj, interpreter.data());
  if (!WriteApplicationImage(host, RamImageSize)) return std::nullopt;
  return length;
}

}  // namespace

bool WriteApplicationImage(LoaderHost& host, uint32_t length) {
  files::FileResult written = WriteImageFile(ImageFileName(builder::Build.CompileFileName), length);
  if (!written.Ok) host.ShowError(written.Error);
  return written.Ok;
}

std::optional<uint32_t> ComposeApplication(LoaderHost& host, bool kasm) {
  if (!kasm) return ComposeBrelImage(host);
  ComposeRAMRaw(Interface.Obj, Interface.ObjLength);
  return Interface.ObjLength;
}

}  // namespace loader
