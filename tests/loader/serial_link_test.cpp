#include "loader/serial_link.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/loader/simulated_chip.h"

namespace loader {
namespace {

using namespace std::chrono_literals;
using testing::IsolatedComPorts;
using testing::SimulatedChip;

class RecordingHost : public LoaderHost {
 public:
  void ShowError(const std::string& message) override { errors.push_back(message); }
  void ShowInformation(const std::string& message) override { information.push_back(message); }
  void ShowProgress(const std::string&) override {}
  void SetProgressStatus(const std::string&) override {}
  void HideProgress() override { ++hides; }

  std::vector<std::string> errors;
  std::vector<std::string> information;
  int hides = 0;
};

// A COM2 with a chip behind it and no other port; the error box is recorded.
class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Link.ReportErrors = true;
    Link.ComPort = 2;
    chip_.Attach(2);
  }
  void TearDown() override {
    ClosePort();
    Link.ReportErrors = true;
    Link.ComPort = 1;
  }

  void SendBytes(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) SendByte(static_cast<uint8_t>(i * 7));
  }

  IsolatedComPorts ports_;
  SimulatedChip chip_;
  RecordingHost host_;
  LoaderHostScope hostScope_{host_};
};

std::string TemporaryDirectory() {
  char pattern[] = "/tmp/serial_link_test.XXXXXX";
  return mkdtemp(pattern);
}

TEST(SerialDevicesTest, UsbDevicesThenAcmDevicesEachInNumberOrder) {
  const std::string directory = TemporaryDirectory();
  for (const char* name :
       {"ttyACM1", "ttyUSB10", "ttyS0", "ttyUSB2", "ttyACM0", "ttyUSB", "ttyUSB1a", "xttyUSB3"}) {
    std::ofstream(directory + "/" + name);
  }
  EXPECT_EQ(UsbSerialDevices(directory),
            (std::vector<std::string>{directory + "/ttyUSB2", directory + "/ttyUSB10",
                                      directory + "/ttyACM0", directory + "/ttyACM1"}));
  std::filesystem::remove_all(directory);
}

TEST(SerialDevicesTest, VariableNamesTheDeviceOfItsPortOnly) {
  IsolatedComPorts ports;
  setenv("GORSAL_COM7", "/dev/pts/5", 1);
  EXPECT_EQ(DevicePath(7), "/dev/pts/5");
  EXPECT_EQ(DevicePath(6), "");
}

TEST_F(SerialLinkTest, OpenFailureNamesTheDeviceAndWhy) {
  const std::string directory = TemporaryDirectory();
  const std::string file = directory + "/ttyUSB0";
  std::ofstream(file) << "not a terminal";
  struct Case {
    int32_t port;
    std::string device;
    std::string message;
  };
  const std::vector<Case> cases = {
      {4, "", "Unable to open COM4."},
      {9, directory + "/ttyUSB7",
       "Unable to open COM9.\nCOM9 (" + directory + "/ttyUSB7): No such file or directory"},
      {1, file, "Unable to open COM1.\nCOM1 (" + file + "): Not a serial device"},
      {3, directory, "Unable to open COM3.\nCOM3 (" + directory + "): Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    host_.errors.clear();
    Link.ComPort = c.port;
    setenv(("GORSAL_COM" + std::to_string(c.port)).c_str(), c.device.c_str(), 1);
    EXPECT_THROW(OpenPort(), HardwareAbort);
    EXPECT_FALSE(Link.PortOpen);
    EXPECT_EQ(host_.errors, std::vector<std::string>{c.message});
  }
  std::filesystem::remove_all(directory);
}

// Opens COM2 in a child that has given up root, so that the permission check applies; the error
// box it showed, or nothing when the child could not give up root.
std::optional<std::string> OpenAsNobody(const RecordingHost& host) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    try {
      OpenPort();
    } catch (const HardwareAbort&) {
      const std::string shown = host.errors.empty() ? std::string() : host.errors.front();
      _exit(write(channel[1], shown.data(), shown.size()) < 0 ? 3 : 0);
    }
    _exit(1);
  }
  close(channel[1]);
  std::string shown;
  char buffer[256];
  for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, count);
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return shown;
}

