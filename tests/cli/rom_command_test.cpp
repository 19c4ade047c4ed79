// gorsalc rom, run as a user would from a working folder: the files each tool writes, its
// errors and its usage; and the interpreter image the build writes into the library folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "files/source_text.h"
#include "tests/cli/gorsalc_outcome.h"
#include "tests/compiler/compile_support.h"

namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using cli_test::ReadText;

// A white picture of the font grid, 288 x 52 pixels of 24 bits, bottom-up.
std::string WhiteFontPicture() {
  // 288 pixels of 3 bytes make 864 bytes, already a multiple of four, so the rows need no padding.
  // The pixels start after a 14-byte file header and a 40-byte picture header, hence 54.
  constexpr uint32_t RowBytes = 288 * 3, Rows = 52, PixelsAt = 54;
  // BMP numbers are little-endian. The cast keeps the low eight bits, so 288, or $120, becomes the
  // bytes 20 01 00 00.
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The two letters, six numbers of four bytes, the plane and bit counts and 24 zero bytes add up
  // to the 54 bytes of PixelsAt. The literal with zero bytes in it needs its explicit length, or
  // the string would end at the first one.
  std::string file = "BM" + u32(PixelsAt + RowBytes * Rows) + u32(0) + u32(PixelsAt) + u32(40) +
                     u32(288) + u32(Rows) + std::string("\x01\x00\x18\x00", 4) +
                     std::string(24, '\0');
  return file + std::string(RowBytes * Rows, '\xFF');
}

constexpr const char* HighBooter =
    "DAT\r\n        ORGH    $FC000\r\n        ORG\r\nstart   DRVNOT  #56\r\n"
    "        JMP     #start\r\n";
// The first eight bytes are the two instructions as little-endian longs, $FD64705F and $FD9FFFF8;
// the second jumps back by 8 bytes to start. With 16,376 zero bytes they make the 16,384 bytes of
// a ROM file.
const std::string HighRom =
    std::string("\x5F\x70\x64\xFD\xF8\xFF\x9F\xFD", 8) + std::string(16376, '\0');

class RomCommandTest : public ::testing::Test {
 protected:
  // The process number keeps test programs that run at the same time apart, and the removal clears
  // what an earlier process of that number left. Sources go to src/ and commands run in work/, so
  // a test can tell a file written beside its source from one written into the working folder.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gorsalc_rom_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "src");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The folder part of name must exist already. The temporary stream closes at the end of its
  // statement, so the file is complete before a command reads it.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // gorsalc (or the program at program) run in the folder work/.
  Outcome Gorsalc(const std::string& arguments, const std::string& program = GORSALC_PATH) {
    std::string err = (dir_ / "stderr").string();
    // The shell splits the arguments, so a test can pass an empty one as ''. A pipe from popen
    // carries standard output alone, so standard error goes to a file outside work/ and is read
    // back after the program ends.
    std::string command =
        "cd '" + (dir_ / "work").string() + "' && '" + program + "' " + arguments + " 2>" + err;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    // Reading up to the end of the pipe before pclose keeps a program with much output from
    // blocking on a full pipe.
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    int status = pclose(pipe);
    return {WEXITSTATUS(status), out, ReadText(err)};
  }

  fs::path dir_;
};

TEST_F(RomCommandTest, ComposeBuildsTheBooterGivenOrTheLibrarysOwn) {
  auto booter = Write("src/boot.brel2", HighBooter);
  Outcome run = Gorsalc("rom compose " + booter.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing 16 KB of binary data.
  EXPECT_TRUE(ReadText(dir_ / "work/ROM") == HighRom);
  EXPECT_TRUE(fs::exists(dir_ / "src/boot.obj"));

  // A copy of gorsalc has its own library folder.
  fs::create_directories(dir_ / "bin");
  fs::copy_file(GORSALC_PATH, dir_ / "bin/gorsalc");
  const std::string copy = (dir_ / "bin/gorsalc").string();
  // The ROM of the first run has to go, or the check that the failed run writes none would find
  // it.
  fs::remove(dir_ / "work/ROM");
  run = Gorsalc("rom compose", copy);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "gorsalc: " + (dir_ / "bin/ROM_Booter.brel2").string() +
                         ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "work/ROM"));
  Write("bin/ROM_Booter.brel2", HighBooter);
  run = Gorsalc("rom compose", copy);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(ReadText(dir_ / "work/ROM") == HighRom);
  EXPECT_TRUE(fs::exists(dir_ / "bin/ROM_Booter.obj"));
}

