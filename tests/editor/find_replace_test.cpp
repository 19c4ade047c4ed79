// Find, Replace and the commands of the find/replace window on the editor's text.
#include "editor/find_replace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/text_buffer.h"
#include "tests/editor/text_fixtures.h"

namespace editor {
namespace {

using editor_test::EditorText;

// Text and FindReplace are globals shared by the tests, so both are emptied before and after each
// one. The tests set Text's cursor and mark directly and call the commands without a window.
class FindReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override { Load("", 0); }
  void TearDown() override {
    ResetText();
    FindReplace = {};
  }

  // The text with the cursor at cursor, no selection, and fresh settings.
  static void Load(const std::string& text, int32_t cursor) {
    ResetText();
    // The cursor and mark are placed only after the last byte, because insertion takes place at
    // the cursor.
    for (char c : text) EditInsert(static_cast<uint8_t>(c));
    Text.CursorPos = cursor;
    Text.MarkPos = cursor;
    Text.MarkFlags = 0;
    Text.Modified = false;
    FindReplace = {};
  }

  // start is the anchor and finish the cursor. start may lie behind finish: Select(3, 1) covers
  // the same two bytes as Select(1, 3), backwards.
  static void Select(int32_t start, int32_t finish) {
    Text.MarkPos = start;
    Text.CursorPos = finish;
    Text.MarkFlags = 1;
  }
};

TEST_F(FindReplaceTest, FindSelectsTheNextMatchOrLeavesEverything) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string FindText;
    bool WordOnly;
    int32_t Cursor;
    bool Found;
    int32_t MatchStart;
    int32_t MatchEnd;
  };
  // Offsets count bytes and MatchEnd is one past the match. In "concat cats cat", word only skips
  // the cat at 3, which follows a letter, and the one at 7, which an s follows, and gives 12 to
  // 15. A stored line end is a single CR, so CR LF in the find text covers one byte of the text.
  const std::vector<Case> cases = {
      {"upper case found by lower", "xABCx", "abc", false, 0, true, 1, 4},
      {"mixed case", "aBc", "ABC", false, 0, true, 0, 3},
      {"match ending the text", "xxab", "ab", false, 0, true, 2, 4},
      {"match at the cursor", "abab", "ab", false, 2, true, 2, 4},
      {"accented letters are not folded", "\xC9", "\xE9", false, 0, false, 0, 0},
      {"accented letter itself", "x\xE9", "\xE9", false, 0, true, 1, 2},
      {"only a..z fold, not brackets", "[", "{", false, 0, false, 0, 0},
      {"only a..z fold, not at signs", "@", "`", false, 0, false, 0, 0},
      {"word only skips concat and cats", "concat cats cat", "cat", true, 0, true, 12, 15},
      {"word only before an underscore", "cat_ cat", "cat", true, 0, true, 5, 8},
      {"without word only concat matches", "concat cats cat", "cat", false, 0, true, 3, 6},
      {"word only ignored for a space", "xcat yx", "cat y", true, 0, true, 1, 6},
      {"word only with no whole word", "concat", "cat", true, 0, false, 0, 0},
      {"CR LF matches a line end", "ab\rcd", "b\r\nc", false, 0, true, 1, 4},
      {"lone LF matches a line end", "ab\rcd", "b\nc", false, 0, true, 1, 4},
      {"CR LF ending the text", "ab\r", "b\r\n", false, 0, true, 1, 3},
      {"CR LF against no line end", "ab cd", "b\r\nc", false, 0, false, 0, 0},
      {"other control codes match nothing", "ab",
       "a\x01"
       "b",
       false, 0, true, 0, 2},
      {"tab compared", "a b\ta\tb", "a\tb", false, 0, true, 4, 7},
      {"no wrap to before the cursor", "abc abc", "abc", false, 5, false, 0, 0},
      {"forward from the cursor", "abc abc", "abc", false, 1, true, 4, 7},
      {"longer than the rest of the text", "abc", "abcd", false, 0, false, 0, 0},
      {"longer than the rest after the cursor", "abcab", "abc", false, 2, false, 0, 0},
      {"empty text", "", "a", false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Text, c.Cursor);
    // Load left the flags at 0. The value 2 is neither that nor what a match sets, so a failed
    // Find that touched the selection shows, and a successful one has to write 1 itself.
    Text.MarkPos = 0;
    Text.MarkFlags = 2;
    FindReplace.FindText = c.FindText;
    FindReplace.WordOnly = c.WordOnly;
    EXPECT_EQ(Find(), c.Found);
    if (c.Found) {
      EXPECT_EQ(Text.MarkPos, c.MatchStart);
      EXPECT_EQ(Text.CursorPos, c.MatchEnd);
      EXPECT_EQ(Text.MarkFlags, 1);
    } else {
      EXPECT_EQ(Text.MarkPos, 0);
      EXPECT_EQ(Text.CursorPos, c.Cursor);
      EXPECT_EQ(Text.MarkFlags, 2);
    }
    EXPECT_EQ(EditorText(), c.Text);
  }
}

