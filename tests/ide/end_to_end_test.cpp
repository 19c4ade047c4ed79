// The real program in a real X server with a window manager, as on a desktop: a KASM2 program
// typed with real key events, saved with Ctrl+S through the save dialog, compiled and shown as its
// listing with Ctrl+M, and back to the source with Ctrl+M; the keys after a menu closed with
// Escape; the progress window painted while the hardware is searched; the serial terminal after
// a download into a chip served on a pseudo-terminal; the object info window of F9 and Shift+F9;
// the top file's download with Ctrl+F10. The test gives the keyboard focus to the
// window it types at, so that it never depends on where the window manager puts it.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/loader/base64_decoder.h"
#include "tests/loader/simulated_chip.h"
#include "tests/serial_program.h"
#include "tests/windows/pixel_counts.h"
#include "windows/info_texts.h"

namespace {

using window_test::DarkPixels;
using window_test::DifferentPixels;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto WaitLimit = 20s;

// Typed a line at a time, each line ended with the Return key.
const std::vector<std::string> TypedLines = {"DAT", "        ORG", "start   DRVNOT  #56",
                                             "        WAITX   #100", "        JMP     #start"};
// The file Ctrl+S writes, and the object Ctrl+M's compile writes beside it.
const std::string SavedSource =
    "DAT\x0D\x0A        ORG\x0D\x0Astart   DRVNOT  #56\x0D\x0A        WAITX   #100\x0D\x0A"
    "        JMP     #start\x0D\x0A";
const std::string CompiledObject =
    "\x5F\x70\x64\xFD\x1F\xC8\x64\xFD\xF4\xFF\x9F\xFD" + std::string(20, '\0');

constexpr const char* SourceCaption = "Gorsal - <NoTopFile> blink.brel2";
constexpr const char* ListingCaption = "Gorsal - <NoTopFile> blink.lst";
constexpr const char* ListingHint = "List Mode - Type Ctrl+M to return to source";

bool OnPath(const std::string& program) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  std::string folder;
  while (std::getline(path, folder, ':')) {
    if (access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs a shell command and returns its standard output without the final line end.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + WaitLimit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// A program started in folder with extra environment variables, ended when this goes.
class Child {
 public:
  // With output, standard output goes there.
  Child(const std::vector<std::string>& arguments, const fs::path& folder,
        const std::vector<std::pair<std::string, std::string>>& environment, int output = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (output >= 0 && dup2(output, STDOUT_FILENO) < 0) _exit(127);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// A serial port with nothing behind it that answers: a pseudo-terminal whose other end no one
// reads, so that each check waits until it times out.
class SilentPort {
 public:
  SilentPort() {
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) device_ = name;
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  ~SilentPort() {
    if (device_.empty()) return;
    close(slave_);
    close(master_);
  }
  const std::string& Device() const { return device_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string device_;
};

// A simulated chip on a pseudo-terminal, gorsalc sim --serve, which names its device on its
// first line.
class ServedChip {
 public:
  explicit ServedChip(const fs::path& folder) {
    int output[2];
    if (pipe(output) != 0) return;
    server_ =
        std::make_unique<Child>(std::vector<std::string>{GORSALC_PATH, "sim", "--serve"}, folder,
                                std::vector<std::pair<std::string, std::string>>{}, output[1]);
    close(output[1]);
    char c;
    while (read(output[0], &c, 1) == 1 && c != '\n') device_ += c;
    close(output[0]);
  }
  const std::string& Device() const { return device_; }

 private:
  std::unique_ptr<Child> server_;
  std::string device_;
};

class EndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("openbox")) {
      GTEST_SKIP() << "Xvfb, xdotool or openbox is missing: install the packages xvfb, xdotool "
                      "and openbox (scripts/install-deps.sh) to run the end-to-end test";
    }
    char pattern[] = "/tmp/gorsal_end_to_end_XXXXXX";
    folder_ = mkdtemp(pattern);
    StartServer();
    setenv("DISPLAY", display_.c_str(), 1);
    StartWindowManager();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "end_to_end_test";
    static char* argv[] = {name, nullptr};
    screenshots_ = std::make_unique<QGuiApplication>(argc, argv);
  }

  void TearDown() override {
    program_.reset();
    screenshots_.reset();
    windowManager_.reset();
    server_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Xvfb picks a free display and writes its number to the pipe once it accepts clients.
  void StartServer() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp"},
        folder_, std::vector<std::pair<std::string, std::string>>{});
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  // The window manager has taken over the display once it names its check window on the root.
  void StartWindowManager() {
    windowManager_ = std::make_unique<Child>(
        std::vector<std::string>{"openbox"}, folder_,
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display_}});
    ASSERT_TRUE(WaitFor([] {
      return Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    })) << "openbox did not start";
  }

  void StartProgram(const std::vector<std::string>& arguments = {},
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<std::string> command = {GORSAL_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, std::string>> variables = {
        {"DISPLAY", display_},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_QPA_PLATFORMTHEME", ""},
        {"GORSAL_STATUS_LOG", StatusLog().string()},
        {"XDG_CONFIG_HOME", folder_.string()},
        {"XDG_DATA_HOME", folder_.string()}};
    variables.insert(variables.end(), environment.begin(), environment.end());
    program_ = std::make_unique<Child>(command, folder_, variables);
  }

  fs::path StatusLog() const { return folder_ / "status.log"; }

  // Whether a window whose title matches pattern is shown now.
  bool Shown(const std::string& pattern) {
    return !Shell("xdotool search --onlyvisible --name '" + pattern + "'").empty();
  }

  // The program's windows that are shown now.
  std::vector<std::string> ShownWindows() {
    return Lines(Shell("xdotool search --onlyvisible --classname gorsal"));
  }

  // Presses keys in the box whose title matches pattern, once it is shown, and waits until it
  // has gone.
  void Answer(const std::string& pattern, const std::string& keys) {
    const std::string box = FindWindow(pattern);
    ASSERT_FALSE(box.empty()) << "no window " << pattern;
    Focus(box);
    Shell("xdotool key " + keys);
    ASSERT_TRUE(WaitFor([&] { return !Shown(pattern); })) << keys << " did not close " << pattern;
  }

  // The window whose title matches pattern, once it is shown; empty when none comes.
  std::string FindWindow(const std::string& pattern) {
    const std::vector<std::string> found =
        Lines(Shell("timeout 20 xdotool search --sync --onlyvisible --name '" + pattern + "'"));
    return found.empty() ? "" : found.front();
  }

  void Focus(const std::string& window) { Shell("xdotool windowfocus --sync " + window); }
  std::string Title(const std::string& window) { return Shell("xdotool getwindowname " + window); }

  bool WaitForTitle(const std::string& window, const std::string& title) {
    return WaitFor([&] { return Title(window) == title; });
  }

  QImage Grab(const std::string& window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(std::stoul(window))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  std::string OpenSimulator(const std::string& file);

  // The visible window whose title matches pattern now; empty when there is none.
  std::string VisibleWindow(const std::string& pattern) {
    const std::vector<std::string> found =
        Lines(Shell("xdotool search --onlyvisible --name '" + pattern + "'"));
    return found.empty() ? "" : found.front();
  }

  // Whether the program shows a window besides window, such as a menu, which has no title to be
  // found by.
  bool OtherWindowShown(const std::string& window) {
    for (const std::string& shown :
         Lines(Shell("xdotool search --onlyvisible --classname '^gorsal$'"))) {
      if (shown != window) return true;
    }
    return false;
  }

  // Saves the untitled text shown in window as name, through Ctrl+S and the save dialog.
  void SaveAs(const std::string& window, const std::string& name) {
    Shell("xdotool key ctrl+s");
    const std::string dialog = FindWindow("^Save File$");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+S did not open the save dialog";
    Focus(dialog);
    Shell("xdotool key ctrl+a");
    Shell("xdotool type --delay 15 " + name);
    Shell("xdotool key Return");
    ASSERT_TRUE(WaitForTitle(window, "Gorsal - <NoTopFile> " + name)) << Title(window);
  }

  std::vector<std::string> Status() { return Lines(ReadFile(StatusLog())); }
  bool LastStatusIs(const std::string& text) {
    const std::vector<std::string> status = Status();
    return !status.empty() && status.back() == text;
  }

  fs::path folder_;
  std::string display_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> windowManager_;
  std::unique_ptr<Child> program_;
  std::unique_ptr<QGuiApplication> screenshots_;
};

TEST_F(EndToEndTest, TypeSaveCompileAndToggleTheListing) {
  StartProgram();
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  ASSERT_EQ(Title(window), "Gorsal - <NoTopFile> Untitled.brel2");

  Focus(window);
  for (const std::string& line : TypedLines) {
    Shell("xdotool type --delay 15 '" + line + "'");
    Shell("xdotool key Return");
  }
  Shell("xdotool key ctrl+s");
  const std::string dialog = FindWindow("^Save File$");
  ASSERT_FALSE(dialog.empty()) << "Ctrl+S did not open the save dialog";
  Focus(dialog);
  Shell("xdotool key ctrl+a");
  Shell("xdotool type --delay 15 blink.brel2");
  Shell("xdotool key Return");
  ASSERT_TRUE(WaitForTitle(window, SourceCaption)) << Title(window);
  EXPECT_EQ(ReadFile(folder_ / "blink.brel2"), SavedSource);

  Focus(window);
  const QImage source = Grab(window);
  Shell("xdotool key ctrl+m");
  ASSERT_TRUE(WaitForTitle(window, ListingCaption)) << Title(window);
  EXPECT_EQ(ReadFile(folder_ / "blink.obj"), CompiledObject);
  EXPECT_TRUE(fs::exists(folder_ / "blink.TXT"));
  ASSERT_TRUE(WaitFor([&] { return LastStatusIs(ListingHint); }));
  const std::vector<std::string> status = Status();
  EXPECT_EQ(std::vector<std::string>(status.end() - 2, status.end()),
            std::vector<std::string>({"Compilation Successful", ListingHint}));
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(source, Grab(window)) > 1000; }))
      << "the listing is drawn in the window";

