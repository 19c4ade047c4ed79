// Opening a file with File Open, by dropping it or from the command line, on real files: what
// cannot be opened leaves the text as it was, a file that is not text is opened only when the
// user says so, and an opened file clears the status bar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/scripted_window.h"

namespace {

namespace fs = std::filesystem;
using editor::Answer;
using editor_test::EditorText;

constexpr const char* SaveA = "confirm Save changes to <dir>/a.brel2?";
constexpr const char* OpenDialog = "open dialog Open File";

class FileOpenTest : public editor_test::EditorFolderTest {
 protected:
  FileOpenTest() : EditorFolderTest("gorsal_file_open_") {}

  void SetUp() override {
    EditorFolderTest::SetUp();
    Write("a.brel2", "alpha\r\nbeta\r\n");
  }

  // a.brel2 written, loaded and edited, with a selection.
  void EditA() {
    Write("a.brel2", "alpha\r\nbeta\r\n");
    ASSERT_TRUE(editor::LoadEditorFile(Path("a.brel2")));
    editor::Text.CursorPos = 5;
    editor::EditInsertString("!");
    editor::Text.MarkPos = 2;
    editor::Text.MarkFlags = 1;
    editor::Refresh();
  }

  // The file shown, its text with the selection and the cursor, and whether it is modified.
  std::string Shown() const {
    return window_.Short(editor::Files.FileName) + " [" + EditorText() + "] cursor " +
           std::to_string(editor::Text.CursorPos) + " mark " +
           std::to_string(editor::Text.MarkPos) + " flags " +
           std::to_string(editor::Text.MarkFlags) + (editor::Text.Modified ? " modified" : "") +
           " / " + window_.Caption;
  }

  // What the user sees after a command: the questions, dialogs and boxes, then the editor.
  std::string Outcome() const {
    std::string outcome;
    for (const std::string& line : window_.Log) outcome += line + "\n";
    return outcome + Shown();
  }

  // The outcome of command run in a child process with the privileges of nobody when this one is
  // root, so that file permissions hold.
  std::string OutcomeAsNobody(const std::function<void()>& command) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      command();
      const std::string outcome = Outcome();
      _exit(write(channel[1], outcome.data(), outcome.size()) < 0 ? 3 : 0);
    }
    close(channel[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
      outcome.append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return outcome;
  }
};

TEST_F(FileOpenTest, FileThatCannotBeOpenedLeavesTheTextAsItWas) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    const char* Reason;
    bool Dropped = false;  // dropped on the window rather than chosen in the open dialog
    bool AsNobody = false;
  };
  const Case cases[] = {
      {"folder.brel2", [](const fs::path& path) { fs::create_directory(path); }, "Is a directory"},
      {"big.brel2",
       [](const fs::path& path) {
         std::ofstream(path).close();
         fs::resize_file(path, editor::EditBufferSize + 1);
       },
       "the file is larger than the editor's buffer of 10,000,000 bytes"},
      {"pipe.brel2", [](const fs::path& path) { mkfifo(path.c_str(), 0644); },
       "not a regular file"},
      {"gone.brel2", [](const fs::path&) {}, "No such file or directory", true},
      {"secret.brel2",
       [](const fs::path& path) {
         std::ofstream(path) << "secret\r\n";
         chmod(path.c_str(), 0);
       },
       "Permission denied", false, true},
  };
  chmod(root_.c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make(root_ / c.Name);
    EditA();
    const std::string before = Shown();
    window_.Log.clear();
    window_.Answers = {Answer::No};
    window_.Dialogs = {c.Name};
    auto command = [&] {
      if (c.Dropped) {
        editor::DropFile(Path(c.Name));
      } else {
        editor::FileOpen();
      }
    };
    std::string outcome;
    if (c.AsNobody) {
      outcome = OutcomeAsNobody(command);
    } else {
      command();
      outcome = Outcome();
    }
    const std::string dialog = c.Dropped ? "" : std::string(OpenDialog) + "\n";
    const std::string log =
        std::string(SaveA) + "\n" + dialog + "error <dir>/" + c.Name + ": " + c.Reason + "\n";
    EXPECT_EQ(outcome, log + before);

    // Save writes the text shown to the file shown, as before the open.
    editor::FileSave();
    EXPECT_EQ(Read("a.brel2"), "alpha!\r\nbeta\r\n");
    editor::Text.Modified = false;
  }
}

