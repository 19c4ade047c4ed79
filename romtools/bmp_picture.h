// A reader for uncompressed .BMP pictures of 1, 4, 8, 24 or 32 bits per pixel, stored bottom-up
// or top-down, that keeps of each pixel only whether its colour is 0 (black).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace romtools {

struct BmpPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  // Row by row from the top, 1 where the pixel is black.
  std::vector<uint8_t> Black;

  // Whether the pixel at x, y (0, 0 the top left) is black; false outside the picture.
  bool IsBlack(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
    return Black[static_cast<size_t>(y) * Width + x] != 0;
  }
};

// The pixels of a .BMP file's bytes, or the reason the bytes are not a picture this reader takes.
std::string DecodeBmp(const std::vector<uint8_t>& bytes, BmpPicture& picture);
// Reads and decodes the file; the error names the file and the reason.
files::FileResult ReadBmpPicture(const std::string& path, BmpPicture& picture);

}  // namespace romtools