TEST_F(RomCommandTest, CompileErrorIsTheBuildsDiagnostic) {
  auto booter = Write("src/bad.brel2", "DAT\r\n  JMP #nowhere\r\n");
  Outcome run = Gorsalc("rom compose " + booter.string());
  EXPECT_EQ(run.Status, 1);
  // Columns count from 1: two spaces, JMP, a space and # fill columns 1 to 7, so nowhere starts at
  // 8. The marker line has seven spaces and then seven characters, the length of the symbol.
  EXPECT_EQ(run.Err,
            booter.string() + ":2:8: error: Undefined symbol.\n  JMP #nowhere\n       ^~~~~~~\n");
  EXPECT_FALSE(fs::exists(dir_ / "work/ROM"));
  run = Gorsalc("rom interpreter " + booter.string());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            booter.string() + ":2:8: error: Undefined symbol.\n  JMP #nowhere\n       ^~~~~~~\n");
  EXPECT_FALSE(fs::exists(dir_ / "work/InterpreterUnit.pas"));
}

TEST_F(RomCommandTest, TextAndLakerMapTheBooterObjectOfTheWorkingFolder) {
  Outcome run = Gorsalc("rom text");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "gorsalc: " + (dir_ / "work/ROM_Booter.obj").string() +
                         ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "work/ROMCODE.TXT"));

  // Every bit of memory 0 set, every other clear.
  std::string object;
  // 1,024 longs make a 4,096-byte object. Longs 0, 4, 8 and so on belong to memory 0, so a mix-up
  // of the four memories would show in the map and in the scripts.
  for (int w = 0; w < 1024; ++w) object += std::string(4, w % 4 == 0 ? '\xFF' : '\0');
  Write("work/ROM_Booter.obj", object);
  run = Gorsalc("rom text");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  const std::string map = ReadText(dir_ / "work/ROMCODE.TXT");
  const std::string start =
      "MEM_RAM[0]\r\n"
      "         ____WORDLINE____\r\n"
      "         0123456789ABCDEF\r\n"
      "       +-----------------\r\n"
      "C31B15 | ..............  \r\n";
  const std::string end =
      "C00B00 | ''''''''''''''' \r\n"
      "       +-----------------\r\n"
      "\r\n"
      "\r\n";
  EXPECT_EQ(map.substr(0, start.size()), start);
  EXPECT_EQ(map.substr(map.size() - end.size()), end);
  // Besides the map, rom text writes a ROM file; for this object it holds 16,384 zero bytes,
  // although a quarter of the object's bits are set.
  EXPECT_EQ(ReadText(dir_ / "work/ROM"), std::string(16384, '\0'));

  run = Gorsalc("rom laker");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Both lines draw a square of 0.22 by 0.22 at the same height. The one for a set bit lies 1.45
  // further right, 1172.685 against 1171.235.
  const std::string one =
      "lakerCreateRect -layerName Contact_05 -point (1172.685,4.365) (1172.905,4.585)\r\n";
  const std::string zero =
      "lakerCreateRect -layerName Contact_05 -point (1171.235,4.365) (1171.455,4.585)\r\n";
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const std::string script = ReadText(dir_ / "work" / ("ROMCODE" + std::to_string(m) + ".ASC"));
    // The line count is the same for set and clear bits, as a bit's value moves its contact and
    // does not add or drop one.
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 7424);
    EXPECT_EQ(script.substr(0, one.size()), m == 0 ? one : zero);
  }
}

TEST_F(RomCommandTest, InterpreterWritesItsUnit) {
  auto source = Write("src/interpreter.brel2", "DAT\n        ORGH    $E80\n");
  Outcome run = Gorsalc("rom interpreter " + source.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Nothing follows the ORGH, so the image ends where it starts, and the array from $E80 to $0E80
  // has one element, 0. The unit has CRLF line ends although the source has bare line feeds.
  EXPECT_EQ(
      ReadText(dir_ / "work/InterpreterUnit.pas"),
      "unit InterpreterUnit;\r\ninterface\r\nconst\r\nInterpreterEnd = $0E80;\r\n"
      "InterpreterData: array [$E80..$0E80] of byte = (\r\n0);\r\nimplementation\r\nend.\r\n");
  EXPECT_TRUE(fs::exists(dir_ / "src/interpreter.obj"));
}

// --bin writes the 5,024 bytes $0E80..$221F before the unit, and only of an image that ends at
// $2220; a refused image or one that cannot be written leaves neither file.
TEST_F(RomCommandTest, InterpreterImageHoldsTheBytesFromE80To2220) {
  struct ImageCase {
    const char* Name;
    const char* Source;
    const char* Image;  // relative to the test folder
    int Status;
    std::string Err;
  };
  // The reported ends are rounded up to 32 bytes: a long at $FE0 ends at $FE4 and gives $1000, and
  // one at $2220 ends at $2224 and gives $2240. The last case has the right length, so its failure
  // comes from the missing folder alone.
  const ImageCase cases[] = {
      {"an image that ends at $2220",
       "DAT\n        ORGH    $E80\n        BYTE    1, 2, 3\n        ORGH    $221F\n"
       "        BYTE    $FF\n",
       "lib/image.bin", 0, ""},
      {"an image that ends before $2220", "DAT\n        ORGH    $FE0\n        LONG    7\n",
       "lib/image.bin", 1, "gorsalc: The interpreter image must end at $2220, not at $1000.\n"},
      {"an image that ends after $2220", "DAT\n        ORGH    $2220\n        LONG    7\n",
       "lib/image.bin", 1, "gorsalc: The interpreter image must end at $2220, not at $2240.\n"},
      {"a folder that does not exist", "DAT\n        ORGH    $2220\n", "none/image.bin", 1,
       "gorsalc: " + (dir_ / "none/image.bin").string() + ": No such file or directory\n"},
  };
  fs::create_directories(dir_ / "lib");
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto source = Write("src/interpreter.brel2", c.Source);
    const fs::path image = dir_ / c.Image;
    Outcome run = Gorsalc("rom interpreter --bin " + image.string() + " " + source.string());
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(fs::exists(image), c.Status == 0);
    EXPECT_EQ(fs::exists(dir_ / "work/InterpreterUnit.pas"), c.Status == 0);
    if (c.Status == 0) {
      // Three bytes, 5,020 zeros and the $FF at $221F are the 5,024 bytes from $0E80 to $221F.
      EXPECT_TRUE(ReadText(image) ==
                  std::string("\x01\x02\x03", 3) + std::string(5020, '\0') + "\xFF");
    }
    // The next case checks whether these files exist, so leftovers would mislead it. Removing a
    // file that is not there is no error.
    fs::remove(image);
    fs::remove(dir_ / "work/InterpreterUnit.pas");
  }
}

