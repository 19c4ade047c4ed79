/*
 * Runs the loader's hardware commands against simulated chips and checks what the chip received,
 * what the user was shown and what state was left behind. The fixture resets the globals Link,
 * Hardware and RamImage, which outlive a single test, and installs a recording host. A test then
 * attaches chips to COM ports, calls a command such as FindHardware or LoadRam, and compares the
 * chip's bytes and the host's texts with literals. Chips must be attached before the command runs,
 * because a command probes, talks and closes the port within one call. The last two tests need no
 * chip: they check the loader key and the RAM limits directly.
 */
#include "loader/hardware.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/codecs.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"
#include "tests/loader/base64_decoder.h"
#include "tests/loader/simulated_chip.h"

namespace loader {
namespace {

using testing::SimulatedChip;
using testing::VersionReply;

// How long the chip's thread may take to pick up bytes the host has already written.
constexpr std::chrono::milliseconds Patience{2000};

// Records the boxes and the progress window's texts in the order the loader shows them.
class RecordingHost : public LoaderHost {
 public:
  void ShowError(const std::string& message) override { errors.push_back(message); }
  void ShowInformation(const std::string& message) override { information.push_back(message); }
  // The "show " prefix keeps a window caption distinct from a status text, since both go into the
  // one list that preserves their order.
  void ShowProgress(const std::string& caption) override { progress.push_back("show " + caption); }
  void SetProgressStatus(const std::string& status) override { progress.push_back(status); }
  void HideProgress() override { progress.push_back("hide"); }

  // The "Checking COMn" statuses, in probe order.
  std::vector<std::string> Probes() const {
    std::vector<std::string> probes;
    for (const std::string& text : progress) {
      // rfind with position 0 matches only at the start of the text, and 9 is the length of
      // "Checking ", so "Checking COM5" yields "COM5" while "Loading RAM" is skipped.
      if (text.rfind("Checking ", 0) == 0) probes.push_back(text.substr(9));
    }
    return probes;
  }

  std::vector<std::string> errors;
  std::vector<std::string> information;
  std::vector<std::string> progress;
};

using loader::testing::DecodeBase64;

// Each test starts with every COM port pointing at no device, COM1 selected, and the image clear.
class HardwareTest : public ::testing::Test {
 protected:
  // These globals keep their values from one test to the next, so whatever a test depends on has
  // to be set again here.
  void SetUp() override {
    Link.ComPort = 1;
    Link.ReportErrors = true;
    Hardware.HardwareVersion = 0;
    std::memset(RamImage, 0, RamImageSize);
    InitLoaderKey();
  }
  // A test that ends with the port still open must not pass that state on to the next one.
  void TearDown() override {
    if (Link.PortOpen) ClosePort();
  }

  // A chip on port answering the check command with reply, or silent when there is none.
  SimulatedChip& AddChip(int32_t port, std::optional<std::string> reply) {
    // The chips are held by pointer so that a reference returned earlier stays valid when the
    // vector grows; tests keep such references while adding more chips.
    chips_.push_back(std::make_unique<SimulatedChip>());
    SimulatedChip& chip = *chips_.back();
    if (reply) chip.Reply(*reply);
    chip.Attach(port);
    return chip;
  }

  // Runs a command that must fail, and returns the error box it showed.
  template <class Command>
  std::string ErrorOf(Command command) {
    EXPECT_THROW(command(), HardwareAbort);
    EXPECT_FALSE(Link.PortOpen);
    // A fatal gtest assertion cannot be used in a function that returns a value, so the count is
    // checked by hand before the first element is read. Exactly one box is expected, so a test
    // that loops over cases must clear the errors between them.
    if (host_.errors.size() != 1) {
      ADD_FAILURE() << host_.errors.size() << " error boxes";
      return "";
    }
    return host_.errors[0];
  }

