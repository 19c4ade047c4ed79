/*
 * Writes a Pascal unit line by line through LakerString, with the bytes of InterpreterBytes as one
 * array constant. The RAM image must be composed beforehand, since the bytes are read from it
 * here.
 */
#include "romtools/interpreter_unit.h"

#include <string>

#include "romtools/hex_constant.h"
#include "romtools/laker_script.h"

namespace romtools {

namespace {

constexpr uint32_t BytesPerLine = 16;

// One line for each 16-byte block, the last one shorter when length is not a multiple of 16.
void InsertDataLines(uint32_t length) {
  const std::span<const uint8_t> bytes = InterpreterBytes(length);
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    line += HexConstant(bytes[i], 2) + ",";
    // Lines break by hub address: the first holds $E80..$E8F.
    if ((InterpreterDataStart + i) % BytesPerLine == BytesPerLine - 1) {
      LakerString(line);
      line.clear();
    }
  }
  if (!line.empty()) LakerString(line);
}

}  // namespace

void InsertInterpreterUnit(uint32_t length) {
  const std::string end = HexConstant(length, 4);
  LakerString("unit InterpreterUnit;");
  LakerString("interface");
  LakerString("const");
  LakerString("InterpreterEnd = " + end + ";");
  LakerString("InterpreterData: array [$E80.." + end + "] of byte = (");
  InsertDataLines(length);
  // Closes the list after the last byte's comma; for length $2220 this is element $2220.
  LakerString("0);");
  LakerString("implementation");
  LakerString("end.");
}

}  // namespace romtools
