// The applications the load commands send: the program just built, composed into the RAM image
// (a KASM2 program as it is, a Brel2 program behind the interpreter) and written to its image
// file beside the source.
#pragma once

#include <cstdint>
#include <optional>

#include "loader/serial_link.h"

namespace loader {

// The Brel2 interpreter's image, in the library folder.
constexpr const char* InterpreterFileName = "Brel2_Interpreter.bin";

// Composes the application in the interface block: kasm true the KASM2 program unchanged,
// false the Brel2 program behind the interpreter, written to its image file as well. The number
// of bytes to send, or nothing once the failure has been shown through host.
std::optional<uint32_t> ComposeApplication(LoaderHost& host, bool kasm);

// Writes the first length bytes of the RAM image to the image file of the file just built; a
// failure is shown through host.
bool WriteApplicationImage(LoaderHost& host, uint32_t length);

}  // namespace loader
