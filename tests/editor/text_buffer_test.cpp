/*
 * Checks the editor's text buffer, a gap buffer held in the global Text: the first GapPos bytes
 * lie at the start of the storage, the rest at its end, and the free bytes between them. Place
 * lays out a text with a chosen gap and cursor, the operation under test runs, and WholeText
 * reassembles the result from the raw storage, so that check does not lean on the buffer's own
 * reading functions. Where the gap lies must not show in the text or the cursor, which is why many
 * cases repeat with several gap positions. Text outlives a test, so the fixture returns it to an
 * empty EditBuffer before and after. Marks, flags and column fields have to be set after Place,
 * because it resets them.
 */
#include "editor/text_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "files/source_text.h"

namespace editor {
namespace {

using Bytes = std::vector<uint8_t>;

// No text placed in the small storage contains this byte, so a read that strays into the gap, or
// one past the end, gives a value that no expectation matches.
constexpr uint8_t GapFill = 0xEE;

Bytes ToBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The text in logical order, read straight from the storage.
Bytes WholeText() {
  Bytes text;
  for (int32_t i = 0; i < Text.TextLength; ++i) {
    // Bytes from GapPos on are shifted by the gap's width, TextBufSize - TextLength. With "abc",
    // the gap at 1 and 4 bytes of storage, offset 1 is read from index 1 + 4 - 3 = 2.
    text.push_back(i < Text.GapPos ? Text.TextBuf[i]
                                   : Text.TextBuf[i + Text.TextBufSize - Text.TextLength]);
  }
  return text;
}

// Copies the storage as it lies, gap included, so a comparison also notices bytes that moved
// without changing the text.
Bytes Storage() {
  return Bytes(Text.TextBuf, Text.TextBuf + Text.TextBufSize);
}

// Shared by the groups below, which are aliases of this class so that their tests get separate
// names. Each test gets its own small_, but they all work on the one global Text.
class TextBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }

  // Needed after a test as well as before it: Place may have left Text pointing into small_, which
  // is destroyed with the fixture.
  static void Restore() {
    UseStorage(EditBuffer, EditBufferSize, 0);
    ResetText();
  }

  // Lays text out with the gap at gap and the cursor at cursor, in a storage of capacity bytes
  // filled with GapFill and followed by one more, or in EditBuffer when capacity is 0.
  void Place(const Bytes& text, int32_t gap, int32_t cursor, int32_t capacity = 0) {
    if (capacity > 0) {
      // The assignment may move the vector's bytes, so Text has to be pointed at them again each
      // time. The additional byte lies just past the capacity, where a read at the end of the text
      // would land if it were not stopped.
      small_.assign(static_cast<size_t>(capacity) + 1, GapFill);
      UseStorage(small_.data(), capacity, 0);
    } else {
      UseStorage(EditBuffer, EditBufferSize, 0);
    }
    // Clears what the previous round of a table left behind, such as Modified or the mark. It also
    // zeroes the length, gap and cursor, so those are set only after it.
    ResetText();
    auto length = static_cast<int32_t>(text.size());
    std::copy(text.begin(), text.begin() + gap, Text.TextBuf);
    // The part after the gap ends flush with the storage: "abc" with the gap at 1 in 4 bytes puts
    // a at index 0 and b, c at 2 and 3. The gap must lie within 0 and the text's length, and the
    // capacity must not be below that length.
    std::copy(text.begin() + gap, text.end(), Text.TextBuf + Text.TextBufSize - (length - gap));
    Text.TextLength = length;
    Text.GapPos = gap;
    Text.CursorPos = cursor;
  }

  void Place(const std::string& text, int32_t gap, int32_t cursor, int32_t capacity = 0) {
    Place(ToBytes(text), gap, cursor, capacity);
  }

  // Backs Text while a test asks for a capacity; otherwise EditBuffer does.
  Bytes small_;
};

