// The object-tree build on real folders, through a host that records every call the build makes.
#include "builder/build_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/core/compiler_interface.h"
#include "files/source_text.h"

namespace {

namespace fs = std::filesystem;
using compiler::Interface;

// Bytes written as hex pairs; spaces are ignored.
std::string Hex(const std::string& hex) {
  // Digits are gathered first, so spaces may stand anywhere, even inside a pair: "B4 47" and "B
  // 447" both give the bytes B4 and 47. A last digit without a partner is dropped, because the
  // loop needs i + 1 inside digits.
  std::string bytes;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The object file of Leaf: header with no variables and 2 units of code, the body with one
// method, the checksum and the PUB record of GO.
const std::string LeafObject =
    Hex("00000200 02000200 08000004 D4000000 00000000 00000000 00000000 00000000 00000000 "
        "B4474F00");
// The first test checks that compiling this source gives exactly LeafObject, so the two constants
// have to change together.
const std::string Leaf = "PUB go\r\n";
// Content for a child.obj that has its source beside it; the case expects child.obj to be saved
// anew, so these bytes must not be used.
const std::string Garbage = "not an object file";

// A Brel2 source using one instance of each named sub-object.
std::string Parent(const std::vector<std::string>& subObjects) {
  std::string text = "OBJ\r\n";
  // The index keeps the instance names distinct: {"child", "missing"} gives c0 : "child" and c1 :
  // "missing". The order of the list is the order in the OBJ block, on which the expected compile
  // orders rest.
  for (size_t i = 0; i < subObjects.size(); i++) {
    text += "  c" + std::to_string(i) + " : \"" + subObjects[i] + "\"\r\n";
  }
  return text + "PUB go\r\n";
}

// Start and Finish are offsets into the loaded and cleaned text, Finish being one past the last
// character; an error without a position has 0 in both.
struct ShownError {
  std::string Message;
  uint32_t Start;
  uint32_t Finish;
  std::string File;  // the file loaded when the error was shown
};

// Loads sources as the editor does and logs every call, with paths below root shortened.
class RecordingHost : public builder::BuildHost {
 public:
  // The added slash lets Short cut a path down to the part below the root, such as
  // current/child.obj, with no leading slash left.
  explicit RecordingHost(const fs::path& root) : root_(root.string() + "/") {}

  // The paths the build asks for; a test sets them before Compile. File does not stay put:
  // LoadCompilerFile moves it to the file it has loaded, which is how an error can be tied to a
  // file.
  std::string File, Top, Program;
  bool AnswerSave = true;
  std::string RefusedSave;  // a path whose save fails
  std::vector<std::string> Log;
  std::vector<ShownError> Errors;

  std::string FileName() const override { return File; }
  std::string TopFileName() const override { return Top; }
  std::string ProgramPath() const override { return Program; }
  void BeginBuild(const std::string& caption) override { Log.push_back("begin " + caption); }
  void SetProgressStatus(const std::string& text) override { Log.push_back("status " + text); }
  bool SaveBeforeBuild() override {
    Log.push_back("save prompt");
    return AnswerSave;
  }
  void EndBuild() override { Log.push_back("end"); }
  void BuildSucceeded(const std::string& status) override { Log.push_back("success " + status); }
  void ShowFileError(const std::string& message) override {
    Log.push_back("file error " + Short(message));
  }

  void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) override {
    Log.push_back("error " + Short(message));
    // File is read at this moment, so the entry names the last file that loaded successfully; a
    // failed load leaves File at the one before.
    Errors.push_back({Short(message), start, finish, Short(File)});
  }

  files::FileResult LoadCompilerFile(const std::string& path) override {
    Log.push_back("load " + Short(path));
    files::FileResult read = files::ReadWholeFile(path, text_);
    if (!read.Ok) return read;
    files::CleanLoadedText(text_);
    // The zero is appended before data() is taken, since push_back may move the buffer. text_ is a
    // member so that the bytes stay in place after the return, but the next load overwrites them,
    // so a parent has to be loaded again after its sub-objects.
    text_.push_back(0);
    compiler::SetSource(text_.data());
    File = path;
    return read;
  }

  files::FileResult SaveFile(const std::string& path, const uint8_t* bytes,
                             uint32_t count) override {
    Log.push_back("save " + Short(path));
    // The comparison uses the full path, not the shortened one, so a test must set RefusedSave
    // through Path. A refusal writes nothing; other saves go on to BuildHost::SaveFile.
    if (path == RefusedSave) return {false, path + ": refused"};
    return BuildHost::SaveFile(path, bytes, count);
  }

  // The files compiled, in order, as the .obj files saved.
  std::vector<std::string> SavedObjects() const {
    // "save current/child.obj" loses its first 5 characters and leaves current/child.obj. The
    // entry is logged before the save is tried, so a refused .obj would be listed as well.
    std::vector<std::string> saved;
    for (const std::string& entry : Log) {
      if (entry.starts_with("save ") && entry.ends_with(".obj")) saved.push_back(entry.substr(5));
    }
    return saved;
  }

 private:
  std::string Short(std::string text) const {
    // The search starts over after each cut until the root is gone, as a message may hold a path
    // anywhere and more than once.
    for (size_t at; (at = text.find(root_)) != std::string::npos;) text.erase(at, root_.size());
    return text;
  }

  std::string root_;
  std::vector<uint8_t> text_;
};

struct FixtureFile {
  std::string Path;  // below the test's root
  std::string Content;
};

// Three folders, top/, current/ and library/, with the library folder the program's; the top
// file is top/top.brel2, the file shown current/main.brel2.
class BuildDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("gorsal_build_" + std::to_string(::getpid()));
    // The buffers are static so that they outlive the fixture: the compiler is handed their
    // addresses, and each test gets a new fixture object.
    static std::vector<uint8_t> list(compiler::TextBufferSize), doc(compiler::TextBufferSize);
    compiler::SetTextBuffers(list.data(), compiler::TextBufferSize, doc.data(),
                             compiler::TextBufferSize);
    ResetFolders();
  }
  void TearDown() override { fs::remove_all(root_); }

  void ResetFolders() {
    // Loops over cases that leave outputs call this first, since an .obj left by one case could be
    // found as a sub-object by the next.
    fs::remove_all(root_);
    for (const char* folder : {"top", "current", "library"}) fs::create_directories(root_ / folder);
  }

  std::string Path(const std::string& below) const { return (root_ / below).string(); }

  void Write(const std::vector<FixtureFile>& files) const {
    for (const FixtureFile& file : files) {
      // Binary mode keeps the CR LF endings and zero bytes as given. The folder has to exist,
      // because a stream that fails to open drops the content silently. The temporary stream
      // closes at the end of the statement, so the build sees the complete file.
      std::ofstream(root_ / file.Path, std::ios::binary) << file.Content;
    }
  }

  std::string Read(const std::string& below) const {
    // A file that cannot be opened reads as an empty string, so use Exists where absence matters.
    std::ifstream in(root_ / below, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool Exists(const std::string& below) const { return fs::exists(root_ / below); }

  RecordingHost Host() const {
    RecordingHost host(root_);
    // None of these files is created here. A test writes the one its build starts from, and the
    // program path serves to make library/ the library folder.
    host.File = Path("current/main.brel2");
    host.Top = Path("top/top.brel2");
    host.Program = Path("library/gorsal");
    return host;
  }

  fs::path root_;
};

TEST_F(BuildDriverTest, BuildCompilesTheTreeBottomUpAndReloadsTheFileShown) {
  Write({{"current/main.brel2", Parent({"child"})}, {"current/child.brel2", Leaf}});
  RecordingHost host = Host();
  ASSERT_TRUE(builder::Compile(host, builder::SearchCurrent, 0))
      << ::testing::PrintToString(host.Log);
  // The log fixes the whole course of a build. main.brel2 is loaded, its sub-object is dealt with,
  // then main.brel2 is loaded again because the child's text has replaced it in the host. The
  // child too is loaded twice, although it has no sub-objects. The .TXT is saved before the .obj,
  // and success is reported after end.
  const std::vector<std::string> expected = {
      "begin Compiler",
      "save prompt",
      "status MAIN.BREL2",
      "load current/main.brel2",
      "status CHILD.BREL2",
      "load current/child.brel2",
      "load current/child.brel2",
      "save current/child.TXT",
      "save current/child.obj",
      "load current/main.brel2",
      "save current/main.TXT",
      "save current/main.obj",
      "end",
      "success Compilation Successful",
  };
  EXPECT_EQ(host.Log, expected);
  EXPECT_EQ(Read("current/child.obj"), LeafObject);
  // The file shown is compiled last, so its object and documentation are still in Interface and
  // can be compared with what was written to disk.
  EXPECT_EQ(Read("current/main.obj"),
            std::string(Interface.Obj, Interface.Obj + Interface.ObjLength));
  EXPECT_EQ(Read("current/main.TXT"),
            std::string(Interface.DocBuffer, Interface.DocBuffer + Interface.DocLength));
  EXPECT_STREQ(Interface.SourceFileName, "main.brel2");
  EXPECT_EQ(builder::Build.CompileFileName, Path("current/main.brel2"));
  // The depth has to be back at 0, or the next build would start partway to its nesting limit.
  EXPECT_EQ(builder::Build.NestingDepth, 0);
}

TEST_F(BuildDriverTest, SubObjectsAreTakenFromTheFirstFolderOfTheirTreesOrder) {
  const std::string longName = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  // longName has 40 characters; the first 32 are the 26 letters and the digits 0 to 5. The case
  // writes a file under both names, so a build that searched for the full name would save a
  // different .obj and fail the comparison.
  const std::string cutName = longName.substr(0, 32);
  struct Case {
    const char* Title;
    builder::SearchMode Which;
    std::vector<FixtureFile> Files;
    std::vector<std::string> Compiled;  // the .obj files written, in order
    std::string Error;                  // "message in file", or empty
  };
  // Files of the same name are planted in several folders, and the folder of the saved .obj tells
  // which one was taken. An object file used as it is shows by its absence: with child.obj in top/
  // and child.brel2 in current/, top/top.obj is the single save. The order depends on where the
  // parent lies: a child found in current/ takes leaf from library/ although top/ has one.
  const Case cases[] = {
      {"the top file's tree: the top folder first",
       builder::SearchTop,
       {{"top/top.brel2", Parent({"child"})},
        {"top/child.brel2", Leaf},
        {"current/child.brel2", Leaf},
        {"library/child.brel2", Leaf}},
       {"top/child.obj", "top/top.obj"},
       ""},
      {"an object file in the top folder before a source in the current folder",
       builder::SearchTop,
       {{"top/top.brel2", Parent({"child"})},
        {"top/child.obj", LeafObject},
        {"current/child.brel2", Leaf}},
       {"top/top.obj"},
       ""},
      {"the top file's tree: the current folder before the library",
       builder::SearchTop,
       {{"top/top.brel2", Parent({"child"})},
        {"current/child.brel2", Leaf},
        {"library/child.brel2", Leaf}},
       {"current/child.obj", "top/top.obj"},
       ""},
      {"a sub-object of the current folder searches its own tree from there",
       builder::SearchTop,
       {{"top/top.brel2", Parent({"child"})},
        {"current/child.brel2", Parent({"leaf"})},
        {"top/leaf.brel2", Leaf},
        {"library/leaf.brel2", Leaf}},
       {"library/leaf.obj", "current/child.obj", "top/top.obj"},
       ""},
      {"the current file's tree skips the top folder",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})},
        {"top/child.brel2", Leaf},
        {"library/child.brel2", Leaf}},
       {"library/child.obj", "current/main.obj"},
       ""},
      {"the current file's tree does not find a sub-object of the top folder",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})}, {"top/child.brel2", Leaf}},
       {},
       "Cannot find .brel2 or .obj file for child in current/main.brel2"},
      {"a source before an object file in the same folder, which it replaces",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})},
        {"current/child.brel2", Leaf},
        {"current/child.obj", Garbage}},
       {"current/child.obj", "current/main.obj"},
       ""},
      {"an object file alone is used as it is",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})},
        {"current/child.obj", LeafObject},
        {"library/child.brel2", Leaf}},
       {"current/main.obj"},
       ""},
      {"a library object takes its sub-objects from the library",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})},
        {"library/child.brel2", Parent({"leaf"})},
        {"current/leaf.brel2", Leaf},
        {"library/leaf.brel2", Leaf}},
       {"library/leaf.obj", "library/child.obj", "current/main.obj"},
       ""},
      {"a library object does not see the current folder",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({"child"})},
        {"library/child.brel2", Parent({"leaf"})},
        {"current/leaf.brel2", Leaf}},
       {},
       "Cannot find .brel2 or .obj file for leaf in library/child.brel2"},
      {"a 40-character name is searched under its first 32 characters",
       builder::SearchCurrent,
       {{"current/main.brel2", Parent({longName})},
        {"current/" + longName + ".brel2", Leaf},
        {"current/" + cutName + ".brel2", Leaf}},
       {"current/" + cutName + ".obj", "current/main.obj"},
       ""},
  };
  for (const Case& c : cases) {
    ResetFolders();
    Write(c.Files);
    RecordingHost host = Host();
    bool built = builder::Compile(host, c.Which, 0);
    EXPECT_EQ(host.SavedObjects(), c.Compiled) << c.Title;
    std::string error =
        host.Errors.empty() ? "" : host.Errors[0].Message + " in " + host.Errors[0].File;
    EXPECT_EQ(error, c.Error) << c.Title;
    // An empty Error also demands that Compile return true, so a build that fails without showing
    // a compile error is caught here.
    EXPECT_EQ(built, c.Error.empty()) << c.Title;
  }
}

