/*
 * Drives the editor's key, character, mouse, wheel and clipboard handlers directly and checks the
 * text, cursor and selection they leave. Most tests go round the same path: Load turns a marked
 * string into the global Text, a handler or a menu command runs, and Describe turns Text back into
 * a marked string to compare. The fixture puts a recording canvas, a fake clipboard and a fake
 * timer in place of the real ones, so drawing is only counted and time passes only through the
 * tick arguments and calls of SelectTimerTick. Text, Input and View are globals that outlive a
 * test, which is why SetUp resets them and a test that swaps the text storage puts it back.
 */
#include "editor/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"
#include "tests/editor/text_fixtures.h"

namespace editor {
namespace {

// The window of these tests: 8 x 16 cells, text area (1, 1, 164, 69), margins 3 and 3, 20 whole
// columns and 4 whole rows. Column c's cell spans x = 4 + 8c .. 11 + 8c, row r's y = 4 + 16r ..
// 19 + 16r.
constexpr int32_t WindowWidth = 165;
constexpr int32_t WindowHeight = 90;
constexpr int32_t StatusBarHeight = 20;

// Gives the left edge of a column's cell. As a click rounds to the nearer side of a character,
// ColumnX(c) puts the cursor before column c, and ColumnX(c) + 4 puts it after.
constexpr int32_t ColumnX(int32_t column) {
  return 4 + 8 * column;
}
constexpr int32_t RowY(int32_t row) {
  return 4 + 16 * row;
}

// SetCount tells a clipboard that was never written from one that was written with the same bytes.
class FakeClipboard : public Clipboard {
 public:
  void SetText(const std::string& bytes) override {
    Contents = bytes;
    ++SetCount;
  }
  std::string Text() override { return Contents; }

  std::string Contents;
  int SetCount = 0;
};

// Records only whether the timer would be running. Nothing fires by itself, so the tests call
// SelectTimerTick for each tick they want.
class FakeSelectTimer : public SelectTimer {
 public:
  void SetEnabled(bool enabled) override { Enabled = enabled; }
  bool Enabled = false;
};

// Makes control bytes visible in failure messages: "b\rc" becomes "62 0D 63".
std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    // Room for the separating space, two hex digits and the terminating zero.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%s%02X", hex.empty() ? "" : " ", byte);
    hex += digits;
  }
  return hex;
}

// The text with '|' at the cursor and, while MarkFlags is set, '^' at the anchor (before the '|'
// when both stand at one offset).
std::string Describe() {
  // EditRead reads the byte at Text.CursorPos, so the loop below has to move the real cursor along
  // the text. The old position is kept for the '|' and put back at the end.
  const int32_t cursor = Text.CursorPos;
  std::string text;
  // The loop runs one step past the last byte so that a cursor or anchor at the end of the text is
  // shown too; only the read is skipped there.
  for (int32_t pos = 0; pos <= Text.TextLength; ++pos) {
    if (Text.MarkFlags != 0 && Text.MarkPos == pos) text += '^';
    if (cursor == pos) text += '|';
    Text.CursorPos = pos;
    if (pos < Text.TextLength) text += static_cast<char>(EditRead());
  }
  Text.CursorPos = cursor;
  return text;
}

// Loads text written as Describe writes it: '|' the cursor, '^' an anchor left from a previous
// command (MarkFlags 1). The gap ends at the end of the text. Earlier presses are forgotten, so
// the next one is a single click.
void Load(const std::string& described) {
  ResetText();
  ResetClickTimes();
  int32_t cursor = 0;
  for (const char c : described) {
    if (c == '|') {
      // The markers are not inserted, so TextLength is the offset of the next real byte: in
      // "a^b|c" the anchor gets 1 and the cursor 2.
      cursor = Text.TextLength;
    } else if (c == '^') {
      Text.MarkPos = Text.TextLength;
      Text.MarkFlags = 1;
    } else {
      EditInsert(static_cast<uint8_t>(c));
    }
  }
  // The cursor must stay at the end while bytes are inserted, so it moves to the '|' only now.
  // Without a '|' it goes to 0.
  Text.CursorPos = cursor;
  Text.Modified = false;
}

using editor_test::EditorText;
using editor_test::NumberedLines;

// An Edit menu command as the window runs it.
void Menu(void (*operation)()) {
  // The operation runs between HideCursor and ShowCursor; a test that called it bare would skip
  // the display work that surrounds a command.
  HideCursor();
  operation();
  ShowCursor();
}

// Fixes the window size and font so that the pixel positions in the tests map to known cells, and
// connects the fakes for the length of one test.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetText();
    // A drag that ended outside the text may have left scroll distances behind, and Input is not
    // rebuilt between tests.
    Input.ScrollColumns = 0;
    Input.ScrollRows = 0;
    View.DisplayEnabled = true;
    View.EditorFontName = DefaultEditorFontName;
    View.EditorFontSize = DefaultEditorFontSize;
    ResizeDisplay(WindowWidth, WindowHeight, StatusBarHeight);
    // Resizing may itself draw, so the count starts again from zero before the test body runs.
    canvas_.Clear();
  }

  // A test that fails or ends during a drag would otherwise leave the next one with keys and wheel
  // ignored, as they are while the button is held.
  void TearDown() override { Text.MouseSelecting = false; }

  bool Refreshed() const { return canvas_.ChangedCount > 0; }

  // Makes the display show the text with the cursor where Load put it, as after a command.
  void Show() {
    ShowCursor();
    canvas_.Clear();
  }

  void Click(int32_t column, int32_t row, uint32_t tick) {
    FormMouseDown(MouseButton::Left, ColumnX(column), RowY(row), tick);
    FormMouseUp(MouseButton::Left);
  }

  RecordingCanvas canvas_;
  FakeClipboard clipboard_;
  FakeSelectTimer timer_;
  // The scopes refer to the fakes above. Members are destroyed in reverse order of declaration, so
  // the scopes end while the fakes still exist; moving them up would break that.
  CanvasScope canvasScope_{canvas_};
  ClipboardScope clipboardScope_{clipboard_};
  SelectTimerScope selectTimerScope_{timer_};
};

