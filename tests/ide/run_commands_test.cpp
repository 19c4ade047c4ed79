/*
 * Runs the IDE's compile, simulate and download commands against a recording host and a simulated
 * chip, and checks what they build, write, show and send. The host's Compile stands in for the
 * build: it copies a fixed object into the global interface block, from which the command goes on
 * to its image file, info window, simulator or download. The fixture points the global folder,
 * file name and port settings at a temporary folder and at ports without a device, so a command
 * that reaches the hardware ends in an error unless a test attaches a chip first. One table of
 * commands drives the tests for normal runs, failed builds and an unusable interpreter.
 */
#include "ide/run_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builder/build_driver.h"
#include "builder/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "loader/application_image.h"
#include "loader/codecs.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"
#include "tests/loader/base64_decoder.h"
#include "tests/loader/simulated_chip.h"

namespace loader {
namespace {

using namespace ide;

namespace fs = std::filesystem;
using compiler::Interface;
using testing::SimulatedChip;
using testing::VersionReply;

// The longest wait for the chip's bytes, not a fixed delay.
constexpr std::chrono::milliseconds Patience{2000};
constexpr const char* NoHardware = "No hardware found on COM1 through COM9.";

// A KASM2 program and a Brel2 object file with a 32-byte body whose first method starts at body
// offset 8 with 3 frame longs.
const std::string KasmObject = "\x5F\x70\x64\xFD\x1F\xC8\x64\xFD\xF4\xFF\x9F\xFD";
// The lengths are given because the literals contain zero bytes, at which a plain conversion would
// stop. The object is 42 bytes: 4 of header, the 32 of the body at offsets 4 to 35, and 6 that
// hold 0x5C, MAIN and a zero.
const std::string BrelObject = std::string("\x00\x00\x02\x00", 4) +
                               std::string("\x02\x00\x02\x00\x08\x00\x00\x03", 8) +
                               std::string("\x32\x00\x11\x22\x33\x44\x55\x66", 8) +
                               std::string(16, '\x77') + "\x5C" + "MAIN" + std::string(1, '\0');

// The window's part: the build puts the object into the interface block, the boxes are recorded.
class RecordingHost final : public RunHost {
 public:
  // Records the request as two numbers, so "2 1" is search mode 2 with kasm set. A build told to
  // fail returns before it touches the interface block, which then still holds the object of an
  // earlier build.
  bool Compile(builder::SearchMode which, bool kasm) override {
    compiles.push_back(std::to_string(which) + " " + std::to_string(kasm));
    if (!compileSucceeds) return false;
    const std::string& object = kasm ? KasmObject : BrelObject;
    std::memcpy(Interface.Obj, object.data(), object.size());
    Interface.ObjLength = static_cast<uint32_t>(object.size());
    return true;
  }
  void ShowObjectInfo() override { infoShown = true; }
  void OpenSimulator(uint32_t length, bool kasm) override {
    simulated.push_back(std::to_string(length) + (kasm ? " kasm" : " brel"));
  }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  // Information goes into the same list as errors, so a test that expects the list to be empty
  // also rules out information boxes.
  void ShowInformation(const std::string& message) override { errors.push_back(message); }
  void ShowProgress(const std::string&) override {}
  void SetProgressStatus(const std::string&) override {}
  void HideProgress() override {}
  void ApplicationLoaded() override { ++loads; }