  Focus(window);
  Shell("xdotool key ctrl+m");
  ASSERT_TRUE(WaitForTitle(window, SourceCaption)) << Title(window);
  ASSERT_TRUE(WaitFor([&] { return LastStatusIs(""); }));
  // The source is drawn as before; only the blinking cursor bar may differ.
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(source, Grab(window)) < 64; }));
}

// A menu opened with Alt or with a click and closed with Escape leaves the keys to the text:
// a menu bar that kept them would open the menu again on Space and choose Text Bigger on "b".
TEST_F(EndToEndTest, EscapeFromAMenuGivesTheKeysBackToTheText) {
  StartProgram();
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  Focus(window);
  Shell("xdotool type --delay 15 ab");
  const std::vector<std::pair<std::string, std::string>> openings = {
      {"Alt+E", "xdotool key alt+e"},
      {"a click on Edit", "xdotool mousemove --window " + window + " 55 10 click 1"},
  };
  for (const auto& [opening, command] : openings) {
    Shell(command);
    ASSERT_TRUE(WaitFor([&] { return OtherWindowShown(window); }))
        << opening << " did not open the menu";
    Shell("xdotool key Escape");
    EXPECT_TRUE(WaitFor([&] { return !OtherWindowShown(window); }))
        << opening << ": Escape did not close the menu";
    Shell("xdotool type --delay 15 ' b'");
  }
  SaveAs(window, "keys.brel2");
  EXPECT_EQ(ReadFile(folder_ / "keys.brel2"), "ab b b");
}