// Fills either modifier column for a key that is not held, so each row reads key, Shift, Ctrl.
constexpr bool P = false;
constexpr bool S = true;  // Shift held
constexpr bool C = true;  // Ctrl held

struct KeyCase {
  const char* Name;
  std::string Before;
  Key Pressed;
  bool Shift;
  bool Ctrl;
  std::string After;
  int32_t Top = 0;  // TopPos before the key
};

// Ten lines "a" .. "j"; line i starts at offset 2 * i. The window shows four of them.
const std::string Ten = "a\rb\rc\rd\re\rf\rg\rh\ri\rj";

using InputKeys = InputTest;

TEST_F(InputKeys, EveryKeyInEveryColumn) {
  const std::vector<KeyCase> cases = {
      {"Backspace: the byte before", "ab|c", Key::Backspace, P, P, "a|c"},
      {"Backspace at offset 0", "|abc", Key::Backspace, P, P, "|abc"},
      {"Backspace with an anchor at the cursor: the byte before", "a^|b", Key::Backspace, P, P,
       "|b"},
      {"Shift+Backspace: line start to cursor", "ab\rcd|e", Key::Backspace, S, P, "ab\r|e"},
      {"Ctrl+Backspace: the line and its CR", "ab\rc|d\ref", Key::Backspace, P, C, "ab\r|ef"},
      {"Ctrl+Backspace: the last line keeps the CR before it", "ab\rc|d", Key::Backspace, P, C,
       "ab\r|"},
      {"Ctrl+Backspace on an empty line", "ab\r|\rcd", Key::Backspace, P, C, "ab\r|cd"},
      {"Shift+Ctrl+Backspace: offset 0 to cursor", "ab\rc|d", Key::Backspace, S, C, "|d"},
      {"Delete: the byte at the cursor", "a|bc", Key::Delete, P, P, "a|c"},
      {"Delete at the end", "abc|", Key::Delete, P, P, "abc|"},
      {"Shift+Delete: cursor to line end, the CR stays", "a|bc\rd", Key::Delete, S, P, "a|\rd"},
      {"Ctrl+Delete: the line and its CR", "ab\rc|d\ref", Key::Delete, P, C, "ab\r|ef"},
      {"Ctrl+Delete: the last line keeps the CR before it", "ab\rc|d", Key::Delete, P, C, "ab\r|"},
      {"Shift+Ctrl+Delete: cursor to the end", "ab\rc|d\ref", Key::Delete, S, C, "ab\rc|"},

      {"Left", "ab|c", Key::Left, P, P, "a|bc"},
      {"Left at offset 0", "|abc", Key::Left, P, P, "|abc"},
      {"Left ends a selection", "a^bc|d", Key::Left, P, P, "ab|cd"},
      {"Shift+Left", "ab|c", Key::Left, S, P, "a|b^c"},
      {"Shift+Left keeps the anchor", "^ab|c", Key::Left, S, P, "^a|bc"},
      {"Ctrl+Left: start of the word inside", "foo ba|r", Key::Left, P, C, "foo |bar"},
      {"Ctrl+Left: from a word start, the previous word", "foo |bar", Key::Left, P, C, "|foo bar"},
      {"Ctrl+Left: over separators", "foo_1 +- |x", Key::Left, P, C, "|foo_1 +- x"},
      {"Ctrl+Left: no word before", "  |foo", Key::Left, P, C, "|  foo"},
      {"Shift+Ctrl+Left selects the word, not back to the old anchor", "fo^o ba|r", Key::Left, S, C,
       "foo |bar^"},
      {"Shift+Ctrl+Left to offset 0 ends with no selection", "  |foo", Key::Left, S, C, "|  foo"},
      {"Right", "a|bc", Key::Right, P, P, "ab|c"},
      {"Right at the end", "abc|", Key::Right, P, P, "abc|"},
      {"Shift+Right", "a|bc", Key::Right, S, P, "a^b|c"},
      {"Ctrl+Right: end of the word inside", "f|oo bar", Key::Right, P, C, "foo| bar"},
      {"Ctrl+Right: from a word end, the next word", "foo| bar", Key::Right, P, C, "foo bar|"},
      {"Ctrl+Right: over a line end", "ab|\r\x80 cd", Key::Right, P, C, "ab\r\x80 cd|"},
      {"Ctrl+Right: no word after", "ab| +", Key::Right, P, C, "ab +|"},
      {"Shift+Ctrl+Right selects the word reached", "a|b cd", Key::Right, S, C, "^ab| cd"},
      {"Shift+Ctrl+Right to the end ends with no selection", "ab| ", Key::Right, S, C, "ab |"},

      {"Up", "abc\rd|ef", Key::Up, P, P, "a|bc\rdef"},
      {"Up to a shorter line", "a\rdef|", Key::Up, P, P, "a|\rdef"},
      {"Up on the first line keeps the column", "ab|c\rd", Key::Up, P, P, "ab|c\rd"},
      {"Shift+Up", "abc\rd|ef", Key::Up, S, P, "a|bc\rd^ef"},
      {"Down", "a|bc\rdef", Key::Down, P, P, "abc\rd|ef"},
      {"Down to a shorter line", "abc|\rd", Key::Down, P, P, "abc\rd|"},
      {"Down on the last line keeps the column", "a\rb|c", Key::Down, P, P, "a\rb|c"},
      {"Shift+Down", "a|bc\rdef", Key::Down, S, P, "a^bc\rd|ef"},

      {"Home", "ab\rc|d", Key::Home, P, P, "ab\r|cd"},
      {"Shift+Home", "ab\rc|d", Key::Home, S, P, "ab\r|c^d"},
      {"Ctrl+Home", "ab\rc|d", Key::Home, P, C, "|ab\rcd"},
      {"Shift+Ctrl+Home", "ab\rc|d", Key::Home, S, C, "|ab\rc^d"},
      {"End", "a|b\rcd", Key::End, P, P, "ab|\rcd"},
      {"Shift+End", "a|b\rcd", Key::End, S, P, "a^b|\rcd"},
      {"Ctrl+End", "a|b\rcd", Key::End, P, C, "ab\rcd|"},
      {"Shift+Ctrl+End", "a|b\rcd", Key::End, S, C, "a^b\rcd|"},

      {"Page Up below the top row: to the top row", "a\rb\rc\rd\re|\rf", Key::PageUp, P, P,
       "a\rb\r|c\rd\re\rf", 4},
      {"Page Up on the top row: a page up", "a\rb\rc\rd\re\rf\r|g", Key::PageUp, P, P,
       "a\rb\r|c\rd\re\rf\rg", 12},
      {"Shift+Page Up", "a\rb\rc\rd\re|\rf", Key::PageUp, S, P, "a\rb\r|c\rd\re^\rf", 4},
      {"Ctrl+Page Up", "a\rb\rc\rd\re|\rf", Key::PageUp, P, C, "|a\rb\rc\rd\re\rf", 4},
      {"Shift+Ctrl+Page Up", "a\rb\rc\rd\re|\rf", Key::PageUp, S, C, "|a\rb\rc\rd\re^\rf", 4},
      {"Page Down above the last whole row: to it", "|" + Ten, Key::PageDown, P, P,
       "a\rb\rc\r|d\re\rf\rg\rh\ri\rj"},
      {"Page Down on the last whole row: a page further", "a\rb\rc\r|d\re\rf\rg\rh\ri\rj",
       Key::PageDown, P, P, "a\rb\rc\rd\re\rf\rg\r|h\ri\rj"},
      {"Page Down stops on the last line", "a\rb\rc\rd\re\rf\rg\r|h\ri\rj", Key::PageDown, P, P,
       "a\rb\rc\rd\re\rf\rg\rh\ri\r|j", 8},
      {"Shift+Page Down", "|" + Ten, Key::PageDown, S, P, "^a\rb\rc\r|d\re\rf\rg\rh\ri\rj"},
      {"Ctrl+Page Down", "|" + Ten, Key::PageDown, P, C, Ten + "|"},
      {"Shift+Ctrl+Page Down", "|" + Ten, Key::PageDown, S, C, "^" + Ten + "|"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    // Set by hand after the text is loaded, so that a case can choose its top row without
    // scrolling there first.
    Text.TopPos = c.Top;
    canvas_.Clear();
    FormKeyDown(c.Pressed, c.Shift, c.Ctrl);
    EXPECT_EQ(Describe(), c.After);
    // A refresh is expected even where the key changes nothing, such as Left at offset 0.
    EXPECT_TRUE(Refreshed());
  }
}

TEST_F(InputKeys, BackspaceAndDeleteDeleteASelectionWhateverTheModifiers) {
  for (const Key key : {Key::Backspace, Key::Delete}) {
    for (const bool shift : {false, true}) {
      for (const bool ctrl : {false, true}) {
        // The same two bytes are selected once with the anchor before the cursor and once behind
        // it. Both must end with the cursor at the start of the gap and no selection, although
        // with Shift or Ctrl these keys would otherwise delete up to a line end or a whole line.
        for (const char* before : {"ab\r^cd|e\rf", "ab\r|cd^e\rf"}) {
          SCOPED_TRACE(testing::Message() << before << " key " << static_cast<int>(key) << " shift "
                                          << shift << " ctrl " << ctrl);
          Load(before);
          FormKeyDown(key, shift, ctrl);
          EXPECT_EQ(Describe(), "ab\r|e\rf");
          EXPECT_TRUE(Text.Modified);
        }
      }
    }
  }
}

// Deletions with nothing to delete still refresh but leave the text unmodified.
TEST_F(InputKeys, EmptyDeletionsLeaveTheTextUnmodified) {
  // The Ctrl+Backspace case stands on an empty last line: it has no bytes and no CR of its own,
  // and the CR before it belongs to the line above, so nothing goes.
  const std::vector<KeyCase> cases = {
      {"Backspace at offset 0", "|ab", Key::Backspace, P, P, "|ab"},
      {"Shift+Backspace at a line start", "a\r|b", Key::Backspace, S, P, "a\r|b"},
      {"Ctrl+Backspace on an empty last line", "a\r|", Key::Backspace, P, C, "a\r|"},
      {"Shift+Ctrl+Backspace at offset 0", "|ab", Key::Backspace, S, C, "|ab"},
      {"Delete at the end", "ab|", Key::Delete, P, P, "ab|"},
      {"Shift+Delete at a line end", "a|\rb", Key::Delete, S, P, "a|\rb"},
      {"Shift+Ctrl+Delete at the end", "ab|", Key::Delete, S, C, "ab|"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    canvas_.Clear();
    FormKeyDown(c.Pressed, c.Shift, c.Ctrl);
    EXPECT_EQ(Describe(), c.After);
    EXPECT_FALSE(Text.Modified);
    EXPECT_TRUE(Refreshed());
  }
}

// Ctrl+Up and Ctrl+Down belong to the text size commands: as keys they do nothing at all, not
// even age the selection or the column memory.
TEST_F(InputKeys, CtrlUpAndDownDoNothing) {
  for (const Key key : {Key::Up, Key::Down}) {
    for (const bool shift : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(key) << " shift " << shift);
      Load("a^b\rc|d\re");
      // These values are planted so that the key's usual bookkeeping would show: an ordinary key
      // lets the column memory lapse, and a handled Up or Down would replace the 7 with the
      // cursor's own column.
      Text.ColumnMemory = 7;
      Text.ColumnFlags = 1;
      canvas_.Clear();
      FormKeyDown(key, shift, true);
      EXPECT_EQ(Describe(), "a^b\rc|d\re");
      EXPECT_EQ(Text.MarkFlags, 1);
      EXPECT_EQ(Text.ColumnFlags, 1);
      EXPECT_EQ(Text.ColumnMemory, 7);
      EXPECT_FALSE(Refreshed());
    }
  }
}

using Step = std::function<void()>;

// Captures by value because the step runs later, when the arguments of this call are gone.
Step Press(Key key, bool shift = false, bool ctrl = false) {
  return [=] { FormKeyDown(key, shift, ctrl); };
}
Step Typed(uint8_t character) {
  return [=] { FormKeyPress(character); };
}

// Steps run in order on one text without reloading, which is what exposes state carried from one
// command to the next.
struct SequenceCase {
  const char* Name;
  std::string Before;
  std::vector<Step> Steps;
  std::string After;
};

// Columns 0 to 15.
const std::string LongLine = "0123456789abcdef";

// Selection and column memory live through a following command only if that command continues
// them. After Up from column 12 the cursor stands at column 3 of "abc"; a second Up returns to 12.
// With Left in between, the cursor goes to column 2 and the next Up stays in 2, because the 12 has
// lapsed.
TEST_F(InputKeys, SelectionAndColumnMemoryLastAcrossCommands) {
  // Copy goes through Menu like a real command, since hiding and showing the cursor must not end
  // the selection or the column memory either.
  const Step copy = [] { Menu(CopyToClipBoard); };
  const std::vector<SequenceCase> cases = {
      {"Shift+Right three times grows the selection",
       "a|bcdef",
       {Press(Key::Right, S), Press(Key::Right, S), Press(Key::Right, S)},
       "a^bcd|ef"},
      {"then Right ends it and moves one further",
       "a|bcdef",
       {Press(Key::Right, S), Press(Key::Right, S), Press(Key::Right, S), Press(Key::Right)},
       "abcde|f"},
      {"a selection survives Copy",
       "a|bcdef",
       {Press(Key::Right, S), copy, Press(Key::Right, S)},
       "a^bc|def"},
      {"a selection survives Ctrl+Up",
       "a|bcdef",
       {Press(Key::Right, S), Press(Key::Up, P, C), Press(Key::Right, S)},
       "a^bc|def"},
      {"Up through a short line",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up)},
       LongLine + "\rabc|\r" + LongLine},
      {"Up, Up keeps column 12",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up), Press(Key::Up)},
       "0123456789ab|cdef\rabc\r" + LongLine},
      {"Up, Up, Down, Down returns to column 12",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up), Press(Key::Up), Press(Key::Down), Press(Key::Down)},
       LongLine + "\rabc\r0123456789ab|cdef"},
      {"Shift+Up keeps the column too",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up, S), Press(Key::Up, S)},
       "0123456789ab|cdef\rabc\r0123456789ab^cdef"},
      {"the column memory survives Ctrl+Down and Copy",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up), Press(Key::Down, P, C), copy, Press(Key::Up)},
       "0123456789ab|cdef\rabc\r" + LongLine},
      {"any other key lets the column lapse",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up), Press(Key::Left), Press(Key::Up)},
       "01|23456789abcdef\rabc\r" + LongLine},
      {"a click lets the column lapse",
       LongLine + "\rabc\r0123456789ab|cdef",
       {Press(Key::Up), [] { FormMouseDown(MouseButton::Left, ColumnX(10), RowY(1), 5000); },
        [] { FormMouseUp(MouseButton::Left); }, Press(Key::Up)},
       "012|3456789abcdef\rabc\r" + LongLine},
      {"typing replaces a selection", "a|bcd", {Press(Key::Right, S), Typed('x')}, "ax|cd"},
      {"Page Down twice",
       "|" + Ten,
       {Press(Key::PageDown), Press(Key::PageDown)},
       "a\rb\rc\rd\re\rf\rg\r|h\ri\rj"},
      {"Page Up twice from the end",
       Ten + "|",
       {Press(Key::PageUp), Press(Key::PageUp)},
       "a\rb\r|c\rd\re\rf\rg\rh\ri\rj"},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    Show();
    for (const Step& step : c.Steps) step();
    EXPECT_EQ(Describe(), c.After);
  }
}

