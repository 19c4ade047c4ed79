#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/temporary_files.h"

namespace {

TEST(ChangeFileExt, ReplacesFromTheLastDotOfTheName) {
  struct Case {
    const char* Path;
    const char* Extension;
    const char* Result;
  };
  const Case cases[] = {
      {"blink.brel2", "obj", "blink.obj"},
      {"dir/blink.brel2", "TXT", "dir/blink.TXT"},
      {"dir.v2/blink", "obj", "dir.v2/blink.obj"},  // a dot in the folder does not count
      {"a.b.brel2", "obj", "a.b.obj"},
      {"noext", "TXT", "noext.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::ChangeFileExt(c.Path, c.Extension), c.Result);
  EXPECT_EQ(files::FileNamePart("a/b/c.brel2"), "c.brel2");
  EXPECT_EQ(files::DirectoryPart("a/b/c.brel2"), "a/b/");
  EXPECT_EQ(files::DirectoryPart("c.brel2"), "");
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("gorsal_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // An empty file below the test's folder.
  std::filesystem::path Touch(const std::string& name) const {
    std::ofstream(dir_ / name, std::ios::binary);
    return dir_ / name;
  }

  // Sets the file's time of last change seconds back.
  void Age(const std::string& name, int seconds) const {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0) << name;
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Waits until the writer holds open a file of the test's folder that has size bytes or more:
  // its temporary file. False when the writer ends first.
  bool WaitForTemporaryFile(pid_t writer, off_t size) const {
    const std::string fds = "/proc/" + std::to_string(writer) + "/fd/";
    const std::string folder = dir_.string() + "/";
    for (int poll = 0; poll < 100000; poll++) {
      if (waitpid(writer, nullptr, WNOHANG) == writer) return false;
      DIR* entries = opendir(fds.c_str());
      if (entries == nullptr) return false;
      bool found = false;
      while (const dirent* entry = readdir(entries)) {
        char target[PATH_MAX];
        ssize_t length = readlink((fds + entry->d_name).c_str(), target, sizeof target - 1);
        struct stat info;
        found = found || (length > 0 && std::string(target, length).starts_with(folder) &&
                          stat((fds + entry->d_name).c_str(), &info) == 0 && info.st_size >= size);
      }
      closedir(entries);
      if (found) return true;
      usleep(100);
    }
    return false;
  }

  std::filesystem::path dir_;
};

TEST_F(FileIoTest, WriteReplacesTheFileKeepingItsModeAndLeavesNoTemporary) {
  std::string path = (dir_ / "out.obj").string();
  const uint8_t first[] = {1, 2, 3};
  ASSERT_TRUE(files::WriteWholeFile(path, first, sizeof first).Ok);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const uint8_t second[] = {0xAB};
  ASSERT_TRUE(files::WriteWholeFile(path, second, sizeof second).Ok);

  std::vector<uint8_t> data;
  ASSERT_TRUE(files::ReadWholeFile(path, data).Ok);
  EXPECT_EQ(data, std::vector<uint8_t>{0xAB});
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(FileIoTest, FailuresNameThePathAndKeepTheOldFile) {
  std::vector<uint8_t> data;
  files::FileResult missing = files::ReadWholeFile((dir_ / "none").string(), data);
  EXPECT_FALSE(missing.Ok);
  EXPECT_NE(missing.Error.find("none: No such file or directory"), std::string::npos);

  std::string badDir = (dir_ / "no_such_dir" / "x.obj").string();
  const uint8_t byte = 0;
  files::FileResult unwritable = files::WriteWholeFile(badDir, &byte, 1);
  EXPECT_FALSE(unwritable.Ok);
  EXPECT_NE(unwritable.Error.find(badDir), std::string::npos);
  EXPECT_FALSE(files::FileExists(badDir));
}

// Regular files only, and no more of them than the editor's buffer holds; a fifo is refused at
// once instead of waiting for a writer.
TEST_F(FileIoTest, ReadsTakeRegularFilesUpToTheEditorsBuffer) {
  const std::string fifo = (dir_ / "fifo.brel2").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string exact = (dir_ / "exact.brel2").string();
  const std::string over = (dir_ / "over.brel2").string();
  std::filesystem::resize_file(Touch("exact.brel2"), files::ReadLimit);
  std::filesystem::resize_file(Touch("over.brel2"), files::ReadLimit + 1);
  struct Case {
    std::string Path;
    std::string Error;  // empty: read whole
    size_t Size;
  };
  const Case cases[] = {
      {exact, "", 10000000},
      {over, over + ": the file is larger than the editor's buffer of 10,000,000 bytes", 0},
      {fifo, fifo + ": not a regular file", 0},
      {"/dev/zero", "/dev/zero: not a regular file", 0},
      {dir_.string(), dir_.string() + ": not a regular file", 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(1);
    files::FileResult read = files::ReadWholeFile(c.Path, data);
    EXPECT_EQ(read.Ok, c.Error.empty()) << c.Path;
    EXPECT_EQ(read.Error, c.Error);
    EXPECT_EQ(data.size(), c.Size) << c.Path;
  }

  // A bounded read stops one byte past its limit.
  std::vector<uint8_t> data;
  ASSERT_TRUE(files::ReadFileStart(over, data, 1000).Ok);
  EXPECT_EQ(data.size(), 1001u);
}

TEST_F(FileIoTest, AnyLegalNameCanBeWritten) {
  const std::string path = (dir_ / std::string(255, 'n')).string();
  const uint8_t first[] = {1}, second[] = {2, 3};
  ASSERT_TRUE(files::WriteWholeFile(path, first, sizeof first).Ok);
  files::FileResult replaced = files::WriteWholeFile(path, second, sizeof second);
  EXPECT_TRUE(replaced.Ok) << replaced.Error;
  EXPECT_EQ(ReadText(path), "\x02\x03");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{std::string(255, 'n')});
}

// A link is kept; the file at the end of its chain is replaced in its own folder, keeping its
// mode, or made there.
TEST_F(FileIoTest, WriteThroughALinkReplacesItsTarget) {
  struct Link {
    std::string Name;  // below the test's folder
    std::string Text;
  };
  struct Case {
    const char* Title;
    std::vector<Link> Links;  // the first is written to
    bool TargetExists;
  };
  const std::string absolute = (dir_ / "real/target.lst").string();
  const Case cases[] = {
      {"an absolute link", {{"out.lst", absolute}}, true},
      {"a relative link", {{"out.lst", "real/target.lst"}}, true},
      {"a chain, each link relative to its own folder",
       {{"out.lst", "real/hop.lst"}, {"real/hop.lst", "target.lst"}},
       true},
      {"a link to a file not made yet", {{"out.lst", "real/target.lst"}}, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "real");
    for (const Link& link : c.Links) std::filesystem::create_symlink(link.Text, dir_ / link.Name);
    if (c.TargetExists) {
      std::filesystem::resize_file(Touch("real/target.lst"), 5);
      ASSERT_EQ(chmod(absolute.c_str(), 0640), 0);
    }
    const uint8_t data[] = {'n', 'e', 'w'};
    files::FileResult written =
        files::WriteWholeFile((dir_ / c.Links[0].Name).string(), data, sizeof data);
    EXPECT_TRUE(written.Ok) << c.Title << ": " << written.Error;
    EXPECT_EQ(ReadText(absolute), "new") << c.Title;
    for (const Link& link : c.Links) {
      ASSERT_TRUE(std::filesystem::is_symlink(dir_ / link.Name)) << c.Title;
      EXPECT_EQ(std::filesystem::read_symlink(dir_ / link.Name), link.Text) << c.Title;
    }
    std::vector<std::string> inReal = {"target.lst"};
    if (c.Links.size() > 1) inReal.insert(inReal.begin(), "hop.lst");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"out.lst", "real"})) << c.Title;
    EXPECT_EQ(Entries(dir_ / "real"), inReal) << c.Title;
    struct stat info;
    ASSERT_EQ(stat(absolute.c_str(), &info), 0);
    if (c.TargetExists) {
      EXPECT_EQ(info.st_mode & 07777, 0640u) << c.Title;
    }
  }
}

// A device or a fifo is no file to replace: the data go through it. A node with the numbers of
// /dev/null stands for the devices where devices can be made.
TEST_F(FileIoTest, WriteGoesThroughADeviceOrAFifo) {
  struct stat null;
  ASSERT_EQ(stat("/dev/null", &null), 0);
  const std::string device = (dir_ / "null").string();
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> nodes = {fifo};
  if (mknod(device.c_str(), S_IFCHR | 0666, null.st_rdev) == 0) nodes.push_back(device);
  const uint8_t data[] = {'l', 'i', 's', 't'};
  for (const std::string& node : nodes) {
    // Held open for reading, so that the write need not wait for a reader.
    int reader = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) continue;  // a device the container may not open
    struct stat before, after;
    ASSERT_EQ(lstat(node.c_str(), &before), 0);
    files::FileResult written = files::WriteWholeFile(node, data, sizeof data);
    EXPECT_TRUE(written.Ok) << node << ": " << written.Error;
    ASSERT_EQ(lstat(node.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << node;
    EXPECT_EQ(after.st_ino, before.st_ino) << node;
    char got[8] = {};
    ssize_t count = read(reader, got, sizeof got);
    close(reader);
    if (node == fifo) {
      EXPECT_EQ(std::string(got, static_cast<size_t>(std::max<ssize_t>(count, 0))), "list");
    }
  }
  EXPECT_EQ(files::WriteWholeFile(dir_.string(), data, sizeof data).Error,
            dir_.string() + ": Is a directory");
}

// The writer is killed while it writes a large file: the old file stays as it was, and nothing
// else is left. Where the file system has no unnamed files, the killed writer's temporary file
// stays until it is stale, and the next write in the folder removes it.
TEST_F(FileIoTest, KilledWriteLeavesTheOldFileAndNothingElse) {
  const std::string path = (dir_ / "big.obj").string();
  const uint8_t old[] = {'o', 'l', 'd'};
  ASSERT_TRUE(files::WriteWholeFile(path, old, sizeof old).Ok);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    std::vector<uint8_t> big(64 << 20, 0x5A);
    files::WriteWholeFile(path, big.data(), big.size());
    _exit(0);
  }
  bool midway = WaitForTemporaryFile(writer, 1 << 20);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(midway) << "the writer ended before it was killed";
  EXPECT_EQ(ReadText(path), "old");
  for (const std::string& name : Entries(dir_)) {
    if (name == "big.obj") continue;
    EXPECT_TRUE(files::IsTemporaryName(name)) << name;
    Age(name, 600);
  }
  const uint8_t other[] = {1};
  ASSERT_TRUE(files::WriteWholeFile((dir_ / "other.obj").string(), other, sizeof other).Ok);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"big.obj", "other.obj"}));
}