// The hardware search keeps the main thread while it waits on ports that do not answer; the
// progress window shows the port being checked all the same.
TEST_F(EndToEndTest, ProgressWindowIsPaintedWhileTheMainThreadIsBusy) {
  // COM1 and COM9 to COM7 keep the search a quarter of a second each; the rest have no device.
  SilentPort silent[4];
  std::vector<std::pair<std::string, std::string>> ports;
  for (int port = 1, next = 0; port <= 9; ++port) {
    const bool isSilent = port == 1 || port >= 7;
    if (isSilent) {
      ASSERT_FALSE(silent[next].Device().empty()) << "no pseudo-terminal";
    }
    ports.emplace_back("GORSAL_COM" + std::to_string(port),
                       isSilent ? silent[next++].Device() : "");
  }
  StartProgram({}, ports);
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  Focus(window);
  Shell("xdotool key ctrl+g");
  std::string progress;
  ASSERT_TRUE(WaitFor([&] { return !(progress = VisibleWindow("^Hardware$")).empty(); }))
      << "Ctrl+G did not show the progress window";
  bool painted = false;
  WaitFor([&] {
    painted = DarkPixels(Grab(progress)) > 50;
    return painted || VisibleWindow("^Hardware$").empty();
  });
  EXPECT_TRUE(painted) << "the progress window stayed blank while the ports were checked";
}