TEST_F(InputKeys, TypedCharacters) {
  struct CharacterCase {
    uint8_t Character;
    bool IsTyped;
  };
  // The cases sit on the borders of what is typed: tab, CR, 32 to 126 and 128 upwards go in, while
  // other control codes, LF and 127 are dropped. Backspace arrives as a key, so its character 8
  // must not be typed as well.
  const std::vector<CharacterCase> cases = {
      {9, true},  {13, true}, {32, true},  {'A', true}, {126, true}, {128, true},  {255, true},
      {0, false}, {8, false}, {10, false}, {27, false}, {31, false}, {127, false},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Character));
    Load("a^b|c");
    canvas_.Clear();
    FormKeyPress(c.Character);
    // A typed character replaces the selected "b"; a dropped one must leave even the selection
    // alone.
    const std::string typed = std::string("a") + static_cast<char>(c.Character) + "|c";
    EXPECT_EQ(Describe(), c.IsTyped ? typed : "a^b|c");
    EXPECT_EQ(Refreshed(), c.IsTyped);
  }
}

TEST_F(InputKeys, TypingIntoAFullBufferDropsTheCharacter) {
  uint8_t storage[3] = {'a', 'b', 'c'};
  // A capacity of 3 with 3 bytes in use leaves no free byte, so the next insertion has to fail.
  UseStorage(storage, 3, 3);
  Text.CursorPos = 1;
  Text.Modified = false;
  FormKeyPress('x');
  EXPECT_EQ(Describe(), "a|bc");
  EXPECT_FALSE(Text.Modified);
  // storage is a local array that ends with this test, so the text has to go back to the editor's
  // own buffer first.
  UseStorage(EditBuffer, EditBufferSize, 0);
}

