/*
 * Views the RAM image from $E80 on and writes it out.
 */
#include "romtools/interpreter_image.h"

namespace romtools {

std::span<const uint8_t> InterpreterBytes(uint32_t length) {
  // Nothing is copied; a length below InterpreterDataStart would wrap to a huge size.
  return {loader::RamImage + InterpreterDataStart, length - InterpreterDataStart};
}

files::FileResult WriteInterpreterImage(const std::string& path) {
  const std::span<const uint8_t> bytes = InterpreterBytes(InterpreterImageEnd);
  return files::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace romtools