// A file that cannot be opened, here one larger than the editor's buffer, leaves the edited text
// shown under its name: Ctrl+S then saves that text, not an empty one over the file.
TEST_F(EndToEndTest, FailedOpenKeepsTheTextShown) {
  std::ofstream(folder_ / "blink.brel2", std::ios::binary) << SavedSource;
  std::ofstream(folder_ / "big.brel2").close();
  fs::resize_file(folder_ / "big.brel2", 10'000'001);
  StartProgram({"blink.brel2"});
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  ASSERT_EQ(Title(window), "Gorsal - <blink.brel2> blink.brel2");

  Focus(window);
  Shell("xdotool type --delay 15 'x'");
  Shell("xdotool key ctrl+o");
  Answer("^Confirm$", "alt+n");
  const std::string dialog = FindWindow("^Open File$");
  ASSERT_FALSE(dialog.empty()) << "Ctrl+O did not open the open dialog";
  Focus(dialog);
  const size_t windows = ShownWindows().size();
  Shell("xdotool key ctrl+a");
  Shell("xdotool type --delay 15 big.brel2");
  // The dialog offers the name in a list that pops up over it, which takes the Return key once
  // it is there.
  ASSERT_TRUE(WaitFor([&] { return ShownWindows().size() > windows; }));
  Shell("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return !Shown("^Open File$"); }));
  Answer("^Gorsal$", "Return");
  EXPECT_EQ(Title(window), "Gorsal - <blink.brel2> blink.brel2");

  Focus(window);
  Shell("xdotool key ctrl+s");
  EXPECT_TRUE(WaitFor([&] { return ReadFile(folder_ / "blink.brel2") == "x" + SavedSource; }))
      << ReadFile(folder_ / "blink.brel2");
}

// A compile with unsaved edits answered No builds the file on disk and keeps the edits, still
// unsaved: the object is the saved program's, and the next save prompt offers the edits.
TEST_F(EndToEndTest, CompileAnsweredNoKeepsTheUnsavedEdits) {
  std::ofstream(folder_ / "blink.brel2", std::ios::binary) << SavedSource;
  StartProgram({"blink.brel2"});
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";

  Focus(window);
  Shell("xdotool key ctrl+End");
  Shell("xdotool type --delay 15 \"' a note\"");
  Shell("xdotool key ctrl+m");
  Answer("^Confirm$", "alt+n");
  ASSERT_TRUE(WaitForTitle(window, "Gorsal - <blink.brel2> blink.lst")) << Title(window);
  EXPECT_EQ(ReadFile(folder_ / "blink.obj"), CompiledObject);
  EXPECT_EQ(ReadFile(folder_ / "blink.brel2"), SavedSource);

  Focus(window);
  Shell("xdotool key ctrl+m");
  ASSERT_TRUE(WaitForTitle(window, "Gorsal - <blink.brel2> blink.brel2")) << Title(window);
  Focus(window);
  Shell("xdotool key ctrl+o");
  Answer("^Confirm$", "alt+y");
  EXPECT_TRUE(WaitFor([&] {
    return ReadFile(folder_ / "blink.brel2") == SavedSource + "' a note";
  })) << ReadFile(folder_ / "blink.brel2");
  Answer("^Open File$", "Escape");
}

// Prints a line over serial 300 ms after its start, as a program does when it boots, then echoes
// what it receives.
const std::string TalkingProgram =
    std::string(serial_test::SerialPins) +
    "        WAITX   ##24_000_000\n"
    "nextc   ALTS    index, #text\n"
    "        MOV     char, 0-0\n"
    "        TJZ     char, #echo\n"
    "        CALL    #send\n"
    "        ADD     index, #1\n"
    "        JMP     #nextc\n"
    "echo    TESTP   #63 WC\n"
    "  IF_NC JMP     #echo\n"
    "        RDPIN   char, #63\n"
    "        CALL    #send\n"
    "        JMP     #echo\n"
    "send    WYPIN   char, #62\n"
    "sent    TESTP   #62 WC\n"
    "  IF_NC JMP     #sent\n"
    "        AKPIN   #62\n"
    "        RET\n"
    "text    LONG    \"H\", \"i\", \" \", \"t\", \"h\", \"e\", \"r\", \"e\", 13, 10, 0\n"
    "index   LONG    0\n"
    "char    LONG    0\n";

// F11 downloads a program into the served chip and opens the terminal on its port, which shows
// what the program sends and sends what is typed; a second F11 with the terminal open takes the
// port from it for the download and gives it back, and the program's text shows again.
TEST_F(EndToEndTest, TerminalShowsWhatTheDownloadedProgramSends) {
  const ServedChip chip(folder_);
  ASSERT_EQ(chip.Device().rfind("/dev/pts/", 0), 0u) << chip.Device();
  std::ofstream(folder_ / "talk.brel2", std::ios::binary) << TalkingProgram;
  // The terminal's baud is the default one: the program keeps its settings in the test's folder.
  std::vector<std::pair<std::string, std::string>> environment = {{"GORSAL_COM1", chip.Device()}};
  for (int port = 2; port <= 9; ++port) {
    environment.emplace_back("GORSAL_COM" + std::to_string(port), "");
  }
  StartProgram({"talk.brel2"}, environment);
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";

  // Saves what the terminal received, with Alt+S and the save dialog, and returns it.
  const auto saved = [&](const std::string& terminal, const std::string& name) {
    Focus(terminal);
    Shell("xdotool key alt+s");
    const std::string dialog = FindWindow("^Save Terminal Text$");
    EXPECT_FALSE(dialog.empty()) << "Alt+S did not open the save dialog";
    Focus(dialog);
    Shell("xdotool key ctrl+a");
    Shell("xdotool type --delay 15 " + name);
    Shell("xdotool key Return");
    WaitFor([&] { return fs::exists(folder_ / name); });
    return ReadFile(folder_ / name);
  };

  Focus(window);
  Shell("xdotool key F11");
  // The progress window comes and goes meanwhile, so the terminal is looked for by polling.
  std::string terminal;
  ASSERT_TRUE(WaitFor([&] { return !(terminal = VisibleWindow("^Terminal - COM1$")).empty(); }))
      << "F11 did not open the terminal";
  std::this_thread::sleep_for(1s);
  Focus(terminal);
  Shell("xdotool type --delay 15 ok");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(saved(terminal, "first.txt"), "Hi there\r\nok");

  Focus(window);
  Shell("xdotool key F11");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(saved(terminal, "second.txt"), "Hi there\r\nokHi there\r\n");
  EXPECT_EQ(VisibleWindow("^Terminal - COM1$"), terminal);
}

// The Simulator window's colours and measures that the screenshots are read by.
const QColor WaveTrace(0, 220, 0);
const QColor InputPinLow(120, 120, 120);
constexpr int PinCellWidth = 70;
constexpr int PinCellHeight = 36;
// Blink's LED pin toggles every 2,000,010 clocks; the view starts at 16,000 clocks a pixel.
constexpr double BlinkPeriodPixels = 2 * 2'000'010 / 16'000.0;

// The x of the rising edges of the trace whose high level is row high and whose low level lies
// 15 rows below it: a vertical line with the low level before it and the high level after it.
std::vector<int> RisingEdges(const QImage& image, int high) {
  const int low = high + 15;
  const auto trace = [&](int x, int y) { return image.pixelColor(x, y) == WaveTrace; };
  std::vector<int> edges;
  for (int x = 1; x + 1 < image.width(); ++x) {
    if (trace(x, high + 7) && trace(x - 1, low) && !trace(x - 1, high) && trace(x + 1, high) &&
        !trace(x + 1, low)) {
      edges.push_back(x);
    }
  }
  return edges;
}

// The first row with at least count pixels of colour in a run, and the run's first x.
std::optional<QPoint> FirstRun(const QImage& image, const QColor& colour, int count) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0, run = 0; x < image.width(); ++x) {
      run = image.pixelColor(x, y) == colour ? run + 1 : 0;
      if (run == count) return QPoint(x - count + 1, y);
    }
  }
  return std::nullopt;
}