using InputMouse = InputTest;

// Inside, the result is a cell of the text; outside, it is a signed distance in cells from the
// nearer edge, starting at 1 or -1 and never 0. At x = -7 the pointer is 8 pixels left of the
// first text pixel, one full cell and the start of a second, hence -2.
TEST_F(InputMouse, PointerPositionsInCellsOrDistances) {
  struct AxisCase {
    int32_t Position;
    int32_t ShiftedBy;  // LeftColumn for columns
    bool Inside;
    int32_t Cell;
  };
  const std::vector<AxisCase> columns = {
      {1, 0, true, 0},     // the left margin belongs to column 0
      {7, 0, true, 0},     // the left half of column 0's character
      {8, 0, true, 1},     // its right half puts the cursor after it
      {163, 0, true, 20},  // the last pixel before the right edge of the whole columns
      {164, 0, false, 1},  // the right edge
      {170, 0, false, 1},  // 7 pixels further
      {171, 0, false, 2},  // 8 pixels further
      {0, 0, false, -1},   // just left of the text
      {-6, 0, false, -1},  // 7 pixels left of it
      {-7, 0, false, -2},  // 8 pixels left of it
      {12, 5, true, 6},    // shifted by LeftColumn
      {0, 5, false, -1},   // distances are not
  };

  for (const AxisCase& c : columns) {
    SCOPED_TRACE(testing::Message() << "x " << c.Position << " left column " << c.ShiftedBy);
    Text.LeftColumn = c.ShiftedBy;
    // No case expects 99, so a call that leaves the result unset fails.
    int32_t column = 99;
    EXPECT_EQ(MouseInColumns(c.Position, column), c.Inside);
    EXPECT_EQ(column, c.Cell);
  }
  // The last column case left this at 5.
  Text.LeftColumn = 0;
  // Rows do not round to the nearer edge as columns do: y 19 is still row 0 and y 20 is row 1. The
  // whole rows end at 67, so 68 to 82 is one row below and 83 is two.
  const std::vector<AxisCase> rows = {
      {1, 0, true, 0},     {19, 0, true, 0},    {20, 0, true, 1},    {67, 0, true, 3},
      {68, 0, false, 1},   {82, 0, false, 1},   {83, 0, false, 2},   {0, 0, false, -1},
      {-14, 0, false, -1}, {-15, 0, false, -2}, {-32, 0, false, -3},
  };
  for (const AxisCase& c : rows) {
    SCOPED_TRACE(testing::Message() << "y " << c.Position);
    int32_t row = 99;
    EXPECT_EQ(MouseInRows(c.Position, row), c.Inside);
    EXPECT_EQ(row, c.Cell);
  }
}

