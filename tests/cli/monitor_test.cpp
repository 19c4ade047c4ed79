// gorsalc monitor and load --monitor against gorsalc sim --serve: the program's serial output
// reaches standard output, standard input reaches the program, and a terminal on standard input
// is raw while the monitor runs and as it was afterwards, however the monitor ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/chip_server.h"
#include "tests/loader/simulated_chip.h"
#include "tests/serial_program.h"

namespace {

namespace fs = std::filesystem;
using cli_test::AwaitExit;
using cli_test::ReadBytes;
using cli_test::ReadUntil;

constexpr char Line[] = "Hello from the chip\r\n";

// From 300 ms after the boot (the loader watches the line for 250 ms after the download), sends
// Line on pin 62 at 115,200 baud every 125 ms or so, and between the lines echoes every byte
// pin 63 receives.
const std::string Program = std::string(serial_test::SerialPins) +
                            "        WAITX   ##24_000_000\n"
                            "line    MOV     index, #0\n"
                            "nextc   ALTGB   index, #text\n"
                            "        GETBYTE char\n"
                            "        TJZ     char, #listen\n"
                            "        CALL    #send\n"
                            "        ADD     index, #1\n"
                            "        JMP     #nextc\n"
                            "listen  MOV     count, ##1_000_000\n"
                            "check   TESTP   #63 WC\n"
                            "  IF_NC JMP     #idle\n"
                            "        RDPIN   char, #63\n"
                            "        CALL    #send\n"
                            "idle    DJNZ    count, #check\n"
                            "        JMP     #line\n"
                            "send    WYPIN   char, #62\n"
                            "sent    TESTP   #62 WC\n"
                            "  IF_NC JMP     #sent\n"
                            "        AKPIN   #62\n"
                            "        RET\n"
                            "index   LONG    0\n"
                            "count   LONG    0\n"
                            "char    LONG    0\n"
                            "text    BYTE    \"Hello from the chip\", 13, 10, 0\n";

// A run of gorsalc: standard input from a pipe (or the descriptor given), standard output and
// error read through pipes.
class GorsalcRun {
 public:
  explicit GorsalcRun(const std::vector<std::string>& arguments, int input = -1) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input >= 0 ? input : in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      std::vector<char*> argv{const_cast<char*>(GORSALC_PATH)};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(GORSALC_PATH, argv.data());
      _exit(127);
    }
    for (int fd : {in[0], out[1], err[1]}) close(fd);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~GorsalcRun() {
    CloseInput();
    if (pid_ > 0 && AwaitExit(pid_) < 0) {
      kill(pid_, SIGKILL);
      AwaitExit(pid_);
    }
    close(out_);
    close(err_);
  }
  GorsalcRun(const GorsalcRun&) = delete;
  GorsalcRun& operator=(const GorsalcRun&) = delete;

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  int Output() const { return out_; }
  int Errors() const { return err_; }
  void Signal(int signal) const { kill(pid_, signal); }
  // The exit status, 128 + the signal that ended it, or -1 when it does not end in time.
  int Status() {
    const int status = AwaitExit(pid_);
    if (status >= 0) pid_ = 0;
    return status;
  }
  // What it wrote on standard error, once it has ended.
  std::string ErrorText() { return ReadBytes(err_, SIZE_MAX); }

 private:
  pid_t pid_ = 0;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// The simulated chip as COM1 and the program written out; no other port.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gorsalc_monitor_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(Source(), std::ios::binary) << Program;
    device_ = server_.Start();
    ASSERT_EQ(device_.rfind("/dev/pts/", 0), 0u) << device_;
    setenv("GORSAL_COM1", device_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Source() const { return (dir_ / "hello.brel2").string(); }

  void Load() {
    GorsalcRun load({"load", "--kasm", "--port", "1", Source()});
    load.CloseInput();
    ASSERT_EQ(load.Status(), 0) << load.ErrorText();
  }

  loader::testing::IsolatedComPorts ports_;
  fs::path dir_;
  cli_test::ChipServer server_;
  std::string device_;
};

// A download, a monitor that ends with its standard input, and the same again: the second
// download finds the chip, so the monitor gave the port up.
TEST_F(MonitorTest, MonitorShowsTheProgramsLinesAndPassesInputOn) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Load();
    GorsalcRun monitor({"monitor"});
    EXPECT_NE(ReadUntil(monitor.Output(), Line).find(Line), std::string::npos);
    monitor.Type("*");
    EXPECT_NE(ReadUntil(monitor.Output(), "*").find('*'), std::string::npos);
    monitor.CloseInput();
    EXPECT_EQ(monitor.Status(), 0);
    EXPECT_EQ(monitor.ErrorText(), "");
  }
}

// The search starts at COM1 and finds the chip on COM5: the monitor goes on there.
TEST_F(MonitorTest, LoadMonitorGoesOnOnThePortTheChipWasFoundOn) {
  setenv("GORSAL_COM1", "", 1);
  setenv("GORSAL_COM5", device_.c_str(), 1);
  GorsalcRun load({"load", "--kasm", "--monitor", "--baud", "115200", Source()});
  EXPECT_NE(ReadUntil(load.Output(), Line).find(Line), std::string::npos);
  load.CloseInput();
  EXPECT_EQ(load.Status(), 0);
  EXPECT_EQ(load.ErrorText(), "");
}

TEST_F(MonitorTest, AChipThatGoesAwayEndsTheMonitorWithStatus3) {
  Load();
  GorsalcRun monitor({"monitor"});
  ASSERT_NE(ReadUntil(monitor.Output(), Line).find(Line), std::string::npos);
  server_.Stop(SIGKILL);
  EXPECT_EQ(monitor.Status(), 3);
  EXPECT_EQ(monitor.ErrorText(), "gorsalc: COM1 disconnected\n");
}

TEST_F(MonitorTest, TerminalIsRawWhileTheMonitorRunsAndRestoredHoweverItEnds) {
  struct Case {
    const char* name;
    int signal;  // 0: Ctrl+] typed
    int status;
  };
  for (const Case& c : {Case{"Ctrl+]", 0, 0}, Case{"SIGINT", SIGINT, 128 + SIGINT},
                        Case{"SIGTERM", SIGTERM, 128 + SIGTERM}}) {
    SCOPED_TRACE(c.name);
    int keyboard = -1, terminal = -1;
    ASSERT_EQ(openpty(&keyboard, &terminal, nullptr, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(terminal, &before);
    {
      GorsalcRun monitor({"monitor"}, terminal);
      EXPECT_EQ(ReadUntil(monitor.Errors(), "\r\n"),
                "gorsalc: COM1 at 115200 baud, Ctrl+] ends\r\n");
      termios during{};
      tcgetattr(terminal, &during);
      EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
      if (c.signal == 0) {
        ASSERT_EQ(write(keyboard, "\x1d", 1), 1);
      } else {
        monitor.Signal(c.signal);
      }
      EXPECT_EQ(monitor.Status(), c.status);
    }
    termios after{};
    tcgetattr(terminal, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    close(keyboard);
    close(terminal);
  }
}

}  // namespace
