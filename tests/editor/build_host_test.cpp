// The build with the editor as its host, on real files: edits the user chose not to save come
// back however the build ends, and a compile error is shown from the top of its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/editor_build_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/scripted_window.h"

namespace {

namespace fs = std::filesystem;
using editor::Answer;
using editor_test::EditorText;

class BuildHostTest : public editor_test::EditorFolderTest {
 protected:
  BuildHostTest() : EditorFolderTest("gorsal_build_host_") {}

  void Refresh() { editor::Refresh(); }

  // The file shown, its text, cursor, selection and scroll position, and whether it is modified.
  std::string Shown() const {
    return window_.Short(editor::Files.FileName) + " [" + EditorText() + "] cursor " +
           std::to_string(editor::Text.CursorPos) + " mark " +
           std::to_string(editor::Text.MarkPos) + " flags " +
           std::to_string(editor::Text.MarkFlags) + " top " + std::to_string(editor::Text.TopPos) +
           " left " + std::to_string(editor::Text.LeftColumn) +
           (editor::Text.Modified ? " modified" : "") + " / " + window_.Caption;
  }
};

TEST_F(BuildHostTest, UnsavedEditsComeBackHoweverTheBuildEnds) {
  struct Case {
    const char* Title;
    std::map<std::string, std::string> Files;  // k.brel2 and what it needs
    uint8_t Kasm;
    bool Built;
    std::string Shown;  // the box or the error shown, and the status bar
    std::string Status;
  };
  const std::string kasm = "DAT\r\n  long 1\r\n";
  const Case cases[] = {
      {"built", {{"k.brel2", kasm}}, 1, true, "", "Compilation Successful"},
      {"a compile error in the file on disk",
       {{"k.brel2", "DAT\r\n        JMP     #nowhere\r\n"}},
       1,
       false,
       "compile error Undefined symbol (line 2 of <dir>/k.brel2 on disk).",
       "ERROR: Undefined symbol (line 2 of <dir>/k.brel2 on disk)."},
      {"a compile error in a sub-object",
       {{"k.brel2", "OBJ\r\n  c : \"child\"\r\nPUB go\r\n"},
        {"child.brel2", "PUB go\r\n  x := 1\r\n"}},
       0,
       false,
       "compile error Expected an instruction or variable (line 2 of <dir>/child.brel2 on disk).",
       "ERROR: Expected an instruction or variable (line 2 of <dir>/child.brel2 on disk)."},
      {"an error of the build itself has no line",
       {{"k.brel2", "OBJ\r\n  c : \"k\"\r\nPUB go\r\n"}},
       0,
       false,
       "compile error Object nesting exceeds 16 levels - illegal circular reference may exist "
       "(in <dir>/k.brel2 on disk).",
       "ERROR: Object nesting exceeds 16 levels - illegal circular reference may exist (in "
       "<dir>/k.brel2 on disk)."},
      {"an object that cannot be written",
       {{"k.brel2", kasm}, {"k.obj/", ""}},
       1,
       false,
       "error <dir>/k.obj: Is a directory",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      fs::remove_all(entry.path());
    }
    for (const auto& [name, content] : c.Files) {
      if (name.ends_with('/')) {
        fs::create_directory(root_ / name);
      } else {
        Write(name, content);
      }
    }
    ASSERT_TRUE(editor::LoadEditorFile(Path("k.brel2")));
    // Enough typed to scroll down and right, and a selection.
    editor::Text.CursorPos = editor::Text.TextLength;
    for (int i = 0; i < 40; i++) editor::EditInsertString("' a note\r");
    editor::EditInsertString(("' " + std::string(100, '-')).c_str());
    editor::Text.MarkPos = editor::Text.CursorPos - 4;
    editor::Text.MarkFlags = 1;
    Refresh();
    ASSERT_GT(editor::Text.TopPos, 0);
    ASSERT_GT(editor::Text.LeftColumn, 0);
    const std::string before = Shown();
    window_.Log.clear();
    window_.ErrorScenes.clear();
    window_.Status.clear();
    window_.Answers = {Answer::No};

    EXPECT_EQ(editor::Compile(2, c.Kasm), c.Built);
    std::vector<std::string> log = {"confirm Save changes to <dir>/k.brel2?"};
    if (!c.Shown.empty()) log.push_back(c.Shown);
    EXPECT_EQ(window_.Log, log);
    EXPECT_EQ(window_.Short(window_.Status), c.Status);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Read("k.brel2"), c.Files.at("k.brel2"));
    for (const auto& scene : window_.ErrorScenes) {
      EXPECT_EQ(scene.Selected, "----") << "the text is back before the box";
      EXPECT_EQ(window_.Short(scene.Status), c.Status);
    }
    EXPECT_EQ(editor::View.ErrorLine, -1) << "no line shown is the error's";
    EXPECT_TRUE(editor::View.DisplayEnabled);
    EXPECT_FALSE(window_.ProgressShown);
  }
}

// The error's file is shown from its start, and the error scrolled into view as a cursor move
// scrolls: within the first rows nothing scrolls, further down its line is the last whole row.
TEST_F(BuildHostTest, CompileErrorIsScrolledIntoViewFromTheTopOfItsFile) {
  std::vector<int> errorLines = {3, editor::View.VisibleRows, editor::View.VisibleRows + 1, 80};
  for (int errorLine : errorLines) {
    SCOPED_TRACE(errorLine);
    std::string source = "DAT\r\n";
    for (int line = 2; line <= 100; line++) {
      source +=
          line == errorLine ? "  long nowhere\r\n" : "  long " + std::to_string(line) + "\r\n";
    }
    Write("k.brel2", source);
    ASSERT_TRUE(editor::LoadEditorFile(Path("k.brel2")));
    editor::Text.CursorPos = editor::Text.TextLength;  // the view at the end, away from the error
    Refresh();
    window_.Log.clear();

    EXPECT_FALSE(editor::Compile(2, 1));
    EXPECT_EQ(window_.Log, std::vector<std::string>{"compile error Undefined symbol."});
    const int firstRow = std::max(1, errorLine - editor::View.VisibleRows + 1);
    const std::string text = EditorText();
    int32_t top = 0;
    for (int line = 1; line < firstRow; line++) top = text.find('\r', top) + 1;
    EXPECT_EQ(editor::Text.TopPos, top);
    EXPECT_EQ(editor::View.CursorRow, errorLine - firstRow);
    ASSERT_EQ(window_.ErrorScenes.size(), 1u);
    EXPECT_EQ(window_.ErrorScenes[0].Selected, "nowhere");
    EXPECT_EQ(editor::View.ErrorLine, errorLine - 1) << "the line is marked";
    window_.ErrorScenes.clear();
  }
}

}  // namespace