// Starts the program on file, presses Shift+F11 and returns the Simulator window it opens,
// focused; "" (with the failure reported) when a window does not come.
std::string EndToEndTest::OpenSimulator(const std::string& file) {
  StartProgram({file});
  const std::string window = FindWindow("^Gorsal - ");
  EXPECT_FALSE(window.empty()) << "the main window did not appear";
  if (window.empty()) return "";
  Focus(window);
  Shell("xdotool key shift+F11");
  // Polled: a search that waits fails when a window goes while it looks, as the compile's do.
  std::string simulator;
  EXPECT_TRUE(WaitFor([&] {
    return !(simulator = VisibleWindow("^Simulator - " + file + "$")).empty();
  })) << "Shift+F11 did not open the Simulator window";
  if (!simulator.empty()) Focus(simulator);
  return simulator;
}

// Shift+F11 on blink, Run: pin 56, the waveform's first row, shows a square wave of blink's
// period, measured in the screenshot kept in the test's folder.
TEST_F(EndToEndTest, SimulatorShowsBlinksSquareWave) {
  fs::copy_file(EXAMPLES_DIR "/blink.brel2", folder_ / "blink.brel2");
  const std::string simulator = OpenSimulator("blink.brel2");
  ASSERT_FALSE(simulator.empty());
  Shell("xdotool key alt+r");
  std::this_thread::sleep_for(1500ms);
  Focus(simulator);
  Shell("xdotool key alt+p");
  std::this_thread::sleep_for(300ms);
  const QImage shot = Grab(simulator);
  shot.save(QString::fromStdString((fs::current_path() / "simulator_blink.png").string()));

  // The topmost trace line is pin 56's high level.
  const std::optional<QPoint> high = FirstRun(shot, WaveTrace, 20);
  ASSERT_TRUE(high.has_value()) << "no waveform in the screenshot";
  const std::vector<int> edges = RisingEdges(shot, high->y());
  ASSERT_GE(edges.size(), 2u) << "fewer than two rising edges of pin 56";
  for (size_t i = 1; i < edges.size(); ++i) {
    EXPECT_NEAR(edges[i] - edges[i - 1], BlinkPeriodPixels, 1.5) << "between edges " << i;
  }
  // Half a period after a rising edge the pin is low: the low line, 15 pixels further down.
  const int low = edges[0] + static_cast<int>(BlinkPeriodPixels * 3 / 4);
  EXPECT_NE(shot.pixelColor(low, high->y()), WaveTrace);
  EXPECT_EQ(shot.pixelColor(low, high->y() + 15), WaveTrace);
}

