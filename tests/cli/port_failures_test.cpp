// gorsalc on ports that fail: a chip that vanishes during a download, ports that never answer,
// and devices that cannot be opened. gorsalc runs in a child, which is killed if it hangs.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/gorsalc_outcome.h"
#include "tests/loader/simulated_chip.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::ReadText;
using loader::testing::IsolatedComPorts;
using loader::testing::SimulatedChip;
using loader::testing::VersionReply;

// The exit status of a child that could not become nobody or could not start gorsalc.
constexpr int NotRun = 125;
constexpr auto HangLimit = 5s;
constexpr const char* NoHardware = "gorsalc: No hardware found on COM1 through COM9.\n";

struct Outcome {
  int Status;
  std::string Out;
  std::string Err;
  bool Ended;  // false: killed after HangLimit
  std::chrono::milliseconds Took;
};

struct Invocation {
  std::vector<std::string> Arguments;
  std::map<int, std::string> Ports;  // GORSAL_COMn for the run; the other ports have no device
  bool AsNobody = false;
};

// The environment of the run: this one's, with the COM port variables of the run only.
std::vector<std::string> RunEnvironment(const Invocation& run) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "GORSAL_COM", 10) != 0) variables.emplace_back(*variable);
  }
  for (int port = 1; port <= 9; ++port) {
    const auto named = run.Ports.find(port);
    variables.push_back("GORSAL_COM" + std::to_string(port) + "=" +
                        (named != run.Ports.end() ? named->second : ""));
  }
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class PortFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("port_failures_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Everything the child needs is prepared before the fork: the chips' threads run meanwhile,
  // and after a fork only the plainest system calls are safe.
  Outcome Gorsalc(const Invocation& run) {
    std::vector<std::string> arguments = {GORSALC_PATH};
    arguments.insert(arguments.end(), run.Arguments.begin(), run.Arguments.end());
    std::vector<std::string> environment = RunEnvironment(run);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const std::string out = (dir_ / "stdout").string();
    const std::string err = (dir_ / "stderr").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) Exec(run.AsNobody, argv.data(), envp.data(), out.c_str(), err.c_str());
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - start < HangLimit) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) usleep(2000);
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err), ended,
            took};
  }

  [[noreturn]] static void Exec(bool asNobody, char** argv, char** envp, const char* out,
                                const char* err) {
    const int outFd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(NotRun);
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(NotRun);
    }
    execve(argv[0], argv, envp);
    _exit(NotRun);
  }

  IsolatedComPorts ports_;
  fs::path dir_;
};

// The download's text fits in the terminal's buffer whole; the chip takes 500 of its characters
// and is gone.
TEST_F(PortFailuresTest, ChipVanishingDuringASmallLoadEndsWithStatus3) {
  Write("image.bin", std::string(1200, '\x5A'));
  const fs::path source = Write("image.brel2", "DAT\n  FILE \"image.bin\"\n");
  SimulatedChip chip;
  chip.ReplyVersion('A');
  const size_t commands =
      std::strlen(SimulatedChip::CheckCommand) + std::strlen("Kest_Txt 0 0 0 0 ");
  chip.VanishAfter(commands + 500);
  chip.Attach(1);
  const Outcome run = Gorsalc({{"load", "--kasm", source.string()}, {{1, chip.DevicePath()}}});
  ASSERT_TRUE(run.Ended) << "gorsalc hung";
  EXPECT_EQ(run.Status, 3);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "gorsalc: Hardware lost on COM1.\n");
  EXPECT_EQ(chip.Received().size(), commands + 500);
}

// Each search ends within the receive limits of the ports it opens; ports whose devices could
// not be opened are listed after the message, in port order, with the reason.
TEST_F(PortFailuresTest, SearchEndsPromptlyAndNamesThePortsItCouldNotOpen) {
  SimulatedChip silent;
  silent.Attach(1);
  const std::string file = Write("ttyUSB0", "not a terminal").string();
  struct Case {
    const char* name;
    std::map<int, std::string> ports;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the master side of a pseudo-terminal", {{1, "/dev/ptmx"}}, NoHardware},
      {"a silent chip", {{1, silent.DevicePath()}}, NoHardware},
      {"a missing device and a file",
       {{6, file}, {4, "/nonexistent/tty4"}},
       std::string(NoHardware) + "COM4 (/nonexistent/tty4): No such file or directory\nCOM6 (" +
           file + "): Not a serial device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Gorsalc({{"hardware"}, c.ports});
    ASSERT_TRUE(run.Ended) << "gorsalc hung";
    EXPECT_LT(run.Took, 2s);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.err);
  }
}

TEST_F(PortFailuresTest, PortWithoutPermissionIsListedWithTheGroupToJoin) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the device away";
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no group dialout";
  const std::string device = Write("ttyUSB0", "").string();
  ASSERT_EQ(chown(device.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(device.c_str(), 0660), 0);
  const Outcome run = Gorsalc({{"hardware"}, {{1, device}}, true});
  if (run.Status == NotRun) GTEST_SKIP() << "cannot run gorsalc as nobody";
  ASSERT_TRUE(run.Ended) << "gorsalc hung";
  EXPECT_EQ(run.Status, 3);
  EXPECT_EQ(run.Err, std::string(NoHardware) + "COM1 (" + device +
                         "): Permission denied - add your user to the group dialout\n");
}

}  // namespace
