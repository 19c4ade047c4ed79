// gorsalc given what it must refuse or handle with care: devices, links, fifos, huge and endless
// files, a full standard output, long names, outputs that would replace their own sources, a
// very long line, and a tree that reaches one sub-object along many paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

extern char** environ;

#include "tests/cli/gorsalc_outcome.h"

namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using cli_test::ReadText;

const std::string Source = "CON\n  A = 1\n";
const std::string Listing =
    "TYPE: 4B   VALUE: 00000001   NAME: A\n\nOBJ bytes:       0\n\n_CLKMODE: 00\n"
    "_CLKFREQ: 00B71B00\n\n";
const std::string NoRoom = "gorsalc: cannot write standard output: No space left on device\n";

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gorsalc_bad_" + std::to_string(::getpid()));
    Reset();
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
    fs::remove_all(dir_);
    fs::remove_all(Outputs());
  }

  void Reset() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Outputs());
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  std::vector<std::string> Entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs gorsalc with standard output to the file out, or captured when out is empty.
  Outcome Gorsalc(const std::vector<std::string>& arguments, const std::string& out = "") const {
    const std::string captured = (Outputs() / "stdout").string();
    const std::string err = (Outputs() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {GORSALC_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, GORSALC_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "cannot start gorsalc"};
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.empty() ? ReadText(captured) : "",
            ReadText(err)};
  }

  // Standard output and error are kept apart from the folder the cases look at.
  fs::path Outputs() const { return dir_.string() + "_out"; }

  // A device node with the numbers of /dev/null, or a fifo where devices cannot be made or
  // opened; a fifo is held open for reading, so that a write to it need not wait.
  void MakeNode(const std::string& name) {
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    if (mknod(P(name).c_str(), S_IFCHR | 0666, null.st_rdev) == 0) {
      int probe = open(P(name).c_str(), O_WRONLY | O_CLOEXEC);
      if (probe >= 0) {
        close(probe);
        return;
      }
      fs::remove(P(name));
    }
    ASSERT_EQ(mkfifo(P(name).c_str(), 0600), 0);
    reader_ = open(P(name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }

  // What reached the node: the bytes in the fifo, or nothing for the device.
  std::string NodeReceived() const {
    if (reader_ < 0) return "";
    char chunk[4096];
    ssize_t count = read(reader_, chunk, sizeof chunk);
    return std::string(chunk, static_cast<size_t>(std::max<ssize_t>(count, 0)));
  }

  fs::path dir_;
  int reader_ = -1;
};

struct Case {
  const char* Title;
  std::function<void()> Prepare;
  std::vector<std::string> Arguments;
  std::string Stdout;  // a file for standard output, or empty to capture it
  int Status;
  std::string Out;
  std::string Err;
  std::function<void()> Check;
};

TEST_F(BadInputTest, CommandLineCases) {
  const std::string name250(250, 'n');
  const std::string spaces(1000000, ' ');
  const std::string sourceTrouble = ": it is a source of the build\n";
  const Case cases[] = {
      {"a device as the listing is written through, not replaced",
       [&] {
         Write("c.brel2", Source);
         MakeNode("null");
       },
       {"build", "--kasm", "--listing", P("null"), P("c.brel2")},
       "",
       0,
       "",
       "",
       [&] {
         EXPECT_FALSE(fs::is_regular_file(P("null")));
         EXPECT_EQ(NodeReceived(), reader_ >= 0 ? Listing : "");
       }},
      {"a link as the listing keeps the link and replaces its target",
       [&] {
         Write("c.brel2", Source);
         fs::create_directories(dir_ / "real");
         Write("real/c.lst", "old listing");
         fs::create_symlink("real/c.lst", dir_ / "c.lst");
       },
       {"build", "--kasm", "--listing", P("c.lst"), P("c.brel2")},
       "",
       0,
       "",
       "",
       [&] {
         ASSERT_TRUE(fs::is_symlink(dir_ / "c.lst"));
         EXPECT_EQ(fs::read_symlink(dir_ / "c.lst"), "real/c.lst");
         EXPECT_EQ(ReadText(dir_ / "real/c.lst"), Listing);
         EXPECT_EQ(Entries(dir_ / "real"), std::vector<std::string>{"c.lst"});
       }},
      {"an endless device as the source",
       [] {},
       {"build", "/dev/zero"},
       "",
       1,
       "",
       "gorsalc: cannot read /dev/zero: not a regular file\n",
       [] {}},
      {"a fifo as the source is refused without waiting for a writer",
       [&] { ASSERT_EQ(mkfifo(P("f.brel2").c_str(), 0600), 0); },
       {"build", P("f.brel2")},
       "",
       1,
       "",
       "gorsalc: cannot read " + P("f.brel2") + ": not a regular file\n",
       [] {}},
      {"a source larger than the editor's buffer",
       [&] {
         Write("big.brel2", "");
         fs::resize_file(dir_ / "big.brel2", 20000000);
       },
       {"build", P("big.brel2")},
       "",
       1,
       "",
       "gorsalc: cannot read " + P("big.brel2") +
           ": the file is larger than the editor's buffer of 10,000,000 bytes\n",
       [] {}},
      {"the listing to a full standard output",
       [&] { Write("c.brel2", Source); },
       {"build", "--kasm", "--listing", "-", P("c.brel2")},
       "/dev/full",
       1,
       "",
       NoRoom,
       [] {}},
      {"the ports to a full standard output", [] {}, {"ports"}, "/dev/full", 1, "", NoRoom, [] {}},
      {"the help to a full standard output", [] {}, {"--help"}, "/dev/full", 1, "", NoRoom, [] {}},
      {"a listing of a 250-character name",
       [&] { Write("c.brel2", Source); },
       {"build", "--kasm", "--listing", P(name250), P("c.brel2")},
       "",
       0,
       "",
       "",
       [&] {
         EXPECT_EQ(ReadText(dir_ / name250), Listing);
         EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"c.TXT", "c.brel2", "c.obj", name250}));
       }},
      {"a source named as the object file it would be replaced by",
       [&] { Write("prog.obj", Source); },
       {"build", "--kasm", P("prog.obj")},
       "",
       1,
       "",
       "gorsalc: cannot write " + P("prog.obj") + sourceTrouble,
       [&] { EXPECT_EQ(ReadText(dir_ / "prog.obj"), Source); }},
      {"a source named as its documentation",
       [&] { Write("notes.TXT", Source); },
       {"build", "--kasm", P("notes.TXT")},
       "",
       1,
       "",
       "gorsalc: cannot write " + P("notes.TXT") + sourceTrouble,
       [&] {
         EXPECT_EQ(ReadText(dir_ / "notes.TXT"), Source);
         EXPECT_FALSE(fs::exists(dir_ / "notes.obj"));
       }},
      {"the listing onto the source",
       [&] { Write("m.brel2", Source); },
       {"build", "--kasm", "--listing", P("m.brel2"), P("m.brel2")},
       "",
       1,
       "",
       "gorsalc: cannot write " + P("m.brel2") + sourceTrouble,
       [&] { EXPECT_EQ(ReadText(dir_ / "m.brel2"), Source); }},
      {"the documentation onto the source through a link",
       [&] {
         Write("m.brel2", Source);
         fs::create_symlink("m.brel2", dir_ / "m.doc");
       },
       {"build", "--kasm", "--doc", P("m.doc"), P("m.brel2")},
       "",
       1,
       "",
       "gorsalc: cannot write " + P("m.doc") + sourceTrouble,
       [&] { EXPECT_EQ(ReadText(dir_ / "m.brel2"), Source); }},
      {"an error on a line of two million characters shows 200 of them",
       [&] { Write("long.brel2", "CON\n  X = 4" + spaces + "/ 0" + spaces + "\n"); },
       {"build", "--kasm", P("long.brel2")},
       "",
       1,
       "",
       P("long.brel2") + ":2:1000008: error: Divide by zero.\n..." + std::string(100, ' ') + "/ 0" +
           std::string(97, ' ') + "...\n   " + std::string(100, ' ') + "^\n",
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Reset();
    if (reader_ >= 0) close(reader_);
    reader_ = -1;
    c.Prepare();
    Outcome run = Gorsalc(c.Arguments, c.Stdout);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
    c.Check();
  }
}

