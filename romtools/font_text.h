// The data text of an 8 x 12 pixel character set drawn in a picture: 128 glyphs in a grid of 32
// by 4 cells of 9 x 13 pixels, each glyph at its cell's pixels 1..8 by 1..12, written as three
// blocks of longs (the glyphs' top, middle and bottom four rows).
#pragma once

#include "romtools/bmp_picture.h"

namespace romtools {

constexpr const char* FontPictureName = "FONT_8_12.BMP";
constexpr int FontPictureWidth = 288;  // 32 cells of 9 pixels
constexpr int FontPictureHeight = 52;  // 4 cells of 13 pixels

// Inserts the text at the editor's cursor; the picture is at least FontPictureWidth by
// FontPictureHeight pixels.
void InsertFontText(const BmpPicture& picture);

}  // namespace romtools
