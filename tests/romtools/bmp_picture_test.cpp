// The .BMP reader: every format it takes gives the same black pixels; anything else is refused
// with its reason.
#include "romtools/bmp_picture.h"

#include <gtest/gtest.h>

#include "tests/romtools/bmp_writer.h"
#include "tests/romtools/rom_test_support.h"

namespace {

using namespace romtools_test;

constexpr uint32_t Red = 0xFF0000;
// The darkest colours that are not black, one per channel.
constexpr uint32_t Dark[] = {0x010000, 0x000100, 0x000001};

// A picture from rows of letters: B black, W white, R red, r g b the dark colours.
Pixels Picture(const std::vector<std::string>& rows) {
  Pixels pixels;
  for (const std::string& row : rows) {
    std::vector<uint32_t> colours;
    for (char c : row) {
      switch (c) {
        case 'B':
          colours.push_back(Black);
          break;
        case 'R':
          colours.push_back(Red);
          break;
        case 'r':
          colours.push_back(Dark[0]);
          break;
        case 'g':
          colours.push_back(Dark[1]);
          break;
        case 'b':
          colours.push_back(Dark[2]);
          break;
        default:
          colours.push_back(White);
          break;
      }
    }
    pixels.push_back(colours);
  }
  return pixels;
}

// The picture as rows of X for black and . for any other colour.
std::vector<std::string> BlackRows(const romtools::BmpPicture& picture) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < picture.Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < picture.Width; ++x) row += picture.IsBlack(x, y) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Five pixels wide, so that every row is padded.
const std::vector<std::string> MonoRows = {"BWWWB", "WBWBW", "BBWWW"};
const std::vector<std::string> MonoBlack = {"X...X", ".X.X.", "XX..."};
const std::vector<std::string> ColourRows = {"BWrgb", "RBWBg", "bBBWR"};
const std::vector<std::string> ColourBlack = {"X....", ".X.X.", ".XX.."};
// Black is not the first entry, so that an index is not mistaken for a colour.
const std::vector<uint32_t> ColourPalette = {White, Dark[0], Dark[1], Dark[2], Red, Black};

TEST(BmpPictureTest, EveryFormatGivesTheSameBlackPixels) {
  struct FormatCase {
    const char* Name;
    BmpFormat Format;
    bool Mono;
  };
  const FormatCase cases[] = {
      {"1 bit, bottom-up", {1, false, BmpHeader::Info, {White, Black}, 0}, true},
      {"1 bit, top-down, black first", {1, true, BmpHeader::Info, {Black, White}, 0}, true},
      {"4 bits, bottom-up, palette padding set",
       {4, false, BmpHeader::Info, ColourPalette, 0xFF},
       false},
      {"8 bits, top-down", {8, true, BmpHeader::Info, ColourPalette, 0}, false},
      {"8 bits, core header", {8, false, BmpHeader::Core, ColourPalette, 0}, false},
      {"24 bits, bottom-up", {24, false, BmpHeader::Info, {}, 0}, false},
      {"24 bits, top-down", {24, true, BmpHeader::Info, {}, 0}, false},
      {"24 bits, core header", {24, false, BmpHeader::Core, {}, 0}, false},
      {"32 bits, fourth byte set", {32, false, BmpHeader::Info, {}, 0xFF}, false},
      {"32 bits, colour masks after the header", {32, true, BmpHeader::InfoMasks, {}, 0xFF}, false},
      {"32 bits, version 4 header", {32, false, BmpHeader::V4, {}, 0xFF}, false},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Bmp(Picture(c.Mono ? MonoRows : ColourRows), c.Format);
    romtools::BmpPicture picture;
    EXPECT_EQ(romtools::DecodeBmp(std::vector<uint8_t>(file.begin(), file.end()), picture), "");
    EXPECT_EQ(BlackRows(picture), c.Mono ? MonoBlack : ColourBlack);
  }
}

// bytes with a little-endian value of size bytes written at offset.
std::string Patched(std::string bytes, size_t offset, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string Decoded(const std::string& file) {
  romtools::BmpPicture picture;
  std::string error = romtools::DecodeBmp(std::vector<uint8_t>(file.begin(), file.end()), picture);
  EXPECT_EQ(picture.Width * picture.Height, 0) << "a refused picture has no pixels";
  return error;
}

TEST(BmpPictureTest, PictureThatCannotBeReadIsRefusedWithItsReason) {
  const std::string trueColour = Bmp(Picture(ColourRows), TrueColour());
  const std::string fourBits =
      Bmp(Picture(ColourRows), {4, false, BmpHeader::Info, ColourPalette, 0});
  // Offsets in the headers: 14 header size, 18 width, 26 planes, 28 bits, 30 compression, 46
  // palette size.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a .BMP picture"},
      {"\x89PNG\r\n\x1a\n" + std::string(60, '\0'), "not a .BMP picture"},
      {Patched(trueColour, 26, 2, 2), "not a .BMP picture"},
      {Patched(trueColour, 14, 64, 4), "a .BMP header of 64 bytes is not supported"},
      {trueColour.substr(0, 30), "the .BMP picture is truncated"},
      {trueColour.substr(0, trueColour.size() - 1), "the .BMP picture is truncated"},
      {Patched(trueColour, 28, 16, 2), "16 bits per pixel are not supported"},
      {Patched(trueColour, 30, 1, 4), "compressed .BMP pictures are not supported"},
      {Patched(trueColour, 30, 3, 4), "compressed .BMP pictures are not supported"},
      {Patched(trueColour, 18, 0, 4), "a picture of 0 x 3 pixels is not supported"},
      {Patched(trueColour, 18, 40000, 4), "a picture of 40000 x 3 pixels is not supported"},
      {Patched(fourBits, 46, 4, 4),
       "a pixel's colour index lies outside the .BMP picture's palette"},
      {Patched(fourBits, 46, 300, 4).substr(0, 60), "the .BMP picture is truncated"},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(reason);
    EXPECT_EQ(Decoded(file), reason);
  }
  // However short the file is cut, the reader refuses it and reads nothing outside it.
  for (size_t length = 0; length < trueColour.size(); ++length) {
    EXPECT_NE(Decoded(trueColour.substr(0, length)), "") << length;
  }
}

TEST(BmpPictureTest, ReadingNamesTheFile) {
  const fs::path folder = fs::temp_directory_path() / ("gorsal_bmp_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "FONT_8_12.BMP").string();
  romtools::BmpPicture picture;
  EXPECT_EQ(romtools::ReadBmpPicture(path, picture).Error, path + ": No such file or directory");
  std::ofstream(path, std::ios::binary) << "BM";
  EXPECT_EQ(romtools::ReadBmpPicture(path, picture).Error, path + ": not a .BMP picture");
  const std::string file = Bmp(Picture(MonoRows), {1, false, BmpHeader::Info, {White, Black}, 0});
  std::ofstream(path, std::ios::binary) << file;
  EXPECT_TRUE(romtools::ReadBmpPicture(path, picture).Ok);
  EXPECT_EQ(BlackRows(picture), MonoBlack);
  fs::remove_all(folder);
}

}  // namespace