// Levels of diamonds: main uses a2 and b2, each level's a and b use the next level's a and b, so
// that the leaves are reached along 2^(depth - 1) paths.
void WriteDiamonds(const fs::path& folder, int depth) {
  auto uses = [](int k) {
    return "OBJ\n  a : \"a" + std::to_string(k) + "\"\n  b : \"b" + std::to_string(k) +
           "\"\nPUB go\n";
  };
  std::ofstream(folder / "main.brel2", std::ios::binary) << uses(2);
  for (int k = 2; k <= depth; k++) {
    for (const char* stem : {"a", "b"}) {
      std::ofstream(folder / (stem + std::to_string(k) + ".brel2"), std::ios::binary)
          << (k == depth ? std::string("PUB go\n") : uses(k + 1));
    }
  }
}

// Each file of the tree is compiled once, so that the time grows with the number of files, not
// with the number of paths: eleven levels (21 files, 1,024 paths to a leaf) take little more
// than six (11 files, 32 paths). Each build is timed three times and the fastest counts, so that
// a machine busy with other tests does not decide the outcome.
TEST_F(BadInputTest, TreeOfDiamondsBuildsInTimeLinearInItsDepth) {
  std::vector<double> seconds;
  for (int depth : {6, 11}) {
    fs::path folder = dir_ / std::to_string(depth);
    fs::create_directories(folder);
    WriteDiamonds(folder, depth);
    double fastest = 0;
    for (int timing = 0; timing < 3; ++timing) {
      auto start = std::chrono::steady_clock::now();
      Outcome run = Gorsalc({"build", (folder / "main.brel2").string()});
      const double taken =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      fastest = timing == 0 ? taken : std::min(fastest, taken);
      EXPECT_EQ(run.Status, 0) << run.Err;
    }
    seconds.push_back(fastest);
    EXPECT_TRUE(fs::exists(folder / "main.obj"));
  }
  EXPECT_LT(seconds[1], 4 * seconds[0])
      << seconds[0] << " s for 6 levels, " << seconds[1] << " s for 11";
}

}  // namespace