TEST_F(BuildDriverTest, MissingSubObjectIsShownAtItsNameAfterTheOthersAreWritten) {
  const std::string parent = Parent({"child", "missing"});
  Write({{"current/main.brel2", parent}, {"current/child.brel2", Leaf}});
  RecordingHost host = Host();
  EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 0));
  // Error positions count in the text the compiler gets, so the expected offset is searched in a
  // copy put through the same CleanLoadedText, not in the CR LF source written to disk.
  std::vector<uint8_t> cleaned(parent.begin(), parent.end());
  files::CleanLoadedText(cleaned);
  uint32_t at =
      static_cast<uint32_t>(std::string(cleaned.begin(), cleaned.end()).find("\"missing\""));
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_EQ(host.Errors[0].Message, "Cannot find .brel2 or .obj file for missing");
  EXPECT_EQ(host.Errors[0].Start, at);
  // The range takes in both quotes: 7 letters and 2 quotes make 9.
  EXPECT_EQ(host.Errors[0].Finish, at + 9);
  EXPECT_EQ(host.Errors[0].File, "current/main.brel2");
  // The parent is loaded again before the error is shown, so the offsets apply to the text the
  // host holds at that moment and not to the child's.
  const std::vector<std::string> tail = {"load current/main.brel2", "end",
                                         "error Cannot find .brel2 or .obj file for missing"};
  EXPECT_EQ(std::vector<std::string>(host.Log.end() - 3, host.Log.end()), tail);
  EXPECT_TRUE(Exists("current/child.obj"));
  EXPECT_TRUE(Exists("current/child.TXT"));
  EXPECT_FALSE(Exists("current/main.obj"));
  EXPECT_FALSE(Exists("current/main.TXT"));
}