  testing::IsolatedComPorts ports_;
  RecordingHost host_;
  // Declared after host_ and so destroyed before it: the scope ends while the host it refers to
  // still exists.
  LoaderHostScope hostScope_{host_};
  std::vector<std::unique_ptr<SimulatedChip>> chips_;
};

// The chip on COM5 ends the search, so COM4 to COM1 are not probed. COM3 comes first only because
// it was the selected port.
TEST_F(HardwareTest, ProbesTheLastPortFirstThenNineDownToOne) {
  Link.ComPort = 3;
  for (int32_t port : {3, 9, 8, 7, 6}) AddChip(port, std::nullopt);
  SimulatedChip& chip = AddChip(5, VersionReply('A'));
  Hardware.CheckOnly = true;
  FindHardware();
  EXPECT_EQ(host_.Probes(),
            (std::vector<std::string>{"COM3", "COM9", "COM8", "COM7", "COM6", "COM5"}));
  EXPECT_EQ(Link.ComPort, 5);
  EXPECT_EQ(Hardware.HardwareVersion, 'A');
  EXPECT_FALSE(Link.PortOpen);
  EXPECT_TRUE(Link.ReportErrors);
  EXPECT_EQ(host_.progress.front(), "show Hardware");
  EXPECT_EQ(chip.Received(), SimulatedChip::CheckCommand);
}

TEST_F(HardwareTest, NineSilentPortsReportNoHardware) {
  Link.ComPort = 9;
  std::vector<SimulatedChip*> silent;
  for (int32_t port = ComPortMin; port <= ComPortMax; ++port) {
    silent.push_back(&AddChip(port, std::nullopt));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([] { FindHardware(); }), "No hardware found on COM1 through COM9.");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Each silent port costs one full receive limit, so nine of them set the lower bound; the upper
  // bound catches a probe that waits much longer.
  EXPECT_GE(elapsed, std::chrono::milliseconds(9 * ReceiveLimitMs));
  EXPECT_LT(elapsed, std::chrono::seconds(4));
  EXPECT_EQ(host_.Probes(), (std::vector<std::string>{"COM9", "COM8", "COM7", "COM6", "COM5",
                                                      "COM4", "COM3", "COM2", "COM1"}));
  // The search ended on COM1, yet a failed search must leave the port selected beforehand.
  EXPECT_EQ(Link.ComPort, 9);
  EXPECT_TRUE(Link.ReportErrors);
  for (SimulatedChip* chip : silent) EXPECT_EQ(chip->Received(), SimulatedChip::CheckCommand);
}

struct ReplyCase {
  const char* name;
  std::optional<std::string> reply;
  bool found;
};

// A rejected reply is an ordinary false result: no exception, no error box, and the port is closed
// again. The near misses each break one part of the reply: the name, the order of the line ending,
// the space, or its length.
TEST_F(HardwareTest, CheckAcceptsOnlyTheVersionReply) {
  const std::vector<ReplyCase> cases = {
      {"version B", VersionReply('B'), true},
      {"signed-loader version", VersionReply(' '), true},
      {"wrong name", "\r\nKest_Vxr B\r\n", false},
      {"LF CR ending", "\r\nKest_Ver B\n\r", false},
      {"no space", "\r\nKest_VerBB\r\n", false},
      {"cut short", "\r\nKest_Ver B", false},
      {"silence", std::nullopt, false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    chips_.clear();
    AddChip(1, c.reply);
    Hardware.CheckOnly = true;
    Hardware.HardwareVersion = 0;
    EXPECT_EQ(CheckHardware(), c.found);
    if (c.found) {
      // In "\r\nKest_Ver B\r\n" the two line-ending characters, the eight of "Kest_Ver" and the
      // space fill indexes 0 to 10, so the version letter is at 11.
      EXPECT_EQ(Hardware.HardwareVersion, (*c.reply)[11]);
    }
    EXPECT_FALSE(Link.PortOpen);
    EXPECT_TRUE(Link.ReportErrors);
    EXPECT_TRUE(host_.errors.empty());
  }
}

TEST_F(HardwareTest, LoadRamSendsTheImageUpToTheRamLimit) {
  SimulatedChip& chip = AddChip(1, VersionReply('C'));
  constexpr uint32_t ImageLength = 40000;
  // The i / 256 term shifts the pattern by one in each 256-byte block, so byte 0 is 0 but byte 256
  // is 1. Without it the data would repeat every 256 bytes and a block sent from the wrong offset
  // could pass.
  for (uint32_t i = 0; i < ImageLength; ++i) RamImage[i] = static_cast<uint8_t>(i * 7 + i / 256);
  LoadRam(ImageLength);

  const std::string check = SimulatedChip::CheckCommand;
  const std::string start = "Kest_Txt 0 0 0 0 ";
  // The length of base64 without padding, rounded up: 0x7FFC is 32,764 bytes, which gives 43,686
  // characters. The 40,000 bytes requested exceed version C's limit, so the rest must not be sent.
  constexpr size_t TextLength = (8 * 0x7FFC + 5) / 6;
  EXPECT_TRUE(chip.WaitForReceived(check.size() + start.size() + TextLength + 1, Patience));
  const std::string received = chip.Received();
  // Stops here if too little arrived, because the length computed for substr below would wrap
  // around.
  ASSERT_GT(received.size(), check.size() + start.size());
  EXPECT_EQ(received.substr(0, check.size() + start.size()), check + start);
  EXPECT_EQ(received.back(), '~');
  const std::string text = received.substr(check.size() + start.size(),
                                           received.size() - check.size() - start.size() - 1);
  EXPECT_EQ(text.size(), TextLength);
  const std::vector<uint8_t> image = DecodeBase64(text);
  ASSERT_EQ(image.size(), 0x7FFCu);
  for (uint32_t i = 0; i < image.size(); ++i) {
    ASSERT_EQ(image[i], RamImage[i]) << "byte " << i;
  }
  EXPECT_EQ(host_.progress, (std::vector<std::string>{"show Hardware", "", "Checking COM1",
                                                      "Loading Loader", "Loading RAM", "hide"}));
  EXPECT_FALSE(Link.PortOpen);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(HardwareTest, LoadRamSendsAShortImageWhole) {
  SimulatedChip& chip = AddChip(1, VersionReply('A'));
  // The four bytes leave one over after a group of three: the zeros become "AAAA" and 0xFF becomes
  // "/w", with no "=" before the closing "~".
  const uint8_t image[] = {0x00, 0x00, 0x00, 0xFF};
  std::memcpy(RamImage, image, sizeof image);
  LoadRam(sizeof image);
  const std::string expected = "> Kest_Chk 0 0 0 0 Kest_Txt 0 0 0 0 AAAA/w~";
  EXPECT_TRUE(chip.WaitForReceived(expected.size(), Patience));
  EXPECT_EQ(chip.Received(), expected);
}

struct InvalidVersionCase {
  const char* name;
  char version;
  void (*command)();
  const char* message;
};

// The version appears in the message as its character code, so a space reads 32 and 'A' reads 65.
// The chip must have received the check command alone: the refusal comes before any download
// starts.
TEST_F(HardwareTest, CommandsRefuseTheOtherKindOfHardware) {
  const std::vector<InvalidVersionCase> cases = {
      {"LoadRam on signed-loader hardware", ' ', [] { LoadRam(16); },
       "Invalid Hardware Version 32 Found on COM1."},
      {"LoadRam on an unknown letter", 'G', [] { LoadRam(16); },
       "Invalid Hardware Version 71 Found on COM1."},
      {"LoadLoader on RAM hardware", 'A', [] { LoadLoader(); },
       "Invalid Hardware Version 65 Found on COM1."},
  };
  for (const InvalidVersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    chips_.clear();
    host_.errors.clear();
    SimulatedChip& chip = AddChip(1, VersionReply(c.version));
    EXPECT_EQ(ErrorOf(c.command), c.message);
    EXPECT_EQ(chip.Received(), SimulatedChip::CheckCommand);
  }
}

// Writes the high half of each byte first, in lower case, so expected values must be lower case
// too.
std::string Hex(const uint8_t* bytes, size_t size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += Digits[bytes[i] >> 4];
    text += Digits[bytes[i] & 15];
  }
  return text;
}

struct SignatureCase {
  char version;
  const char* signature;
};

TEST_F(HardwareTest, LoadLoaderSignsTheLoader) {
  const std::vector<SignatureCase> cases = {
      {' ', "e12ee1a03e25adb6d5648b218d83e83df9caf4b6759cc3e47322c5f42bb6a0fc"},
      {'!', "0100000001000000010000000100000001000000010000000100000001000000"},
      {'"', "0100000001000000010000000100000001000000010000000100000001000000"},
  };
  for (const SignatureCase& c : cases) {
    SCOPED_TRACE(int{c.version});
    chips_.clear();
    SimulatedChip& chip = AddChip(1, VersionReply(c.version));
    // Refilled for each case because LoadLoader writes its signature into RamImage itself. The
    // last byte before the signature is 2015 modulo 256, or 0xDF.
    for (uint32_t i = 0; i < 2016; ++i) RamImage[i] = static_cast<uint8_t>(i);
    // Covers the 32 signature bytes and 32 more, so that a signature running past offset 2048
    // would overwrite the 0xEE checked there.
    std::memset(RamImage + 2016, 0xEE, 64);
    LoadLoader();
    EXPECT_EQ(Hex(RamImage + 2016, 32), c.signature);
    EXPECT_EQ(Hex(RamImage + 2048, 4), "eeeeeeee");
    EXPECT_EQ(RamImage[2015], 0xDF);
    EXPECT_EQ(chip.Received(), SimulatedChip::CheckCommand);
    EXPECT_FALSE(Link.PortOpen);
  }
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(HardwareTest, ShowHardwareNamesThePortAndDescribesTheChip) {
  Link.ComPort = 4;
  AddChip(4, VersionReply('A'));
  ShowHardware();
  EXPECT_EQ(host_.information, (std::vector<std::string>{
                                   "Hardware found on COM4.\r\rKestrix 2\r16 Cogs, 1024KB Hub, 8 "
                                   "Smart pins 63/62/33/32/3..0, 80MHz"}));
  EXPECT_FALSE(Link.PortOpen);
  EXPECT_EQ(host_.progress.back(), "hide");
}

// An unrecognized letter still counts as found hardware here and is reported as information,
// whereas LoadRam refuses a version it has no limit for.
TEST_F(HardwareTest, ShowHardwareCallsOtherVersionsUnknown) {
  AddChip(1, VersionReply('Z'));
  ShowHardware();
  EXPECT_EQ(host_.information, (std::vector<std::string>{"Hardware found on COM1.\r\rUnknown."}));
}

// A large image meets the vanished chip in a write; a small one fits in the terminal's buffer
// whole, and only the line's hang-up afterwards tells that the chip did not take it.
TEST_F(HardwareTest, ChipVanishingDuringADownloadFailsIt) {
  // VanishAfter counts from the first byte received, so the commands' length is added to make the
  // chip disappear inside the image text.
  const size_t commands =
      std::strlen(SimulatedChip::CheckCommand) + std::strlen("Kest_Txt 0 0 0 0 ");
  struct Case {
    const char* name;
    uint32_t imageLength;
    size_t textTaken;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"1,600 characters, 500 taken", 1200, 500, "Hardware lost on COM1."},
      {"the whole RAM, 1,000 taken", 0xFFFC0, 1000, "Unable to write to COM1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chips_.clear();
    host_.errors.clear();
    SimulatedChip& chip = AddChip(1, VersionReply('A'));
    chip.VanishAfter(commands + c.textTaken);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&c] { LoadRam(c.imageLength); }), c.message);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(chip.Received().size(), commands + c.textTaken);
  }
}

// Ports whose device cannot be opened are listed in port order after the message; ports without
// a device, and a port that opens but stays silent, are not.
TEST_F(HardwareTest, NoHardwareListsThePortsThatCouldNotBeOpened) {
  const std::string file = ::testing::TempDir() + "hardware_test_ttyUSB0";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // search tries to open it.
  std::ofstream(file) << "not a terminal";
  setenv("GORSAL_COM2", "/nonexistent/tty2", 1);
  setenv("GORSAL_COM7", file.c_str(), 1);
  AddChip(5, std::nullopt);
  // COM7 is probed first but must still be listed after COM2, which separates port order from
  // probe order.
  Link.ComPort = 7;
  EXPECT_EQ(ErrorOf([] { FindHardware(); }),
            "No hardware found on COM1 through COM9.\n"
            "COM2 (/nonexistent/tty2): No such file or directory\n"
            "COM7 (" +
                file + "): Not a serial device");
  std::remove(file.c_str());
}

struct KeyCase {
  const char* name;
  const char* variable;  // nullptr: unset
  const char* key;
};

TEST(LoaderKeyTest, ComesFromTheVariableOrTheDefault) {
  const std::vector<KeyCase> cases = {
      {"unset", nullptr, "4b657374726978324c6f616465724b79"},
      {"32 hex digits", "00112233445566778899AaBbCcDdEeFf", "00112233445566778899aabbccddeeff"},
      {"too short", "00112233445566778899aabbccddeef", "4b657374726978324c6f616465724b79"},
      {"not hex", "00112233445566778899aabbccddeegg", "4b657374726978324c6f616465724b79"},
  };
  for (const KeyCase& c : cases) {
    if (c.variable != nullptr) {
      setenv("GORSAL_LOADER_KEY", c.variable, 1);
    } else {
      unsetenv("GORSAL_LOADER_KEY");
    }
    InitLoaderKey();
    EXPECT_EQ(Hex(Hardware.LoaderKey, LoaderKeySize), c.key) << c.name;
  }
  // The environment and the key belong to the whole process, so both are put back to the default
  // for tests that run later.
  unsetenv("GORSAL_LOADER_KEY");
  InitLoaderKey();
}

struct TableCase {
  char version;
  uint32_t ramLimit;
};

// A limit of 0 marks a version that cannot take a RAM image. The lookup is case-sensitive: 'A' has
// a limit and 'a' has none.
TEST(HardwareTableTest, GivesEachVersionItsRamLimit) {
  const std::vector<TableCase> cases = {{'A', 0xFFFC0}, {'B', 0x3FFF0}, {'C', 0x7FFC},
                                        {'D', 0x1FFFC}, {'E', 0x7FFF0}, {'F', 0x7FFE0},
                                        {'G', 0},       {' ', 0},       {'a', 0}};
  for (const TableCase& c : cases) EXPECT_EQ(RamLimit(c.version), c.ramLimit) << c.version;
}

}  // namespace
}  // namespace loader
