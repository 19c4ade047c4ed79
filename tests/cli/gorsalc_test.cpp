// Runs the gorsalc executable as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/gorsalc_outcome.h"

namespace {

using cli_test::Outcome;
using cli_test::ReadText;

// Gives each test a scratch folder that Write fills and Gorsalc runs against. Sources, outputs and
// the captured standard error all land there, so removing the folder in TearDown clears up after a
// test whatever it wrote.
class GorsalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // reuse the same name, which works because TearDown empties it between them.
    dir_ = std::filesystem::temp_directory_path() / ("gorsalc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps CR LF pairs and bytes such as FF as given. An existing file is overwritten,
  // but a subfolder in name must already exist, since ofstream creates none.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the program through the shell, which splits arguments at spaces, so a path holding a
  // space or a shell character would not arrive whole. Standard output comes through the pipe,
  // standard error through a file that each run truncates.
  Outcome Gorsalc(const std::string& arguments) {
    std::string err = (dir_ / "stderr").string();
    std::string command = std::string(GORSALC_PATH) + " " + arguments + " 2>" + err;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    // Reads until the pipe ends before waiting for the program, so that a long listing cannot fill
    // the pipe and block it. Appending by count keeps zero bytes.
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    // Waits for the command to end, so the standard error file is complete when it is read below.
    int status = pclose(pipe);
    return {WEXITSTATUS(status), out, ReadText(err)};
  }

  std::filesystem::path dir_;
};

TEST_F(GorsalcTest, BuildWritesObjectAndDocumentationAndPrintsTheListing) {
  // LF line ends, as Linux editors write them, keep their lines.
  auto source = Write("consts.brel2", "CON\n  A = 1\n  B = A + $41\n");
  Outcome run = Gorsalc("build --kasm --listing - " + source.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // The 94 characters are two constant lines of 37 and 20 for the blank line and the byte count;
  // what the listing prints after them is not compared. B is 1 + $41 = $42, shown in hexadecimal.
  EXPECT_EQ(run.Out.substr(0, 94),
            "TYPE: 4B   VALUE: 00000001   NAME: A\n"
            "TYPE: 4B   VALUE: 00000042   NAME: B\n"
            "\nOBJ bytes:       0\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "consts.obj"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "consts.TXT"));
  // Constants alone yield no bytes, yet the object file is still written, empty.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "consts.obj"), 0u);
}

TEST_F(GorsalcTest, CompileErrorIsReportedAtItsSpanWithStatus1) {
  auto source = Write("bad.brel2", "CON\r\n  X = 4 / 0\r\n");
  Outcome run = Gorsalc("build --kasm " + source.string());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, source.string() + ":2:9: error: Divide by zero.\n  X = 4 / 0\n        ^\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.obj"));
}

TEST_F(GorsalcTest, BuildLoadsFileDataFromTheSourcesFolder) {
  Write("table.bin", std::string("\x01\x02\xFF", 3));
  auto source = Write("data.brel2", "DAT\n  BYTE 9\n  FILE \"table.bin\"\n");
  Outcome run = Gorsalc("build --kasm " + source.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The image is padded with zeros to a multiple of 32 bytes.
  EXPECT_EQ(ReadText(dir_ / "data.obj"),
            std::string("\x09\x01\x02\xFF", 4) + std::string(28, '\0'));

  // A file found nowhere is reported at its path in the library folder, the program's own.
  auto missing = Write("missing.brel2", "DAT\n  FILE \"none.bin\"\n");
  run = Gorsalc("build --kasm " + missing.string());
  EXPECT_EQ(run.Status, 1);
  // The message is compared as exact text, so the program's path is made absolute and free of
  // links before its folder is taken.
  std::filesystem::path library = std::filesystem::canonical(GORSALC_PATH).parent_path();
  EXPECT_EQ(run.Err, missing.string() + ":1:1: error: Failure reading file " +
                         (library / "none.bin").string() + ".\nDAT\n^\n");
}

TEST_F(GorsalcTest, BuildCompilesTheSubObjectsAndShowsAnErrorInTheFileHoldingIt) {
  auto main = Write("main.brel2", "OBJ\n  c : \"child\"\nPUB go\n");
  auto child = Write("child.brel2", "CON\n  X = 4 / 0\nPUB go\n");
  Outcome run = Gorsalc("build " + main.string());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, child.string() + ":2:9: error: Divide by zero.\n  X = 4 / 0\n        ^\n");
  // Must be checked before the second build, which does write main.obj.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "main.obj"));

  // Replaces the faulty child under the same name, so the second run differs from the first only
  // in that file.
  Write("child.brel2", "PUB go\n");
  run = Gorsalc("build " + main.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const char* name : {"child.obj", "child.TXT", "main.obj", "main.TXT"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
  }
}

TEST_F(GorsalcTest, TopBuildCompilesTheTopFilesTreeSearchingTheCurrentFolderSecond) {
  std::filesystem::create_directories(dir_ / "top");
  std::filesystem::create_directories(dir_ / "current");
  auto top = Write("top/top.brel2", "CON\n  TOPVALUE = 7\nOBJ\n  c : \"child\"\nPUB go\n");
  // The child exists only beside the FILE argument, not beside the top file, so the build succeeds
  // only if that folder is searched too. Its object is then expected next to its own source.
  Write("current/child.brel2", "PUB go\n");
  // This text is no valid source, so status 0 also shows that the file was left alone.
  auto shown = Write("current/main.brel2", "this file is not compiled");
  Outcome run = Gorsalc("build --top " + top.string() + " --listing - " + shown.string());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("VALUE: 00000007   NAME: TOPVALUE\n"), std::string::npos) << run.Out;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "top/top.obj"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "current/child.obj"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "current/main.obj"));
}