TEST_F(InputMouse, PointerShapeFollowsTheTextArea) {
  struct ShapeCase {
    int32_t X;
    int32_t Y;
    bool Beam;
  };
  // The shape goes by the whole text area, not by the whole rows: y 68 lies under the last whole
  // row but inside the area, and still gives the beam.
  const std::vector<ShapeCase> cases = {
      {1, 1, true},     {163, 68, true}, {0, 10, false},
      {164, 10, false}, {10, 0, false},  {10, 69, false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    EXPECT_EQ(FormMouseMove(c.X, c.Y), c.Beam);
  }
}

TEST_F(InputMouse, ClickPlacesTheCursorAndStartsADrag) {
  struct ClickCase {
    const char* Name;
    const char* Before;
    int32_t Top;
    int32_t Left;
    int32_t X;
    int32_t Y;
    const char* After;
  };
  const std::vector<ClickCase> cases = {
      {"left half of a character: before it", "abc\rdef", 0, 0, ColumnX(1) + 3, RowY(0),
       "a^|bc\rdef"},
      {"right half: after it", "abc\rdef", 0, 0, ColumnX(1) + 4, RowY(0), "ab^|c\rdef"},
      {"the left margin: the line start", "abc\rdef", 0, 0, 1, RowY(1) + 15, "abc\r^|def"},
      {"past the line end", "abc\rdef", 0, 0, ColumnX(10), RowY(0), "abc^|\rdef"},
      {"below the last line: on the last line", "abc\rdef", 0, 0, ColumnX(2), RowY(3),
       "abc\rde^|f"},
      {"rows count from the top row", "abc\rdef\rghi", 4, 0, ColumnX(1), RowY(1),
       "abc\rdef\rg^|hi"},
      {"columns count from the left column", "abcdefgh", 0, 3, ColumnX(2), RowY(0), "abcde^|fgh"},
      {"a tab's span: before the tab", "a\tb", 0, 0, ColumnX(5), RowY(0), "a^|\tb"},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    Text.TopPos = c.Top;
    Text.LeftColumn = c.Left;
    // A nonzero value shows that the press itself clears the column memory.
    Text.ColumnFlags = 2;
    canvas_.Clear();
    FormMouseDown(MouseButton::Left, c.X, c.Y, 10000);
    EXPECT_EQ(Describe(), c.After);
    EXPECT_TRUE(Text.MouseSelecting);
    EXPECT_EQ(Text.ColumnFlags, 0);
    EXPECT_TRUE(Refreshed());
    FormMouseUp(MouseButton::Left);
    EXPECT_FALSE(Text.MouseSelecting);
  }
}

TEST_F(InputMouse, PressesOutsideTheTextOrOfOtherButtonsAreIgnored) {
  struct PressCase {
    MouseButton Button;
    int32_t X;
    int32_t Y;
  };
  // The borders are those of the whole cells: ColumnX(20) is 164, the first pixel right of column
  // 19, and RowY(4) is 68, the first below row 3. The other two positions lie at 0, just before
  // the text area.
  const std::vector<PressCase> cases = {
      {MouseButton::Right, ColumnX(1), RowY(0)}, {MouseButton::Middle, ColumnX(1), RowY(0)},
      {MouseButton::Left, 0, RowY(0)},           {MouseButton::Left, ColumnX(20), RowY(0)},
      {MouseButton::Left, ColumnX(1), 0},        {MouseButton::Left, ColumnX(1), RowY(4)},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    Load("ab|c");
    canvas_.Clear();
    FormMouseDown(c.Button, c.X, c.Y, 10000);
    EXPECT_EQ(Describe(), "ab|c");
    EXPECT_FALSE(Text.MouseSelecting);
    EXPECT_FALSE(Refreshed());
  }
}

// Presses on the 'a' of "bar", classified only by their times.
TEST_F(InputMouse, ClicksAreSingleDoubleOrTripleByTheirTimes) {
  constexpr const char* Single = "foo b^|ar\rbaz";
  constexpr const char* Word = "foo ^bar|\rbaz";
  constexpr const char* Line = "^foo bar\r|baz";
  struct Press {
    uint32_t Tick;
    MouseButton Button = MouseButton::Left;
    // Column 5 of "foo bar" is the 'a', so a double click has to extend both ways to reach the
    // word.
    int32_t X = ColumnX(5);
  };
  struct ClickCase {
    const char* Name;
    std::vector<Press> Presses;
    const char* After;
  };
  // Only a gap below 500 ms continues a series, and each gap is measured from the press before.
  // With presses at 10000, 10600 and 10900 the first gap breaks the series, so the last two make a
  // double click. In the wrapping case the unsigned difference 0x10 - 0xFFFFFF00 is 0x110, or 272
  // ms.
  const std::vector<ClickCase> cases = {
      {"one press", {{10000}}, Single},
      {"two presses 499 ms apart", {{10000}, {10499}}, Word},
      {"two presses 500 ms apart", {{10000}, {10500}}, Single},
      {"three presses 400 ms apart", {{10000}, {10400}, {10800}}, Line},
      {"a third press 500 ms after the second", {{10000}, {10400}, {10900}}, Single},
      {"three presses, the first two 600 ms apart", {{10000}, {10600}, {10900}}, Word},
      {"a fourth quick press", {{10000}, {10400}, {10800}, {11200}}, Line},
      {"a right press counts", {{10000}, {10200, MouseButton::Right}, {10400}}, Line},
      {"a press outside the text counts", {{10000, MouseButton::Left, 0}, {10300}}, Word},
      {"the tick count wraps", {{0xFFFFFF00u}, {0x10u}}, Word},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("|foo bar\rbaz");
    for (const Press& press : c.Presses) {
      FormMouseDown(press.Button, press.X, RowY(0), press.Tick);
      FormMouseUp(press.Button);
    }
    EXPECT_EQ(Describe(), c.After);
  }
}

TEST_F(InputMouse, MultipleClicksOnTheTextsEdges) {
  struct EdgeCase {
    const char* Name;
    const char* Before;
    int Presses;
    int32_t Column;
    int32_t Row;
    const char* After;
  };
  // The last line has no CR to include, so the triple click's selection ends at the end of the
  // text.
  const std::vector<EdgeCase> cases = {
      {"a double click on a separator selects nothing", "foo bar", 2, 3, 0, "foo| bar"},
      {"a triple click on the last line selects its text", "ab\rcd", 3, 1, 1, "ab\r^cd|"},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    // Presses 100 ms apart stay well inside the double click time.
    for (int i = 0; i < c.Presses; ++i) Click(c.Column, c.Row, 10000 + 100 * i);
    EXPECT_EQ(Describe(), c.After);
  }
}

TEST_F(InputMouse, DragSelectsFromTheClickToThePointer) {
  Load("abcd\refgh\rijkl");
  FormMouseDown(MouseButton::Left, ColumnX(1), RowY(0), 10000);
  canvas_.Clear();
  EXPECT_TRUE(FormMouseMove(ColumnX(2), RowY(1)));
  EXPECT_EQ(Describe(), "a^bcd\ref|gh\rijkl");
  EXPECT_TRUE(Refreshed());
  EXPECT_FALSE(timer_.Enabled);
  // The pointer passes back over the anchor. The anchor stays at 1 and the cursor goes in front of
  // it, so the selection now runs backwards.
  FormMouseMove(ColumnX(0), RowY(0));
  EXPECT_EQ(Describe(), "|a^bcd\refgh\rijkl");

  FormMouseUp(MouseButton::Left);
  EXPECT_FALSE(Text.MouseSelecting);
  // Once the button is up, moving the pointer must no longer change the selection.
  FormMouseMove(ColumnX(3), RowY(2));
  EXPECT_EQ(Describe(), "|a^bcd\refgh\rijkl");
}

// Beside the text the cursor follows the rows in the column it stands in, not in a column a
// short line cut off earlier.
TEST_F(InputMouse, DragBesideTheTextKeepsTheCursorsColumn) {
  Load("abcdefgh\rab\rabcdefgh");
  FormMouseDown(MouseButton::Left, ColumnX(1), RowY(0), 10000);
  // Column 10 lies past the end of "ab", so the cursor is cut to column 2. The next move is beside
  // the text, where no column is given, and must use that 2 and not the 10.
  FormMouseMove(ColumnX(10), RowY(1));
  EXPECT_EQ(Describe(), "a^bcdefgh\rab|\rabcdefgh");
  FormMouseMove(-20, RowY(2));
  EXPECT_EQ(Describe(), "a^bcdefgh\rab\rab|cdefgh");
}

// Outside on one axis the cursor still follows the other.
TEST_F(InputMouse, DragOutsideTheTextStartsTheSelectTimer) {
  struct OutsideCase {
    int32_t X;
    int32_t Y;
    int32_t Columns;
    int32_t Rows;
    const char* After;
  };
  const std::vector<OutsideCase> cases = {
      {ColumnX(1), -32, 0, -3, "a^bcd\re|fgh\rijkl"}, {ColumnX(2), 84, 0, 2, "a^bcd\ref|gh\rijkl"},
      {-20, RowY(1), -3, 0, "a^bcd\ref|gh\rijkl"},    {180, RowY(2), 3, 0, "a^bcd\refgh\rij|kl"},
      {0, 0, -1, -1, "a^bcd\ref|gh\rijkl"},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
    Load("abcd\refgh\rijkl");
    FormMouseDown(MouseButton::Left, ColumnX(1), RowY(0), 10000);
    FormMouseMove(ColumnX(2), RowY(1));
    canvas_.Clear();
    FormMouseMove(c.X, c.Y);
    EXPECT_EQ(Input.ScrollColumns, c.Columns);
    EXPECT_EQ(Input.ScrollRows, c.Rows);
    EXPECT_TRUE(timer_.Enabled);
    // The move only notes the distances and starts the timer, even where the cursor changes; in
    // the auto scroll tests the drawing comes with the tick.
    EXPECT_FALSE(Refreshed());
    EXPECT_EQ(Describe(), c.After);
    FormMouseUp(MouseButton::Left);
    EXPECT_FALSE(timer_.Enabled);
  }
}

TEST_F(InputMouse, AutoScrollUpMovesThreeLinesATickUntilThePointerReturns) {
  Load(NumberedLines(20));
  // Each numbered line takes 4 bytes with its CR, so 4 * n + c is column c of line n.
  Text.CursorPos = 4 * 10 + 1;
  Show();
  ASSERT_EQ(Text.TopPos, 4 * 7);
  FormMouseDown(MouseButton::Left, ColumnX(1), RowY(0), 10000);
  EXPECT_EQ(Text.CursorPos, 4 * 7 + 1);
  FormMouseMove(ColumnX(1), -32);
  ASSERT_TRUE(timer_.Enabled);

  const int32_t lines[] = {4, 1, 0};
  for (const int32_t line : lines) {
    canvas_.Clear();
    SelectTimerTick();
    EXPECT_EQ(Text.CursorPos, 4 * line + 1);
    EXPECT_EQ(Text.TopPos, 4 * line);
    EXPECT_TRUE(Refreshed());
  }
  EXPECT_EQ(Text.MarkPos, 4 * 7 + 1);
  EXPECT_EQ(Text.MarkFlags, 1);

  FormMouseMove(ColumnX(2), RowY(3));
  EXPECT_FALSE(timer_.Enabled);
  EXPECT_EQ(Input.ScrollRows, 0);
  EXPECT_EQ(Text.CursorPos, 4 * 3 + 2);
  FormMouseUp(MouseButton::Left);
  EXPECT_FALSE(Text.MouseSelecting);
}

// Far below a long last line the steps stop on that line instead of scanning it again for each
// row the pointer lies below the text.
TEST_F(InputMouse, AutoScrollFarBelowTheTextStopsOnTheLastLine) {
  Load("abc\r" + std::string(200000, 'x'));
  Show();
  FormMouseDown(MouseButton::Left, ColumnX(2), RowY(0), 10000);
  // This lies nearly two thousand rows below the text. Stepping that often over a line of 200000
  // bytes would make the tick very slow.
  FormMouseMove(ColumnX(2), 32000);
  ASSERT_TRUE(timer_.Enabled);
  ASSERT_GT(Input.ScrollRows, 1000);
  SelectTimerTick();
  // The last line starts at offset 4, behind "abc" and its CR, and the cursor keeps column 2
  // there.
  EXPECT_EQ(Text.CursorPos, 4 + 2);
  EXPECT_EQ(Text.MarkPos, 2);
  FormMouseUp(MouseButton::Left);
}

TEST_F(InputMouse, AutoScrollSidewaysStaysOnTheLine) {
  struct SidewaysCase {
    const char* Name;
    const char* Text;
    int32_t Column;
    int32_t Row;
    int32_t X;
    const char* After;
  };
  // x = -20 and x = 180 both lie three columns outside, so one tick moves three columns. From
  // column 4 it reaches 1; from 2 it stops at 0 and from 6 at 8, never crossing into the next
  // line.
  const std::vector<SidewaysCase> cases = {
      {"left stops at the line start", "abc\rdefgh", 2, 1, -20, "abc\r|de^fgh"},
      {"left moves three a tick", "abc\rdefgh", 4, 1, -20, "abc\rd|efg^h"},
      {"right stops at the line end", "abcdefgh\rxy", 6, 0, 180, "abcdef^gh|\rxy"},
      {"right stops at the end of the text", "ab\rcdef", 3, 1, 180, "ab\rcde^f|"},
  };
  for (const SidewaysCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Text);
    FormMouseDown(MouseButton::Left, ColumnX(c.Column), RowY(c.Row), 10000);
    FormMouseMove(c.X, RowY(c.Row));
    SelectTimerTick();
    EXPECT_EQ(Describe(), c.After);
    // After a sideways step the remembered column has to match the new one, or a later move
    // between lines would jump back to the column from before the scroll.
    EXPECT_EQ(Text.ColumnMemory, GetColumn());
    FormMouseUp(MouseButton::Left);
  }
}