// The hint names the group owning the device, or dialout when root owns it.
TEST_F(SerialLinkTest, OpenWithoutPermissionNamesTheGroupToJoin) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the device away";
  const group* tty = getgrnam("tty");
  if (tty == nullptr) GTEST_SKIP() << "no group tty";
  const std::string directory = TemporaryDirectory();
  chmod(directory.c_str(), 0755);
  const std::string device = directory + "/ttyUSB0";
  std::ofstream(device).close();
  chmod(device.c_str(), 0660);
  setenv("GORSAL_COM2", device.c_str(), 1);
  const std::string denied = "Unable to open COM2.\nCOM2 (" + device + "): Permission denied";
  struct Case {
    gid_t owner;
    std::string message;
  };
  const std::vector<Case> cases = {
      {0, denied + " - add your user to the group dialout"},
      {tty->gr_gid, denied + " - add your user to the group tty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    ASSERT_EQ(chown(device.c_str(), 0, c.owner), 0);
    const std::optional<std::string> shown = OpenAsNobody(host_);
    if (!shown) GTEST_SKIP() << "cannot run as nobody";
    EXPECT_EQ(*shown, c.message);
  }
  std::filesystem::remove_all(directory);
}

TEST_F(SerialLinkTest, TheFullStagingBufferIsWrittenAtOnce) {
  OpenPort();
  SendBytes(StagingSize - 1);
  EXPECT_FALSE(chip_.WaitForReceived(1, 50ms));
  SendByte(0x5A);
  ASSERT_TRUE(chip_.WaitForReceived(StagingSize, 1s));
  std::string expected;
  for (uint32_t i = 0; i < StagingSize - 1; ++i) expected += static_cast<char>(i * 7);
  expected += '\x5A';
  EXPECT_EQ(chip_.Received(), expected);

  SendByte(0xA5);
  EXPECT_FALSE(chip_.WaitForReceived(StagingSize + 1, 50ms));
  FlushTx();
  ASSERT_TRUE(chip_.WaitForReceived(StagingSize + 1, 1s));
  EXPECT_EQ(chip_.Received().back(), '\xA5');
}

TEST_F(SerialLinkTest, ReceivedBytesAreHandedOutInOrder) {
  OpenPort();
  chip_.Send("\x12\x34\xFE");
  EXPECT_EQ(ReceiveByte(), 0x12);
  EXPECT_EQ(ReceiveByte(), 0x34);
  EXPECT_EQ(ReceiveByte(), 0xFE);
}

// Ends the test program when a case hangs, instead of holding the whole run.
class Watchdog {
 public:
  Watchdog() { alarm(10); }
  ~Watchdog() { alarm(0); }
};

void ReceiveOne() {
  ReceiveByte();
}

// More than a pseudo-terminal's buffers hold.
void SendMuch() {
  for (uint32_t i = 0; i < 32 * StagingSize; ++i) SendByte(0x55);
}

// A silent chip, the master side of a pseudo-terminal, whose reads block whatever the line
// setting says, and a chip that has stopped reading, whose terminal soon takes no more bytes.
// Each fails once it has waited its limit; the terminal of a chip that has stopped reading takes
// one more batch of bytes a while after its buffers first fill, so its stall may come a limit
// later.
TEST_F(SerialLinkTest, APortThatNeverAnswersOrTakesNothingFailsAfterItsLimit) {
  struct Case {
    const char* name;
    const char* device;  // nullptr: the chip's terminal
    bool chipReads;
    bool reportErrors;
    void (*operation)();
    uint32_t limit;
    uint32_t waits;  // how many limits the operation may wait
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"silent chip",
       nullptr,
       true,
       true,
       ReceiveOne,
       ReceiveLimitMs,
       1,
       {"Hardware lost on COM2."}},
      {"silent chip while probing", nullptr, true, false, ReceiveOne, ReceiveLimitMs, 1, {}},
      {"master side",
       "/dev/ptmx",
       true,
       true,
       ReceiveOne,
       ReceiveLimitMs,
       1,
       {"Hardware lost on COM2."}},
      {"chip that stopped reading",
       nullptr,
       false,
       true,
       SendMuch,
       TransmitLimitMs,
       2,
       {"Transmit stall on COM2."}},
  };
  Watchdog watchdog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.errors.clear();
    if (!c.chipReads) chip_.StopReading();
    Link.ReportErrors = c.reportErrors;
    setenv("GORSAL_COM2", c.device != nullptr ? c.device : chip_.DevicePath().c_str(), 1);
    OpenPort();
    const uint32_t start = TickCount();
    EXPECT_THROW(c.operation(), HardwareAbort);
    const uint32_t elapsed = TickCount() - start;
    EXPECT_GE(elapsed, c.limit);
    EXPECT_LT(elapsed, c.waits * c.limit + 200);
    EXPECT_FALSE(Link.PortOpen);
    EXPECT_EQ(host_.errors, c.errors);
  }
}

