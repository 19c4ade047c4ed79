// The find/replace window and the Edit menu's Find/Replace, Find and Replace, driven by real Qt
// events without a display.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/find_replace.h"
#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "tests/editor/text_fixtures.h"
#include "tests/ide/modal_script.h"
#include "tests/ide/window_support.h"

namespace {

// A message box as "title: text", the find/replace window by its title.
std::string Describe(QWidget& modal) {
  // The cast gives null for a window that is not a message box. The find/replace window takes that
  // way out and is recorded by its title alone.
  auto* box = qobject_cast<QMessageBox*>(&modal);
  if (box == nullptr) return modal.windowTitle().toStdString();
  return (box->windowTitle() + ": " + box->text()).toStdString();
}

// The modal windows of these tests, recorded without their buttons.
class ModalScript : public editor_test::ModalScript {
 public:
  // The answers may be left out: the F3 and F4 cases below build a script without them and still
  // expect the message boxes in Seen().
  explicit ModalScript(std::vector<Answer> answers = {})
      : editor_test::ModalScript(std::move(answers), Describe) {}
};

// What the find/replace window shows, and a way to fill it in and close it.
struct WindowFill {
  std::string FindText;
  std::string ReplaceText;
  const char* Button;  // the button that closes the window
};

// Filled in by Fill's answer at two moments: WordEnabled is read after the new texts are in place,
// the other members before, so they show how the window opened.
struct WindowSeen {
  bool ReplaceEnabled = false;
  bool WordEnabled = false;
  bool FindTextSelected = false;
  std::string KeptFindText;
};

// Returns an answer that runs later, when the window is up. The fill is copied into it, but seen
// is held by reference and has to outlive the script.
ModalScript::Answer Fill(const WindowFill& fill, WindowSeen& seen) {
  return [fill, &seen](QWidget& modal) {
    auto* findMemo = modal.findChild<QPlainTextEdit*>("FindMemo");
    seen.ReplaceEnabled = modal.findChild<QPushButton*>("ReplaceButton")->isEnabled();
    seen.KeptFindText = findMemo->toPlainText().toStdString();
    // Two empty strings also compare equal, so the flag tells something only when a find text was
    // kept. For a text of several lines it would be false, since selectedText() separates lines
    // with U+2029 and toPlainText() with a line feed.
    seen.FindTextSelected = findMemo->textCursor().selectedText() == findMemo->toPlainText();
    findMemo->setPlainText(QString::fromLatin1(fill.FindText));
    modal.findChild<QPlainTextEdit*>("ReplaceMemo")
        ->setPlainText(QString::fromLatin1(fill.ReplaceText));
    // Read after setPlainText because the box follows the find text: the cases expect it on for
    // "CAT" and off for "b\nc" and "x y".
    seen.WordEnabled = modal.findChild<QCheckBox*>("WordCheckBox")->isEnabled();
    // The click closes the window, so it has to be the last step that touches modal.
    modal.findChild<QPushButton*>(fill.Button)->click();
  };
}

class WindowFindTest : public testing::Test {
 protected:
  void SetUp() override {
    // The find settings are global and outlive the form, so they are cleared before it is made and
    // again in TearDown.
    editor::FindReplace = {};
    form_ = editor_test::ShowEditorForm();
  }

  void TearDown() override {
    editor::Text.Modified = false;
    form_.reset();
    editor::FindReplace = {};
  }

  // Shortcuts need the window active; nothing activates it again after a dialog has closed.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Shortcuts go to the application's active window, which follows the platform's activation
    // only once its events are processed: a closed dialog's deactivation may still be queued.
    form_->activateWindow();
    // A failed wait returns from Key only, without sending the key. The test that called it goes
    // on and fails in its own checks too.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form_.get(); }));
    QTest::keyClick(form_.get(), key, modifiers);
  }

  std::unique_ptr<TEditorForm> form_;
};