// A write removes the temporary files in its folder that writers left behind: those no writer
// holds locked and that have not changed for five minutes.
TEST_F(FileIoTest, WriteRemovesTheTemporaryFilesLeftInItsFolder) {
  struct Case {
    const char* Name;
    int Age;  // seconds
    bool Locked;
    bool Removed;
  };
  const Case cases[] = {
      {".gorsal-Ab3dE9.tmp", 301, false, true},  // its writer was killed
      {".gorsal-Ab3dE8.tmp", 10, false, false},  // just made, perhaps not locked yet
      {".gorsal-Ab3dE7.tmp", 600, true, false},  // a writer still at work
      {".gorsal-Ab3d.tmp", 600, false, false},   // not a temporary file's name
      {".gorsal-Ab3d-7.tmp", 600, false, false}, {"notes.tmp", 600, false, false},
  };
  std::vector<int> locks;
  for (const Case& c : cases) {
    Touch(c.Name);
    Age(c.Name, c.Age);
    if (!c.Locked) continue;
    locks.push_back(open((dir_ / c.Name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
  }
  const uint8_t byte = 0;
  ASSERT_TRUE(files::WriteWholeFile((dir_ / "out.obj").string(), &byte, 1).Ok);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir_ / c.Name), !c.Removed) << c.Name;
  }
  for (int lock : locks) close(lock);
}

}  // namespace