// A click on pin 16 in the pin panel holds it high: the program that reports the pin on serial
// writes "H" from then on instead of "L", as the serial output saved to a file shows.
TEST_F(EndToEndTest, SimulatorPinClickChangesTheSerialOutput) {
  std::ofstream(folder_ / "report.brel2") << "DAT\n"
                                             "        ORG\n"
                                             "        WRPIN   #%11110 << 1, #62\n"
                                             "        WXPIN   ##694 << 16 | 7, #62\n"
                                             "        DIRH    #62\n"
                                             "loop    TESTP   #16 WC\n"
                                             "  IF_C  WYPIN   #\"H\", #62\n"
                                             "  IF_NC WYPIN   #\"L\", #62\n"
                                             "        WAITX   ##8_000_000\n"
                                             "        JMP     #loop\n";
  const std::string simulator = OpenSimulator("report.brel2");
  ASSERT_FALSE(simulator.empty());
  Shell("xdotool key alt+r");
  std::this_thread::sleep_for(500ms);
  // Pin 0's cell is the first run of an input pin's grey; its border lies one pixel before.
  const std::optional<QPoint> pin0 = FirstRun(Grab(simulator), InputPinLow, PinCellWidth - 2);
  ASSERT_TRUE(pin0.has_value()) << "no pin panel in the window";
  const QPoint pin16 = *pin0 + QPoint(PinCellWidth / 2, 2 * PinCellHeight + PinCellHeight / 2);
  Shell("xdotool mousemove --window " + simulator + " " + std::to_string(pin16.x()) + " " +
        std::to_string(pin16.y()) + " click 1");
  std::this_thread::sleep_for(500ms);
  Focus(simulator);
  Shell("xdotool key alt+p alt+v");
  const std::string dialog = FindWindow("^Save Serial Output$");
  ASSERT_FALSE(dialog.empty()) << "Save did not open its dialog";
  Focus(dialog);
  Shell("xdotool key ctrl+a");
  Shell("xdotool type --delay 15 " + (folder_ / "serial.txt").string());
  Shell("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(folder_ / "serial.txt"); }));
  const std::string sent = ReadFile(folder_ / "serial.txt");
  EXPECT_EQ(sent.find_first_not_of("LH"), std::string::npos) << sent;
  const size_t change = sent.find("LH");
  ASSERT_NE(change, std::string::npos) << sent;
  EXPECT_EQ(sent.find('L', change + 1), std::string::npos) << sent;
}

// Typed text survives a kill: the copy written while it was unsaved is offered at the next start,
// and Yes brings the text back, unsaved, to be saved under a name.
TEST_F(EndToEndTest, TextTypedBeforeAKillIsRecoveredAtTheNextStart) {
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"GORSAL_RECOVERY_MS", "200"}};
  StartProgram({}, environment);
  std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  Focus(window);
  for (const std::string& line : TypedLines) {
    Shell("xdotool type --delay 15 '" + line + "'");
    Shell("xdotool key Return");
  }
  const fs::path store = folder_ / "Gorsal";
  const auto copied = [&] {
    if (!fs::exists(store)) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(store)) {
      if (entry.path().extension() == ".txt" &&
          ReadFile(entry.path()).ends_with("        JMP     #start\r")) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(WaitFor(copied)) << "no copy of the typed text";
  const pid_t pid = std::stoi(Shell("xdotool getwindowpid " + window));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  program_.reset();

  StartProgram({}, environment);
  Answer("^Confirm$", "alt+y");
  window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  Focus(window);
  SaveAs(window, "back.brel2");
  EXPECT_EQ(ReadFile(folder_ / "back.brel2"), SavedSource);
}