  bool compileSucceeds = true;
  std::vector<std::string> compiles;
  bool infoShown = false;
  std::vector<std::string> errors;
  std::vector<std::string> simulated;  // the images the Simulator window opened on
  int loads = 0;
};

using loader::testing::DecodeBase64;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Every port points at no device; the compiled file is blink.brel2 in a fresh folder, whose lib/
// subfolder is the library folder and holds an interpreter.
class RunCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("run_commands_test_" + std::to_string(getpid()));
    fs::create_directories(folder_ / "lib");
    builder::Folders.LibraryDir = (folder_ / "lib").string() + "/";
    builder::Build.CompileFileName = (folder_ / "blink.brel2").string();
    interpreter_.resize(InterpreterSize);
    // The multiplier is odd, so 256 neighbouring bytes all differ, and a copy of the interpreter
    // that is off by a few bytes fails the comparison. Byte 20 is 260 modulo 256, or 4.
    for (uint32_t i = 0; i < InterpreterSize; ++i) interpreter_[i] = static_cast<uint8_t>(i * 13);
    WriteBytes(InterpreterPath(), interpreter_);
    Link.ComPort = 1;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path InterpreterPath() const { return folder_ / "lib" / InterpreterFileName; }
  fs::path ImagePath() const { return folder_ / "blink.BIN"; }

  // What the chip received after the check command and the download command, up to the end mark.
  std::vector<uint8_t> Downloaded(SimulatedChip& chip, size_t imageLength) {
    const std::string head = std::string(SimulatedChip::CheckCommand) + "Kest_Txt 0 0 0 0 ";
    // Six bits go into one character, rounded up: 12 bytes are 96 bits and give 16 characters, and
    // 8768 bytes give 11691.
    const size_t textLength = (8 * imageLength + 5) / 6;
    // The extra character is the end mark. The wait comes first because the bytes may still be
    // arriving when the command returns.
    EXPECT_TRUE(chip.WaitForReceived(head.size() + textLength + 1, Patience));
    const std::string received = chip.Received();
    // The length is checked before the text is cut and decoded. On a mismatch the caller gets an
    // empty vector; ASSERT macros cannot be used here because they need a function that returns
    // void.
    if (received.size() != head.size() + textLength + 1 || received.back() != '~') {
      ADD_FAILURE() << "received " << received.size() << " bytes";
      return {};
    }
    EXPECT_EQ(received.substr(0, head.size()), head);
    return DecodeBase64(received.substr(head.size(), textLength));
  }

