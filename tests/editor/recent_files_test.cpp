// The recent files' list, the cursor's line and column, and what the file commands tell the
// window about the files they open, save and leave.
#include "editor/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/scripted_window.h"

namespace {

using editor::RecentFile;
using editor::RecentFileList;

// Checks the list functions, which return a list without needing an editor, then the conversion
// between cursor offset and line and column, then the events that file commands send to the
// window. The last two run in the folder fixture on the editor's global Text. The command test
// works on files it writes first and compares window_.FileEvents as one ordered list, so the order
// of the events counts as much as their content.
RecentFileList Paths(const std::vector<std::string>& paths) {
  RecentFileList list;
  for (const std::string& path : paths) list.push_back({path, 1, 1});
  return list;
}

TEST(RecentFilesTest, ListKeepsTheNewestFirstAndAtMostEight) {
  struct Case {
    const char* Name;
    RecentFileList Before;
    RecentFile Used;
    RecentFileList After;
  };
  // The entry for /9 gives only a path and must equal one made by Paths, so its line and column
  // have to default to 1.
  const std::vector<Case> cases = {
      {"first file", {}, {"/a", 2, 3}, {{"/a", 2, 3}}},
      {"a file used again moves up with its new place",
       Paths({"/a", "/b", "/c"}),
       {"/b", 4, 5},
       {{"/b", 4, 5}, {"/a", 1, 1}, {"/c", 1, 1}}},
      {"the ninth pushes the oldest out", Paths({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}),
       RecentFile{"/9"}, Paths({"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(editor::WithRecentFile(c.Before, c.Used), c.After);
  }
  const RecentFileList list = Paths({"/a", "/b"});
  // WithCursorOf changes the entry where it stands, without moving it to the front; an unknown
  // path adds nothing.
  EXPECT_EQ(editor::WithCursorOf(list, {"/b", 7, 8}), RecentFileList({{"/a", 1, 1}, {"/b", 7, 8}}));
  EXPECT_EQ(editor::WithCursorOf(list, {"/c", 7, 8}), list);
  EXPECT_EQ(editor::WithoutFile(list, "/a"), Paths({"/b"}));
}

class RecentPlaceTest : public editor_test::EditorFolderTest {
 protected:
  RecentPlaceTest() : EditorFolderTest("gorsal_recent_files_") {}
};

// Lines and columns count from 1; a place beyond its line or the text ends there.
TEST_F(RecentPlaceTest, CursorOffsetAndPlaceConvert) {
  editor::EditInsertString("ab\rcde\r\rf");
  struct Case {
    int32_t Offset;
    int32_t Line;
    int32_t Column;
  };
  const std::vector<Case> exact = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {5, 2, 3},
                                   {7, 3, 1}, {8, 4, 1}, {9, 4, 2}};
  for (const Case& c : exact) {
    SCOPED_TRACE(c.Offset);
    editor::Text.CursorPos = c.Offset;
    const RecentFile place = editor::CurrentPlace();
    EXPECT_EQ(place.Line, c.Line);
    EXPECT_EQ(place.Column, c.Column);
    editor::GoToPlace(c.Line, c.Column);
    EXPECT_EQ(editor::Text.CursorPos, c.Offset);
  }
  const std::vector<Case> beyond = {{2, 1, 40}, {6, 2, 9}, {9, 4, 5}, {9, 12, 1}};
  for (const Case& c : beyond) {
    SCOPED_TRACE(std::to_string(c.Line) + ":" + std::to_string(c.Column));
    editor::GoToPlace(c.Line, c.Column);
    EXPECT_EQ(editor::Text.CursorPos, c.Offset);
  }
}

// Opening and saving put a file first, leaving it keeps its cursor, and each makes the unsaved
// text's copy useless; a recent file opens at its place, and one that is gone says so.
TEST_F(RecentPlaceTest, FileCommandsTellTheRecentFiles) {
  Write("a.brel2", "one\r\ntwo\r\n");
  Write("b.brel2", "three\r\n");
  window_.FileEvents.clear();
  ASSERT_TRUE(editor::OpenEditorFile(Path("a.brel2")));
  editor::Text.CursorPos = 6;
  editor::Refresh();
  ASSERT_TRUE(editor::OpenRecentFile({Path("b.brel2"), 1, 4}));
  EXPECT_EQ(editor::Text.CursorPos, 3);
  ASSERT_TRUE(editor::OpenRecentFile({Path("a.brel2"), 2, 3}));
  EXPECT_EQ(editor::Text.CursorPos, 6);
  // The insertion moves the cursor from 2:3 to 2:4, so the save must report the new place.
  editor::EditInsertString("x");
  editor::FileSave();
  window_.Answers = {editor::Answer::No};
  editor::FileNew();
  EXPECT_EQ(window_.FileEvents, std::vector<std::string>({
                                    "used <dir>/a.brel2 1:1",
                                    "text gone",
                                    "left <dir>/a.brel2 2:3",
                                    "used <dir>/b.brel2 1:4",
                                    "text gone",
                                    "left <dir>/b.brel2 1:4",
                                    "used <dir>/a.brel2 2:3",
                                    "text gone",
                                    "used <dir>/a.brel2 2:4",
                                    "text gone",
                                    "left <dir>/a.brel2 2:4",
                                    "text gone",
                                }));

  window_.FileEvents.clear();
  editor::EditInsertString("y");
  window_.Answers = {editor::Answer::Cancel};
  // The result is true although nothing was opened: Cancel does not count as a failure, unlike the
  // missing file below.
  EXPECT_TRUE(editor::OpenRecentFile({Path("b.brel2"), 1, 1}));
  EXPECT_EQ(editor_test::EditorText(), "y");
  // With the flag cleared, the next call gets as far as the file without a question about unsaved
  // text.
  editor::Text.Modified = false;
  EXPECT_FALSE(editor::OpenRecentFile({Path("gone.brel2"), 1, 1}));
  EXPECT_EQ(window_.Log.back(), "error <dir>/gone.brel2: No such file or directory");
  EXPECT_TRUE(window_.FileEvents.empty());
}

}  // namespace