TEST_F(BuildDriverTest, CircularReferenceStopsAtTheSeventeenthLevel) {
  // The file names itself as its sub-object, so each load leads one level further down and no
  // level ever gets as far as saving.
  Write({{"current/main.brel2", Parent({"main"})}});
  RecordingHost host = Host();
  EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 0));
  ASSERT_EQ(host.Errors.size(), 1u);
  EXPECT_EQ(host.Errors[0].Message,
            "Object nesting exceeds 16 levels - illegal circular reference may exist");
  EXPECT_EQ(host.Errors[0].Start, 0u);
  EXPECT_EQ(host.Errors[0].Finish, 0u);
  EXPECT_EQ(host.Errors[0].File, "current/main.brel2");
  // The status is set before the depth stops the build: level 17 still announces its file but does
  // not load it, which gives 17 status entries and 16 loads.
  EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "status MAIN.BREL2"), 17);
  EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "load current/main.brel2"), 16);
  EXPECT_TRUE(host.SavedObjects().empty());

  // The next build starts again at level 0.
  Write({{"current/main.brel2", Leaf}});
  RecordingHost again = Host();
  EXPECT_TRUE(builder::Compile(again, builder::SearchCurrent, 0));
}

// A tree in which sub-objects are reached along many paths: main uses a2 and b2, each level's a
// and b use the next level's a and b, down to the leaves a<depth> and b<depth>.
std::vector<FixtureFile> Diamonds(int depth) {
  auto level = [](int k) {
    return std::vector<std::string>{"a" + std::to_string(k), "b" + std::to_string(k)};
  };
  std::vector<FixtureFile> files = {{"current/main.brel2", Parent(level(2))}};
  // Diamonds(4) makes 7 files: main, a2, b2, a3, b3, a4 and b4. Both files of a level get the same
  // text, and k == depth ends the tree with Leaf.
  for (int k = 2; k <= depth; k++) {
    for (const std::string& name : level(k)) {
      files.push_back({"current/" + name + ".brel2", k == depth ? Leaf : Parent(level(k + 1))});
    }
  }
  return files;
}

