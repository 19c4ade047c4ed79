// Writes .BMP pictures in the formats the font picture may come in, for the reader's tests and
// the font fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace romtools_test {

// A picture as rows of colours 0x00RRGGBB, top row first.
using Pixels = std::vector<std::vector<uint32_t>>;

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;

enum class BmpHeader { Core, Info, InfoMasks, V4 };

struct BmpFormat {
  uint16_t Bits;
  bool TopDown;
  BmpHeader Header;
  std::vector<uint32_t> Palette;  // for 1, 4 and 8 bits: the colours, 0x00RRGGBB
  uint8_t Padding;                // the fourth byte of 32-bit pixels and of palette entries
};

inline void PutU16(std::string& bytes, uint32_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8 & 0xFF);
}

inline void PutU32(std::string& bytes, uint32_t value) {
  PutU16(bytes, value & 0xFFFF);
  PutU16(bytes, value >> 16);
}

inline void PutColour(std::string& bytes, uint32_t colour, int size, uint8_t padding) {
  bytes += static_cast<char>(colour & 0xFF);
  bytes += static_cast<char>(colour >> 8 & 0xFF);
  bytes += static_cast<char>(colour >> 16 & 0xFF);
  if (size == 4) bytes += static_cast<char>(padding);
}

inline uint32_t PaletteIndex(const BmpFormat& format, uint32_t colour) {
  for (size_t i = 0; i < format.Palette.size(); ++i) {
    if (format.Palette[i] == colour) return static_cast<uint32_t>(i);
  }
  ADD_FAILURE() << "colour " << colour << " is not in the palette";
  return 0;
}

inline std::string BmpRow(const std::vector<uint32_t>& row, const BmpFormat& format) {
  std::string bytes;
  if (format.Bits >= 24) {
    for (uint32_t colour : row) PutColour(bytes, colour, format.Bits / 8, format.Padding);
  } else {
    const int perByte = 8 / format.Bits;
    for (size_t x = 0; x < row.size(); x += perByte) {
      uint32_t packed = 0;
      for (int i = 0; i < perByte; ++i) {
        uint32_t index = x + i < row.size() ? PaletteIndex(format, row[x + i]) : 0;
        packed |= index << (8 - format.Bits * (i + 1));
      }
      bytes += static_cast<char>(packed);
    }
  }
  while (bytes.size() % 4 != 0) bytes += '\0';
  return bytes;
}

// The picture as a .BMP file in the format.
inline std::string Bmp(const Pixels& pixels, const BmpFormat& format) {
  const uint32_t width = static_cast<uint32_t>(pixels[0].size());
  const uint32_t height = static_cast<uint32_t>(pixels.size());
  const bool core = format.Header == BmpHeader::Core;
  const uint32_t headerSize = core ? 12 : format.Header == BmpHeader::V4 ? 108 : 40;
  const bool masks = format.Header == BmpHeader::InfoMasks || format.Header == BmpHeader::V4;
  const int entrySize = core ? 3 : 4;
  std::string info;
  PutU32(info, headerSize);
  if (core) {
    PutU16(info, width);
    PutU16(info, height);
  } else {
    PutU32(info, width);
    PutU32(info, format.TopDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
  }
  PutU16(info, 1);
  PutU16(info, format.Bits);
  if (!core) {
    PutU32(info, masks ? 3 : 0);
    for (int i = 0; i < 3; ++i) PutU32(info, 0);  // image size, resolution
    PutU32(info, static_cast<uint32_t>(format.Palette.size()));
    PutU32(info, 0);
  }
  if (masks) {
    PutU32(info, 0x00FF0000);
    PutU32(info, 0x0000FF00);
    PutU32(info, 0x000000FF);
  }
  if (format.Header == BmpHeader::V4) {
    PutU32(info, 0xFF000000);
    while (info.size() < headerSize) info += '\0';
  }
  for (uint32_t colour : format.Palette) PutColour(info, colour, entrySize, format.Padding);
  // A core header has no palette size: its palette always has all 2^bits entries.
  if (core && format.Bits <= 8) {
    for (size_t i = format.Palette.size(); i < (1u << format.Bits); ++i) {
      PutColour(info, White, entrySize, format.Padding);
    }
  }
  std::string rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows += BmpRow(pixels[format.TopDown ? y : height - 1 - y], format);
  }
  std::string file = "BM";
  PutU32(file, static_cast<uint32_t>(14 + info.size() + rows.size()));
  PutU32(file, 0);
  PutU32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + rows;
}

// The font grid's size, all white.
inline Pixels WhiteFontPicture() {
  return Pixels(52, std::vector<uint32_t>(288, White));
}

inline BmpFormat TrueColour() {
  return {24, false, BmpHeader::Info, {}, 0};
}

}  // namespace romtools_test
