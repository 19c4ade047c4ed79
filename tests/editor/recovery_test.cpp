// The recovery copy of unsaved text: its file, the program's own copy and its lock, and the
// copies of programs that are gone, offered at the start.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/file_modes.h"
#include "editor/recovery_image.h"
#include "editor/recovery_store.h"
#include "editor/text_buffer.h"
#include "tests/editor/recovery_copies.h"
#include "tests/editor/scripted_window.h"

namespace {

namespace fs = std::filesystem;
using editor::RecoveredText;

std::string LockPathFor(const std::string& copy) {
  return copy.substr(0, copy.size() - 4) + ".lock";
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class RecoveryTest : public editor_test::EditorFolderTest {
 protected:
  RecoveryTest() : EditorFolderTest("gorsal_recovery_") {}

  std::string Store() const { return Path("data") + "/"; }

  // The names in the store's folder, sorted.
  std::vector<std::string> StoreFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(Store())) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Store())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A copy of text under name and a lock that nothing holds, as a killed program leaves them,
  // made at 2024-05-06 07:08:0S local time.
  void LeaveCopy(const std::string& key, const std::string& name, const std::string& text,
                 int second) {
    editor_test::LeaveRecoveryCopy(Store(), key, name, 2, text, second);
  }
};

// The header names the file and the cursor; the text follows as the editor holds it, read across
// the gap.
TEST_F(RecoveryTest, ImageHoldsNameCursorAndText) {
  editor::EditInsertString("ab\rcd");
  editor::Text.CursorPos = 2;
  editor::EditInsert('x');
  editor::SetFilename("/w/a b.brel2");
  const std::string image = editor::RecoveryImage();
  EXPECT_EQ(image, "Gorsal recovery copy\n3 12\n/w/a b.brel2\nabx\rcd");
  EXPECT_EQ(editor::ParseRecoveryImage(Bytes(image)),
            RecoveredText({"/w/a b.brel2", 3, Bytes("abx\rcd")}));
  EXPECT_EQ(editor::ParseRecoveryImage(Bytes("Gorsal recovery copy\n0 3\n/x\n\n")),
            RecoveredText({"/x\n", 0, {}}));

  const std::vector<std::string> broken = {
      "",
      "Gorsal recovery\n0 2\n/x\n",
      "Gorsal recovery copy\n0\n/x\n",
      "Gorsal recovery copy\n-1 2\n/x\n",
      "Gorsal recovery copy\n0 0\n\n",
      "Gorsal recovery copy\n0 9\n/x\n",
      "Gorsal recovery copy\n0 2\n/xy",
  };
  for (const std::string& image : broken) {
    SCOPED_TRACE(image);
    EXPECT_FALSE(editor::ParseRecoveryImage(Bytes(image)));
  }
  std::string large = "Gorsal recovery copy\n0 2\n/x\n";
  large.resize(large.size() + editor::EditBufferSize + 1, 'a');
  EXPECT_FALSE(editor::ParseRecoveryImage(Bytes(large)));
}

// The first copy makes the folder; each write replaces the copy whole, leaving no temporary
// file; Remove and the end of the program take the copy and its lock away.
TEST_F(RecoveryTest, OwnCopyIsWrittenWholeAndRemoved) {
  editor::SetFilename(Path("a.brel2"));
  editor::EditInsertString("one");
  {
    editor::RecoveryStore store(Store());
    EXPECT_TRUE(store.CopyPath().empty());
    ASSERT_TRUE(store.Write().Ok);
    const std::string copy = fs::path(store.CopyPath()).filename().string();
    const std::string key = copy.substr(8, 6);
    EXPECT_EQ(copy, "unsaved-" + key + ".txt");
    EXPECT_EQ(StoreFiles(), std::vector<std::string>({"unsaved-" + key + ".lock", copy}));
    editor::EditInsertString("\rtwo");
    ASSERT_TRUE(store.Write().Ok);
    EXPECT_EQ(Read("data/" + copy), "Gorsal recovery copy\n7 " +
                                        std::to_string(Path("a.brel2").size()) + "\n" +
                                        Path("a.brel2") + "\none\rtwo");
    EXPECT_EQ(StoreFiles().size(), 2u);
    store.Remove();
    EXPECT_TRUE(StoreFiles().empty());
    ASSERT_TRUE(store.Write().Ok);
    EXPECT_EQ(StoreFiles().size(), 2u);
  }
  EXPECT_TRUE(StoreFiles().empty());

  editor::RecoveryStore unwritable(Path("a.brel2/"));
  Write("a.brel2", "");
  EXPECT_FALSE(unwritable.Write().Ok);
}

// Newest first: No removes a copy, Yes restores it as unsaved text under its name with its
// cursor, in this program's copy, and the copies after it wait for a later start. A copy of a
// program still running (its lock held) is never offered, and an unreadable one is named.
TEST_F(RecoveryTest, LeftCopiesAreOfferedNewestFirst) {
  LeaveCopy("aaaaaa", Path("old.brel2"), "old", 1);
  LeaveCopy("bbbbbb", Path("mid.brel2"), "mid\rtext", 2);
  LeaveCopy("cccccc", Path("new.brel2"), "new", 3);
  editor::RecoveryStore running(Store());
  editor::EditInsertString("running");
  ASSERT_TRUE(running.Write().Ok);
  editor::ResetText();

  editor::RecoveryStore store(Store());
  window_.Answers = {editor::Answer::No, editor::Answer::Yes};
  store.OfferLeftCopies(window_);
  EXPECT_EQ(window_.Log, std::vector<std::string>(
                             {"ask Recover the unsaved text of <dir>/new.brel2 from 2024-05-06 "
                              "07:08:03?",
                              "ask Recover the unsaved text of <dir>/mid.brel2 from 2024-05-06 "
                              "07:08:02?"}));
  EXPECT_EQ(editor_test::EditorText(), "mid\rtext");
  EXPECT_TRUE(editor::Text.Modified);
  EXPECT_EQ(editor::Text.CursorPos, 2);
  EXPECT_EQ(window_.Caption, "Gorsal - <NoTopFile> mid.brel2");
  const std::string own = fs::path(store.CopyPath()).filename().string();
  const std::string other = fs::path(running.CopyPath()).filename().string();
  std::vector<std::string> expected = {
      "unsaved-aaaaaa.lock", "unsaved-aaaaaa.txt", own, LockPathFor(own), other,
      LockPathFor(other)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(StoreFiles(), expected);
  EXPECT_EQ(Read("data/" + own).substr(Read("data/" + own).size() - 8), "mid\rtext");

  editor::Text.Modified = false;
  Write("data/unsaved-aaaaaa.txt", "garbage");
  window_.Log.clear();
  editor::RecoveryStore later(Store());
  later.OfferLeftCopies(window_);
  EXPECT_EQ(window_.Log,
            std::vector<std::string>({"error <dir>/data/unsaved-aaaaaa.txt: not a readable "
                                      "recovery copy; it is kept as it is"}));
}

}  // namespace