// A chain of sub-objects: each of names uses the next, the last uses last.
std::vector<FixtureFile> Chain(const std::vector<std::string>& names, const std::string& last) {
  std::vector<FixtureFile> files;
  for (size_t i = 0; i < names.size(); i++) {
    // Chain({"f", "f1"}, "g") makes f use f1 and f1 use g, which the caller has to write itself;
    // this lets one chain end in the head of another. With an empty last, f1 becomes a Leaf.
    std::string next = i + 1 < names.size() ? names[i + 1] : last;
    files.push_back({"current/" + names[i] + ".brel2", next.empty() ? Leaf : Parent({next})});
  }
  return files;
}

std::vector<std::string> Numbered(const std::string& stem, int from, int to) {
  std::vector<std::string> names;
  // Both ends count: Numbered("q", 1, 10) gives ten names, q1 to q10.
  for (int i = from; i <= to; i++) names.push_back(stem + std::to_string(i));
  return names;
}

TEST_F(BuildDriverTest, SubObjectReachedAlongManyPathsIsCompiledOnce) {
  struct Case {
    const char* Title;
    std::vector<FixtureFile> Files;
    std::vector<std::string> Compiled;
    std::string Error;  // "message in file", or empty
  };
  std::vector<FixtureFile> deepReuse = Chain({"f", "f1", "f2", "f3", "f4", "f5", "f6"}, "");
  std::vector<FixtureFile> longWay = Chain(Numbered("q", 1, 10), "f");
  deepReuse.insert(deepReuse.end(), longWay.begin(), longWay.end());
  // f comes first, so its chain of 7 files is compiled at levels 2 to 8. The way over q1 to q10
  // then meets f at level 12, which puts f4 at level 16 and f5 at the refused level 17. The error
  // is therefore shown with f4 loaded, and a build that reuses finished files must still count the
  // depth below them.
  deepReuse.push_back({"current/main.brel2", Parent({"f", "q1"})});
  // a3 pulls in both a4 and b4, and b3 then finds them done, which gives the order a4, b4, a3, b3.
  // In the second case f's files are saved but no q file and no main, as those wait for a
  // sub-object that fails.
  const Case cases[] = {
      {"each of the diamonds' files once, bottom-up",
       Diamonds(4),
       {"current/a4.obj", "current/b4.obj", "current/a3.obj", "current/b3.obj", "current/a2.obj",
        "current/b2.obj", "current/main.obj"},
       ""},
      {"a tree reached again deeper down still stops at the seventeenth level",
       deepReuse,
       {"current/f6.obj", "current/f5.obj", "current/f4.obj", "current/f3.obj", "current/f2.obj",
        "current/f1.obj", "current/f.obj"},
       "Object nesting exceeds 16 levels - illegal circular reference may exist in "
       "current/f4.brel2"},
  };
  for (const Case& c : cases) {
    ResetFolders();
    Write(c.Files);
    RecordingHost host = Host();
    bool built = builder::Compile(host, builder::SearchCurrent, 0);
    EXPECT_EQ(host.SavedObjects(), c.Compiled) << c.Title;
    std::string error =
        host.Errors.empty() ? "" : host.Errors[0].Message + " in " + host.Errors[0].File;
    EXPECT_EQ(error, c.Error) << c.Title;
    EXPECT_EQ(built, c.Error.empty()) << c.Title;
  }

  // Eleven levels, as deep as the distiller takes such a tree: 21 files, each compiled once, not
  // once along each of the 2,047 paths.
  ResetFolders();
  Write(Diamonds(11));
  RecordingHost host = Host();
  EXPECT_TRUE(builder::Compile(host, builder::SearchCurrent, 0));
  // main and two files on each of the levels 2 to 11 make 1 + 2 * 10 = 21.
  EXPECT_EQ(host.SavedObjects().size(), 21u);
}

