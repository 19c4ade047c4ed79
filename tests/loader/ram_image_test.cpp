#include "loader/ram_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace loader {
namespace {

namespace fs = std::filesystem;

// Hex digits in pairs; spaces group them.
std::vector<uint8_t> Bytes(std::string hex) {
  std::erase(hex, ' ');
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<uint8_t> Image(uint32_t from, uint32_t to) {
  return std::vector<uint8_t>(RamImage + from, RamImage + to);
}

// An interpreter whose every byte differs from its neighbours and from zero.
std::vector<uint8_t> Interpreter() {
  std::vector<uint8_t> interpreter(InterpreterSize);
  for (uint32_t i = 0; i < InterpreterSize; ++i) interpreter[i] = static_cast<uint8_t>(i % 251 + 1);
  return interpreter;
}

void Dirty() {
  std::memset(RamImage, 0xEE, RamImageSize);
}

bool AllZero(uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; ++i) {
    if (RamImage[i] != 0) return false;
  }
  return true;
}

// A Brel2 object file with a 64-byte body: header (2 variable units, 4 code units), body header,
// first method entry $06000010, then the method's bytes; its checksum and "MAIN" with no
// parameters follow the body and stay out of the image.
const std::vector<uint8_t> BrelObject = Bytes(
    "02000400"
    "04000200 10000006 AABBCCDD 01020304"
    "11121314 15161718 191A1B1C 1D1E1F20"
    "21222324 25262728 292A2B2C 2D2E2F30"
    "31323334 35363738 393A3B3C 3D3E3F40"
    "7F 4D41494E00");

TEST(RamImageTest, BrelImagePlacesInterpreterAndBody) {
  const std::vector<uint8_t> interpreter = Interpreter();
  Dirty();
  EXPECT_EQ(ComposeRAMBrel(BrelObject.data(), interpreter.data()), 0x2260u);

  // The first long is JMP #\$0E90, the interpreter's entry; the rest below it is zero.
  EXPECT_EQ(Image(0, 4), Bytes("900E80FD"));
  EXPECT_TRUE(AllZero(4, 0x0E80));
  EXPECT_EQ(Image(0x0E80, 0x0E90), Bytes("60220000 20220000 30220000 F9000000"));
  EXPECT_EQ(Image(0x0E90, 0x2220),
            std::vector<uint8_t>(interpreter.begin() + 16, interpreter.end()));
  EXPECT_EQ(Image(0x2220, 0x2260),
            std::vector<uint8_t>(BrelObject.begin() + 4, BrelObject.begin() + 68));
  EXPECT_TRUE(AllZero(0x2260, RamImageSize));
}

// The four longs that replace the interpreter's first four, for a body length and a first method
// entry: the address bits above 16 and the frame bits below 24 of the entry play no part.
TEST(RamImageTest, BrelImageHeaderLongs) {
  struct Case {
    const char* Name;
    std::string Header;       // the object file header
    std::string FirstMethod;  // the first method entry
    std::string Longs;        // $0E80..$0E8F
  };
  const std::vector<Case> cases = {
      {"smallest body", "00000200", "08000000", "40220000 20220000 28220000 FF000000"},
      {"high address bits dropped", "00000400", "FFFF03FF", "60220000 20220000 1F220200 00000000"},
      {"variable units ignored", "FF1F0100", "0C000001", "30220000 20220000 2C220000 FE000000"},
      {"large body", "00001000", "10000080", "20230000 20220000 30220000 7F000000"},
  };
  const std::vector<uint8_t> interpreter = Interpreter();
  std::vector<uint8_t> object(4 + 0x100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> header = Bytes(c.Header);
    const std::vector<uint8_t> method = Bytes(c.FirstMethod);
    std::copy(header.begin(), header.end(), object.begin());
    std::copy(method.begin(), method.end(), object.begin() + 8);
    ComposeRAMBrel(object.data(), interpreter.data());
    EXPECT_EQ(Image(0x0E80, 0x0E90), Bytes(c.Longs));
  }
}

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ram_image_test_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<uint8_t> Written(uint32_t length) {
    const fs::path path = folder_ / "image.BIN";
    EXPECT_TRUE(WriteImageFile(path.string(), length).Ok);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(files::ReadWholeFile(path.string(), bytes).Ok);
    return bytes;
  }

  fs::path folder_;
};

// The loader file is always 2,048 bytes: the object, then zeros.
TEST_F(ImageFileTest, LoaderImageIsTwoKilobytes) {
  std::vector<uint8_t> object(100);
  for (size_t i = 0; i < object.size(); ++i) object[i] = static_cast<uint8_t>(0x80 + i);
  Dirty();
  ComposeRAMLoader(object.data(), object.size());
  const std::vector<uint8_t> file = Written(LoaderImageSize);
  ASSERT_EQ(file.size(), 2048u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 100), object);
  EXPECT_TRUE(AllZero(100, LoaderImageSize));
  EXPECT_EQ(RamImage[LoaderImageSize], 0xEE) << "only the first 2,048 bytes are cleared";
}

// A loader longer than the file: all of it goes into the image, the file takes 2,048 bytes.
TEST_F(ImageFileTest, LongLoaderIsCutInTheFile) {
  std::vector<uint8_t> object(2100);
  for (size_t i = 0; i < object.size(); ++i) object[i] = static_cast<uint8_t>(i % 253 + 1);
  ComposeRAMLoader(object.data(), object.size());
  EXPECT_EQ(Image(0, 2100), object);
  EXPECT_EQ(Written(LoaderImageSize), std::vector<uint8_t>(object.begin(), object.begin() + 2048));
}

TEST(RamImageTest, RawImageIsTheObjectAlone) {
  const std::vector<uint8_t> object = Bytes("5F7064FD 1FC864FD F4FF9FFD");
  Dirty();
  ComposeRAMRaw(object.data(), object.size());
  EXPECT_EQ(Image(0, 12), object);
  EXPECT_TRUE(AllZero(12, RamImageSize));
}

TEST(RamImageTest, ImageFileNames) {
  struct Case {
    const char* Compiled;
    const char* Image;
  };
  const std::vector<Case> cases = {
      {"/work/blink.brel2", "/work/blink.BIN"},
      {"/work/blink", "/work/blink.BIN"},
      {"/work/v1.2/blink", "/work/v1.2/blink.BIN"},
      {"/work/blink.old.brel2", "/work/blink.old.BIN"},
      {"blink.brel2", "blink.BIN"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageFileName(c.Compiled), c.Image) << c.Compiled;
}

}  // namespace
}  // namespace loader