TEST_F(SerialLinkTest, WritingToAVanishedChipFails) {
  chip_.VanishAfter(1);
  OpenPort();
  SendString("x");
  FlushTx();
  ASSERT_TRUE(chip_.WaitForVanished(1s));
  SendString("y");
  EXPECT_THROW(FlushTx(), HardwareAbort);
  EXPECT_FALSE(Link.PortOpen);
  EXPECT_EQ(host_.errors, std::vector<std::string>{"Unable to write to COM2."});
}

TEST_F(SerialLinkTest, AnErrorWithThePortClosedClosesNothing) {
  OpenPort();
  ClosePort();
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  EXPECT_THROW(HardwareError("Transmit stall on"), HardwareAbort);
  EXPECT_EQ(host_.errors, std::vector<std::string>{"Transmit stall on COM2."});
  EXPECT_EQ(host_.hides, 1);
  EXPECT_NE(fcntl(other[0], F_GETFD), -1);
  EXPECT_NE(fcntl(other[1], F_GETFD), -1);
  close(other[0]);
  close(other[1]);
}

// Records each line operation with its time; the purge lets the chip send a late byte, which
// arrives during the pause after the first drain.
class RecordingLineControl : public LineControl {
 public:
  explicit RecordingLineControl(SimulatedChip& chip) : chip_(chip) {}
  ~RecordingLineControl() override {
    if (late_.joinable()) late_.join();
  }

  bool SetDtr(int, bool on) override {
    calls.push_back({on ? "DTR on" : "DTR off", TickCount()});
    return true;
  }
  void Purge(int) override {
    calls.push_back({"purge", TickCount()});
    late_ = std::thread([this] {
      std::this_thread::sleep_for(3ms);
      chip_.Send("\x4C");
      lateSentAt = TickCount();
    });
  }
  void JoinLate() { late_.join(); }

  struct Call {
    std::string what;
    uint32_t at;
  };
  std::vector<Call> calls;
  uint32_t lateSentAt = 0;

 private:
  SimulatedChip& chip_;
  std::thread late_;
};

// The late byte comes from another thread, which a loaded machine may wake too late for the pause
// it is meant for; the reset is then tried again, up to three times.
TEST_F(SerialLinkTest, ResetPulsesDtrThenDrainsTwice) {
  constexpr int Attempts = 3;
  for (int attempt = 1; attempt <= Attempts; ++attempt) {
    RecordingLineControl lines(chip_);
    LineControlScope lineScope(lines);
    OpenPort();
    chip_.Send("\x01\x02\x03");
    std::this_thread::sleep_for(5ms);
    const uint32_t start = TickCount();
    ResetChip();
    const uint32_t end = TickCount();
    lines.JoinLate();
    if (lines.lateSentAt >= end && attempt < Attempts) {
      ClosePort();
      continue;
    }

    ASSERT_EQ(lines.calls.size(), 3u);
    EXPECT_EQ(lines.calls[0].what, "DTR on");
    EXPECT_EQ(lines.calls[1].what, "DTR off");
    EXPECT_EQ(lines.calls[2].what, "purge");
    EXPECT_GE(lines.calls[0].at - start, 10u);
    EXPECT_GE(lines.calls[1].at - lines.calls[0].at, 10u);
    EXPECT_GE(lines.calls[2].at - lines.calls[1].at, 10u);
    EXPECT_GE(end - lines.calls[2].at, 10u);
    ASSERT_LT(lines.lateSentAt, end) << "the late byte came after the reset";

    chip_.Send("\x5A");
    EXPECT_EQ(ReceiveByte(), 0x5A);
    return;
  }
}

TEST_F(SerialLinkTest, ResetOnATerminalWithoutModemLinesOnlyDrains) {
  OpenPort();
  chip_.Send("\x01\x02\x03");
  std::this_thread::sleep_for(5ms);
  ResetChip();
  EXPECT_TRUE(Link.PortOpen);
  chip_.Send("\x5A");
  EXPECT_EQ(ReceiveByte(), 0x5A);
  EXPECT_TRUE(host_.errors.empty());
}

}  // namespace
}  // namespace loader