TEST_F(InputMouse, KeysCharactersAndTheWheelAreIgnoredWhileTheButtonIsHeld) {
  Load("ab\rcd\ref");
  FormMouseDown(MouseButton::Left, ColumnX(1), RowY(1), 10000);
  canvas_.Clear();
  FormKeyDown(Key::Right, false, false);
  FormKeyDown(Key::Delete, false, true);
  FormKeyPress('x');
  FormMouseWheel(-120);
  EXPECT_EQ(Describe(), "ab\rc^|d\ref");
  EXPECT_FALSE(Refreshed());

  // Releasing the button makes typing work again. The press left an empty selection, so the x is
  // inserted without replacing anything.
  FormMouseUp(MouseButton::Left);
  FormKeyPress('x');
  EXPECT_EQ(Describe(), "ab\rcx|d\ref");
}

TEST_F(InputMouse, WheelMovesLikeUpOrDownKeys) {
  ResizeDisplay(400, 300, 20);  // 17 whole rows: 17 div 8 + 1 = 3 lines a notch
  struct WheelCase {
    int32_t Delta;
    int32_t Line;
  };
  // Only the sign of the delta matters, not its size: 120 and 1 both go three lines up, from 10 to
  // 7, while 0 and below go down to 13.
  const std::vector<WheelCase> cases = {{120, 7}, {1, 7}, {-120, 13}, {0, 13}};
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.Delta);
    Load(NumberedLines(20));
    Text.CursorPos = 4 * 10 + 2;
    // The wheel has to end this selection, as an arrow key without Shift does.
    Text.MarkPos = 4 * 10;
    Text.MarkFlags = 1;
    FormMouseWheel(c.Delta);
    EXPECT_EQ(Text.CursorPos, 4 * c.Line + 2);
    EXPECT_EQ(Text.MarkFlags, 0);
  }
}