// The examples the README shows build as it says (copied, so that their results stay out of the
// source tree), and --info prints what the object info window shows for each: a KASM2 program is
// its whole object (blink.obj has 1,056 bytes), a Brel2 object gives its header's sizes.
TEST_F(GorsalcTest, ExamplesBuildAndShowTheirObjectInfo) {
  const std::string clock =
      "Clock Mode : XTAL1 + PLL4X\nClock Freq : 80,000,000 Hz\nXIN Freq : 20,000,000 Hz\n";
  struct Case {
    const char* Name;
    const char* Options;
    std::string Info;
  };
  // In each row program, variable and stack add up to 8,188 longs, for example 64 + 8 + 8,116 for
  // counter.brel2. An example that changes size needs both its own figure and the stack figure
  // changed.
  const Case examples[] = {
      {"blink.brel2", "--kasm",
       "Program : 264 Longs\nVariable : 0 Longs\nStack / Free : 7,924 Longs\n" + clock},
      {"clock_constants.brel2", "--kasm",
       "Program : 0 Longs\nVariable : 0 Longs\nStack / Free : 8,188 Longs\n" + clock},
      {"counter.brel2", "",
       "Program : 64 Longs\nVariable : 8 Longs\nStack / Free : 8,116 Longs\n" + clock},
      {"morse.brel2", "",
       "Program : 56 Longs\nVariable : 0 Longs\nStack / Free : 8,132 Longs\n" + clock},
  };
  for (const Case& c : examples) {
    std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / c.Name, dir_ / c.Name);
    Outcome run =
        Gorsalc(std::string("build --info ") + c.Options + " " + (dir_ / c.Name).string());
    EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Out, c.Info) << c.Name;
    std::string object = c.Name;
    object.replace(object.find('.'), std::string::npos, ".obj");
    EXPECT_TRUE(std::filesystem::exists(dir_ / object)) << c.Name;
  }
  // Agrees with the 264 longs above: 264 * 4 = 1,056 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "blink.obj"), 1056u);
}

// The ports and the hardware search, with COM4 named by its variable and the others empty.
TEST_F(GorsalcTest, PortsAndHardwareSearch) {
  // The program inherits these variables from the test process. All nine are set, overwriting
  // existing values, so that ports configured on the machine cannot alter the result.
  for (int port = 1; port <= 9; port++) {
    std::string name = "GORSAL_COM" + std::to_string(port);
    setenv(name.c_str(), port == 4 ? "/nonexistent/tty4" : "", 1);
  }
  Outcome ports = Gorsalc("ports");
  EXPECT_EQ(ports.Status, 0);
  EXPECT_EQ(ports.Out,
            "COM1  (none)\nCOM2  (none)\nCOM3  (none)\nCOM4  /nonexistent/tty4\nCOM5  (none)\n"
            "COM6  (none)\nCOM7  (none)\nCOM8  (none)\nCOM9  (none)\n");
  Outcome hardware = Gorsalc("hardware --port 4");
  EXPECT_EQ(hardware.Status, 3);
  EXPECT_EQ(hardware.Err,
            "gorsalc: No hardware found on COM1 through COM9.\n"
            "COM4 (/nonexistent/tty4): No such file or directory\n");
  // A port number out of range is wrong usage, status 2, unlike the status 3 of a port that cannot
  // be used.
  EXPECT_EQ(Gorsalc("hardware --port 10").Status, 2);
  Outcome monitor = Gorsalc("monitor --port 4 --baud 250000");
  EXPECT_EQ(monitor.Status, 3);
  EXPECT_EQ(monitor.Err,
            "gorsalc: Unable to open COM4.\nCOM4 (/nonexistent/tty4): No such file or directory\n");
  // The environment outlives the test, so the variables are removed for the tests that follow in
  // this process.
  for (int port = 1; port <= 9; port++) unsetenv(("GORSAL_COM" + std::to_string(port)).c_str());
}

TEST_F(GorsalcTest, WrongUsageAndMissingFiles) {
  struct Case {
    std::string Arguments;
    int Status;
    std::string ErrStart;
  };
  // Status 2 stands for a command line that is refused, status 1 for a file that cannot be read.
  // The baud values 0 and 40000001 lie just outside the accepted range.
  const Case cases[] = {
      {"", 2, "gorsalc: no command given"},
      {"frobnicate", 2, "gorsalc: unknown command frobnicate"},
      {"build", 2, "gorsalc: no FILE given"},
      {"build --listing", 2, "gorsalc: unknown or incomplete option --listing"},
      {"build a b", 2, "gorsalc: more than one FILE given"},
      {"monitor --baud 0", 2, "gorsalc: --baud takes a baud rate from 1 to 40000000\n"},
      {"monitor --baud 40000001", 2, "gorsalc: --baud takes a baud rate from 1 to 40000000\n"},
      {"monitor --port 0", 2, "gorsalc: --port takes a number from 1 to 9\n"},
      {"monitor --kasm", 2, "gorsalc: monitor takes only --port N and --baud B\n"},
      {"load --baud 9600 x.brel2", 2, "gorsalc: --baud needs --monitor\n"},
      {"build " + (dir_ / "none.brel2").string(), 1,
       "gorsalc: cannot read " + (dir_ / "none.brel2").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    Outcome run = Gorsalc(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments;
    // Only the start is compared, as more text may follow. substr shortens itself to what is
    // there, so an empty message fails the comparison instead of throwing.
    EXPECT_EQ(run.Err.substr(0, c.ErrStart.size()), c.ErrStart) << c.Arguments;
  }
  EXPECT_EQ(Gorsalc("--version").Status, 0);
  EXPECT_EQ(Gorsalc("--help").Out.substr(0, 20), "usage: gorsalc build");
}

}  // namespace