  testing::IsolatedComPorts ports_;
  RecordingHost host_;
  // Declared after host_, so it is built from a finished host and destroyed before it. Tests reset
  // the host by assigning to host_, which keeps the object at the same address.
  LoaderHostScope hostScope_{host_};
  fs::path folder_;
  std::vector<uint8_t> interpreter_;
};

struct CommandCase {
  const char* Name;
  void (*Command)(RunHost&);
  std::vector<std::string> Compiles;
  size_t ImageFileSize;  // 0: no image file
  bool InfoShown;
  bool Downloads;  // a hardware operation follows, which finds no chip here
  // The default lets the rows that open no simulator leave this out.
  std::vector<std::string> Simulated = {};
};

// In Compiles, the first number is 2 for the current file and 1 for the top file, and the second
// is 1 for KASM2. The simulator gets the length in use, not the file size: 12 is the whole KASM2
// object, and 8768 is 0x2240, where the Brel2 body ends.
const std::vector<CommandCase> CommandCases = {
    {"RunCompile", RunCompile, {"2 1"}, 2048, true, false},
    {"RunCompileBrelInfo", RunCompileBrelInfo, {"2 0"}, RamImageSize, true, false},
    {"RunCompileLoader", RunCompileLoader, {"2 1"}, 2048, false, true},
    {"RunCompileKasm", RunCompileKasm, {"2 1"}, 0, false, true},
    {"RunCompileBrel", RunCompileBrel, {"2 0"}, RamImageSize, false, true},
    {"RunCompileKasmSimulator", RunCompileKasmSimulator, {"2 1"}, 0, false, false, {"12 kasm"}},
    {"RunCompileBrelSimulator",
     RunCompileBrelSimulator,
     {"2 0"},
     RamImageSize,
     false,
     false,
     {"8768 brel"}},
    {"RunCompileTop", RunCompileTop, {"1 0"}, RamImageSize, true, false},
    {"RunCompileTopRun", RunCompileTopRun, {"1 0"}, RamImageSize, false, true},
    {"RunCompileTopProgram", RunCompileTopProgram, {"1 0"}, RamImageSize, false, false},
    {"RunCompileTopSuspend", RunCompileTopSuspend, {"1 0"}, RamImageSize, false, false},
    {"RunGetHardware", RunGetHardware, {}, 0, false, true},
};

// Each command's build, image file, info window and hardware operation; a hardware error ends
// the command without leaving it.
TEST_F(RunCommandsTest, CommandsRunTheirSteps) {
  for (const CommandCase& c : CommandCases) {
    SCOPED_TRACE(c.Name);
    host_ = RecordingHost();
    // An image left by the command before would otherwise pass for this one's. Removing a file
    // that does not exist is no error.
    fs::remove(ImagePath());
    c.Command(host_);
    EXPECT_EQ(host_.compiles, c.Compiles);
    // file_size throws for a missing file, so absence is turned into the table's 0 first.
    EXPECT_EQ(fs::exists(ImagePath()) ? fs::file_size(ImagePath()) : 0, c.ImageFileSize);
    EXPECT_EQ(host_.infoShown, c.InfoShown);
    EXPECT_EQ(host_.errors,
              c.Downloads ? std::vector<std::string>{NoHardware} : std::vector<std::string>{});
    EXPECT_EQ(host_.simulated, c.Simulated);
    EXPECT_EQ(host_.loads, 0);
  }
}

// A failed build has shown its error: the command composes, writes and loads nothing.
TEST_F(RunCommandsTest, FailedBuildEndsTheCommand) {
  for (const CommandCase& c : CommandCases) {
    // A command that builds nothing has no build to fail.
    if (c.Compiles.empty()) continue;
    SCOPED_TRACE(c.Name);
    host_ = RecordingHost();
    host_.compileSucceeds = false;
    c.Command(host_);
    EXPECT_EQ(host_.compiles, c.Compiles);
    EXPECT_FALSE(fs::exists(ImagePath()));
    EXPECT_FALSE(host_.infoShown);
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_TRUE(host_.simulated.empty());
  }
}

// Without a usable interpreter the Brel2 commands stop after the build, naming the file.
TEST_F(RunCommandsTest, BrelCommandsNeedTheInterpreter) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Interpreter;  // empty: no file
    std::string Error;
  };
  const std::string path = InterpreterPath().string();
  const std::vector<Case> cases = {
      {"missing", {}, "The Brel2 interpreter " + path + " is missing."},
      {"short", std::vector<uint8_t>(5023, 1),
       "The Brel2 interpreter " + path + " must hold 5,024 bytes."},
  };
  for (const Case& interpreter : cases) {
    // Takes away the good interpreter that SetUp wrote, or the one from the case before.
    fs::remove(InterpreterPath());
    if (!interpreter.Interpreter.empty()) WriteBytes(InterpreterPath(), interpreter.Interpreter);
    for (const CommandCase& c : CommandCases) {
      // An image of RamImageSize marks the commands that compose a Brel2 image, and so need the
      // interpreter.
      if (c.ImageFileSize != RamImageSize) continue;
      SCOPED_TRACE(std::string(interpreter.Name) + " " + c.Name);
      host_ = RecordingHost();
      c.Command(host_);
      // A single error also shows that the command stopped before the hardware, which would have
      // added the message about no hardware.
      EXPECT_EQ(host_.errors, std::vector<std::string>{interpreter.Error});
      EXPECT_FALSE(fs::exists(ImagePath()));
      EXPECT_FALSE(host_.infoShown);
    }
  }
}

// An image file that cannot be written ends the command with the file error: no download.
TEST_F(RunCommandsTest, UnwritableImageFileEndsTheCommand) {
  // The folder "gone" is never created, so the image file beside the compiled file cannot be
  // opened for writing.
  builder::Build.CompileFileName = (folder_ / "gone" / "blink.brel2").string();
  for (void (*command)(RunHost&) : {RunCompileLoader, RunCompileBrel, RunCompileTop}) {
    host_ = RecordingHost();
    command(host_);
    ASSERT_EQ(host_.errors.size(), 1u);
    // One error that is not the hardware message means that no download was tried after the failed
    // write.
    EXPECT_NE(host_.errors[0], NoHardware);
    EXPECT_NE(host_.errors[0].find("blink.BIN"), std::string::npos) << host_.errors[0];
    EXPECT_FALSE(host_.infoShown);
  }
}

