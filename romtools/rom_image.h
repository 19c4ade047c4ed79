// The mask-ROM image: composed in the RAM image (image offset = hub address) from the booter's
// object file, written as the raw "ROM" file, and read bit by bit by the exports, whose four ROM
// arrays hold image bytes 0..4,095.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_io.h"
#include "loader/ram_image.h"

namespace romtools {

constexpr const char* BooterSourceName = "ROM_Booter.brel2";
constexpr const char* BooterObjectName = "ROM_Booter.obj";
constexpr const char* RomFileName = "ROM";

// The ROM is the top of the hub address space.
constexpr uint32_t RomStart = 0xFC000;
constexpr uint32_t RomSize = 16384;
// An object file is read whole into a scratch buffer of this size, the largest object the
// compiler produces.
constexpr uint32_t ObjScratchSize = 1048576;

// The ROM arrays: four memories of 512 word lines by 16 bit columns.
constexpr int RomMemories = 4;
constexpr int RomWordLines = 512;
constexpr int RomColumns = 16;

// Clears the whole RAM image.
void InstallBackground();
// Reads the file name whole and copies its bytes offset..size-1 to the RAM image at the same
// offsets. A file that cannot be read or is larger than the scratch buffer is refused.
files::FileResult InstallObj(const std::string& name, uint32_t offset);
// The background and the booter object at 0, then the image's ROM bytes written to romPath.
files::FileResult ComposeROM(const std::string& booterObject, const std::string& romPath);

// Whether the bit column c of word line r holds a bit: column 15 never does, column 14 only on
// the first eight word lines of every sixteen.
constexpr bool HoldsBit(int r, int c) {
  return c < 14 || (c == 14 && r % 16 < 8);
}

// The bit of memory m, word line r, column c: bit r div 16 of the little-endian word at word
// index c * 64 + (r mod 16) * 4 + m of the image.
inline bool RomBit(int m, int r, int c) {
  const uint32_t at = 4 * static_cast<uint32_t>(c * 64 + (r % 16) * 4 + m);
  const int bit = r / 16;
  return (loader::RamImage[at + bit / 8] >> (bit % 8) & 1) != 0;
}

}  // namespace romtools