TEST_F(BuildDriverTest, ObjectFilesMayFillTheAreaExactly) {
  // Plain files stand in for object files: their sizes are checked before the compiler reads
  // them, and the compiler then rejects the first.
  constexpr uint32_t Half = 524288;
  struct Case {
    uint32_t SecondSize;
    std::string Error;
  };
  // In the first case the files measure 524,288 + 524,288 = 1,048,576 bytes together and pass the
  // size check, so the error comes from the later reading of a.obj. One byte more in the second
  // case is refused for its size.
  const Case cases[] = {
      {Half, "Invalid object file: a.OBJ"},
      {Half + 1, "Obj files exceed 64k"},
  };
  for (const Case& c : cases) {
    ResetFolders();
    // Neither sub-object has a source, so the build takes the .obj files as they are.
    Write({{"current/main.brel2", "OBJ\r\n  x : \"a\"\r\n  y : \"b\"\r\n"},
           {"current/a.obj", std::string(Half, 'a')},
           {"current/b.obj", std::string(c.SecondSize, 'b')}});
    RecordingHost host = Host();
    EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 1));
    ASSERT_EQ(host.Errors.size(), 1u) << c.SecondSize;
    EXPECT_EQ(host.Errors[0].Message, c.Error);
    EXPECT_EQ(host.Errors[0].Start, 0u);
    EXPECT_EQ(host.Errors[0].Finish, 0u);
    // The placement is checked just for the case that fits: b.obj has to start right behind a.obj,
    // at offset 524,288, without a gap.
    if (c.SecondSize != Half) continue;
    EXPECT_EQ(Interface.ObjFileOffset[1], Half);
    EXPECT_EQ(Interface.ObjFileLength[1], Half);
    EXPECT_EQ(Interface.ObjFileData[Half], 'b');
  }
}

