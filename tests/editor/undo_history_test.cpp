#include "editor/undo_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder/search_paths.h"
#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/find_replace.h"
#include "editor/input.h"
#include "editor/line_index.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"
#include "tests/editor/scripted_window.h"
#include "tests/editor/text_fixtures.h"

namespace editor {
namespace {

using editor_test::EditorState;
using editor_test::EditorText;
using editor_test::SetEditorState;

class FakeClipboard : public Clipboard {
 public:
  void SetText(const std::string& bytes) override { Contents = bytes; }
  std::string Text() override { return Contents; }
  std::string Contents;
};

void Type(const std::string& text) {
  for (char c : text) FormKeyPress(static_cast<uint8_t>(c));
}
void Press(Key key, bool shift = false, bool ctrl = false) {
  FormKeyDown(key, shift, ctrl);
}
// An Edit menu command: the cursor hidden around it.
void MenuCommand(void (*command)()) {
  HideCursor();
  command();
  ShowCursor();
}
void UndoCommand() {
  HideCursor();
  Undo();
  ShowCursor();
}
void RedoCommand() {
  HideCursor();
  Redo();
  ShowCursor();
}

// An editor on a window of 80 x 28 cells with a clipboard; each test starts from a text of its
// own with an empty history.
class UndoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResizeDisplay(650, 480, 20); }
  void TearDown() override {
    ResetText();
    FindReplace = {};
  }

  static void Start(const std::string& state) {
    SetEditorState(state);
    ClearUndoHistory();
  }

  RecordingCanvas canvas_;
  CanvasScope canvasScope_{canvas_};
  FakeClipboard clipboard_;
  ClipboardScope clipboardScope_{clipboard_};
};