// The colours the window draws the syntax classes, the gutter and the error mark with.
constexpr QRgb BlockColour = 0x000080;
constexpr QRgb KeywordColour = 0x0000C8;
constexpr QRgb InstructionColour = 0x8B008B;
constexpr QRgb RegisterColour = 0x007070;
constexpr QRgb NumberColour = 0xA03000;
constexpr QRgb CommentColour = 0x808080;
constexpr QRgb GutterTextColour = 0x707070;
constexpr QRgb ErrorMarkColour = 0xFF6060;

// The bounding box of the pixels of one colour; empty when there are none.
QRect PixelsOf(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == colour) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Typed text in colour, with line numbers kept on from the last run; a compile error marks its
// line in the gutter, which also shows where the character cells lie, until the next key edits.
TEST_F(EndToEndTest, SyntaxColoursAndTheErrorLineInTheScreenshot) {
  const fs::path config = folder_ / "config" / "Gorsal";
  fs::create_directories(config);
  std::ofstream(config / "Gorsal.conf") << "[view]\nlineNumbers=true\n";
  StartProgram({}, {{"XDG_CONFIG_HOME", (folder_ / "config").string()}});
  const std::string window = FindWindow("^Gorsal - ");
  ASSERT_FALSE(window.empty()) << "the main window did not appear";
  Focus(window);
  for (const char* line : {"DAT", "  mov outa, #5 { c }", "  long nowhere"}) {
    Shell("xdotool type --delay 15 '" + std::string(line) + "'");
    Shell("xdotool key Return");
  }
  SaveAs(window, "colours.brel2");
  Focus(window);
  Shell("xdotool key ctrl+m");
  Answer("^Error$", "Return");

  QImage shot;
  QRect mark;
  ASSERT_TRUE(WaitFor([&] {
    shot = Grab(window);
    mark = PixelsOf(shot, ErrorMarkColour);
    return !mark.isEmpty();
  })) << "no error mark";
  // The mark fills the gutter cell of the third row: four cells wide, one row high.
  const int charWidth = mark.width() / 4;
  const int charHeight = mark.height();
  const int left = mark.right() + 2 + charWidth * 3 / 8;
  const int top = mark.top() - 2 * charHeight;
  struct CellCase {
    int Column, Row;
    QRgb Colour;
    const char* What;
  };
  const std::vector<CellCase> cells = {
      {0, 0, BlockColour, "DAT"}, {2, 1, InstructionColour, "mov"}, {6, 1, RegisterColour, "outa"},
      {13, 1, NumberColour, "5"}, {15, 1, CommentColour, "{ c }"},  {2, 2, KeywordColour, "long"},
  };
  for (const CellCase& c : cells) {
    const QRect cell(left + c.Column * charWidth, top + c.Row * charHeight, charWidth, charHeight);
    EXPECT_FALSE(PixelsOf(shot.copy(cell), c.Colour).isEmpty()) << c.What;
  }
  const QRect firstNumber(mark.left(), top, mark.width(), charHeight);
  EXPECT_FALSE(PixelsOf(shot.copy(firstNumber), GutterTextColour).isEmpty()) << "line number 1";

  Shell("xdotool key End x");
  EXPECT_TRUE(WaitFor([&] { return PixelsOf(Grab(window), ErrorMarkColour).isEmpty(); }))
      << "the mark stays after an edit";
}

// The object info window's usage bar: the widths of its red, yellow and blue parts, read from
// the row of the longest blue run, which only the bar has.
struct BarWidths {
  int Program;
  int Variable;
  int Free;
  bool operator==(const BarWidths&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BarWidths& bar) {
  return out << bar.Program << " red, " << bar.Variable << " yellow, " << bar.Free << " blue";
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

BarWidths ReadBar(const QImage& image) {
  const QColor red(255, 0, 0), yellow(255, 255, 0), blue(0, 0, 255);
  BarWidths bar{0, 0, 0};
  QPoint start;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0, run = 0; x < image.width(); ++x) {
      run = image.pixelColor(x, y) == blue ? run + 1 : 0;
      if (run > bar.Free) {
        bar.Free = run;
        start = QPoint(x - run + 1, y);
      }
    }
  }
  int x = start.x() - 1;
  for (; x >= 0 && image.pixelColor(x, start.y()) == yellow; --x) ++bar.Variable;
  for (; x >= 0 && image.pixelColor(x, start.y()) == red; --x) ++bar.Program;
  return bar;
}