TEST_F(WindowFindTest, TheWindowsButtonsRunTheirActions) {
  // In Before and After, | is the cursor and ^ the other end of the selection; lines end in \r.
  // Seen lists the windows in the order they opened.
  struct Case {
    const char* Name;
    std::string Before;
    WindowFill Fill;
    std::string After;
    bool ReplaceEnabled;
    bool WordEnabled;
    std::vector<std::string> Seen;
  };
  // "CAT" finds the end of "concat", so case is ignored and part of a word is enough. In "aaa" the
  // three letters become "aa" each, giving six: the inserted text is not searched again. No Before
  // has a selection, so Replace is off in all of them.
  const std::vector<Case> cases = {
      {"find",
       "|concat cat",
       {"CAT", "", "FindButton"},
       "con^cat| cat",
       false,
       true,
       {"Find/Replace"}},
      {"find over a line break",
       "|ab\rcd",
       {"b\nc", "", "FindButton"},
       "a^b\rc|d",
       false,
       false,
       {"Find/Replace"}},
      {"all with a growing replacement",
       "|aaa",
       {"a", "aa", "AllButton"},
       "aaaaaa|",
       false,
       true,
       {"Find/Replace"}},
      {"all finding nothing",
       "|abc",
       {"x y", "z", "AllButton"},
       "|abc",
       false,
       false,
       {"Find/Replace", "Gorsal: Nothing Found"}},
      {"cancel", "|abc", {"a", "z", "CancelButton"}, "|abc", false, true, {"Find/Replace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    editor_test::SetEditorState(c.Before);
    // Declared before the script, whose answer writes into it.
    WindowSeen seen;
    ModalScript script({Fill(c.Fill, seen)});
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(editor_test::EditorState(), c.After);
    EXPECT_EQ(seen.ReplaceEnabled, c.ReplaceEnabled);
    EXPECT_EQ(seen.WordEnabled, c.WordEnabled);
    EXPECT_EQ(script.Seen(), c.Seen);
  }
}

// The first run selects the first "one", which is what enables Replace when the window opens
// again. Replace then puts "two" in its place with the cursor behind it and leaves the second
// "one" alone.
TEST_F(WindowFindTest, ReplaceNeedsASelectionAndTheTextsAreKept) {
  editor_test::SetEditorState("|one one");
  WindowSeen first;
  WindowSeen second;
  ModalScript script(
      {Fill({"one", "two", "FindButton"}, first), Fill({"one", "two", "ReplaceButton"}, second)});
  Key(Qt::Key_F, Qt::ControlModifier);
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(first.ReplaceEnabled);
  EXPECT_TRUE(second.ReplaceEnabled);
  EXPECT_EQ(second.KeptFindText, "one");
  EXPECT_TRUE(second.FindTextSelected);
  EXPECT_EQ(editor_test::EditorState(), "two| one");
}

TEST_F(WindowFindTest, EnterInTheFindTextPressesFind) {
  editor_test::SetEditorState("|xcatx");
  ModalScript script({[](QWidget& modal) {
    auto* findMemo = modal.findChild<QPlainTextEdit*>("FindMemo");
    QTest::keyClicks(findMemo, "cat");
    QTest::keyClick(findMemo, Qt::Key_Return);
    // If Enter did not close the window, this does, so a failure shows in the checks below instead
    // of leaving the modal window open.
    if (modal.isVisible()) qobject_cast<QDialog*>(&modal)->reject();
  }});
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(editor_test::EditorState(), "x^cat|x");
  // The kept text is "cat" without a line break: Enter was taken as the Find button and not typed
  // into the memo.
  EXPECT_EQ(editor::FindReplace.FindText, "cat");
}

TEST_F(WindowFindTest, FindAndReplaceKeysAndTheirMessages) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string FindText;
    Qt::Key Key;
    std::string After;
    std::vector<std::string> Seen;
  };
  // With the cursor behind the only "ab", F3 reports nothing found, so the search does not wrap to
  // the start. F4 has neither a find text nor a selection, and the missing selection is what it
  // reports.
  const std::vector<Case> cases = {
      {"F3 finds the next", "|ab ab", "ab", Qt::Key_F3, "^ab| ab", {}},
      {"F3 without a find text", "|ab", "", Qt::Key_F3, "|ab", {"Gorsal: Nothing to Find"}},
      {"F3 finding nothing", "ab|", "ab", Qt::Key_F3, "ab|", {"Gorsal: Nothing Found"}},
      {"F4 with nothing selected", "a|b", "", Qt::Key_F4, "a|b", {"Gorsal: Nothing Selected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    editor_test::SetEditorState(c.Before);
    // Set directly in the shared settings, so F3 runs as it would after an earlier find, without
    // the window being opened.
    editor::FindReplace.FindText = c.FindText;
    ModalScript script;
    Key(c.Key);
    EXPECT_EQ(editor_test::EditorState(), c.After);
    EXPECT_EQ(script.Seen(), c.Seen);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return editor_test::RunWindowTests(argc, argv);
}
