#include "files/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

}  // namespace