using InputClipboard = InputTest;

TEST_F(InputClipboard, CopyWritesTheSelectionWithCrLf) {
  struct CopyCase {
    const char* Before;
    const char* Hex;
  };
  // The text stores a line end as CR alone and the clipboard gets CR LF. The order of anchor and
  // cursor makes no difference to the bytes.
  const std::vector<CopyCase> cases = {
      {"a^b\rc|d", "62 0D 0A 63"},
      {"a|b\rc^d", "62 0D 0A 63"},
      {"^\r\r|", "0D 0A 0D 0A"},
      {"x^\t\xe9\xff|", "09 E9 FF"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.Before);
    Load(c.Before);
    Menu(CopyToClipBoard);
    EXPECT_EQ(Hex(clipboard_.Contents), c.Hex);
    EXPECT_EQ(Describe(), c.Before);
  }
}

TEST_F(InputClipboard, WithoutASelectionCopyAndCutLeaveTheClipboard) {
  // The second text has its mark set but anchor and cursor at one offset, which counts as no
  // selection.
  for (const char* before : {"ab|c", "a^|bc"}) {
    for (void (*command)() : {CopyToClipBoard, CutToClipBoard}) {
      SCOPED_TRACE(before);
      clipboard_.Contents = "kept";
      clipboard_.SetCount = 0;
      Load(before);
      Menu(command);
      // The write count is checked, as writing an empty string would already lose what the user
      // had copied before.
      EXPECT_EQ(clipboard_.SetCount, 0);
      EXPECT_EQ(EditorText(), "abc");
      EXPECT_FALSE(Text.Modified);
    }
  }
}