using TextBufferLayout = TextBufferTest;
using TextBufferEditing = TextBufferTest;
using TextBufferMoves = TextBufferTest;
using TextBufferColumns = TextBufferTest;
using TextBufferWords = TextBufferTest;
using TextBufferSelection = TextBufferTest;
using TextBufferLineEnds = TextBufferTest;

TEST_F(TextBufferLayout, EditReadSeesTheTextWhereverTheGapIs) {
  const std::string text = "ab\rc\t";
  auto length = static_cast<int32_t>(text.size());
  for (int32_t gap = 0; gap <= length; ++gap) {
    for (int32_t offset = 0; offset <= length; ++offset) {
      SCOPED_TRACE("gap " + std::to_string(gap) + ", offset " + std::to_string(offset));
      Place(text, gap, offset, length + 3);
      // At the end of the text EditRead gives 0. The storage there holds GapFill, so the 0 cannot
      // come from a stray read.
      uint8_t expected = offset < length ? static_cast<uint8_t>(text[offset]) : 0;
      EXPECT_EQ(EditRead(), expected);
      EXPECT_EQ(Text.CursorPos, offset);
    }
  }
}

// Every move in both directions, over distances that leave 0..3 bytes after the four-byte
// copies, and gaps narrower than four bytes, where source and destination overlap.
TEST_F(TextBufferLayout, EditSliceMovesTheGapAndKeepsTheText) {
  const Bytes text = ToBytes("ABCDEFGHIJ");
  auto length = static_cast<int32_t>(text.size());
  // With 0 the storage is full and only GapPos has to change. With 11 the gap is wider than the
  // ten letters, so the bytes moved never overlap their destination.
  for (int32_t gapSize : {0, 1, 2, 3, 4, 5, 11}) {
    int32_t capacity = length + gapSize;
    for (int32_t from = 0; from <= length; ++from) {
      for (int32_t to = 0; to <= length; ++to) {
        SCOPED_TRACE("gap size " + std::to_string(gapSize) + ", " + std::to_string(from) + " to " +
                     std::to_string(to));
        Place(text, from, to, capacity);
        EditSlice();
        EXPECT_EQ(Text.GapPos, to);
        EXPECT_EQ(Text.CursorPos, to);
        EXPECT_EQ(Text.TextLength, length);
        Bytes before(Text.TextBuf, Text.TextBuf + to);
        // The text must touch both ends of the storage; what the move leaves inside the gap is not
        // checked. With a gap of 5 and to = 4, the text fills indexes 0 to 3 and 9 to 14.
        Bytes after(Text.TextBuf + capacity - (length - to), Text.TextBuf + capacity);
        EXPECT_EQ(before, Bytes(text.begin(), text.begin() + to));
        EXPECT_EQ(after, Bytes(text.begin() + to, text.end()));
      }
    }
  }
}

TEST_F(TextBufferLayout, UseStorageSwitchesTheTextTheEditorWorksOn) {
  Place("abc", 1, 3);
  // Five bytes of text in a storage of eight; the last argument of UseStorage is the text's
  // length, so the three zeros are free space.
  Bytes view = {0x4C, 0x31, 0x0D, 0x4C, 0x32, 0x00, 0x00, 0x00};
  UseStorage(view.data(), 8, 5);
  Text.CursorPos = 0;
  GoDown();
  EditInsert('x');
  EXPECT_EQ(WholeText(), (Bytes{0x4C, 0x31, 0x0D, 0x78, 0x4C, 0x32}));
  EXPECT_EQ(Bytes(view.begin(), view.begin() + 4), (Bytes{0x4C, 0x31, 0x0D, 0x78}));
  // The insertion makes the length 6 and leaves a gap of two bytes, at indexes 4 and 5. Their
  // content does not matter, so the comparison skips them.
  EXPECT_EQ(Bytes(view.begin() + 6, view.end()), (Bytes{0x4C, 0x32}));

  // Back to the source, as leaving a view mode does: its gap is where it was.
  UseStorage(EditBuffer, EditBufferSize, 3);
  // The gap's position is kept in Text and not in the storage, so it has to be put back by hand.
  // With it at 1, offsets 1 and 2 read the last two bytes of EditBuffer, where Place put b and c
  // and which the edit of the view did not touch.
  Text.GapPos = 1;
  EXPECT_EQ(WholeText(), (Bytes{0x61, 0x62, 0x63}));
}