TEST_F(FileOpenTest, FileThatIsNotTextIsOpenedOnlyWhenTheUserSaysSo) {
  struct Case {
    const char* Title;
    std::string Bytes;
    bool Asked;
    const char* Text;  // as opened
  };
  const Case cases[] = {
      {"a NUL byte", std::string("DAT\0\r\n", 6), true, "DAT\r"},
      {"more control bytes than others",
       "\x01\x02\x03"
       "ab",
       true, "ab"},
      {"as many control bytes as others",
       "\x01\x02"
       "ab",
       false, "ab"},
      {"a few control bytes", "caf\xE9\tA\x0C\r\n", false, "caf\xE9\tA\r"},
      {"line ends and tabs only", "\r\n\t\n", false, "\r\t\r"},
      {"empty", "", false, ""},
  };
  const std::string question = "ask <dir>/x.bin is not a text file. Open it anyway?";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Write("x.bin", c.Bytes);
    for (Answer answer : {Answer::No, Answer::Yes}) {
      if (!c.Asked && answer == Answer::No) continue;
      ASSERT_TRUE(editor::LoadEditorFile(Path("a.brel2")));
      const std::string before = Shown();
      window_.Log.clear();
      window_.Answers = {answer};
      window_.Dialogs = {"x.bin"};
      if (!c.Asked) window_.Answers.clear();
      editor::FileOpen();
      std::vector<std::string> log = {OpenDialog};
      if (c.Asked) log.push_back(question);
      EXPECT_EQ(window_.Log, log);
      if (answer == Answer::No) {
        EXPECT_EQ(Shown(), before);
        continue;
      }
      EXPECT_EQ(editor::Files.FileName, Path("x.bin"));
      EXPECT_EQ(EditorText(), c.Text);
      EXPECT_FALSE(editor::Text.Modified);
    }
  }
}

// File Open, a dropped file and the command-line file ask; the loads of a build do not.
TEST_F(FileOpenTest, EveryWayOfOpeningAsksButTheBuildDoesNot) {
  Write("nul.brel2", std::string("DAT\r\n  long 1\r\n\0", 16));
  const std::string question = "ask <dir>/nul.brel2 is not a text file. Open it anyway?";
  struct Case {
    const char* Title;
    std::function<void()> Command;
    std::vector<std::string> Log;
    const char* Caption;  // after No
  };
  const Case cases[] = {
      {"File Open",
       [] { editor::FileOpen(); },
       {OpenDialog, question},
       "Gorsal - <NoTopFile> a.brel2"},
      {"a dropped file",
       [this] { editor::DropFile(Path("nul.brel2")); },
       {question},
       "Gorsal - <NoTopFile> a.brel2"},
      {"the command line",
       [this] { editor::StartUp({Path("nul.brel2")}); },
       {question},
       "Gorsal - <NoTopFile> Untitled.brel2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    for (Answer answer : {Answer::No, Answer::Yes}) {
      ASSERT_TRUE(editor::LoadEditorFile(Path("a.brel2")));
      window_.Log.clear();
      window_.Answers = {answer};
      window_.Dialogs = {"nul.brel2"};
      c.Command();
      EXPECT_EQ(window_.Log, c.Log);
      if (answer == Answer::No) {
        EXPECT_EQ(window_.Caption, c.Caption);
        EXPECT_EQ(editor::Files.TopFileName, "");
        continue;
      }
      EXPECT_EQ(editor::Files.FileName, Path("nul.brel2"));
      EXPECT_EQ(EditorText(), "DAT\r  long 1\r");
    }
  }

  window_.Log.clear();
  editor::Files.TopFileName.clear();
  EXPECT_TRUE(editor::Compile(2, 1));
  EXPECT_TRUE(window_.Log.empty()) << ::testing::PrintToString(window_.Log);
  EXPECT_TRUE(Exists("nul.obj"));
}

TEST_F(FileOpenTest, OpeningAFileOrANewOneClearsTheStatusBar) {
  struct Case {
    const char* Title;
    std::function<void()> Command;
  };
  const Case cases[] = {
      {"File Open", [] { editor::FileOpen(); }},
      {"a dropped file", [this] { editor::DropFile(Path("a.brel2")); }},
      {"File New", [] { editor::FileNew(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    window_.Status = "ERROR: Undefined symbol.";
    window_.Dialogs = {"a.brel2"};
    c.Command();
    EXPECT_EQ(window_.Status, "");
  }
}

}  // namespace