TEST_F(InputClipboard, CutCopiesAndDeletesTheSelection) {
  Load("a|b\rc^d");
  Menu(CutToClipBoard);
  EXPECT_EQ(Hex(clipboard_.Contents), "62 0D 0A 63");
  EXPECT_EQ(Describe(), "a|d");
  EXPECT_TRUE(Text.Modified);
}

TEST_F(InputClipboard, PasteInsertsTheCleanedText) {
  struct PasteCase {
    const char* Name;
    const char* Before;
    std::string Offered;
    const char* Hex;
    int32_t Cursor;
  };
  // Only CR LF in that order is joined to one line end, so LF CR gives two. The zero byte case
  // needs the explicit length 3, because a string built from the bare literal would already end at
  // the zero.
  const std::vector<PasteCase> cases = {
      {"plain text", "a|b", "xy", "61 78 79 62", 3},
      {"replaces a selection", "a^bc|d", "x", "61 78 64", 2},
      {"CR LF becomes CR", "a|b", "1\r\n2\r\n", "61 31 0D 32 0D 62", 5},
      {"a lone LF becomes CR", "a|b", "1\n\n2", "61 31 0D 0D 32 62", 5},
      {"LF CR is two line ends", "a|b", "1\n\r2", "61 31 0D 0D 32 62", 5},
      {"control codes go, 127 and up stay", "|", "\x01\t\x1f\x7f\x80\xff\x1b", "09 7F 80 FF", 4},
      {"the text ends at a zero byte", "|", std::string("x\0y", 3), "78", 1},
      {"an empty clipboard still deletes the selection", "a^bc|d", "", "61 64", 1},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Before);
    clipboard_.Contents = c.Offered;
    Menu(PasteFromClipBoard);
    EXPECT_EQ(Hex(EditorText()), c.Hex);
    EXPECT_EQ(Text.CursorPos, c.Cursor);
    // Pasting ends the selection even when the clipboard is empty and the selected text is merely
    // deleted.
    EXPECT_EQ(Text.MarkFlags, 0);
  }
}

// Copy widens each CR to CR LF and Paste narrows it again. As Paste replaces the selection that
// was copied, the text must come out unchanged, with the cursor behind the inserted part.
TEST_F(InputClipboard, CopyThenPasteGivesBackTheSameBytes) {
  Load("x^ab\rcd\r\tef|g");
  const std::string before = EditorText();
  Menu(CopyToClipBoard);
  Menu(PasteFromClipBoard);
  EXPECT_EQ(Hex(EditorText()), Hex(before));
  EXPECT_EQ(Describe(), "xab\rcd\r\tef|g");
}

TEST_F(InputClipboard, PasteIntoAFullBufferKeepsWhatFits) {
  uint8_t storage[5] = {'a', 'b'};
  // Five bytes of room with two in use leave three free. The offered text is cleaned to "1\r234"
  // and its first three bytes, "1\r2", go in; the b behind the cursor must survive.
  UseStorage(storage, 5, 2);
  Text.CursorPos = 1;
  clipboard_.Contents = "1\r\n234";
  Menu(PasteFromClipBoard);
  EXPECT_EQ(Describe(), "a1\r2|b");
  // The local array ends with this test, so the shared buffer is put back here.
  UseStorage(EditBuffer, EditBufferSize, 0);
}

}  // namespace
}  // namespace editor