TEST_F(TextBufferEditing, EditInsertPutsTheByteAtTheCursor) {
  struct Case {
    std::string Text;
    int32_t Gap;
    int32_t Cursor;
    int32_t Capacity;  // 0: EditBuffer
    std::string Expected;
  };
  // The gap starts away from the cursor in the first four cases, so the insertion has to move it
  // first. The last two fill the final free byte: three letters in a capacity of 4, and none in a
  // capacity of 1.
  const std::vector<Case> cases = {
      {"abc", 3, 0, 0, "Xabc"}, {"abc", 0, 3, 0, "abcX"}, {"abc", 1, 2, 0, "abXc"},
      {"abc", 3, 1, 4, "aXbc"}, {"", 0, 0, 1, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Place(c.Text, c.Gap, c.Cursor, c.Capacity);
    EditInsert('X');
    EXPECT_EQ(WholeText(), ToBytes(c.Expected));
    EXPECT_EQ(Text.CursorPos, c.Cursor + 1);
    EXPECT_EQ(Text.GapPos, c.Cursor + 1);
    EXPECT_TRUE(Text.Modified);
  }
}

TEST_F(TextBufferEditing, InsertIntoAFullBufferChangesNothing) {
  // Gap and cursor differ on purpose: the insertion must be refused before the gap is moved. With
  // no free bytes such a move would leave the storage unchanged and show only in GapPos.
  Place("abc", 1, 2, 3);
  Bytes storage = Storage();
  EditInsert('X');
  EXPECT_EQ(Storage(), storage);
  EXPECT_EQ(Text.TextLength, 3);
  EXPECT_EQ(Text.GapPos, 1);
  EXPECT_EQ(Text.CursorPos, 2);
  EXPECT_FALSE(Text.Modified);
}

TEST_F(TextBufferEditing, EditInsertStringDropsWhatDoesNotFit) {
  // Two of the four bytes are free, so a and b go in and c is dropped. The cursor ends behind what
  // was inserted, at 1 + 2 = 3.
  Place("xy", 2, 1, 4);
  EditInsertString("abc");
  EXPECT_EQ(WholeText(), ToBytes("xaby"));
  EXPECT_EQ(Text.CursorPos, 3);
}

TEST_F(TextBufferEditing, EditDeleteRemovesTheRangeAndLeavesTheCursorAtItsStart) {
  struct Case {
    int32_t Gap;
    int32_t Start;
    int32_t Finish;
    std::string Expected;
  };
  // The ranges lie before, behind and around the gap. The last is empty: the text stays the same,
  // yet the cursor still goes to the start, the mark is dropped and Modified is set.
  const std::vector<Case> cases = {
      {6, 1, 3, "adef"}, {0, 4, 6, "abcd"}, {3, 0, 6, ""}, {5, 0, 1, "bcdef"}, {2, 2, 2, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Place("abcdef", c.Gap, 3);
    Text.MarkFlags = 2;
    EditDelete(c.Start, c.Finish);
    EXPECT_EQ(WholeText(), ToBytes(c.Expected));
    EXPECT_EQ(Text.CursorPos, c.Start);
    EXPECT_EQ(Text.MarkFlags, 0);
    EXPECT_TRUE(Text.Modified);
  }
}

// Names the moves so that one table can hold them all; Apply turns a name into the call.
enum class Motion : uint8_t { Left, Right, Home, End, Up, Down };

// Runs the move; the result of GoLeft and GoRight, true for the others.
bool Apply(Motion move) {
  switch (move) {
    case Motion::Left:
      return GoLeft();
    case Motion::Right:
      return GoRight();
    case Motion::Home:
      GoHome();
      break;
    case Motion::End:
      GoEnd();
      break;
    case Motion::Up:
      GoUp();
      break;
    case Motion::Down:
      GoDown();
      break;
  }
  return true;
}

// Each move from each gap position, so that reads on both sides of the gap are exercised.
TEST_F(TextBufferMoves, CursorMovesByCharactersAndLines) {
  // Offsets: a0 b1 CR2 c3 d4 CR5 CR6 e7 f8, length 9.
  const std::string lines = "ab\rcd\r\ref";
  struct Case {
    std::string Text;
    Motion Move;
    int32_t From;
    int32_t To;
    bool Result;
  };
  // Up and Down go to the start of the neighbouring line and do not keep the column: from 4 Up
  // gives 0, from 1 Down gives 3. On the first line Up goes to 0. On the last line Down goes to
  // that line's own start, so 8 gives 7, but after a final CR there is still an empty line to
  // reach, so "ab\r" gives 3. Left and Right return false only when the cursor cannot move.
  const std::vector<Case> cases = {
      {lines, Motion::Left, 0, 0, false},  {lines, Motion::Left, 3, 2, true},
      {lines, Motion::Right, 9, 9, false}, {lines, Motion::Right, 8, 9, true},
      {lines, Motion::Home, 4, 3, true},   {lines, Motion::Home, 3, 3, true},
      {lines, Motion::Home, 2, 0, true},   {lines, Motion::Home, 6, 6, true},
      {lines, Motion::Home, 9, 7, true},   {lines, Motion::End, 0, 2, true},
      {lines, Motion::End, 2, 2, true},    {lines, Motion::End, 6, 6, true},
      {lines, Motion::End, 7, 9, true},    {lines, Motion::Up, 4, 0, true},
      {lines, Motion::Up, 1, 0, true},     {lines, Motion::Up, 7, 6, true},
      {lines, Motion::Up, 6, 3, true},     {lines, Motion::Down, 1, 3, true},
      {lines, Motion::Down, 4, 6, true},   {lines, Motion::Down, 6, 7, true},
      {lines, Motion::Down, 8, 7, true},   {lines, Motion::Down, 9, 7, true},
      {"ab\r", Motion::Down, 0, 3, true},  {"ab\r", Motion::Down, 3, 3, true},
      {"abc", Motion::Down, 1, 0, true},   {"", Motion::Up, 0, 0, true},
  };
  for (const Case& c : cases) {
    auto length = static_cast<int32_t>(c.Text.size());
    for (int32_t gap = 0; gap <= length; ++gap) {
      SCOPED_TRACE("move " + std::to_string(static_cast<int>(c.Move)) + " from " +
                   std::to_string(c.From) + " in \"" + c.Text + "\", gap " + std::to_string(gap));
      Place(c.Text, gap, c.From);
      EXPECT_EQ(Apply(c.Move), c.Result);
      EXPECT_EQ(Text.CursorPos, c.To);
    }
  }
}

TEST_F(TextBufferColumns, GetColumnExpandsTabsToTheNextMultipleOfEight) {
  struct Case {
    std::string Text;
    int32_t Cursor;
    int32_t Column;
  };
  // The count starts after the last CR before the cursor, and a tab takes it to the next multiple
  // of 8 above it. For "a\tb" at 3 that is 1, 8, 9; for "abcdefgh\t" the tab starts at 8 and so
  // ends at 16.
  const std::vector<Case> cases = {
      {"abc\t", 4, 8}, {"abcdefgh\t", 9, 16}, {"\t", 1, 8},
      {"\t\t", 2, 16}, {"a\tb", 3, 9},        {"x\ry\tz", 4, 8},
      {"abc", 0, 0},   {"ab\rcd", 2, 2},      {"abcdefg\t", 8, 8},
  };
  for (const Case& c : cases) {
    auto length = static_cast<int32_t>(c.Text.size());
    // The two extremes make the whole text lie behind the gap, then in front of it.
    for (int32_t gap : {0, length}) {
      SCOPED_TRACE("\"" + c.Text + "\" at " + std::to_string(c.Cursor));
      Place(c.Text, gap, c.Cursor);
      EXPECT_EQ(GetColumn(), c.Column);
      EXPECT_EQ(Text.CursorPos, c.Cursor);
    }
  }
}

TEST_F(TextBufferColumns, MatchColumnFindsTheColumnOrTheNearestBeforeIt) {
  struct Case {
    std::string Text;
    int32_t Cursor;
    int32_t Memory;
    int32_t Expected;
  };
  // The cursor stays on its line and never goes beyond the remembered column. In "a\t\tb" the
  // first tab covers columns 1 to 7 and the second 8 to 15, so column 12 gives offset 2, the
  // second tab itself.
  const std::vector<Case> cases = {
      {"a\tb", 2, 5, 1},            // inside the tab's span: before the tab
      {"a\tb", 0, 8, 2},            // just after the tab
      {"a\tb", 0, 9, 3},            // the end of the text
      {"a\tb", 3, 0, 0},            // the line start
      {"\tb", 2, 1, 0},             // inside a tab at the line start
      {"\tb", 0, 7, 0},             // the last column of that tab
      {"a\t\tb", 0, 12, 2},         // inside the second tab
      {"ab\rcdefg", 1, 4, 2},       // a short line: on its CR
      {"abcdefg\rab", 9, 5, 10},    // the short last line: at the end of the text
      {"xxxxx\rabcdef", 11, 3, 9},  // on the cursor's own line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.Text + "\" column " + std::to_string(c.Memory));
    Place(c.Text, 0, c.Cursor);
    Text.ColumnMemory = c.Memory;
    MatchColumn();
    EXPECT_EQ(Text.CursorPos, c.Expected);
  }
}

TEST_F(TextBufferColumns, ResetColumnClearsTheScrollAndTheColumnLife) {
  Text.LeftColumn = 7;
  Text.ColumnFlags = 2;
  Text.ColumnMemory = 12;
  ResetColumn();
  EXPECT_EQ(Text.LeftColumn, 0);
  EXPECT_EQ(Text.ColumnFlags, 0);
  // The remembered column keeps its value; only the flags that give it its life drop to 0.
  EXPECT_EQ(Text.ColumnMemory, 12);
}

TEST_F(TextBufferWords, IsWordSpansTheWordUnderTheCursor) {
  constexpr int32_t Untouched = -1;
  struct Case {
    std::string Text;
    int32_t Cursor;
    bool Result;
    int32_t Mark;
    int32_t After;
  };
  // On a word byte the mark goes to the word's start and the cursor just past its end: from 4,
  // mark 0 and cursor 8. Elsewhere, including right behind a word and at the end of the text,
  // neither moves. Bytes above 0x7F split words, so the cursor at 4 finds only 3 to 5. That
  // literal is written in two pieces because c and d would otherwise be read as part of the hex
  // escape.
  const std::vector<Case> cases = {
      {"foo_bar1+x", 4, true, 0, 8},
      {"foo_bar1+x", 0, true, 0, 8},
      {"foo_bar1+x", 8, false, Untouched, 8},
      {"foo_bar1+x", 9, true, 9, 10},
      {"foo_bar1+x", 10, false, Untouched, 10},
      {"ab\xE9"
       "cd",
       4, true, 3, 5},
      {"x\ry", 0, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.Text + "\" at " + std::to_string(c.Cursor));
    Place(c.Text, 2, c.Cursor);
    Text.MarkPos = Untouched;
    Text.MarkFlags = 1;
    EXPECT_EQ(IsWord(), c.Result);
    EXPECT_EQ(Text.MarkPos, c.Mark);
    EXPECT_EQ(Text.CursorPos, c.After);
    // Finding a word does not change the selection's life; MarkFlags stays as it was.
    EXPECT_EQ(Text.MarkFlags, 1);
  }
}

TEST_F(TextBufferWords, OnlyDigitsLettersAndUnderscoreMakeWords) {
  const std::string word = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    Place(std::string(1, static_cast<char>(byte)), 0, 0);
    // The search covers only the listed characters and not the string's terminator, so byte 0
    // counts as no word byte.
    EXPECT_EQ(IsWord(), word.find(static_cast<char>(byte)) != std::string::npos);
  }
}

// A selection made by keys lives as long as consecutive commands keep calling SetMark.
TEST_F(TextBufferSelection, SetMarkAndDecFlagsGiveTheSelectionItsLife) {
  Place("abcdefgh", 0, 3);
  // SetMark drops an anchor only when MarkFlags is 0, and sets the flags to 2 either way. Here the
  // anchor is 3 and survives the move to 5, because one DecFlags leaves 1. Two calls of DecFlags
  // without a SetMark between them end the selection, and the next SetMark anchors anew at 5.
  SetMark();
  EXPECT_EQ(Text.MarkPos, 3);
  EXPECT_EQ(Text.MarkFlags, 2);
  DecFlags();
  Text.CursorPos = 5;
  SetMark();
  EXPECT_EQ(Text.MarkPos, 3);
  EXPECT_EQ(Text.MarkFlags, 2);
  DecFlags();
  EXPECT_EQ(Text.MarkFlags, 1);
  EXPECT_TRUE(IsSelection());
  DecFlags();
  EXPECT_EQ(Text.MarkFlags, 0);
  EXPECT_FALSE(IsSelection());
  SetMark();
  EXPECT_EQ(Text.MarkPos, 5);

  // One call counts both lives down, each by one and independently of the other.
  Text.MarkFlags = 2;
  Text.ColumnFlags = 1;
  DecFlags();
  EXPECT_EQ(Text.MarkFlags, 1);
  EXPECT_EQ(Text.ColumnFlags, 0);
}

TEST_F(TextBufferSelection, GetSelectionOrdersTheEnds) {
  struct Case {
    uint8_t Flags;
    int32_t Mark;
    int32_t Cursor;
    bool Result;
    int32_t Start;
    int32_t Finish;
  };
  // The ends are filled in, lower one first, even when the result is false, as the last two cases
  // show. Callers must therefore go by the result and not by whether the ends differ.
  const std::vector<Case> cases = {
      {1, 2, 5, true, 2, 5},
      {2, 5, 2, true, 2, 5},
      {1, 4, 4, false, 4, 4},
      {0, 2, 5, false, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mark " + std::to_string(c.Mark) + ", cursor " + std::to_string(c.Cursor));
    Place("abcdef", 0, c.Cursor);
    Text.MarkFlags = c.Flags;
    Text.MarkPos = c.Mark;
    int32_t start = -1;
    int32_t finish = -1;
    EXPECT_EQ(GetSelection(start, finish), c.Result);
    EXPECT_EQ(IsSelection(), c.Result);
    EXPECT_EQ(start, c.Start);
    EXPECT_EQ(finish, c.Finish);
  }
}

TEST_F(TextBufferSelection, DeleteSelectionDeletesOnlyARealSelection) {
  struct Case {
    uint8_t Flags;
    int32_t Mark;
    int32_t Cursor;
    bool Deleted;
    std::string Expected;
    int32_t After;
  };
  const std::vector<Case> cases = {
      {1, 1, 4, true, "aef", 1},
      {2, 5, 2, true, "abf", 2},
      {1, 3, 3, false, "abcdef", 3},  // the anchor on the cursor: nothing selected
      {0, 1, 4, false, "abcdef", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mark " + std::to_string(c.Mark) + ", cursor " + std::to_string(c.Cursor));
    Place("abcdef", 6, c.Cursor);
    Text.MarkFlags = c.Flags;
    Text.MarkPos = c.Mark;
    EXPECT_EQ(DeleteSelection(), c.Deleted);
    EXPECT_EQ(WholeText(), ToBytes(c.Expected));
    EXPECT_EQ(Text.CursorPos, c.After);
    // The mark is dropped even when there was nothing to delete, as with mark and cursor both at
    // 3. Modified, by contrast, is set only by a real deletion.
    EXPECT_EQ(Text.MarkFlags, 0);
    EXPECT_EQ(Text.Modified, c.Deleted);
  }
}

TEST_F(TextBufferTest, ResetTextEmptiesTheTextAndClearsTheEditorState) {
  // Each field checked below is first given a value other than its cleared one, so a field that
  // ResetText forgets shows up. A new field of the editor state needs a line in both lists.
  Place("ab\rcd", 2, 4);
  Text.MarkPos = 1;
  Text.TopPos = 3;
  Text.LeftColumn = 2;
  Text.ColumnMemory = 9;
  Text.MarkFlags = 1;
  Text.ColumnFlags = 2;
  Text.Modified = true;
  Text.MouseSelecting = true;
  ResetText();
  EXPECT_EQ(Text.TextLength, 0);
  EXPECT_EQ(Text.GapPos, 0);
  EXPECT_EQ(Text.CursorPos, 0);
  EXPECT_EQ(Text.MarkPos, 0);
  EXPECT_EQ(Text.TopPos, 0);
  EXPECT_EQ(Text.LeftColumn, 0);
  EXPECT_EQ(Text.ColumnMemory, 0);
  EXPECT_EQ(Text.MarkFlags, 0);
  EXPECT_EQ(Text.ColumnFlags, 0);
  EXPECT_FALSE(Text.Modified);
  EXPECT_FALSE(Text.MouseSelecting);
  EXPECT_EQ(Text.TextBuf, EditBuffer);
}

// Loading leaves the gap at the end of the text; the gap at the start checks the other side.
TEST_F(TextBufferLineEnds, StripLinefeedsCleansLoadedText) {
  struct Case {
    Bytes Loaded;
    Bytes Expected;
  };
  // An LF directly after a CR is dropped and any other LF becomes a CR, so CR LF LF gives two line
  // ends. The test for a preceding CR looks at the loaded bytes: in CR 00 LF the zero is removed,
  // but it still parts the two, and both count. Of the bytes below 0x20 only tab and CR stay.
  const std::vector<Case> cases = {
      {{0x61, 0x0D, 0x0A, 0x62, 0x0A, 0x63}, {0x61, 0x0D, 0x62, 0x0D, 0x63}},
      {{0x0A, 0x0A}, {0x0D, 0x0D}},
      {{0x0D, 0x0A, 0x0A}, {0x0D, 0x0D}},
      {{0x0A, 0x0D, 0x0A}, {0x0D, 0x0D}},
      {{0x0D, 0x0D, 0x0A}, {0x0D, 0x0D}},
      {{0x0D, 0x00, 0x0A}, {0x0D, 0x0D}},
      {{0x61, 0x0D}, {0x61, 0x0D}},
      {{0x00, 0x01, 0x08, 0x09, 0x0B, 0x0C, 0x0E, 0x1F, 0x20, 0x7F, 0x80, 0xFF},
       {0x09, 0x20, 0x7F, 0x80, 0xFF}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    auto length = static_cast<int32_t>(c.Loaded.size());
    // CleanLoadedText applies the same rules to a plain byte vector. The two must agree, so a
    // change to the rules of one has to be made in the other.
    Bytes cleaned = c.Loaded;
    files::CleanLoadedText(cleaned);
    for (int32_t gap : {length, 0}) {
      SCOPED_TRACE(::testing::PrintToString(c.Loaded) + ", gap " + std::to_string(gap));
      Place(c.Loaded, gap, 0);
      StripLinefeeds();
      EXPECT_EQ(WholeText(), c.Expected);
      EXPECT_EQ(WholeText(), cleaned);
      EXPECT_EQ(Text.CursorPos, Text.TextLength);
    }
  }
}

// The text after saving is the text before it.
TEST_F(TextBufferLineEnds, InsertLineFeedsWritesCrLfAndStripLinefeedsUndoesIt) {
  struct Case {
    Bytes Text;
    int32_t Capacity;  // 0: EditBuffer
    Bytes Saved;
  };
  // With five bytes in a capacity of 6 there is room for one LF, and the first CR gets it. With a
  // capacity of 5 there is room for none, and the text stays as it is.
  const std::vector<Case> cases = {
      {{0x61, 0x0D, 0x62, 0x0D, 0x63}, 0, {0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x0A, 0x63}},
      {{0x0D, 0x0D}, 0, {0x0D, 0x0A, 0x0D, 0x0A}},
      {{0x61, 0x0D}, 0, {0x61, 0x0D, 0x0A}},
      {{0x61, 0x09, 0x62}, 0, {0x61, 0x09, 0x62}},
      {{}, 0, {}},
      // A full buffer keeps the lines that get no LF ended by their CR alone.
      {{0x61, 0x0D, 0x62, 0x0D, 0x63}, 6, {0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x63}},
      {{0x61, 0x0D, 0x62, 0x0D, 0x63}, 5, {0x61, 0x0D, 0x62, 0x0D, 0x63}},
  };
  for (const Case& c : cases) {
    auto length = static_cast<int32_t>(c.Text.size());
    for (int32_t gap : {0, length}) {
      SCOPED_TRACE(::testing::PrintToString(c.Text) + ", capacity " + std::to_string(c.Capacity) +
                   ", gap " + std::to_string(gap));
      Place(c.Text, gap, 0, c.Capacity);
      InsertLineFeeds();
      EXPECT_EQ(WholeText(), c.Saved);
      EXPECT_EQ(Text.CursorPos, Text.TextLength);
      // Works because stripping accepts CR LF and a lone CR side by side, so a text that got only
      // some of its line feeds also comes back whole.
      StripLinefeeds();
      EXPECT_EQ(WholeText(), c.Text);
    }
  }
}

// Both scans must move the gap in small steps: moving the whole text per line end would take
// minutes on this size.
TEST_F(TextBufferLineEnds, NineMegabytesTakeWellUnderASecond) {
  constexpr size_t Size = 9000000;
  const std::string crLfLine = "PUB Main | a, b, c\tREPEAT a FROM 1 TO 10 ' comment\r\n";
  const std::string lfLine = "  b := a * 2\n";
  Bytes loaded;
  loaded.reserve(Size);
  for (int line = 0; loaded.size() < Size; ++line) {
    // Two lines with CR LF are followed by one with a bare LF, so stripping has both to drop bytes
    // and to replace them.
    const std::string& next = line % 3 == 2 ? lfLine : crLfLine;
    loaded.insert(loaded.end(), next.begin(), next.end());
  }
  loaded.resize(Size);
  // Taken after the cut to Size, so it stays the right answer even though the last line may be
  // incomplete.
  Bytes cleaned = loaded;
  files::CleanLoadedText(cleaned);
  auto lineEnds = static_cast<int32_t>(std::count(cleaned.begin(), cleaned.end(), Cr));

  // The gap is at the end, as after loading, and the copying into EditBuffer is done before the
  // clock starts.
  Place(loaded, static_cast<int32_t>(Size), 0);
  auto start = std::chrono::steady_clock::now();
  StripLinefeeds();
  auto stripped = std::chrono::steady_clock::now();
  InsertLineFeeds();
  auto inserted = std::chrono::steady_clock::now();

  EXPECT_LT(std::chrono::duration<double>(stripped - start).count(), 1.0);
  EXPECT_LT(std::chrono::duration<double>(inserted - stripped).count(), 1.0);
  // Every line end must have received its LF. The result is longer than the loaded text, since
  // lines that came with a bare LF now end in two bytes; EditBuffer needs room for that, or some
  // line feeds are left out and this fails.
  EXPECT_EQ(Text.TextLength, static_cast<int32_t>(cleaned.size()) + lineEnds);
  StripLinefeeds();
  EXPECT_TRUE(WholeText() == cleaned);
}

}  // namespace
}  // namespace editor