TEST_F(BuildDriverTest, RuntimeMemoryIsCheckedFromTheObjectHeader) {
  // The parent's own code and the child's body take 4 units; the child's variables the rest.
  struct Case {
    const char* Title;
    std::string Child;
    std::string Error;
  };
  // One unit is 16 bytes: 2,047 * 16 plus the 16 reserved bytes is 32,768, the full memory, while
  // 2,048 units come to 32,784. The excess of 16 bytes is reported as 4 longs.
  const Case cases[] = {
      {"2047 units and the 16 reserved bytes fill the memory",
       Hex("FB070200 02000200 08000004 D4000000 00000000 00000000 00000000 00000000 00000000 "
           "B2474F00"),
       ""},
      {"2048 units exceed it by 16 bytes",
       Hex("FC070200 02000200 08000004 D4000000 00000000 00000000 00000000 00000000 00000000 "
           "B1474F00"),
       "Object exceeds runtime memory limit by 4 longs"},
  };
  for (const Case& c : cases) {
    ResetFolders();
    Write({{"current/main.brel2", Parent({"child"})}, {"current/child.obj", c.Child}});
    RecordingHost host = Host();
    builder::Compile(host, builder::SearchCurrent, 0);
    std::string error = host.Errors.empty() ? "" : host.Errors[0].Message;
    EXPECT_EQ(error, c.Error) << c.Title;
    // The limit has to be checked before the parent's object is saved, so a refused build leaves
    // no main.obj behind.
    EXPECT_EQ(Exists("current/main.obj"), c.Error.empty()) << c.Title;
  }
  // A KASM2 image has no header to check.
  ResetFolders();
  // Taken as header fields, two words of 32,767 each would break the memory limit, so success
  // shows that the check is skipped.
  Write({{"current/main.brel2", "DAT\r\n  LONG $7FFF7FFF\r\n"}});
  RecordingHost host = Host();
  EXPECT_TRUE(builder::Compile(host, builder::SearchCurrent, 1));
}