TEST_F(FindReplaceTest, ButtonStatesFollowTheFindText) {
  struct Case {
    std::string FindText;
    bool Find;
    bool Word;
  };
  // Word matching is offered only for a find text made wholly of word characters; a space, a dot
  // or an accented byte turns it off while Find stays available.
  const std::vector<Case> cases = {
      {"", false, false},     {"cat", true, true},  {"_x9", true, true},
      {"cat y", true, false}, {"a.b", true, false}, {"\xE9", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FindText);
    EXPECT_EQ(CanFind(c.FindText), c.Find);
    EXPECT_EQ(CanMatchWord(c.FindText), c.Word);
  }
}

TEST_F(FindReplaceTest, RepeatedFindWalksThroughTheMatchesAndStopsAtTheLast) {
  Load("cat Cat CAT", 0);
  FindReplace.FindText = "cat";
  // Each find leaves the cursor at the end of its match and the next search starts there: 0 to 3,
  // then 4 to 7, then 8 to 11.
  for (int32_t start : {0, 4, 8}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(FindCommand(), nullptr);
    EXPECT_EQ(Text.MarkPos, start);
    EXPECT_EQ(Text.CursorPos, start + 3);
  }
  EXPECT_STREQ(FindCommand(), "Nothing Found");
  EXPECT_EQ(Text.MarkPos, 8);
  EXPECT_EQ(Text.CursorPos, 11);
  EXPECT_TRUE(IsSelection());
}

TEST_F(FindReplaceTest, FindFromTheWindowStartsAtTheTopOnlyWithFromStart) {
  for (bool fromStart : {false, true}) {
    SCOPED_TRACE(fromStart);
    Load("abc xyz", 7);
    // The view is scrolled sideways by hand: the search from the start must bring LeftColumn back
    // to 0, while the failed one must leave it at 5.
    Text.LeftColumn = 5;
    FindReplace.FindText = "abc";
    FindReplace.FromStart = fromStart;
    const char* message = FindReplaceCommand(FindReplaceAction::Find);
    if (fromStart) {
      EXPECT_EQ(message, nullptr);
      EXPECT_EQ(Text.MarkPos, 0);
      EXPECT_EQ(Text.CursorPos, 3);
      EXPECT_EQ(Text.LeftColumn, 0);
    } else {
      EXPECT_STREQ(message, "Nothing Found");
      EXPECT_EQ(Text.CursorPos, 7);
      EXPECT_EQ(Text.LeftColumn, 5);
    }
  }
}

