/*
 * Lays out the one global RAM image that is downloaded, simulated or written to a file. Each
 * compose function zeroes the area it needs and copies a built object in, so composing must come
 * before WriteImageFile saves the bytes or the loader sends them.
 */
#include "loader/ram_image.h"

#include <algorithm>
#include <cstring>

namespace loader {

uint8_t RamImage[RamImageSize];

namespace {

constexpr uint32_t HeaderSize = 4;
constexpr uint32_t FirstMethodOffset = 8;
constexpr uint32_t MethodAddressMask = 0x1FFFF;
constexpr uint32_t FrameLongsShift = 24;
constexpr uint32_t FrameLongsLimit = 255;
constexpr uint32_t SizeUnit = 16;
// JMP #\address: condition always, opcode %1101100, absolute (R = 0), the address in bits 19-0.
constexpr uint32_t AbsoluteJump = 0xFD800000;

uint32_t ReadLong(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLong(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// CodeSize16 x 16: bits 16-28 of the object file header.
uint32_t BodyLength(const uint8_t* obj) {
  // A header long of 0x00120000 gives 18 units, or 288 bytes; the 13-bit field tops out at 131,056
  // bytes.
  return (ReadLong(obj) >> 16 & 0x1FFF) * SizeUnit;
}

}  // namespace

uint32_t ComposeRAMBrel(const uint8_t* obj, const uint8_t* interpreter) {
  const uint32_t bodyLength = BodyLength(obj);
  const uint32_t firstMethod = ReadLong(obj + FirstMethodOffset);
  std::memset(RamImage, 0, RamImageSize);
  WriteLong(RamImage, AbsoluteJump | InterpreterEntry);
  std::memcpy(RamImage + InterpreterAddress, interpreter, InterpreterSize);
  const uint32_t bodyEnd = ObjectAddress + bodyLength;
  // These four longs overwrite the start of the interpreter just copied, so they must come after
  // that memcpy.
  WriteLong(RamImage + InterpreterAddress, bodyEnd);
  WriteLong(RamImage + InterpreterAddress + 4, ObjectAddress);
  // The first method's long packs an address in its low 17 bits and a count in its top 8:
  // 0x03000040 gives ObjectAddress + 0x40 here and 255 - 3 = 252 in the next long.
  WriteLong(RamImage + InterpreterAddress + 8, ObjectAddress + (firstMethod & MethodAddressMask));
  WriteLong(RamImage + InterpreterAddress + 12, FrameLongsLimit - (firstMethod >> FrameLongsShift));
  std::memcpy(RamImage + ObjectAddress, obj + HeaderSize, bodyLength);
  return bodyEnd;
}

void ComposeRAMLoader(const uint8_t* obj, uint32_t objLength) {
  std::memset(RamImage, 0, LoaderImageSize);
  std::memcpy(RamImage, obj, std::min(objLength, RamImageSize));
}

void ComposeRAMRaw(const uint8_t* obj, uint32_t objLength) {
  // Clearing the whole buffer keeps the remains of a longer earlier program from following a
  // shorter one.
  std::memset(RamImage, 0, RamImageSize);
  std::memcpy(RamImage, obj, std::min(objLength, RamImageSize));
}

std::string ImageFileName(const std::string& compiledPath) {
  return files::ChangeFileExt(compiledPath, "BIN");
}

// length counts from the start of RamImage and must not exceed RamImageSize.
files::FileResult WriteImageFile(const std::string& path, uint32_t length) {
  return files::WriteWholeFile(path, RamImage, length);
}

}  // namespace loader