TEST_F(BuildDriverTest, DataFilesAreFoundByTheSameRule) {
  // Two FILE lines let a case show the search for each name on its own and the order in the image:
  // 01 from top/d.bin is followed by AA BB from library/e.bin.
  const std::string source = "DAT\r\n  FILE \"d.bin\"\r\n  FILE \"e.bin\"\r\n";
  struct Case {
    const char* Title;
    builder::SearchMode Which;
    std::vector<FixtureFile> Files;
    std::string Obj;  // the start of the image, when the build succeeds
    std::string Error;
  };
  // The library is the last folder tried, which is why the message for a missing file carries its
  // path. In the last case the two files come to 524,288 + 524,289 = 1,048,577 bytes.
  const Case cases[] = {
      {"the top file's tree: the top folder first",
       builder::SearchTop,
       {{"top/top.brel2", source},
        {"top/d.bin", Hex("01")},
        {"current/d.bin", Hex("02")},
        {"library/d.bin", Hex("03")},
        {"library/e.bin", Hex("AABB")}},
       Hex("01AABB"),
       ""},
      {"the top file's tree: the current folder before the library",
       builder::SearchTop,
       {{"top/top.brel2", source},
        {"current/d.bin", Hex("02")},
        {"library/d.bin", Hex("03")},
        {"current/e.bin", Hex("CC")}},
       Hex("02CC"),
       ""},
      {"the current file's tree skips the top folder",
       builder::SearchCurrent,
       {{"current/main.brel2", source},
        {"top/d.bin", Hex("01")},
        {"library/d.bin", Hex("03")},
        {"current/e.bin", ""}},
       Hex("03"),
       ""},
      {"a missing file is reported at its library path",
       builder::SearchCurrent,
       {{"current/main.brel2", source}, {"top/d.bin", Hex("01")}, {"current/e.bin", ""}},
       "",
       "Failure reading file library/d.bin"},
      {"more than the area holds",
       builder::SearchCurrent,
       {{"current/main.brel2", source},
        {"current/d.bin", std::string(524288, 'd')},
        {"current/e.bin", std::string(524289, 'e')}},
       "",
       "DAT files exceed 64k"},
  };
  for (const Case& c : cases) {
    ResetFolders();
    Write(c.Files);
    RecordingHost host = Host();
    bool built = builder::Compile(host, c.Which, 1);
    EXPECT_EQ(built, c.Error.empty()) << c.Title;
    if (built) {
      // The comparison covers as many bytes as c.Obj has, so an image that goes on beyond them
      // passes too.
      EXPECT_EQ(std::string(Interface.Obj, Interface.Obj + c.Obj.size()), c.Obj) << c.Title;
      continue;
    }
    ASSERT_EQ(host.Errors.size(), 1u) << c.Title;
    EXPECT_EQ(host.Errors[0].Message, c.Error) << c.Title;
  }
}

