// gorsalc sim --serve: the real program on its pseudo-terminal, downloaded into by the real
// gorsalc load, sending on pin 62, echoing what pin 63 receives and starting over on a check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/chip_server.h"
#include "tests/loader/simulated_chip.h"
#include "tests/serial_program.h"

namespace {

namespace fs = std::filesystem;
using cli_test::ReadBytes;

// Sends "OK" on pin 62 at 115,200 baud 500 ms after the boot, when the loader has closed the
// port (it watches the line for 250 ms after the download), then
// echoes every byte pin 63 receives.
const std::string Program = std::string(serial_test::SerialPins) +
                            "        WAITX   ##40000000\n"
                            "        WYPIN   #\"O\", #62\n"
                            "        CALL    #sent\n"
                            "        WYPIN   #\"K\", #62\n"
                            "        CALL    #sent\n"
                            "echo    TESTP   #63 WC\n"
                            "  IF_NC JMP     #echo\n"
                            "        RDPIN   char, #63\n"
                            "        WYPIN   char, #62\n"
                            "        CALL    #sent\n"
                            "        JMP     #echo\n"
                            "sent    TESTP   #62 WC\n"
                            "  IF_NC JMP     #sent\n"
                            "        AKPIN   #62\n"
                            "        RET\n"
                            "char    LONG    0\n";

class SimServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gorsalc_serve_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }

  void TearDown() override {
    if (terminal_ >= 0) close(terminal_);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  cli_test::ChipServer server_;
  int terminal_ = -1;
};

TEST_F(SimServeTest, LoadedProgramSendsAndEchoesUntilTheNextCheck) {
  loader::testing::IsolatedComPorts ports;
  const std::string path = server_.Start();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  // Held open throughout, so that what the chip sends after the loader has closed stays there.
  terminal_ = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal_, 0);
  termios setting{};
  tcgetattr(terminal_, &setting);
  cfmakeraw(&setting);
  tcsetattr(terminal_, TCSANOW, &setting);

  const fs::path source = dir_ / "ok.brel2";
  std::ofstream(source, std::ios::binary) << Program;
  setenv("GORSAL_COM1", path.c_str(), 1);
  const std::string load =
      std::string(GORSALC_PATH) + " load --kasm --port 1 " + source.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(load.c_str()), 0);

  EXPECT_EQ(ReadBytes(terminal_, 2), "OK");
  ASSERT_EQ(write(terminal_, "hi", 2), 2);
  EXPECT_EQ(ReadBytes(terminal_, 2), "hi");
  // A new check stops the program: the chip answers and echoes nothing more.
  const std::string check = loader::testing::SimulatedChip::CheckCommand;
  ASSERT_EQ(write(terminal_, check.data(), check.size()), static_cast<ssize_t>(check.size()));
  EXPECT_EQ(ReadBytes(terminal_, 14), "\r\nKest_Ver F\r\n");

  EXPECT_EQ(server_.Stop(SIGTERM), 0);
}

}  // namespace
