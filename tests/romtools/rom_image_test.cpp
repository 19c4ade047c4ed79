// Placing an object file in the RAM image, the raw "ROM" file composed from it, and the bit
// addressing of the four ROM arrays.
#include "romtools/rom_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/romtools/rom_test_support.h"

namespace {

using loader::RamImage;
using romtools_test::FromHex;
namespace fs = std::filesystem;

using RomImageTest = romtools_test::RomToolsTest;

// The range is half-open: to itself is left out and the result has exactly to - from bytes.
// Passing the length keeps zero bytes, where building the string from the pointer alone would stop
// at the first one.
std::string Image(uint32_t from, uint32_t to) {
  return std::string(reinterpret_cast<const char*>(RamImage + from), to - from);
}

// The 16,384 ROM bytes: zero but for bytes at an offset.
std::string Rom(uint32_t offset, const std::string& bytes) {
  std::string rom(romtools::RomSize, '\0');
  // The result keeps the ROM's length only while offset + bytes.size() stays within RomSize; a
  // longer replacement would make the string grow.
  rom.replace(offset, bytes.size(), bytes);
  return rom;
}

// The offset counts in the file and in the image alike: file byte i lands at RamImage[i], and
// bytes below the offset are skipped. With offset 2, 01 and 02 are not copied and 03 goes to
// address 2.
TEST_F(RomImageTest, InstallObjCopiesTheBytesFromTheOffsetOn) {
  std::memset(RamImage, 0xEE, 16);
  Write("part.obj", FromHex("01 02 03 04 05"));
  ASSERT_TRUE(romtools::InstallObj(Path("part.obj"), 2).Ok);
  EXPECT_EQ(Image(0, 8), FromHex("EE EE 03 04 05 EE EE EE"));
}

TEST_F(RomImageTest, ComposeRomWritesTheTopOfTheImage) {
  struct ComposeCase {
    const char* Name;
    std::string Object;
    std::string Rom;
  };
  // The ROM is the image's top 16,384 bytes, so $FC000 is ROM offset 0 and $FFFFC is ROM offset
  // $3FFC. Marking both ends shows that neither is cut off.
  std::string full(romtools::ObjScratchSize, '\0');
  full.replace(0xFC000, 2, FromHex("12 34"));
  full.replace(0xFFFFC, 4, FromHex("DE AD BE EF"));
  const ComposeCase cases[] = {
      {"an object of 2,000 bytes lies below the ROM", std::string(2000, '\xA5'), Rom(0, "")},
      {"an object placed from $FC000 fills the ROM from its first byte",
       std::string(0xFC000, '\x55') + FromHex("5F 70 64 FD F8 FF 9F FD"),
       Rom(0, FromHex("5F 70 64 FD F8 FF 9F FD"))},
      {"an object as large as the scratch buffer reaches the ROM's last byte", full,
       Rom(0, FromHex("12 34")).replace(0x3FFC, 4, FromHex("DE AD BE EF"))},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Refilled for each case, so that bytes ComposeROM fails to clear show up as $EE instead of
    // passing for its zero background.
    std::memset(RamImage, 0xEE, loader::RamImageSize);
    Write("ROM_Booter.obj", c.Object);
    files::FileResult composed = romtools::ComposeROM(Path("ROM_Booter.obj"), Path("ROM"));
    ASSERT_TRUE(composed.Ok) << composed.Error;
    EXPECT_EQ(Read("ROM"), c.Rom);
    EXPECT_EQ(Image(0, 16), c.Object.substr(0, 16));
    EXPECT_EQ(Image(c.Object.size() - 4, c.Object.size()), c.Object.substr(c.Object.size() - 4));
    // The background: zero wherever the object does not reach.
    EXPECT_EQ(Image(c.Object.size(), loader::RamImageSize),
              std::string(loader::RamImageSize - c.Object.size(), '\0'));
  }
}

TEST_F(RomImageTest, ObjectThatCannotBePlacedLeavesTheRomFileAlone) {
  struct RefusedCase {
    const char* Name;
    bool Present;
    size_t Size;
    std::string Error;
  };
  const std::string object = Path("ROM_Booter.obj");
  const RefusedCase cases[] = {
      {"missing", false, 0, object + ": No such file or directory"},
      {"one byte larger than the scratch buffer", true, romtools::ObjScratchSize + 1,
       object + " is larger than 1,048,576 bytes."},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(object);
    if (c.Present) Write("ROM_Booter.obj", std::string(c.Size, '\x11'));
    // The old content shows that a refused object is found out before the ROM file is opened for
    // writing, which would empty it.
    Write("ROM", "old");
    files::FileResult composed = romtools::ComposeROM(object, Path("ROM"));
    EXPECT_FALSE(composed.Ok);
    EXPECT_EQ(composed.Error, c.Error);
    EXPECT_EQ(Read("ROM"), "old");
  }
}

// Each position reads its own bit: bit r div 16 of long c * 64 + (r mod 16) * 4 + m.
TEST_F(RomImageTest, EachRomBitLiesInItsOwnLong) {
  // For {1, 17, 2} the long is 2 * 64 + 1 * 4 + 1 = 133, which starts at byte 532, and 17 div 16
  // picks bit 1, mask $02. Longs are little-endian: bit 31 of long 895 is the top bit of byte
  // 3583.
  struct BitCase {
    int M, R, C;
    uint32_t Byte;
    uint8_t Mask;
  };
  const BitCase cases[] = {
      {0, 0, 0, 0, 0x01},       {1, 17, 2, 532, 0x02},   {2, 40, 14, 3720, 0x04},
      {3, 511, 13, 3583, 0x80}, {0, 264, 7, 1922, 0x01},
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.M) + " " + std::to_string(c.R) + " " + std::to_string(c.C));
    std::memset(RamImage, 0, 4096);
    RamImage[c.Byte] = c.Mask;
    for (int m = 0; m < romtools::RomMemories; ++m) {
      for (int r = 0; r < romtools::RomWordLines; ++r) {
        for (int col = 0; col < romtools::RomColumns; ++col) {
          // With a single bit set in the 4,096 bytes, every other position must read clear, so two
          // positions sharing one bit would fail here.
          ASSERT_EQ(romtools::RomBit(m, r, col), m == c.M && r == c.R && col == c.C)
              << m << " " << r << " " << col;
        }
      }
    }
  }
}

}  // namespace