TEST_F(FindReplaceTest, ReplaceAllReplacesEveryLaterMatchOnce) {
  struct Case {
    const char* Name;
    std::string Text;
    int32_t Cursor;
    bool FromStart;
    std::string FindText;
    std::string ReplaceText;
    std::string Result;
    int32_t ResultCursor;
    const char* Message;
  };
  // The search goes on behind each replacement, so "aaa" with a replaced by aa stops after three
  // steps at length 6 instead of matching its own output. Over line ends, "ab\rab\rab" first
  // becomes "aXb\rab", then "aXXb" with the cursor at 3. The find text \x01 matches zero bytes,
  // which ends the run but still counts as found, so there is no message.
  const std::vector<Case> cases = {
      {"growing replacement", "aaa", 0, false, "a", "aa", "aaaaaa", 6, nullptr},
      {"replacement holding the find text", "ab ab", 0, false, "ab", "xabx", "xabx xabx", 9,
       nullptr},
      {"case folded", "Cat cAt", 0, false, "cat", "dog", "dog dog", 7, nullptr},
      {"shrinking to nothing", "a-b-c", 0, false, "-", "", "abc", 2, nullptr},
      {"over line ends", "ab\rab\rab", 0, false, "b\r\na", "X", "aXXb", 3, nullptr},
      {"line end in the replacement", "a;b", 0, false, ";", "\r\n", "a\rb", 2, nullptr},
      {"control codes dropped from the replacement", "a;b", 0, false, ";", "\x01-\t", "a-\tb", 3,
       nullptr},
      {"only after the cursor", "a a a", 2, false, "a", "b", "a b b", 5, nullptr},
      {"from start", "a a a", 2, true, "a", "b", "b b b", 5, nullptr},
      {"nothing found", "abc", 0, false, "x", "y", "abc", 0, "Nothing Found"},
      {"nothing found after the cursor", "abc", 1, false, "a", "y", "abc", 1, "Nothing Found"},
      {"empty match ends the run unreplaced", "abc", 1, false, "\x01", "X", "abc", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Text, c.Cursor);
    FindReplace.FindText = c.FindText;
    FindReplace.ReplaceText = c.ReplaceText;
    FindReplace.FromStart = c.FromStart;
    const char* message = FindReplaceCommand(FindReplaceAction::All);
    if (c.Message == nullptr) {
      EXPECT_EQ(message, nullptr);
    } else {
      EXPECT_STREQ(message, c.Message);
    }
    EXPECT_EQ(EditorText(), c.Result);
    EXPECT_EQ(Text.CursorPos, c.ResultCursor);
  }
}

TEST_F(FindReplaceTest, ReplaceReplacesAnySelectionOrSaysNothingSelected) {
  Load("abcd", 1);
  FindReplace.ReplaceText = "X";
  // With no selection the command has to return before it edits; Modified staying false shows that
  // it did not touch the text.
  EXPECT_STREQ(FindReplaceCommand(FindReplaceAction::Replace), "Nothing Selected");
  EXPECT_EQ(EditorText(), "abcd");
  EXPECT_FALSE(Text.Modified);

  // The anchor lies behind the cursor here. Bytes 1 to 3, "bc", are replaced whichever end the
  // cursor is on, and it ends behind the X, at 2.
  Select(3, 1);
  EXPECT_EQ(ReplaceCommand(), nullptr);
  EXPECT_EQ(EditorText(), "aXd");
  EXPECT_EQ(Text.CursorPos, 2);
  EXPECT_FALSE(IsSelection());
}

TEST_F(FindReplaceTest, FindAfterReplaceStartsBehindTheReplacement) {
  Load("a a", 0);
  FindReplace.FindText = "a";
  FindReplace.ReplaceText = "aa";
  // The first find selects 0 to 1, the replacement makes the text "aa a" with the cursor at 2, and
  // the second find then reaches the a at 3. A search from 0 or 1 would find the text just
  // inserted.
  ASSERT_EQ(FindCommand(), nullptr);
  ASSERT_EQ(ReplaceCommand(), nullptr);
  ASSERT_EQ(FindCommand(), nullptr);
  EXPECT_EQ(Text.MarkPos, 3);
  EXPECT_EQ(Text.CursorPos, 4);
}

TEST_F(FindReplaceTest, EmptyFindTextAndCancel) {
  Load("abc", 1);
  // A selection is set up so that a command which drops or moves it is noticed.
  Select(0, 2);
  EXPECT_STREQ(FindCommand(), "Nothing to Find");
  EXPECT_EQ(FindReplaceCommand(FindReplaceAction::Cancel), nullptr);
  EXPECT_EQ(EditorText(), "abc");
  EXPECT_EQ(Text.MarkPos, 0);
  EXPECT_EQ(Text.CursorPos, 2);
}

}  // namespace
}  // namespace editor