// Each sequence is undone step by step back to its start, then redone to its end: the text, the
// cursor and the selection after every undo and every redo.
TEST_F(UndoHistoryTest, EditsAreUndoneAndRedoneStepByStep) {
  struct Case {
    const char* Name;
    std::string Start;
    std::string Clipboard;
    std::function<void()> Edits;
    std::string Edited;
    std::vector<std::string> Undone;  // after each undo; the last is the start again
    std::vector<std::string> Redone;  // after each redo; the last is the edited text again
  };
  const std::vector<Case> cases = {
      {"typed characters make words, each closed by a space",
       "|",
       "",
       [] { Type("foo bar"); },
       "foo bar|",
       {"foo |", "|"},
       {"foo |", "foo bar|"}},
      {"a line end and a tab close a word too",
       "|",
       "",
       [] { Type("ab\rc\td"); },
       "ab\rc\td|",
       {"ab\rc\t|", "ab\r|", "|"},
       {"ab\r|", "ab\rc\t|", "ab\rc\td|"}},
      {"a cursor move ends a word; undo puts the cursor back where the step began",
       "|",
       "",
       [] {
         Type("ab");
         Press(Key::Left);
         Type("c");
       },
       "ac|b",
       {"a|b", "|"},
       {"ab|", "ac|b"}},
      {"typing over a selection gives the selection back",
       "ab^cd|e",
       "",
       [] { Type("xy"); },
       "abxy|e",
       {"ab^cd|e"},
       {"abxy|e"}},
      {"each Backspace is a step",
       "abc|",
       "",
       [] {
         Press(Key::Backspace);
         Press(Key::Backspace);
       },
       "a|",
       {"ab|", "abc|"},
       {"ab|", "a|"}},
      {"Backspace after a word is a step of its own",
       "|",
       "",
       [] {
         Type("abc");
         Press(Key::Backspace);
       },
       "ab|",
       {"abc|", "|"},
       {"abc|", "ab|"}},
      {"Ctrl+Backspace takes the line; undo puts it back with the cursor inside it",
       "L0\rL|1\rL2",
       "",
       [] { Press(Key::Backspace, false, true); },
       "L0\r|L2",
       {"L0\rL|1\rL2"},
       {"L0\r|L2"}},
      {"Shift+Ctrl+Delete to the end of the text",
       "ab|cd\ref",
       "",
       [] { Press(Key::Delete, true, true); },
       "ab|",
       {"ab|cd\ref"},
       {"ab|"}},
      {"Delete of a selection made with Shift",
       "a|bcd",
       "",
       [] {
         Press(Key::Right, true);
         Press(Key::Right, true);
         Press(Key::Delete);
       },
       "a|d",
       {"a^bc|d"},
       {"a|d"}},
      {"cut and paste are a step each",
       "ab^cd|ef",
       "",
       [] {
         MenuCommand(CutToClipBoard);
         Press(Key::End);
         MenuCommand(PasteFromClipBoard);
       },
       "abefcd|",
       {"abef|", "ab^cd|ef"},
       {"ab|ef", "abefcd|"}},
      {"a paste right after a word is a step of its own, its line ends as CR",
       "|",
       "z\r\nz",
       [] {
         Type("ab");
         MenuCommand(PasteFromClipBoard);
       },
       "abz\rz|",
       {"ab|", "|"},
       {"ab|", "abz\rz|"}},
      {"text a command inserts is one step",
       "x|",
       "",
       [] {
         EditInsertString("\rlong 1\rlong 2");
         Refresh();
       },
       "x\rlong 1\rlong 2|",
       {"x|"},
       {"x\rlong 1\rlong 2|"}},
      {"F4 replaces the selection in one step",
       "x ^ab| y",
       "",
       [] {
         FindReplace.ReplaceText = "cd";
         MenuCommand([] { ReplaceCommand(); });
       },
       "x cd| y",
       {"x ^ab| y"},
       {"x cd| y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Start(c.Start);
    clipboard_.Contents = c.Clipboard;
    EXPECT_FALSE(CanUndo());
    c.Edits();
    EXPECT_EQ(EditorState(), c.Edited);
    for (const std::string& state : c.Undone) {
      EXPECT_TRUE(CanUndo());
      UndoCommand();
      EXPECT_EQ(EditorState(), state);
    }
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(Undo());
    EXPECT_FALSE(Text.Modified);
    for (const std::string& state : c.Redone) {
      EXPECT_TRUE(CanRedo());
      RedoCommand();
      EXPECT_EQ(EditorState(), state);
      EXPECT_TRUE(Text.Modified);
    }
    EXPECT_FALSE(CanRedo());
    EXPECT_FALSE(Redo());
  }
}

TEST_F(UndoHistoryTest, ReplaceAllIsOneStep) {
  Start("|a b a\ra");
  FindReplace.FindText = "a";
  FindReplace.ReplaceText = "xyz";
  MenuCommand([] { ReplaceAllCommand(); });
  EXPECT_EQ(EditorText(), "xyz b xyz\rxyz");
  UndoCommand();
  EXPECT_EQ(EditorState(), "|a b a\ra");
  EXPECT_FALSE(CanUndo());
  RedoCommand();
  EXPECT_EQ(EditorState(), "xyz b xyz\rxyz|");
}

// The line numbers and colour states follow the text back and forth: undo and redo tell the
// line index what they changed, as the edits do.
TEST_F(UndoHistoryTest, TheLineIndexFollowsUndoAndRedo) {
  Start("|a\rb");
  TakeTextChanges();
  FindReplace.FindText = "a";
  FindReplace.ReplaceText = "x\ry\rz";
  MenuCommand([] { ReplaceAllCommand(); });
  TakeTextChanges();
  EXPECT_EQ(LineCount(), 4);
  UndoCommand();
  TakeTextChanges();
  EXPECT_EQ(LineCount(), 2);
  EXPECT_EQ(LineOfOffset(2), 1);
  RedoCommand();
  TakeTextChanges();
  EXPECT_EQ(LineCount(), 4);
  EXPECT_EQ(LineStart(3), 6);
}

// A new edit after an undo takes the place of what could have been redone.
TEST_F(UndoHistoryTest, AnEditAfterUndoDropsTheRedo) {
  Start("|");
  Type("one two");
  UndoCommand();
  Type("x");
  EXPECT_FALSE(CanRedo());
  UndoCommand();
  EXPECT_EQ(EditorState(), "one |");
}

// Undoing back to the state last saved leaves the text unmodified; a word typed on after a save
// is a step of its own, so that the saved state stays one.
TEST_F(UndoHistoryTest, BackAtTheSavedStateTheTextIsUnmodified) {
  Start("|");
  Type("ab");
  Text.Modified = false;
  MarkUndoSaved();
  Type("cd");
  EXPECT_TRUE(Text.Modified);
  UndoCommand();
  EXPECT_EQ(EditorState(), "ab|");
  EXPECT_FALSE(Text.Modified);
  UndoCommand();
  EXPECT_TRUE(Text.Modified);
  RedoCommand();
  EXPECT_FALSE(Text.Modified);
}

// Neither the line feeds that saving adds and loading removes nor the edits of a view are steps.
TEST_F(UndoHistoryTest, OnlyEditsOfTheSourceAreRecorded) {
  Start("a\rb|");
  InsertLineFeeds();
  StripLinefeeds();
  EXPECT_FALSE(CanUndo());
  static uint8_t view[16];
  UseStorage(view, sizeof view, 0);
  Text.CursorPos = 0;
  EditInsertString("lst");
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(Undo());
  UseStorage(EditBuffer, EditBufferSize, 0);
  Text.CursorPos = 0;
}

// 9,000,000 bytes of 64-byte lines, the cursor at the start and the history empty.
void LoadLargeText(int32_t size) {
  static const std::string line =
      "  repeat i from 0 to 31   ' shift the pattern out, bit by bit\t\t\r";
  ResetText();
  for (int32_t pos = 0; pos < size; pos += 64) std::memcpy(EditBuffer + pos, line.data(), 64);
  UseStorage(EditBuffer, EditBufferSize, size);
  ClearUndoHistory();
  Refresh();
}

// The history keeps the changed bytes, not the text: typing, deleting and whole lines taken out
// along a 9 MB text, 10,000 edits, stay far within the text's size, and undoing them all gives
// the text back as it was.
TEST_F(UndoHistoryTest, TenThousandEditsOfANineMegabyteTextStayWithinItsSize) {
  constexpr int32_t Size = 9000000;
  constexpr int Edits = 10000;
  LoadLargeText(Size);
  const std::string original = EditorText();
  // Each edit still ends a step where it refreshes, without drawing.
  View.DisplayEnabled = false;
  for (int i = 0; i < Edits; ++i) {
    Text.CursorPos = i * 850;
    switch (i % 3) {
      case 0:
        Type("x");
        break;
      case 1:
        Press(Key::Delete);
        break;
      default:
        Press(Key::Backspace, false, true);
        break;
    }
  }
  const size_t bytes = UndoHistoryBytes();
  EXPECT_GT(bytes, static_cast<size_t>(Edits / 3 * 64));
  EXPECT_LE(bytes, static_cast<size_t>(Size));
  int undone = 0;
  while (Undo()) ++undone;
  EXPECT_EQ(undone, Edits);
  EXPECT_TRUE(EditorText() == original);
  EXPECT_FALSE(Text.Modified);
  View.DisplayEnabled = true;
}

// Past the budget the oldest steps go, and with them the saved state; the newest stays whatever
// its size.
TEST_F(UndoHistoryTest, OldestStepsGoPastTheBudget) {
  LoadLargeText(9000000);
  Text.CursorPos = 1000000;
  Press(Key::Delete, true, true);
  clipboard_.Contents = std::string(3000000, 'p');
  MenuCommand(PasteFromClipBoard);
  EXPECT_LE(UndoHistoryBytes(), UndoBudgetBytes);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(Text.TextLength, 1000000);
  EXPECT_TRUE(Text.Modified);
  EXPECT_FALSE(CanUndo());
}

class UndoHistoryFileTest : public editor_test::EditorFolderTest {
 protected:
  UndoHistoryFileTest() : EditorFolderTest("gorsal_undo_history_") {}

  void Edit() {
    Text.CursorPos = Text.TextLength;
    Type("' more");
    ASSERT_TRUE(CanUndo());
  }
};

TEST_F(UndoHistoryFileTest, LoadAndNewClearTheHistory) {
  Write("a.brel2", "alpha\r\n");
  Edit();
  ASSERT_TRUE(LoadEditorFile(Path("a.brel2")));
  EXPECT_FALSE(CanUndo());
  Edit();
  window_.Answers = {Answer::No};
  FileNew();
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(CanRedo());
}

// A build loads its sources into the editor's buffer; the file shown comes back with its
// history, saved or not.
TEST_F(UndoHistoryFileTest, BuildKeepsTheHistoryOfTheFileShown) {
  Write("k.brel2", "DAT\r\n  long 1\r\n");
  ASSERT_TRUE(LoadEditorFile(Path("k.brel2")));
  for (Answer answer : {Answer::Yes, Answer::No}) {
    SCOPED_TRACE(answer == Answer::Yes ? "saved" : "not saved");
    Text.CursorPos = Text.TextLength;
    Type("'x");
    const std::string edited = EditorText();
    window_.Answers = {answer};
    ASSERT_TRUE(Compile(builder::SearchCurrent, 1));
    ASSERT_EQ(EditorText(), edited);
    EXPECT_EQ(Text.Modified, answer == Answer::No);
    UndoCommand();
    EXPECT_EQ(EditorText(), edited.substr(0, edited.size() - 2));
    EXPECT_TRUE(Text.Modified);
  }
}

// The view's text has no history of its own; the source's comes back with the source.
TEST_F(UndoHistoryFileTest, ViewModeHasNoUndo) {
  Write("k.brel2", "DAT\r\n  long 1\r\n");
  ASSERT_TRUE(LoadEditorFile(Path("k.brel2")));
  Edit();
  window_.Answers = {Answer::Yes};
  ToggleView(ViewToggle::KasmListing);
  ASSERT_TRUE(Files.ExtFileMode);
  EXPECT_FALSE(CanUndo());
  Type("z");
  EXPECT_FALSE(Undo());
  ToggleView(ViewToggle::KasmListing);
  EXPECT_TRUE(CanUndo());
}

}  // namespace
}  // namespace editor