// The info window's bar picture is 281 pixels wide.
constexpr int InfoBarWidth = 281;

// The bar the window draws for an object, from the sizes it reads there.
BarWidths ExpectedBar(const std::string& object, bool kasm) {
  const windows::RamSizes sizes = windows::ReadRamSizes(
      reinterpret_cast<const uint8_t*>(object.data()), static_cast<uint32_t>(object.size()), kasm);
  const auto bar = windows::UsageBar(InfoBarWidth, sizes);
  return {bar[windows::BarProgram].Right - bar[windows::BarProgram].Left,
          bar[windows::BarVariable].Right - bar[windows::BarVariable].Left,
          bar[windows::BarFree].Right - bar[windows::BarFree].Left};
}

// F9 on blink shows the info of the KASM2 program, its whole object; Shift+F9 on counter that of
// the Brel2 object, from its header; Return closes the window.
TEST_F(EndToEndTest, ViewInfoKeysShowTheObjectsSizes) {
  struct InfoCase {
    const char* File;
    const char* Keys;
    const char* Caption;
    const char* Object;
  };
  const InfoCase cases[] = {
      {"blink.brel2", "F9", "^BLINK.BIN$", "blink.obj"},
      {"counter.brel2", "shift+F9", "^COUNTER.BIN$", "counter.obj"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.File);
    fs::copy_file(fs::path(EXAMPLES_DIR) / c.File, folder_ / c.File);
    StartProgram({c.File});
    const std::string window = FindWindow("^Gorsal - ");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    Focus(window);
    Shell(std::string("xdotool key ") + c.Keys);
    std::string info;
    ASSERT_TRUE(WaitFor([&] { return !(info = VisibleWindow(c.Caption)).empty(); }))
        << c.Keys << " did not open the object info window";
    std::this_thread::sleep_for(300ms);

    const std::string object = ReadFile(folder_ / c.Object);
    ASSERT_GE(object.size(), 4u);
    const BarWidths expected = ExpectedBar(object, std::string(c.Keys) == "F9");
    EXPECT_EQ(ReadBar(Grab(info)), expected);

    Focus(info);
    Shell("xdotool key Return");
    EXPECT_TRUE(WaitFor([&] { return VisibleWindow(c.Caption).empty(); }))
        << "Return did not close the window";
    program_.reset();
  }
}

// Ctrl+F10 builds the top file's tree and downloads its Brel2 image into the chip on COM1, which
// it then shows in the terminal; the image is the one gorsalc load (the F12 composition) sends,
// and the first bytes of the image file it writes.
TEST_F(EndToEndTest, CompileTopLoadRamAndRunDownloadsTheTopFilesImage) {
  const loader::testing::IsolatedComPorts ports;
  fs::copy_file(EXAMPLES_DIR "/counter.brel2", folder_ / "counter.brel2");
  std::string received;
  {
    loader::testing::SimulatedChip chip;
    chip.ReplyVersion('F');
    chip.Attach(1);
    StartProgram({"counter.brel2"});
    const std::string window = FindWindow("^Gorsal - ");
    ASSERT_FALSE(window.empty()) << "the main window did not appear";
    Focus(window);
    Shell("xdotool key ctrl+F10");
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindow("^Terminal - COM1$").empty(); }))
        << "Ctrl+F10 did not open the terminal";
    received = chip.Received();
    program_.reset();
  }
  const std::vector<uint8_t> image = FileBytes(folder_ / "counter.BIN");
  ASSERT_EQ(image.size(), 1'048'576u);

  loader::testing::SimulatedChip chip;
  chip.ReplyVersion('F');
  chip.Attach(1);
  fs::remove(folder_ / "counter.BIN");
  ASSERT_EQ(std::system((std::string(GORSALC_PATH) + " load " +
                         (folder_ / "counter.brel2").string() + " >/dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(chip.Received(), received);
  EXPECT_EQ(FileBytes(folder_ / "counter.BIN"), image);

  const std::string head =
      std::string(loader::testing::SimulatedChip::CheckCommand) + "Kest_Txt 0 0 0 0 ";
  ASSERT_EQ(received.substr(0, head.size()), head);
  ASSERT_EQ(received.back(), '~');
  const std::vector<uint8_t> sent = loader::testing::DecodeBase64(
      received.substr(head.size(), received.size() - head.size() - 1));
  const uint32_t bodyEnd = image[0x0E80] | image[0x0E81] << 8;
  ASSERT_GE(sent.size(), bodyEnd);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + bodyEnd),
            std::vector<uint8_t>(image.begin(), image.begin() + bodyEnd));
}

}  // namespace
