// The interpreter's bytes as the RAM composer takes them: the RAM image's bytes from hub address
// $E80 on, after Compose Interpreter has composed the compiled interpreter there. The Pascal unit
// lists them; the interpreter's image file holds the 5,024 of an interpreter that ends at $2220.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "files/file_io.h"
#include "loader/ram_image.h"

namespace romtools {

constexpr uint32_t InterpreterDataStart = loader::InterpreterAddress;
// Where an interpreter the RAM composer can place ends: its image is $0E80..$221F.
constexpr uint32_t InterpreterImageEnd = loader::InterpreterAddress + loader::InterpreterSize;

// The RAM image's bytes from $E80 up to length (at least $E80).
std::span<const uint8_t> InterpreterBytes(uint32_t length);

// Writes the RAM image's bytes $0E80..$221F to path.
files::FileResult WriteInterpreterImage(const std::string& path);

}  // namespace romtools