// F12 loads the current file's Brel2 image, Ctrl+F10 the top file's; both send the image file's
// bytes up to the body's end.
TEST_F(RunCommandsTest, BrelImageIsWrittenAndDownloadedToTheBodysEnd) {
  struct LoadCase {
    const char* Name;
    void (*Command)(RunHost&);
    const char* Build;
  };
  for (const auto& [name, command, build] :
       {LoadCase{"RunCompileBrel", RunCompileBrel, "2 0"},
        LoadCase{"RunCompileTopRun", RunCompileTopRun, "1 0"}}) {
    SCOPED_TRACE(name);
    host_ = RecordingHost();
    // A new chip for each command starts with nothing received, so the first download cannot be
    // taken for the second. It must be attached before the command looks for hardware.
    SimulatedChip chip;
    chip.ReplyVersion('A');
    chip.Attach(1);
    command(host_);
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(host_.compiles, std::vector<std::string>{build});
    EXPECT_EQ(host_.loads, 1);

    const std::vector<uint8_t> file = ReadBytes(ImagePath());
    // The sizes are asserted, not just expected, because the ranges below would run past the end
    // of a shorter vector.
    ASSERT_EQ(file.size(), RamImageSize);
    const std::vector<uint8_t> image = Downloaded(chip, 0x2240);
    ASSERT_EQ(image.size(), 0x2240u);
    EXPECT_EQ(image, std::vector<uint8_t>(file.begin(), file.begin() + 0x2240));
    // Four little-endian longs take the place of the interpreter's first 16 bytes. The first three
    // are the body's end 0x2240, its start 0x2220, and the first method at 0x2220 + 8 = 0x2228.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x0E80, image.begin() + 0x0E90),
              std::vector<uint8_t>({0x40, 0x22, 0x00, 0x00, 0x20, 0x22, 0x00, 0x00, 0x28, 0x22,
                                    0x00, 0x00, 0xFC, 0x00, 0x00, 0x00}));
    // The interpreter is placed at 0x0E80 and is 0x13A0 bytes long, so it ends at 0x2220, where
    // the body begins. Its first 16 bytes are skipped here because the longs above replace them.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x0E90, image.begin() + 0x2220),
              std::vector<uint8_t>(interpreter_.begin() + 16, interpreter_.end()));
    // The object's 4 header bytes and the 6 bytes after the body stay out of the image.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x2220, image.end()),
              std::vector<uint8_t>(BrelObject.begin() + 4, BrelObject.begin() + 36));
  }
}

TEST_F(RunCommandsTest, KasmApplicationIsDownloadedUnchanged) {
  SimulatedChip chip;
  chip.ReplyVersion('A');
  chip.Attach(1);
  RunCompileKasm(host_);
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(host_.loads, 1);
  EXPECT_EQ(Downloaded(chip, KasmObject.size()),
            std::vector<uint8_t>(
                {0x5F, 0x70, 0x64, 0xFD, 0x1F, 0xC8, 0x64, 0xFD, 0xF4, 0xFF, 0x9F, 0xFD}));
  // This command sends the object straight from the build and leaves no image file.
  EXPECT_FALSE(fs::exists(ImagePath()));
}

TEST(ChangePortCaptionTest, NamesTheCurrentPort) {
  // The two ends of the range COM1 through COM9.
  for (int32_t port : {1, 9}) {
    Link.ComPort = port;
    EXPECT_EQ(ChangePortCaption(), "C&hange from Port COM" + std::to_string(port));
  }
  // This test has no fixture to reset the global port, so it puts back the value that SetUp uses.
  Link.ComPort = 1;
}

}  // namespace
}  // namespace loader
