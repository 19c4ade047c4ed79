// The RAM image that the compositions fill and the loader sends: a Brel2 program behind the
// interpreter, a KASM2 loader in its first 2,048 bytes, or a KASM2 program copied unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_io.h"

namespace loader {

constexpr uint32_t RamImageSize = 1048576;
extern uint8_t RamImage[RamImageSize];

// The Brel2 image: the interpreter at $0E80, the object body at $2220.
constexpr uint32_t InterpreterAddress = 0x0E80;
// The interpreter's first instruction, after the four longs the composition fills in.
constexpr uint32_t InterpreterEntry = InterpreterAddress + 16;
constexpr uint32_t InterpreterSize = 5024;
constexpr uint32_t ObjectAddress = 0x2220;
// The loader image: the KASM2 loader and, from byte 2,016 on, its signature.
constexpr uint32_t LoaderImageSize = 2048;

// Builds the Brel2 image of the object file obj (its first long the header, its second the body
// header, its third the first method entry) with the interpreter's 5,024 bytes, whose first four
// longs are replaced by the body's end and start, the first method's code address and 255 minus
// its frame longs. The image's first long jumps to the interpreter's entry, the only long below
// it that is not zero: the chip starts a downloaded image at its first long. Returns the image's
// length: the first address after the body (a body holds at most 8,191 units of 16 bytes, so it
// always fits).
uint32_t ComposeRAMBrel(const uint8_t* obj, const uint8_t* interpreter);
// Clears the first 2,048 bytes and copies the object's first objLength bytes; of a longer
// object, the bytes from 2,016 on give way to the signature and those from 2,048 on stay out of
// the image file.
void ComposeRAMLoader(const uint8_t* obj, uint32_t objLength);
// Clears the image and copies the object's first objLength bytes.
void ComposeRAMRaw(const uint8_t* obj, uint32_t objLength);

// The compiled file's path with its extension replaced by "BIN".
std::string ImageFileName(const std::string& compiledPath);
// Writes the first length bytes of RamImage to path.
files::FileResult WriteImageFile(const std::string& path, uint32_t length);

}  // namespace loader