// The library folder's image is built from the library's interpreter source: the bytes from
// $0E80 on of that source compiled as a KASM2 program.
TEST(LibraryInterpreterTest, ImageIsTheCompiledSourceFromE80On) {
  std::vector<uint8_t> source;
  ASSERT_TRUE(files::ReadWholeFile(LIBRARY_DIR "/Brel2_Interpreter.brel2", source).Ok);
  files::CleanLoadedText(source);
  ASSERT_FALSE(test::Compile(std::string(source.begin(), source.end()), 1));
  const auto& ci = compiler::Interface;
  // The slice below relies on this length, so a mismatch ends the test here.
  ASSERT_EQ(ci.ObjLength, 0x2220u);
  const std::string compiled(ci.Obj + 0x0E80, ci.Obj + 0x2220);
  const std::string image =
      ReadText(fs::path(GORSALC_PATH).parent_path() / "Brel2_Interpreter.bin");
  EXPECT_EQ(image.size(), 5024u);
  EXPECT_TRUE(image == compiled);
}

TEST_F(RomCommandTest, FontWritesToTheFileOrStandardOutput) {
  Outcome run = Gorsalc("rom font");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "gorsalc: " + (dir_ / "work/FONT_8_12.BMP").string() + ": No such file or directory\n");

  Write("work/FONT_8_12.BMP", WhiteFontPicture());
  // White pixels come out as zero bits, eight longs to a line.
  const std::string start =
      "\r\n\r\nlong  $00000000,$00000000,$00000000,$00000000,$00000000,$00000000,$00000000,"
      "$00000000  'top\r\nlong  $00000000,";
  run = Gorsalc("rom font");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out.substr(0, start.size()), start);
  // 52 lines, the last one without a line end.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 51);
  EXPECT_EQ(Gorsalc("rom font font.txt").Status, 0);
  EXPECT_EQ(ReadText(dir_ / "work/font.txt"), run.Out);
}

TEST_F(RomCommandTest, WrongUsage) {
  // Wrong usage exits with 2, while a missing file or a compile error exits with 1. A --bin at the
  // end has no value and is incomplete; one followed by '' has an empty value and gets its own
  // message.
  const std::pair<const char*, const char*> cases[] = {
      {"rom", "gorsalc: rom needs compose, text, laker, interpreter or font\n"},
      {"rom burn", "gorsalc: unknown rom tool burn\n"},
      {"rom text ROM", "gorsalc: text takes no FILE\n"},
      {"rom laker x", "gorsalc: laker takes no FILE\n"},
      {"rom interpreter", "gorsalc: no FILE given\n"},
      {"rom compose a b", "gorsalc: more than one FILE given\n"},
      {"rom font --out x", "gorsalc: unknown or incomplete option --out\n"},
      {"rom compose --bin x", "gorsalc: unknown or incomplete option --bin\n"},
      {"rom interpreter x --bin", "gorsalc: unknown or incomplete option --bin\n"},
      {"rom interpreter --bin '' x", "gorsalc: --bin takes a PATH\n"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    Outcome run = Gorsalc(arguments);
    EXPECT_EQ(run.Status, 2);
    // Comparing the start alone lets more text follow the message.
    EXPECT_EQ(run.Err.substr(0, std::string(message).size()), message);
  }
}

}  // namespace