TEST_F(BuildDriverTest, CancelAndFileErrorsEndTheBuild) {
  struct Case {
    const char* Title;
    bool AnswerSave;
    std::string RefusedSave;
    std::vector<std::string> LogTail;
  };
  const std::string source = "CON\r\n  A = 1\r\n";
  // A cancelled prompt makes Compile return false without showing an error, so its log stops at
  // end. A failed save does show one, after end, as a file error without a source position.
  const Case cases[] = {
      {"Cancel in the save prompt compiles nothing",
       false,
       "",
       {"begin Compiler", "save prompt", "end"}},
      {"a result that cannot be written",
       true,
       Path("current/main.TXT"),
       {"save current/main.TXT", "end", "file error current/main.TXT: refused"}},
  };
  for (const Case& c : cases) {
    // The folders are not reset between these cases: the cancelled build compiles nothing, so it
    // leaves no output for the second to meet.
    Write({{"current/main.brel2", source}});
    RecordingHost host = Host();
    host.AnswerSave = c.AnswerSave;
    host.RefusedSave = c.RefusedSave;
    EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 1)) << c.Title;
    // This guards the iterator arithmetic below, which would step outside a log shorter than the
    // tail.
    ASSERT_GE(host.Log.size(), c.LogTail.size());
    EXPECT_EQ(std::vector<std::string>(host.Log.end() - c.LogTail.size(), host.Log.end()),
              c.LogTail)
        << c.Title;
  }

  // With the source gone the very first load fails. The attempt is still logged, and the system's
  // error text reaches ShowFileError after end.
  fs::remove(root_ / "current/main.brel2");
  RecordingHost host = Host();
  EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 1));
  const std::vector<std::string> tail = {
      "load current/main.brel2", "end", "file error current/main.brel2: No such file or directory"};
  EXPECT_EQ(std::vector<std::string>(host.Log.end() - 3, host.Log.end()), tail);
}

TEST_F(BuildDriverTest, OutputsNeverReplaceASourceOfTheBuild) {
  struct Case {
    const char* Title;
    std::string File;  // the file shown, below the root
    std::vector<FixtureFile> Files;
    std::string Link;  // a symbolic link to main.brel2, below the root, or empty
    std::string Refused;
  };
  // An output takes its source's name with .TXT or .obj as the extension, so notes.TXT is its own
  // documentation target. prog.obj gets past its .TXT and collides one step later, at the object
  // file.
  const Case cases[] = {
      {"a source named as its documentation",
       "current/notes.TXT",
       {{"current/notes.TXT", Leaf}},
       "",
       "current/notes.TXT"},
      {"a source named as its object file, after its documentation is written",
       "current/prog.obj",
       {{"current/prog.obj", Leaf}},
       "",
       "current/prog.obj"},
      {"a sub-object's output linked to the parent",
       "current/main.brel2",
       {{"current/main.brel2", Parent({"child"})}, {"current/child.brel2", Leaf}},
       "current/child.TXT",
       "current/child.TXT"},
  };
  for (const Case& c : cases) {
    ResetFolders();
    Write(c.Files);
    // The link gives main.brel2 a second name, so comparing path texts would not reveal the clash:
    // writing child.TXT would follow the link and overwrite the parent's source.
    if (!c.Link.empty()) fs::create_symlink(root_ / "current/main.brel2", root_ / c.Link);
    RecordingHost host = Host();
    host.File = Path(c.File);
    EXPECT_FALSE(builder::Compile(host, builder::SearchCurrent, 0)) << c.Title;
    const std::vector<std::string> tail = {
        "save " + c.Refused, "end", "file error " + c.Refused + ": it is a source of the build"};
    ASSERT_GE(host.Log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(host.Log.end() - 3, host.Log.end()), tail) << c.Title;
    // The refusal has to come before the target is opened for writing, or the source would already
    // be cut to nothing.
    for (const FixtureFile& file : c.Files) EXPECT_EQ(Read(file.Path), file.Content) << c.Title;
  }
}

TEST(SetDirectories, TakesEachFolderWithItsDelimiter) {
  struct Case {
    const char* File;
    const char* Top;
    const char* Program;
    const char* TopDir;
    const char* CurrentDir;
    const char* LibraryDir;
  };
  const Case cases[] = {
      {"/work/a/main.brel2", "", "/opt/gorsal/bin/gorsal", "<none>", "/work/a/",
       "/opt/gorsal/bin/"},
      {"main.brel2", "/t/top.brel2", "/gorsal", "/t/", "./", "/"},
  };
  for (const Case& c : cases) {
    // The root serves to shorten log entries, so this folder need not exist.
    RecordingHost host("/unused");
    host.File = c.File;
    host.Top = c.Top;
    host.Program = c.Program;
    builder::SetDirectories(host);
    EXPECT_EQ(builder::Folders.TopDir, c.TopDir) << c.File;
    EXPECT_EQ(builder::Folders.CurrentDir, c.CurrentDir) << c.File;
    EXPECT_EQ(builder::Folders.LibraryDir, c.LibraryDir) << c.File;
  }
}

}  // namespace
