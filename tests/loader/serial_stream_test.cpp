#include "loader/serial_stream.h"

// termios2, to read back the rate the stream set; glibc's <termios.h> would clash with it.
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "loader/serial_link.h"
#include "tests/loader/simulated_chip.h"

namespace loader {
namespace {

using namespace std::chrono_literals;
using testing::IsolatedComPorts;
using testing::SimulatedChip;

// What the stream reads within limit, until it has want bytes or the device is gone.
std::string ReadSome(SerialStream& stream, size_t want, std::chrono::milliseconds limit) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + limit;
  uint8_t buffer[256];
  while (text.size() < want && std::chrono::steady_clock::now() < end) {
    const long count = stream.Read(buffer, sizeof buffer);
    if (count < 0) break;
    text.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    if (count == 0) std::this_thread::sleep_for(1ms);
  }
  return text;
}

// A COM3 with a chip behind it and no other port.
class SerialStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { chip_.Attach(3); }

  bool Send(const std::string& text, std::string& error) {
    return stream_.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
  }

  IsolatedComPorts ports_;
  SimulatedChip chip_;
  SerialStream stream_;
};

// The rate is set as asked, with a Bxxx constant or as BOTHER, and bytes pass both ways as they
// are: no echo, no line-end translation, no signal characters.
TEST_F(SerialStreamTest, CarriesRawBytesBothWaysAtTheRateAsked) {
  struct Case {
    uint32_t baud;
    unsigned speedBits;
  };
  for (const Case& c : {Case{115200, B115200}, Case{250000, BOTHER}}) {
    SCOPED_TRACE(c.baud);
    std::string error;
    ASSERT_TRUE(stream_.Open(3, c.baud, error)) << error;
    ASSERT_TRUE(stream_.IsOpen());
    termios2 setting{};
    ASSERT_EQ(ioctl(stream_.Handle(), TCGETS2, &setting), 0);
    EXPECT_EQ(setting.c_cflag & CBAUD, c.speedBits);
    EXPECT_EQ(setting.c_ospeed, c.baud);
    EXPECT_EQ(setting.c_ispeed, c.baud);

    uint8_t buffer[16];
    EXPECT_EQ(stream_.Read(buffer, sizeof buffer), 0);
    const std::string fromChip("hi\r\n\x03\x1d\x7f\0end", 11);
    chip_.Send(fromChip);
    EXPECT_EQ(ReadSome(stream_, fromChip.size(), 1000ms), fromChip);

    const size_t before = chip_.Received().size();
    const std::string toChip("typed\r\x04\n", 8);
    ASSERT_TRUE(Send(toChip, error)) << error;
    ASSERT_TRUE(chip_.WaitForReceived(before + toChip.size(), 1000ms));
    EXPECT_EQ(chip_.Received().substr(before), toChip);
    stream_.Close();
    EXPECT_FALSE(stream_.IsOpen());
    EXPECT_EQ(stream_.Handle(), -1);
  }
}

TEST_F(SerialStreamTest, OpenFailureNamesThePortAndWhy) {
  struct Case {
    int32_t port;
    std::string device;
    std::string message;
  };
  const std::vector<Case> cases = {
      {4, "", "Unable to open COM4."},
      {5, "/nonexistent/ttyUSB5",
       "Unable to open COM5.\nCOM5 (/nonexistent/ttyUSB5): No such file or directory"},
      {6, "/dev/null", "Unable to open COM6.\nCOM6 (/dev/null): Not a serial device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    setenv(("GORSAL_COM" + std::to_string(c.port)).c_str(), c.device.c_str(), 1);
    std::string error;
    EXPECT_FALSE(stream_.Open(c.port, 115200, error));
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(stream_.IsOpen());
  }
}

// A chip that goes away: the next read says so and the stream is closed; a write then fails.
TEST_F(SerialStreamTest, HangUpReadsAsGoneAndCloses) {
  std::string error;
  ASSERT_TRUE(stream_.Open(3, 115200, error)) << error;
  chip_.VanishAfter(chip_.Received().size() + 1);
  ASSERT_TRUE(Send("x", error)) << error;
  ASSERT_TRUE(chip_.WaitForVanished(1000ms));
  uint8_t buffer[16];
  long count = 0;
  for (int i = 0; i < 100 && (count = stream_.Read(buffer, sizeof buffer)) == 0; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(count, -1);
  EXPECT_FALSE(stream_.IsOpen());
  EXPECT_FALSE(Send("y", error));
}

// A chip that stops reading: the write gives up after the transmit limit instead of holding.
TEST_F(SerialStreamTest, WriteToALineThatTakesNothingStalls) {
  std::string error;
  ASSERT_TRUE(stream_.Open(3, 115200, error)) << error;
  chip_.StopReading();
  const std::string lots(1 << 20, 'z');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Send(lots, error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
  EXPECT_EQ(error, "Transmit stall on COM3.");
  EXPECT_TRUE(stream_.IsOpen());
}

}  // namespace
}  // namespace loader
