// The main window driven by real Qt key, mouse, wheel and drop events: what reaches the editor,
// what the window draws, its menus, dialogs, caption, status bar, timers and progress window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "loader/serial_link.h"
#include "tests/editor/recovery_copies.h"
#include "tests/editor/text_fixtures.h"
#include "tests/ide/modal_script.h"
#include "tests/ide/window_support.h"
#include "tests/loader/simulated_chip.h"
#include "windows/progress_form.h"
#include "windows/settings.h"
#include "windows/terminal_form.h"
#include "windows/terminal_view.h"

namespace {

namespace fs = std::filesystem;

// A KASM2 program, the object it compiles to, and a program with an undefined symbol at bytes
// 21..28 of its text.
constexpr const char* KasmSource =
    "DAT\r\n        ORG\r\nstart   DRVNOT  #56\r\n        WAITX   #100\r\n"
    "        JMP     #start\r\n";
// Three instructions of four bytes and 20 zero bytes make 32. The zeros are added as a std::string
// because a plain literal would end at the first of them.
const std::string KasmObject =
    "\x5F\x70\x64\xFD\x1F\xC8\x64\xFD\xF4\xFF\x9F\xFD" + std::string(20, '\0');
constexpr const char* BrokenSource = "DAT\r\n        JMP     #nowhere\r\n";
// A Brel2 program, for the builds that compile objects.
constexpr const char* BrelSource = "PUB main\r\n  repeat\r\n";

// The Run commands' hardware step: no chip answers, since every COM port is isolated.
constexpr const char* NoHardware = "Gorsal: No hardware found on COM1 through COM9. [OK]";

// Reads in binary, so CR LF stays visible to the checks. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are written before the next step looks at the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One byte a character, so the clipboard can be compared with the byte strings of the tests.
std::string ClipboardBytes() {
  return QGuiApplication::clipboard()->text().toLatin1().toStdString();
}

using editor_test::ModalScript;

// The answer holds the button by value and can outlive this call. The box must have that button,
// as button() gives null otherwise.
ModalScript::Answer Click(QMessageBox::StandardButton button) {
  return [button](QWidget& modal) { qobject_cast<QMessageBox*>(&modal)->button(button)->click(); };
}

ModalScript::Answer Choose(const fs::path& file) {
  return [file](QWidget& modal) {
    auto& dialog = *qobject_cast<QFileDialog*>(&modal);
    dialog.selectFile(QString::fromStdString(file.string()));
    // accept() is virtual, so the file dialog's own version still runs and takes over the selected
    // file.
    static_cast<QDialog&>(dialog).accept();  // public on QDialog
  };
}

// Lets queued paint, resize and other events run before a test looks at their effect.
void ProcessEvents() {
  QCoreApplication::processEvents();
}

class WindowTest : public testing::Test {
 protected:
  // The folder, environment, clipboard and settings path are all prepared before Start makes the
  // form, so that the form finds them in place.
  void SetUp() override {
    // An array and not a pointer to a literal, since mkdtemp writes the real name over the X
    // characters.
    char pattern[] = "/tmp/gorsal_window_XXXXXX";
    folder_ = mkdtemp(pattern);
    // With the test's folder current, the untitled file and relative names on the command line
    // refer to places inside it.
    fs::current_path(folder_);
    // No COM port has a device behind it, so the Run commands never reach real hardware.
    for (int port = 1; port <= 9; port++) {
      setenv(("GORSAL_COM" + std::to_string(port)).c_str(), "", 1);
    }
    // The clipboard belongs to the application and would carry text over from the test before.
    QGuiApplication::clipboard()->clear();
    // The settings and the recovery copies of the test's own.
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((folder_ / "config").string()));
    Start({});
  }

  void TearDown() override {
    editor::Text.Modified = false;
    form_.reset();
    // Leaves the folder before it is deleted, so the next test does not start in a directory that
    // is gone.
    fs::current_path("/");
    fs::remove_all(folder_);
  }

  // Stands for a new run of the program: the form is made again while the test's folder and
  // settings stay. Tests use it to see what is kept from one run to the next.
  void Start(const std::vector<std::string>& arguments) {
    editor::Text.Modified = false;
    // The old form has to go first. Assigning alone would build and show the new one while the old
    // one still lived, and both work on the same global editor state.
    form_.reset();
    form_ = editor_test::ShowEditorForm(arguments);
    // Looked up again, because the earlier progress window was destroyed with its form.
    progress_ = form_->findChild<TProgressForm*>();
  }

  // Gives null for a name that no action has.
  QAction* Item(const char* name) { return form_->findChild<QAction*>(name); }
  QWidget* Surface() { return form_->centralWidget(); }
  QString Status() { return form_->statusBar()->currentMessage(); }

  // Shortcuts need the window active. Without a window manager nothing activates it again
  // after a dialog has closed, so the test does.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Shortcuts go to the application's active window, which follows the platform's activation
    // only once its events are processed: a closed dialog's deactivation may still be queued.
    form_->activateWindow();
    // On a timeout only Key returns, with the failure recorded and no key sent; the calling test
    // continues.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form_.get(); }));
    QTest::keyClick(form_.get(), key, modifiers);
  }

  // The middle of a character cell, or a point in its left or right half.
  QPoint Cell(int column, int row, int offset = 0) {
    using namespace editor;
    // Follows the layout the display uses: text area, margin, then whole cells. With 8-pixel
    // cells, column 6 and offset 0 lie 48 + 4 pixels right of the margin; an offset of -2 or 2
    // picks the left or right half.
    return QPoint(
        View.TextArea.Left + View.MarginX + column * View.CharWidth + View.CharWidth / 2 + offset,
        View.TextArea.Top + View.MarginY + row * View.CharHeight + View.CharHeight / 2);
  }

  fs::path folder_;
  std::unique_ptr<TEditorForm> form_;
  // Owned by the form; the pointer is valid only as long as that form is.
  TProgressForm* progress_ = nullptr;
};

// The menus, each item with its caption, shortcut, hint and state at start.
TEST_F(WindowTest, MenusHoldTheirItemsInOrder) {
  // Bits, so that one State holds an item's four properties together. E | V | C reads as an
  // enabled, visible, checkable item that starts unchecked.
  enum : uint8_t { E = 1, V = 2, C = 4, K = 8 };  // enabled, visible, checkable, checked
  struct ItemCase {
    const char* Menu;
    const char* Name;
    const char* Caption;  // nullptr: a separator
    const char* Shortcut;
    const char* Hint;
    // The enabled bit is compared for visible items only, so an E on a hidden item is not tested.
    uint8_t State;
  };
  // The rows stand in menu order, top to bottom and menu by menu, because they are matched with
  // the real items by position. A new item needs its row at the same place.
  const std::vector<ItemCase> cases = {
      {"&File", "FileNewItem", "&New", "", "Create a new file", E | V},
      {"&File", "FileOpenItem", "&Open...", "Ctrl+O", "Open an existing file", E | V},
      {"&File", "FileSaveItem", "&Save", "Ctrl+S", "Save the current file", E | V},
      {"&File", "FileSaveAsItem", "Save &As...", "", "Save the current file under a new name",
       E | V},
      {"&File", "FileN1", nullptr, "", "", E | V},
      {"&File", "FileSelectTopItem", "Select &Top File...", "Ctrl+T", "", V},
      {"&File", "FileN2", nullptr, "", "", E | V},
      {"&File", "FileListKasmItem", "List Toggle - KAS&M", "Ctrl+M", "", E | V},
      {"&File", "FileListBrelItem", "&List Toggle - Brel", "Ctrl+L",
       "Toggle between source and list", V | C},
      {"&File", "FileDocItem", "&Documentation Toggle - Brel", "Ctrl+D",
       "Toggle between source and doc", V | C},
      {"&File", "FileN3", nullptr, "", "", E | V},
      {"&File", "FilePrintItem", "&Print...", "Ctrl+P", "Print the current file", E | V},
      {"&File", "FileN4", nullptr, "", "", E | V},
      {"&File", "FileRecentItem", "Recent &Files", "", "Open a file used lately", V},
      {"&File", "FileN5", nullptr, "", "", E | V},
      {"&File", "FileExitItem", "E&xit", "", "Exit this application", E | V},
      {"&Edit", "EditUndoItem", "&Undo", "Ctrl+Z", "Take back the last change of the text", V},
      {"&Edit", "EditRedoItem", "&Redo", "Ctrl+Shift+Z", "Make the change taken back again", V},
      {"&Edit", "EditUndoN", nullptr, "", "", E | V},
      {"&Edit", "EditCutItem", "Cu&t", "Ctrl+X",
       "Delete the selected text and copy it to the clipboard", E | V},
      {"&Edit", "EditCopyItem", "&Copy", "Ctrl+C", "Copy the selected text to the clipboard",
       E | V},
      {"&Edit", "EditPasteItem", "&Paste", "Ctrl+V",
       "Paste the clipboard's text at the cursor position", E | V},
      {"&Edit", "EditN1", nullptr, "", "", E | V},
      {"&Edit", "EditFindReplaceItem", "&Find/Replace...", "Ctrl+F",
       "Perform initial or global find/replace", E | V},
      {"&Edit", "EditFindItem", "Fin&d", "F3", "Perform subsequent find", E | V},
      {"&Edit", "EditReplaceItem", "&Replace", "F4", "Perform subsequent replace", E | V},
      {"&Edit", "EditN2", nullptr, "", "", E | V},
      {"&Edit", "EditBiggerItem", "Text &Bigger", "Ctrl+Up", "Increase the displayed text size",
       E | V},
      {"&Edit", "EditSmallerItem", "Text &Smaller", "Ctrl+Down", "Decrease the displayed text size",
       E | V},
      {"&View", "ViewColoursItem", "Syntax &Colours", "", "Colour the text by its syntax",
       E | V | C | K},
      {"&View", "ViewLineNumbersItem", "&Line Numbers", "", "Show line numbers left of the text",
       E | V | C},
      {"&View", "ViewN1", nullptr, "", "", E | V},
      {"&View", "ViewGoToLineItem", "&Go to Line...", "Ctrl+Shift+G", "Move the cursor to a line",
       E | V},
      {"&Run", "RunCompileItem", "Compile Current + View Info...", "F9", "", E | V},
      {"&Run", "RunCompileBrelInfoItem", "Compile Current + View Info (BREL)...", "Shift+F9", "",
       E | V},
      {"&Run", "RunCompileKasmLoaderItem", "Compile Current + Load KASM Loader", "F10", "", V},
      {"&Run", "RunCompileKasmAppItem", "Compile Current + Load KASM Application", "F11", "",
       E | V},
      {"&Run", "RunCompileBrelAppItem", "Compile Current + Load BREL Application", "F12", "", V},
      {"&Run", "RunCompileKasmSimItem", "Compile Current + Run KASM in Simulator", "Shift+F11", "",
       E | V},
      {"&Run", "RunCompileBrelSimItem", "Compile Current + Run BREL in Simulator", "Shift+F12", "",
       E | V},
      {"&Run", "RunN1", nullptr, "", "", E | V},
      {"&Run", "RunCompileTopItem", "&Compile Top + View Info...", "Ctrl+F9", "", V},
      {"&Run", "RunCompileTopRunItem", "Compile Top + Load RAM + &Run", "Ctrl+F10", "", V},
      {"&Run", "RunCompileTopProgramItem", "Compile Top + &Program EEPROM + Run", "Ctrl+F11", "",
       0},
      {"&Run", "RunCompileTopSuspendItem", "Compile Top + Program EEPROM + &Suspend", "Ctrl+F12",
       "", 0},
      {"&Run", "RunN2", nullptr, "", "", E | V},
      {"&Run", "RunAutoSaveItem", "&Automatically Save Current File Before Compiling", "Ctrl+B", "",
       E | V | C},
      {"&Run", "RunN3", nullptr, "", "", E | V},
      {"&Run", "RunGetHardwareItem", "&Get Hardware Version...", "Ctrl+G", "", E | V},
      {"&Run", "RunChangePortItem", "", "Ctrl+H", "", E | V},
      {"&Run", "RunTerminalItem", "Serial &Terminal...", "Ctrl+Shift+T", "", E | V},
      {"&Run", "RunN4", nullptr, "", "", E},
      {"&Run", "RunComposeRomItem", "Compose ROM", "", "", E},
      {"&Run", "RunDownloadRomItem", "Download ROM", "", "", E},
      {"&Run", "RunTextRomItem", "Generate Text ROM", "", "", E},
      {"&Run", "RunLakerRomItem", "Generate Laker ROM", "", "", E},
      {"&Run", "RunComposeInterpreterItem", "Compose Interpreter", "", "", E},
      {"&Run", "RunN5", nullptr, "", "", E | V},
      {"&Run", "RunFontFileItem", "Make 8x12 Font File", "", "", E},
      {"&Help", "HelpInfoItem", "&Info...", "Ctrl+I", "Show the copyright window", E | V},
  };
  // The items of all menus in one list, in the order in which the table has them.
  std::vector<const QAction*> actual;
  QStringList titles;
  for (QAction* top : form_->menuBar()->actions()) {
    titles << top->text();
    for (QAction* action : top->menu()->actions()) actual.push_back(action);
  }
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Run", "&Help"}));
  // Stops here when the counts differ, since the loop below indexes both lists with the same i.
  ASSERT_EQ(actual.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const ItemCase& c = cases[i];
    const QAction& action = *actual[i];
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(action.objectName().toStdString(), c.Name);
    // An item is expected to be the child of the menu it stands in, so its parent gives the menu's
    // title.
    EXPECT_EQ(qobject_cast<QMenu*>(action.parent())->title().toStdString(), c.Menu);
    EXPECT_EQ(action.isSeparator(), c.Caption == nullptr);
    // A separator has no caption to compare; its null pointer must not reach the string
    // comparison.
    if (c.Caption != nullptr) {
      EXPECT_EQ(action.text().toStdString(), c.Caption);
    }
    // An empty shortcut string makes an empty key sequence, so items without a shortcut are
    // checked as well.
    EXPECT_EQ(action.shortcut(), QKeySequence(c.Shortcut));
    EXPECT_EQ(action.statusTip().toStdString(), c.Hint);
    // Qt reports hidden items as disabled; their state shows in their shortcuts.
    if (c.State & V) {
      EXPECT_EQ(action.isEnabled(), (c.State & E) != 0);
    }
    EXPECT_EQ(action.isVisible(), (c.State & V) != 0);
    EXPECT_EQ(action.isCheckable(), (c.State & C) != 0);
    EXPECT_EQ(action.isChecked(), (c.State & K) != 0);
  }
}

// The port item has an empty caption at start, as the menu table shows; it gets its text when the
// menu opens.
TEST_F(WindowTest, OpeningTheRunMenuNamesThePort) {
  QMenu* run = form_->findChild<QMenu*>("RunMenu");
  // popup() returns at once, unlike exec(), so the menu can be hidden again on the next line.
  run->popup(QPoint(0, 0));
  run->hide();
  EXPECT_EQ(Item("RunChangePortItem")->text(), "C&hange from Port COM1");
}

// "-rom" alone shows the ROM items; one existing file is the top file and the file shown.
TEST_F(WindowTest, CommandLineSetsTheCaptionAndItems) {
  // Written under the name the cases use, in the current directory, since only an existing file
  // can become the top file.
  WriteFile(folder_ / "top.brel2", KasmSource);
  struct StartCase {
    std::vector<std::string> Arguments;
    std::string Caption;
    bool RomItems;
  };
  // The switch counts only in lower case and only as the sole argument: "-ROM" changes nothing,
  // and with "-rom" in front the existing top.brel2 is not taken as top file either.
  const std::vector<StartCase> cases = {
      {{}, "Gorsal - <NoTopFile> Untitled.brel2", false},
      {{"-rom"}, "Gorsal - <NoTopFile> Untitled.brel2", true},
      {{"-ROM"}, "Gorsal - <NoTopFile> Untitled.brel2", false},
      {{"top.brel2"}, "Gorsal - <top.brel2> top.brel2", false},
      {{"-rom", "top.brel2"}, "Gorsal - <NoTopFile> Untitled.brel2", false},
  };
  const char* romItems[] = {"RunN4",           "RunComposeRomItem",         "RunTextRomItem",
                            "RunLakerRomItem", "RunComposeInterpreterItem", "RunFontFileItem"};
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.Caption + (c.Arguments.empty() ? "" : " from " + c.Arguments[0]));
    Start(c.Arguments);
    EXPECT_EQ(form_->windowTitle().toStdString(), c.Caption);
    for (const char* name : romItems) {
      EXPECT_EQ(Item(name)->isVisible(), c.RomItems) << name;
      EXPECT_EQ(Item(name)->isEnabled(), c.RomItems) << name;
    }
    // This item stays hidden even with "-rom", which is why it is missing from romItems.
    EXPECT_FALSE(Item("RunDownloadRomItem")->isVisible());
  }
}

// Keys of the key map go to the editor as keys, typed characters as Latin-1 bytes; everything
// else does nothing, not even ending a selection.
TEST_F(WindowTest, KeysReachTheEditor) {
  // One key press of a case. With Text set, the event carries that text and goes straight to the
  // form; otherwise the press goes through Key and can trigger a shortcut.
  struct Stroke {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;  // typed as one key event when not nullptr
  };
  // Selects one character to the left. It leaves the cursor at the left end of the selection, so
  // "abc|" becomes "ab|c^".
  const Stroke shiftLeft{Qt::Key_Left, Qt::ShiftModifier, nullptr};
  // Start and Expected mark the cursor with | and the other end of a selection with ^. The
  // clipboard is checked in every case, also where it must stay as it was.
  struct KeyCase {
    const char* Name;
    std::string Start;
    std::string Clipboard;
    std::vector<Stroke> Strokes;
    std::string Expected;
    std::string ExpectedClipboard;
  };
  // Text in the editor has \r line ends, the clipboard CR LF. In the Latin-1 case the first typed
  // character arrives as the single byte E9 and the second, having no such byte, is dropped. The
  // literal before "b" is split because \x0A followed by b would be read as one longer escape.
  const std::vector<KeyCase> cases = {
      {"letters, Tab and Enter are typed",
       "|",
       "",
       {{Qt::Key_A, {}, nullptr},
        {Qt::Key_B, {}, nullptr},
        {Qt::Key_Tab, {}, nullptr},
        {Qt::Key_C, {}, nullptr},
        {Qt::Key_Return, {}, nullptr}},
       "ab\tc\r|",
       ""},
      {"Latin-1 characters are typed as their bytes, others are left out",
       "|",
       "",
       {{Qt::Key_unknown, {}, "\xC3\xA9\xE2\x82\xAC"}},
       "\xE9|",
       ""},
      {"Ctrl and Alt with a letter type nothing",
       "|",
       "",
       {{Qt::Key_Q, Qt::ControlModifier, nullptr}, {Qt::Key_Q, Qt::AltModifier, nullptr}},
       "|",
       ""},
      {"Shift+Delete deletes the selection without copying it",
       "abc|",
       "clip",
       {shiftLeft, shiftLeft, {Qt::Key_Delete, Qt::ShiftModifier, nullptr}},
       "a|",
       "clip"},
      {"Shift+Delete without a selection deletes to the line end",
       "a|bc\rd",
       "clip",
       {{Qt::Key_Delete, Qt::ShiftModifier, nullptr}},
       "a|\rd",
       "clip"},
      {"keys outside the key map leave text, selection and clipboard alone",
       "abc|",
       "clip",
       {shiftLeft,
        {Qt::Key_Shift, Qt::ShiftModifier, nullptr},
        {Qt::Key_Control, Qt::ControlModifier, nullptr},
        {Qt::Key_Insert, {}, nullptr},
        {Qt::Key_Insert, Qt::ShiftModifier, nullptr},
        {Qt::Key_Insert, Qt::ControlModifier, nullptr},
        {Qt::Key_Escape, {}, nullptr}},
       "ab|c^",
       "clip"},
      {"Copy keeps the selection and writes CR LF",
       "a\rb|",
       "",
       {{Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, nullptr},
        {Qt::Key_C, Qt::ControlModifier, nullptr}},
       "|a\rb^",
       "a\x0D\x0A"
       "b"},
      {"Cut removes the selection onto the clipboard",
       "abc|",
       "",
       {shiftLeft, shiftLeft, {Qt::Key_X, Qt::ControlModifier, nullptr}},
       "a|",
       "bc"},
      {"Paste replaces the selection, CR LF and LF becoming CR",
       "ab|",
       "x\x0D\x0Ay\x0Az",
       {shiftLeft, {Qt::Key_V, Qt::ControlModifier, nullptr}},
       "ax\ry\rz|",
       "x\x0D\x0Ay\x0Az"},
      {"Text Bigger and Smaller keep the selection",
       "abc|",
       "",
       {shiftLeft,
        {Qt::Key_Up, Qt::ControlModifier, nullptr},
        {Qt::Key_Down, Qt::ControlModifier, nullptr}},
       "ab|c^",
       ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set before the strokes in each case, so that what an earlier Copy or Cut left there does not
    // count.
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.Clipboard));
    editor_test::SetEditorState(c.Start);
    for (const Stroke& stroke : c.Strokes) {
      if (stroke.Text != nullptr) {
        // Sent directly because keyClick works out the text from the key, and these characters
        // have no key of their own.
        QTest::sendKeyEvent(QTest::Click, form_.get(), stroke.Key, QString::fromUtf8(stroke.Text),
                            stroke.Modifiers);
      } else {
        Key(stroke.Key, stroke.Modifiers);
      }
    }
    EXPECT_EQ(editor_test::EditorState(), c.Expected);
    EXPECT_EQ(ClipboardBytes(), c.ExpectedClipboard);
  }
  // The last case went one size up and one down, so the font has to be back at its default.
  EXPECT_EQ(editor::View.EditorFontSize, editor::DefaultEditorFontSize);
}

// Presses are classified by the window's own clock: two quick clicks are a double click, three
// a triple click.
TEST_F(WindowTest, MouseSelects) {
  // Inside this test the enumerator Click hides the helper function of the same name.
  enum Gesture { Click, RightClick, DoubleClick, TripleClick, Drag };
  struct MouseCase {
    const char* Name;
    // The word enum is needed because the member has the same name as its type.
    enum Gesture Gesture;
    int Column;
    int Row;
    int Offset;  // from the middle of the cell
    std::string Expected;
  };
  // Far enough from the middle to be clearly in one half of a cell: 2 pixels for a cell of 8.
  const int quarter = editor::View.CharWidth / 4;
  // Column 6 of "alpha beta" is the b, so its left half puts the cursor at 6 and its right half at
  // 7. Row 5 does not exist and is taken as the last row, with the column kept. The triple click
  // includes the line end, so its cursor stands at the start of the next line.
  const std::vector<MouseCase> cases = {
      {"a click in a character's left half goes before it", Click, 6, 0, -quarter,
       "alpha |beta\rgamma"},
      {"a click in its right half goes after it", Click, 6, 0, quarter, "alpha b|eta\rgamma"},
      {"a click below the text lands on the last line", Click, 2, 5, -quarter,
       "alpha beta\rga|mma"},
      {"the right button places nothing", RightClick, 3, 1, 0, "|alpha beta\rgamma"},
      {"a double click selects the word", DoubleClick, 7, 0, 0, "alpha ^beta|\rgamma"},
      {"a triple click selects the line with its end", TripleClick, 7, 0, 0, "^alpha beta\r|gamma"},
      {"a drag selects from the press to the pointer", Drag, 3, 1, -quarter, "^alpha beta\rgam|ma"},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor_test::SetEditorState("|alpha beta\rgamma");
    const QPoint at = Cell(c.Column, c.Row, c.Offset);
    switch (c.Gesture) {
      case Click:
        QTest::mouseClick(Surface(), Qt::LeftButton, {}, at);
        break;
      case RightClick:
        QTest::mouseClick(Surface(), Qt::RightButton, {}, at);
        break;
      case DoubleClick:
        QTest::mouseClick(Surface(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Surface(), Qt::LeftButton, {}, at);
        // In Qt's event order the double-click event takes the place of the second press, so the
        // release that ends it is still owed.
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, at);
        break;
      case TripleClick:
        // Three plain clicks without a double-click event: the count comes from the time between
        // the presses.
        for (int i = 0; i < 3; ++i) QTest::mouseClick(Surface(), Qt::LeftButton, {}, at);
        break;
      case Drag:
        // Pressed in the left half of the first cell, so the selection starts at position 0.
        QTest::mousePress(Surface(), Qt::LeftButton, {}, Cell(0, 0, -quarter));
        QTest::mouseMove(Surface(), at);
        QTest::mouseRelease(Surface(), Qt::LeftButton, {}, at);
        break;
    }
    EXPECT_EQ(editor_test::EditorState(), c.Expected);
    editor::ResetClickTimes();  // the next case's first click is a single click again
  }
}

// The cursor timer always runs; the select timer only while a drag has left the text.
TEST_F(WindowTest, TimersRunWhenTheyShould) {
  auto* cursorTimer = form_->findChild<QTimer*>("CursorTimer");
  auto* selectTimer = form_->findChild<QTimer*>("SelectTimer");
  EXPECT_EQ(cursorTimer->interval(), 125);
  EXPECT_TRUE(cursorTimer->isActive());
  EXPECT_EQ(selectTimer->interval(), 100);
  EXPECT_FALSE(selectTimer->isActive());

  editor_test::SetEditorState("|a\rb\rc");
  // The drag starts inside the text, in the third row, and does not start the select timer by
  // itself; moving above the surface does.
  QTest::mousePress(Surface(), Qt::LeftButton, {}, Cell(0, 2));
  // A negative y lies above the surface, three rows beyond its top edge.
  QTest::mouseMove(Surface(), QPoint(Cell(0, 0).x(), -3 * editor::View.CharHeight));
  EXPECT_TRUE(selectTimer->isActive());
  // Letting go ends the drag and has to stop the timer, or the selection would go on growing
  // without a button held.
  QTest::mouseRelease(Surface(), Qt::LeftButton, {}, Cell(0, 0));
  EXPECT_FALSE(selectTimer->isActive());
}

TEST_F(WindowTest, WheelMovesTheCursorVertically) {
  std::string text;
  // Each line is 5 bytes long with its end, so line n starts at position 5 * n.
  for (int line = 0; line < 60; ++line) text += "line\r";
  // One notch moves by an eighth of the visible rows plus one, so at least one line even in a very
  // low window: 40 rows give 6 lines.
  const int32_t step = editor::View.VisibleRows / 8 + 1;
  struct WheelCase {
    const char* Name;
    QPoint Delta;
    int32_t Lines;  // the cursor's move
  };
  const std::vector<WheelCase> cases = {
      {"towards the user moves down", QPoint(0, -120), step},
      {"away from the user moves up", QPoint(0, 120), -step},
      {"sideways does nothing", QPoint(120, 0), 0},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    editor_test::SetEditorState(text);
    editor::Text.CursorPos = 30 * 5;
    // 120 is one notch of a common wheel, passed as the angle. The pixel distance is left empty,
    // so the window has to work from the angle.
    QWheelEvent wheel(Cell(0, 0), Surface()->mapToGlobal(Cell(0, 0)), QPoint(), c.Delta,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(), &wheel);
    EXPECT_EQ(editor::Text.CursorPos, (30 + c.Lines) * 5);
  }
}

// What the display draws lands in the window's image, which the window shows as it is.
TEST_F(WindowTest, DisplayDrawsIntoTheWindowsImage) {
  using namespace editor;
  // The sizes of this test rest on the font. With another cell width the checks below could fail
  // for a reason that has nothing to do with drawing.
  EXPECT_EQ(View.CharWidth, 8) << "the editor font should be a fixed-pitch face with 8-pixel cells";
  const QColor base = form_->palette().color(QPalette::Base);
  const QColor highlight = form_->palette().color(QPalette::Highlight);
  // Counts the pixels of one cell in the first row that have exactly the given colour. The image
  // is fetched anew on each call because resizing the window changes it.
  auto cellPixels = [&](int column, const QColor& color) {
    const QImage& image = form_->Image();
    int count = 0;
    for (int y = 0; y < View.CharHeight; ++y) {
      for (int x = 0; x < View.CharWidth; ++x) {
        const int left = View.TextArea.Left + View.MarginX + column * View.CharWidth;
        if (image.pixel(left + x, View.TextArea.Top + View.MarginY + y) == color.rgb()) ++count;
      }
    }
    return count;
  };
  // The number of pixels in a cell: a count equal to it means the cell holds that colour and
  // nothing else.
  const int cell = View.CharWidth * View.CharHeight;

  // The cursor stands at column 2, behind both letters, so column 4 is free of text and cursor and
  // serves as the empty cell.
  editor_test::SetEditorState("XX|");
  EXPECT_LT(cellPixels(0, base), cell) << "the X is drawn";
  EXPECT_EQ(cellPixels(1, highlight), 0);
  EXPECT_EQ(cellPixels(4, base), cell) << "an empty cell is background";
  // The cursor bar covers the last pixel column before its position: with 8-pixel cells, x = 2 * 8
  // - 1 = 15. The lowest pixel of the row is taken, below the X of that cell.
  const QPoint bar(View.TextArea.Left + View.MarginX + 2 * View.CharWidth - 1,
                   View.TextArea.Top + View.MarginY + View.CharHeight - 1);
  // The bar is drawn by inverting what lies under it. The mask flips red, green and blue and
  // leaves the alpha byte alone.
  EXPECT_EQ(form_->Image().pixel(bar), base.rgb() ^ 0xFFFFFF) << "the cursor bar";
  // The ticks are made by hand, which saves waiting four intervals of 125 ms for the bar to go
  // off.
  for (int tick = 0; tick < 4; ++tick) CursorTimerTick();
  EXPECT_EQ(form_->Image().pixel(bar), base.rgb()) << "the bar blinks off";

  Key(Qt::Key_Home, Qt::ShiftModifier);
  // A third of the cell is enough, as the letter covers part of the highlight.
  EXPECT_GT(cellPixels(1, highlight), cell / 3) << "the selection is highlighted";
  EXPECT_EQ(cellPixels(4, base), cell);

  ProcessEvents();
  // Converted to the image's format first, because images of different formats do not compare
  // equal by their pixels alone.
  EXPECT_EQ(Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32), form_->Image());

  const int32_t columns = View.VisibleColumns;
  // Ten cells wider, so exactly ten more columns have to fit whatever the width was before.
  form_->resize(form_->width() + 10 * View.CharWidth, form_->height());
  ProcessEvents();
  EXPECT_EQ(form_->Image().size(), Surface()->size());
  EXPECT_EQ(View.VisibleColumns, columns + 10);
  // The resized image has to show the selected text again without a key having been pressed.
  EXPECT_GT(cellPixels(1, highlight), cell / 3) << "the text is drawn again";

  const int32_t height = View.CharHeight;
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(View.EditorFontSize, DefaultEditorFontSize + 1);
  EXPECT_GT(View.CharHeight, height);
}

// Ctrl+M compiles the file shown and shows its listing, with the Run menu off; Ctrl+M again
// returns to the source as it was.
TEST_F(WindowTest, KasmListingToggle) {
  const fs::path source = folder_ / "prog.brel2";
  WriteFile(source, KasmSource);
  Start({source.string()});
  // Away from the start, so that coming back from the listing shows whether the cursor's place was
  // kept.
  editor::Text.CursorPos = 9;
  const std::string sourceState = editor_test::EditorState();
  // Has no answers and is there to prove, at the end, that the toggle opened no message box.
  ModalScript none;

  Key(Qt::Key_M, Qt::ControlModifier);
  // The toggle writes an object file beside the source while compiling.
  EXPECT_EQ(ReadFile(folder_ / "prog.obj"), KasmObject);
  EXPECT_EQ(form_->windowTitle(), "Gorsal - <prog.brel2> prog.lst");
  EXPECT_EQ(Status(), "List Mode - Type Ctrl+M to return to source");
  EXPECT_EQ(Surface()->statusTip(), Status());
  EXPECT_TRUE(editor::Files.ExtFileMode);
  // The checked item is the Brel list item, although the listing came from Ctrl+M: it shows that a
  // listing is on.
  EXPECT_TRUE(Item("FileListBrelItem")->isChecked());
  EXPECT_FALSE(form_->findChild<QMenu*>("RunMenu")->isEnabled());
  // The progress window is hidden again but keeps its last caption and status, which tells that it
  // was used for this file.
  EXPECT_FALSE(progress_->isVisible());
  EXPECT_EQ(progress_->windowTitle(), "Compiler");
  EXPECT_EQ(progress_->Status(), "PROG.BREL2");

  // With the object gone, its coming back would reveal that one of the two Run keys had compiled
  // after all.
  fs::remove(folder_ / "prog.obj");
  Key(Qt::Key_F11);
  Key(Qt::Key_F10, Qt::ControlModifier);
  EXPECT_FALSE(fs::exists(folder_ / "prog.obj")) << "the Run menu is off in a view mode";

  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(form_->windowTitle(), "Gorsal - <prog.brel2> prog.brel2");
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(Item("FileListBrelItem")->isChecked());
  EXPECT_TRUE(form_->findChild<QMenu*>("RunMenu")->isEnabled());
  // Compares text and cursor together with the state from before the listing.
  EXPECT_EQ(editor_test::EditorState(), sourceState);
  EXPECT_TRUE(none.Seen().empty());
}

TEST_F(WindowTest, CompileErrorIsShownAndSelected) {
  const fs::path source = folder_ / "bad.brel2";
  WriteFile(source, BrokenSource);
  Start({source.string()});
  // Taken while the box is still open, so the error has to be selected before the message appears
  // and not after it.
  std::string selected;
  ModalScript script({[&](QWidget& box) {
    selected = editor_test::EditorState();
    Click(QMessageBox::Ok)(box);
  }});

  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(script.Seen(), std::vector<std::string>({"Error: Undefined symbol. [OK]"}));
  // Lines end in a single \r here: 4 bytes for DAT and its end, 8 spaces, JMP, 5 spaces and # make
  // 21, where the unknown name starts; it is 7 long and ends at 28.
  EXPECT_EQ(selected, "DAT\r        JMP     #^nowhere|\r");
  EXPECT_EQ(Status(), "ERROR: Undefined symbol.");
  EXPECT_FALSE(editor::Files.ExtFileMode);
  EXPECT_FALSE(progress_->isVisible());
  // A failed compile leaves no object file behind.
  EXPECT_FALSE(fs::exists(folder_ / "bad.obj"));
}

// The Run commands compile, after offering to save, then compose and load; the Compile Top items
// work through their shortcuts with a top file.
TEST_F(WindowTest, RunCommandsCompile) {
  const fs::path source = folder_ / "prog.brel2";
  // The prompt names the file by its full path. The text in brackets lists the box's buttons.
  const std::string confirm = "Confirm: Save changes to " + source.string() + "? [Yes No Cancel]";
  // Ctrl+End and a space append one byte to the source, so this is what the file holds once the
  // edit is saved.
  const std::string edited = std::string(KasmSource) + " ";
  struct RunCase {
    const char* Name;
    const char* Source;
    bool TopFile;
    bool AutoSave;
    bool Edit;  // a space typed at the end
    QKeyCombination Key;
    // Each expected box together with the button pressed in it, in the order they appear. An empty
    // list means that the key must open nothing.
    std::vector<std::pair<std::string, QMessageBox::StandardButton>> Boxes;
    bool Compiled;
    // The bytes of the source file afterwards, which shows whether the edit was written.
    std::string Saved;
  };
  // No goes on with the file on disk, so the object appears and the source stays unedited; Cancel
  // stops before compiling. The cases that compile still end in the hardware message, because
  // compiling comes before the search for a chip.
  const std::vector<RunCase> cases = {
      {"F11 compiles the file shown",
       KasmSource,
       false,
       false,
       false,
       Qt::Key_F11,
       {{NoHardware, QMessageBox::Ok}},
       true,
       KasmSource},
      {"an edit is offered for saving; No compiles the file on disk",
       KasmSource,
       false,
       false,
       true,
       Qt::Key_F11,
       {{confirm, QMessageBox::No}, {NoHardware, QMessageBox::Ok}},
       true,
       KasmSource},
      {"Cancel in the save prompt compiles nothing",
       KasmSource,
       false,
       false,
       true,
       Qt::Key_F11,
       {{confirm, QMessageBox::Cancel}},
       false,
       KasmSource},
      {"with auto-save the edit is saved without asking",
       KasmSource,
       false,
       true,
       true,
       Qt::Key_F11,
       {{NoHardware, QMessageBox::Ok}},
       true,
       edited},
      {"F10 is off at start", KasmSource, false, false, false, Qt::Key_F10, {}, false, KasmSource},
      {"Ctrl+F10 builds the top file's tree and loads it",
       BrelSource,
       true,
       false,
       false,
       Qt::ControlModifier | Qt::Key_F10,
       {{NoHardware, QMessageBox::Ok}},
       true,
       BrelSource},
      {"Ctrl+F10 does nothing without a top file",
       BrelSource,
       false,
       false,
       false,
       Qt::ControlModifier | Qt::Key_F10,
       {},
       false,
       BrelSource},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(source, c.Source);
    // An object left by the case before would look like a successful compile.
    fs::remove(folder_ / "prog.obj");
    // A file given as argument becomes the top file as well as the one shown. LoadEditorFile below
    // only shows it and leaves the top file unset.
    Start(c.TopFile ? std::vector<std::string>{source.string()} : std::vector<std::string>{});
    if (!c.TopFile) editor::LoadEditorFile(source.string());
    // The item is a toggle that is off at start, so one press turns it on.
    if (c.AutoSave) Key(Qt::Key_B, Qt::ControlModifier);
    if (c.Edit) {
      Key(Qt::Key_End, Qt::ControlModifier);
      Key(Qt::Key_Space);
    }
    std::vector<ModalScript::Answer> answers;
    std::vector<std::string> expected;
    // Splits the pairs into what the script presses and what it should have seen, keeping both in
    // step.
    for (const auto& [text, button] : c.Boxes) {
      expected.push_back(text);
      answers.push_back(Click(button));
    }
    ModalScript script(answers);
    // Key takes the key and its modifiers apart, so the combination is divided here.
    Key(c.Key.key(), c.Key.keyboardModifiers());
    EXPECT_EQ(script.Seen(), expected);
    EXPECT_EQ(fs::exists(folder_ / "prog.obj"), c.Compiled);
    EXPECT_EQ(ReadFile(source), c.Saved);
  }
}

// F9 shows the object info of the file shown as a KASM2 program, Shift+F9 as a Brel2 object,
// Ctrl+F9 of the top file; any key closes the window.
TEST_F(WindowTest, ViewInfoKeysShowTheCompiledObject) {
  const fs::path source = folder_ / "prog.brel2";
  const char* BrelWithVariables = "VAR\r\n  long v[5]\r\nPUB main\r\n  repeat\r\n";
  struct InfoCase {
    const char* Name;
    const char* Source;
    bool TopFile;
    QKeyCombination Key;
    // Stays empty for the case in which no window may open.
    std::vector<std::string> Labels;  // title, program, variable and free size; empty: none
  };
  // In each row with a window the three sizes add up to 8,188 longs: 8 + 0 + 8,180 for the KASM2
  // program, 8 + 8 + 8,172 for the Brel2 objects. The two Brel2 rows are equal because the same
  // source is reached by different keys.
  const std::vector<InfoCase> cases = {
      {"F9: the KASM2 program's 32 bytes",
       KasmSource,
       false,
       Qt::Key_F9,
       {"PROG.BIN", "    8 Longs", "    0 Longs", "8,180 Longs"}},
      {"Shift+F9: the Brel2 object's header",
       BrelWithVariables,
       false,
       Qt::ShiftModifier | Qt::Key_F9,
       {"PROG.BIN", "    8 Longs", "    8 Longs", "8,172 Longs"}},
      {"Ctrl+F9: the top file's object",
       BrelWithVariables,
       true,
       Qt::ControlModifier | Qt::Key_F9,
       {"PROG.BIN", "    8 Longs", "    8 Longs", "8,172 Longs"}},
      {"Ctrl+F9 does nothing without a top file",
       BrelSource,
       false,
       Qt::ControlModifier | Qt::Key_F9,
       {}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(source, c.Source);
    Start(c.TopFile ? std::vector<std::string>{source.string()} : std::vector<std::string>{});
    if (!c.TopFile) editor::LoadEditorFile(source.string());
    // Made afresh for each case, so labels from the case before cannot stand in for a window that
    // did not open.
    std::vector<std::string> labels;
    ModalScript script({[&labels](QWidget& modal) {
      labels.push_back(modal.windowTitle().toStdString());
      for (const char* name : {"ProgramLabel", "VariableLabel", "StackLabel"}) {
        labels.push_back(modal.findChild<QLabel*>(name)->text().toStdString());
      }
      // Escape stands for the key that closes the window. It comes last, after the labels are
      // read.
      QTest::keyClick(&modal, Qt::Key_Escape);
    }});
    Key(c.Key.key(), c.Key.keyboardModifiers());
    EXPECT_EQ(labels, c.Labels);
  }
}

// Help Info shows the folders a build would search; Change Port picks the loader's port with its
// keys.
TEST_F(WindowTest, InfoAndChangePortOpenTheirWindows) {
  std::vector<std::string> labels;
  {
    ModalScript about({[&](QWidget& modal) {
      // Takes the texts of all labels without naming them, so the checks below look for each
      // folder anywhere in the list.
      for (QLabel* label : modal.findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
      qobject_cast<QDialog*>(&modal)->accept();
    }});
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(about.Seen(), std::vector<std::string>{"About"});
  }
  const std::string library = QCoreApplication::applicationDirPath().toStdString() + "/";
  for (const std::string& folder : {std::string("<none>"), folder_.string() + "/", library}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), folder), labels.end()) << folder;
  }

  // Starts from a known port, so that two presses of Up must end at 3 and Return takes that
  // choice.
  loader::Link.ComPort = 1;
  ModalScript port({[](QWidget& modal) {
    QTest::keyClick(&modal, Qt::Key_Up);
    QTest::keyClick(&modal, Qt::Key_Up);
    QTest::keyClick(&modal, Qt::Key_Return);
  }});
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(port.Seen(), std::vector<std::string>{"COM Port"});
  EXPECT_EQ(loader::Link.ComPort, 3);
  // The link is global and outlives the form, so the port is put back for the tests that follow.
  loader::Link.ComPort = 1;
}

// Ctrl+Shift+T opens the terminal on the current port; the hardware search has the port to itself
// while it runs, and the terminal takes it again afterwards.
TEST_F(WindowTest, TerminalGivesThePortUpForTheHardwareSearch) {
  // Declared before the chip, so it is destroyed after it and the ports stay isolated for as long
  // as the chip is attached.
  const loader::testing::IsolatedComPorts ports;
  loader::testing::SimulatedChip chip;
  chip.ReplyVersion('F');
  // Attached before the terminal opens, so there is a device on COM1 to connect to.
  chip.Attach(1);
  Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  auto* terminal = form_->findChild<TTerminalForm*>();
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->windowTitle(), "Terminal - COM1");
  // The connection is waited for because it need not stand at the moment the window opens.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terminal->Status() == "connected"; }));

  // Read while the result box is open: the terminal is still disconnected then and names the
  // loader as the port's user.
  std::string during;
  ModalScript box({[&](QWidget& modal) {
    during = (terminal->Status() + ": " + terminal->Detail()).toStdString();
    Click(QMessageBox::Ok)(modal);
  }});
  Key(Qt::Key_G, Qt::ControlModifier);
  // The next line reads the first entry, so there has to be one.
  ASSERT_EQ(box.Seen().size(), 1u);
  // Only the start of the message is searched for, as more text may follow the port.
  EXPECT_NE(box.Seen()[0].find("Hardware found on COM1."), std::string::npos) << box.Seen()[0];
  EXPECT_EQ(during, "disconnected: COM1 is in use by the loader.");
  // Checked without waiting: the terminal has the port back by the time the command returns.
  EXPECT_EQ(terminal->Status(), "connected");
  // Data arriving from the chip proves that the port really is open again, which the status text
  // alone would not.
  chip.Send("after");
  EXPECT_TRUE(QTest::qWaitFor([&] { return terminal->View().Received() == "after"; }));
  terminal->close();
}

// The open and save dialogs, the overwrite question and what they leave behind.
TEST_F(WindowTest, FileDialogs) {
  QString title;
  QStringList filters;
  QString suffix;
  QFileDialog::FileMode mode{};
  // Starts as the opposite of what is expected, so the check fails if the dialog was never
  // recorded.
  bool confirmsOverwrite = true;
  QString folder;
  QStringList proposed;
  // Copies the dialog's settings out while it is open, since they cannot be asked for once it has
  // gone. It is used for both the open and the save dialog.
  auto record = [&](QWidget& modal) {
    auto& dialog = *qobject_cast<QFileDialog*>(&modal);
    title = dialog.windowTitle();
    filters = dialog.nameFilters();
    suffix = dialog.defaultSuffix();
    mode = dialog.fileMode();
    confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    folder = dialog.directory().absolutePath();
    proposed = dialog.selectedFiles();
  };
  const QString here = QString::fromStdString(folder_.string());

  {
    ModalScript script({[&](QWidget& modal) {
      record(modal);
      // Cancelled, because only the dialog's settings matter here and the text is to stay
      // untitled.
      qobject_cast<QDialog*>(&modal)->reject();
    }});
    Key(Qt::Key_O, Qt::ControlModifier);
  }
  EXPECT_EQ(title, "Open File");
  EXPECT_EQ(filters, QStringList({"Source Files (*.brel2)", "Documentation Files (*.TXT)",
                                  "All Files (*)"}));
  EXPECT_EQ(suffix, "brel2");
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(folder, here);

  const fs::path saved = folder_ / "a.brel2";
  // Gives the untitled file something to save: one letter and a line end.
  Key(Qt::Key_A);
  Key(Qt::Key_Return);
  {
    ModalScript script({[&](QWidget& modal) {
      record(modal);
      Choose(saved)(modal);
    }});
    // The text has no file name yet, so Save opens the dialog in the way Save As would.
    Key(Qt::Key_S, Qt::ControlModifier);
  }
  EXPECT_EQ(title, "Save File");
  EXPECT_EQ(filters, QStringList({"Source Files (*.brel2)", "Documentation Files (*.DOC)",
                                  "All Files (*)"}));
  EXPECT_EQ(suffix, "brel2");
  // The dialog leaves out its own overwrite question because the program asks one itself, as the
  // second save below shows; otherwise the user would be asked twice.
  EXPECT_FALSE(confirmsOverwrite);
  EXPECT_EQ(proposed, QStringList({here + "/Untitled.brel2"}));
  // The single \r of the editor is written as CR LF.
  EXPECT_EQ(ReadFile(saved), "a\x0D\x0A");
  EXPECT_EQ(form_->windowTitle(), "Gorsal - <NoTopFile> a.brel2");

  // Makes the text differ from the file, so an overwrite in spite of the No would show in its
  // bytes.
  Key(Qt::Key_B);
  {
    ModalScript script({Choose(saved), Click(QMessageBox::No)});
    // Save As has no shortcut, so its action is triggered directly.
    Item("FileSaveAsItem")->trigger();
    EXPECT_EQ(script.Seen(),
              std::vector<std::string>({"Save File", "Confirm: OK to overwrite " + saved.string() +
                                                         " [Yes No Cancel]"}));
  }
  EXPECT_EQ(ReadFile(saved), "a\x0D\x0A");
}

// Closing asks to save unsaved edits; Cancel keeps the window open.
TEST_F(WindowTest, CloseAsksToSave) {
  const fs::path untitled = folder_ / "Untitled.brel2";
  struct CloseCase {
    QMessageBox::StandardButton Answer;
    bool Open;
    bool Saved;
  };
  // Open and Saved are never both true: Cancel keeps the window without writing, No closes without
  // writing, and Yes writes the file and then closes.
  const std::vector<CloseCase> cases = {
      {QMessageBox::Cancel, true, false},
      {QMessageBox::No, false, false},
      {QMessageBox::Yes, false, true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    // A file saved by another case would make fs::exists true for the wrong reason.
    fs::remove(untitled);
    Start({});
    Key(Qt::Key_Z);
    ModalScript script({Click(c.Answer)});
    // A closed form is hidden but not destroyed, as the fixture owns it, so it can still be asked
    // whether it is visible.
    form_->close();
    EXPECT_EQ(script.Seen(), std::vector<std::string>({"Confirm: Save changes to " +
                                                       untitled.string() + "? [Yes No Cancel]"}));
    EXPECT_EQ(form_->isVisible(), c.Open);
    EXPECT_EQ(fs::exists(untitled), c.Saved);
  }
}

// A dropped file is loaded in place of the text; anything but a local file is refused.
TEST_F(WindowTest, DroppedFileIsLoaded) {
  const fs::path dropped = folder_ / "dropped.brel2";
  WriteFile(dropped, "drop\r\nme");
  struct DropCase {
    QUrl Url;
    bool Accepted;
    std::string State;
  };
  // The web address ends in the same file name, so the refusal depends on where the file lies and
  // not on its extension.
  const std::vector<DropCase> cases = {
      {QUrl("http://example.com/dropped.brel2"), false, "|typed"},
      {QUrl::fromLocalFile(QString::fromStdString(dropped.string())), true, "|drop\rme"},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.Url.toString().toStdString());
    editor_test::SetEditorState("|typed");
    QMimeData data;
    data.setUrls({c.Url});
    const QPoint at = form_->rect().center();
    // A drop begins with an enter event, and the window's answer to it decides whether a drop may
    // follow.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.Accepted);
    // Qt sends no drop to a window that refused the enter event, so neither does the test.
    if (c.Accepted) {
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(form_.get(), &drop);
      EXPECT_TRUE(drop.isAccepted());
    }
    // Runs what the drop may have queued, so the text is compared in its final state.
    ProcessEvents();
    EXPECT_EQ(editor_test::EditorState(), c.State);
  }
  EXPECT_EQ(form_->windowTitle(), "Gorsal - <NoTopFile> dropped.brel2");
}

// A file that does not look like text opens only when the user says so, in a Yes/No box whose
// default is No.
TEST_F(WindowTest, FileThatIsNotTextAsksBeforeItOpens) {
  // The length 6 is given because the bytes contain a zero, where the string would otherwise end.
  // The literal is split after \x7F because the E behind it would be read as another hex digit.
  const fs::path binary = folder_ / "image.bin";
  WriteFile(binary, std::string("\x7F"
                                "ELF\0\x01",
                                6));
  const std::string question =
      "Confirm: " + binary.string() + " is not a text file. Open it anyway? [Yes No]";
  struct OpenCase {
    QMessageBox::StandardButton Answer;
    std::string State;
    const char* Title;
  };
  // After No, text, cursor and title are as before. After Yes only the four bytes before the zero
  // are in the editor.
  const std::vector<OpenCase> cases = {
      {QMessageBox::No, "typ|ed", "Gorsal - <NoTopFile> Untitled.brel2"},
      {QMessageBox::Yes,
       "|\x7F"
       "ELF",
       "Gorsal - <NoTopFile> image.bin"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    editor_test::SetEditorState("typ|ed");
    // Starts as false, so a question that never appeared cannot pass for one with the right
    // default.
    bool defaultNo = false;
    ModalScript script({Choose(binary), [&](QWidget& modal) {
                          auto& box = *qobject_cast<QMessageBox*>(&modal);
                          // Both sides are pointers to buttons of the same box, so equality means
                          // that No is the default.
                          defaultNo = box.defaultButton() == box.button(QMessageBox::No);
                          Click(c.Answer)(modal);
                        }});
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(script.Seen(), std::vector<std::string>({"Open File", question}));
    EXPECT_TRUE(defaultNo);
    EXPECT_EQ(editor_test::EditorState(), c.State);
    EXPECT_EQ(form_->windowTitle(), c.Title);
  }
}

// Compiling a new file asks for its name once the user says to save it; cancelled, nothing is
// compiled or reported.
TEST_F(WindowTest, CompilingANewFileAsksForItsName) {
  const fs::path named = folder_ / "blink.brel2";
  struct NameCase {
    bool Chosen;
    const char* Title;
    const char* Status;
  };
  // Without a chosen name the title and the status stay as at start: no listing and no error
  // message.
  const std::vector<NameCase> cases = {
      {false, "Gorsal - <NoTopFile> Untitled.brel2", ""},
      {true, "Gorsal - <NoTopFile> blink.lst", "List Mode - Type Ctrl+M to return to source"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Start({});
    // Each piece is followed by Return, so the empty one adds a blank line.
    for (const char* line : {"DAT", "  long 1", ""}) {
      QTest::keyClicks(form_.get(), line);
      Key(Qt::Key_Return);
    }
    std::vector<ModalScript::Answer> answers = {Click(QMessageBox::Yes)};
    // Without this answer the script has none for the save dialog, which is then expected to end
    // as cancelled.
    if (c.Chosen) answers.push_back(Choose(named));
    ModalScript script(answers);
    Key(Qt::Key_M, Qt::ControlModifier);
    // The same two windows appear in both cases; only what happens in the second one differs.
    EXPECT_EQ(script.Seen(), std::vector<std::string>({"Confirm: Save changes to " +
                                                           (folder_ / "Untitled.brel2").string() +
                                                           "? [Yes No Cancel]",
                                                       "Save File"}));
    EXPECT_EQ(form_->windowTitle(), c.Title);
    EXPECT_EQ(Status(), c.Status);
    EXPECT_EQ(fs::exists(folder_ / "blink.obj"), c.Chosen);
    // The untitled name is only a proposal. Nothing is written under it, even after Yes to saving.
    EXPECT_FALSE(fs::exists(folder_ / "Untitled.brel2"));
  }
  // Three Returns became three CR LF, the last of them for the blank line.
  EXPECT_EQ(ReadFile(named), "DAT\r\n  long 1\r\n\r\n");
}

// Shows and hides the window by hand, without a compile, so that its looks can be measured while
// it is up.
TEST_F(WindowTest, ProgressWindowShowsOverTheMainWindow) {
  form_->ShowProgress("Compiler");
  form_->SetProgressStatus("BLINK.BREL2");
  EXPECT_TRUE(progress_->isVisible());
  EXPECT_EQ(progress_->size(), QSize(199, 38));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(progress_->minimumSize(), progress_->maximumSize());
  EXPECT_EQ(progress_->geometry().center(), form_->geometry().center());
  // Without a close button the window can only be taken away by the program.
  EXPECT_FALSE(progress_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(progress_->windowTitle(), "Compiler");
  auto* label = progress_->findChild<QLabel*>();
  EXPECT_EQ(label->text(), "BLINK.BREL2");
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->font().pixelSize(), 16);
  EXPECT_EQ(label->alignment(), Qt::AlignCenter);
  // The label fills the whole window, so its centred text is also centred in the window.
  EXPECT_EQ(label->geometry(), progress_->rect());
  form_->HideProgress();
  EXPECT_FALSE(progress_->isVisible());
}

// The recent files' menu items as they read.
std::vector<std::string> RecentCaptions(TEditorForm& form) {
  std::vector<std::string> captions;
  for (const QAction* action : form.findChild<QMenu*>("RecentFilesMenu")->actions()) {
    captions.push_back(action->text().toStdString());
  }
  return captions;
}

// Newest first, eight at most, "&" shown as itself, and kept in the settings for the next run.
TEST_F(WindowTest, RecentFilesAreListedNewestFirstAndKept) {
  editor::RecentFileList kept;
  std::vector<std::string> expected = {"&1 " + folder_.string() + "/a&&b.brel2"};
  // Fills the list to its limit, so the file opened later has to push one out. That file becomes
  // entry 1, files 1 to 7 move to 2 to 8, and file 8 drops off, which is why only i below 8 is
  // expected.
  for (size_t i = 1; i <= editor::RecentFileLimit; ++i) {
    const std::string path = (folder_ / (std::to_string(i) + ".brel2")).string();
    kept.push_back({path, 1, 1});
    if (i < 8) expected.push_back("&" + std::to_string(i + 1) + " " + path);
  }
  // Stored before Start, because the form takes the list from the settings when it is made. None
  // of these files exists, so the list is shown without looking for them.
  windows::SetRecentFiles(kept);
  Start({});
  EXPECT_TRUE(Item("FileRecentItem")->isEnabled());
  const fs::path opened = folder_ / "a&b.brel2";
  WriteFile(opened, "one\r\n");
  {
    ModalScript script({Choose(opened)});
    Key(Qt::Key_O, Qt::ControlModifier);
  }
  EXPECT_EQ(RecentCaptions(*form_), expected);
  // A second start shows that the new order was stored and did not live in the form alone.
  Start({});
  EXPECT_EQ(RecentCaptions(*form_), expected);
  // The settings lie in the test's folder, so the user's own are not touched.
  EXPECT_TRUE(fs::exists(folder_ / "config" / "Gorsal" / "Gorsal.conf"));
}

// A file comes back with the cursor where it was left; one that is gone gives the open error
// and leaves the list.
TEST_F(WindowTest, RecentFileReopensAtItsCursorAndOneGoneLeavesTheList) {
  const fs::path a = folder_ / "a.brel2";
  const fs::path b = folder_ / "b.brel2";
  WriteFile(a, "one\r\ntwo\r\n");
  WriteFile(b, "three\r\n");
  // Opened in the order a, b, the list holds b first and a second.
  for (const fs::path& file : {a, b}) {
    ModalScript script({Choose(file)});
    Key(Qt::Key_O, Qt::ControlModifier);
  }
  // Opening an entry moves it to the front, so with two files index 1 is the one that is not
  // shown. The title is waited for before the text is compared.
  const auto reopen = [&](int index, const fs::path& file) {
    form_->findChild<QMenu*>("RecentFilesMenu")->actions()[index]->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] {
      return form_->windowTitle().toStdString() ==
             "Gorsal - <NoTopFile> " + file.filename().string();
    }));
  };
  // Moves to position 2 in b, which is to be remembered when a takes its place.
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  reopen(1, a);
  EXPECT_EQ(editor_test::EditorState(), "|one\rtwo\r");
  // One line down and one character right give position 5 in a, behind the t of "two".
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  reopen(1, b);
  EXPECT_EQ(editor_test::EditorState(), "th|ree\r");
  reopen(1, a);
  EXPECT_EQ(editor_test::EditorState(), "one\rt|wo\r");

  fs::remove(a);
  // Shows b and puts a, whose file has just been deleted, back at index 1 for the next step.
  reopen(1, b);
  {
    ModalScript script({Click(QMessageBox::Ok)});
    form_->findChild<QMenu*>("RecentFilesMenu")->actions()[1]->trigger();
    // The list is rebuilt after the error has been answered, so its new length is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return RecentCaptions(*form_).size() == 1; }));
    EXPECT_EQ(script.Seen(), std::vector<std::string>(
                                 {"Gorsal: " + a.string() + ": No such file or directory [OK]"}));
  }
  EXPECT_EQ(RecentCaptions(*form_), std::vector<std::string>({"&1 " + b.string()}));
  // The failed opening left the text and the cursor of b untouched.
  EXPECT_EQ(editor_test::EditorState(), "th|ree\r");
}

// The copies of unsaved text in the test's data folder.
std::vector<fs::path> RecoveryCopies(const fs::path& folder) {
  std::vector<fs::path> copies;
  const fs::path store = folder / "data" / "Gorsal";
  // Until a copy has been written the folder need not exist, and iterating over a missing one
  // would throw.
  if (!fs::exists(store)) return copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(store)) {
    // Only .txt files are copies; other files in the folder are passed over.
    if (entry.path().extension() == ".txt") copies.push_back(entry.path());
  }
  return copies;
}

// Every interval a modified text is copied; saving it, discarding it with New and a normal end
// of the program remove the copy.
TEST_F(WindowTest, UnsavedTextIsCopiedUntilSavedOrDiscarded) {
  EXPECT_EQ(form_->findChild<QTimer*>("RecoveryTimer")->interval(), 30000);
  // The interval is read when the form is made, so the variable is set before Start and removed
  // afterwards.
  setenv("GORSAL_RECOVERY_MS", "20", 1);
  Start({});
  unsetenv("GORSAL_RECOVERY_MS");
  EXPECT_EQ(form_->findChild<QTimer*>("RecoveryTimer")->interval(), 20);
  // Five intervals of 20 ms, long enough for a copy to appear if an unedited text were copied.
  QTest::qWait(100);
  EXPECT_TRUE(RecoveryCopies(folder_).empty()) << "a text without edits is not copied";

  const std::string untitled = (folder_ / "Untitled.brel2").string();
  // Waits first for the file and then for its content, because a copy may be there before it holds
  // the text wanted.
  const auto copied = [&](const std::string& name, const std::string& text) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return RecoveryCopies(folder_).size() == 1; }));
    // A heading line, then the sizes of text and name, the name, and the text to the end. For the
    // text "ab" the second line starts with 2, followed by the length of the path.
    const std::string image = "Gorsal recovery copy\n" + std::to_string(text.size()) + " " +
                              std::to_string(name.size()) + "\n" + name + "\n" + text;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile(RecoveryCopies(folder_).front()) == image; }))
        << ReadFile(RecoveryCopies(folder_).front());
  };
  Key(Qt::Key_A);
  copied(untitled, "a");
  const std::string saved = (folder_ / "a.brel2").string();
  {
    ModalScript script({Choose(saved)});
    Key(Qt::Key_S, Qt::ControlModifier);
  }
  // Checked at once: saving removes the copy itself and does not leave it to the next interval.
  EXPECT_TRUE(RecoveryCopies(folder_).empty()) << "saved";
  Key(Qt::Key_B);
  // The copy now bears the saved file's name and holds the whole text, not only the new letter.
  copied(saved, "ab");
  {
    // No to the save question throws the edit away, so there is nothing left to recover.
    ModalScript script({Click(QMessageBox::No)});
    Item("FileNewItem")->trigger();
  }
  EXPECT_TRUE(RecoveryCopies(folder_).empty()) << "discarded";
  Key(Qt::Key_C);
  copied(untitled, "c");
  // Destroying the form stands for the normal end of the program. TearDown resets the pointer
  // again, which does nothing to an empty one.
  form_.reset();
  EXPECT_TRUE(RecoveryCopies(folder_).empty()) << "the program ended";
}

// A copy whose program is gone is offered at the start: Yes shows its text, unsaved, under its
// name and with its cursor (in a copy of this run's), No removes it.
TEST_F(WindowTest, CopyLeftByAKilledRunIsOfferedAtTheStart) {
  const fs::path store = folder_ / "data" / "Gorsal";
  const std::string lost = (folder_ / "lost.brel2").string();
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // The name follows from the "abcdef" passed to LeaveRecoveryCopy below.
    const fs::path copy = store / "unsaved-abcdef.txt";
    // 5 is the cursor: DAT and its line end take positions 0 to 3, the first space 4, so the
    // cursor comes to stand between the two spaces.
    editor_test::LeaveRecoveryCopy(store, "abcdef", lost, 5, "DAT\r  long 1", 9);
    {
      // The script is made before Start because the question appears while the form is being
      // shown.
      ModalScript script({Click(yes ? QMessageBox::Yes : QMessageBox::No)});
      Start({});
      EXPECT_EQ(script.Seen(),
                std::vector<std::string>({"Confirm: Recover the unsaved text of " + lost +
                                          " from 2024-05-06 07:08:09? [Yes No]"}));
    }
    // The old copy goes whichever button is pressed.
    EXPECT_FALSE(fs::exists(copy));
    if (yes) {
      EXPECT_EQ(form_->windowTitle(), "Gorsal - <NoTopFile> lost.brel2");
      EXPECT_EQ(editor_test::EditorState(), "DAT\r | long 1");
      // Recovered text is in no file yet, so it counts as modified, and the single copy counted
      // below now belongs to this run.
      EXPECT_TRUE(editor::Text.Modified);
      EXPECT_EQ(RecoveryCopies(folder_).size(), 1u);
    } else {
      EXPECT_EQ(form_->windowTitle(), "Gorsal - <NoTopFile> Untitled.brel2");
      EXPECT_TRUE(RecoveryCopies(folder_).empty());
    }
  }
}

// Ctrl+Z takes back a word at a time, Ctrl+Y and Ctrl+Shift+Z put it back; the items are enabled
// only while there is something to undo or redo.
TEST_F(WindowTest, UndoAndRedoKeys) {
  editor_test::SetEditorState("|");
  // The space is undone with the word before it: "ab " and "cd" are the two steps that the table
  // below takes back.
  for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Space, Qt::Key_C, Qt::Key_D}) Key(key);
  EXPECT_EQ(editor_test::EditorState(), "ab cd|");
  EXPECT_TRUE(Item("EditUndoItem")->isEnabled());
  EXPECT_FALSE(Item("EditRedoItem")->isEnabled());
  // The steps build on each other, so their order matters. They go back to the empty text and
  // forward again, with Redo enabled from the first undo until the last redo.
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* State;
    bool UndoEnabled;
    bool RedoEnabled;
  } steps[] = {
      {Qt::Key_Z, Qt::ControlModifier, "ab |", true, true},
      {Qt::Key_Z, Qt::ControlModifier, "|", false, true},
      {Qt::Key_Y, Qt::ControlModifier, "ab |", true, true},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "ab cd|", true, false},
  };
  // The items are looked at after each key, since their state has to change with the text and not
  // only when the menu opens.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.State);
    Key(step.Key, step.Modifiers);
    EXPECT_EQ(editor_test::EditorState(), step.State);
    EXPECT_EQ(Item("EditUndoItem")->isEnabled(), step.UndoEnabled);
    EXPECT_EQ(Item("EditRedoItem")->isEnabled(), step.RedoEnabled);
  }
  // After the last redo the text is again the edited one and still unsaved.
  EXPECT_TRUE(editor::Text.Modified);
}

// The View menu's items switch the colours and the gutter at once and keep the choice for the
// next start; the cursor's place stays at the right of the status bar beside its messages.
TEST_F(WindowTest, ViewItemsAreKeptAndTheCursorPlaceIsShown) {
  using namespace editor;
  editor_test::SetEditorState("CON\rx|y");
  auto* place = form_->findChild<QLabel*>("CursorPlace");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text(), "2:2");
  // A message covers the left part of the status bar; a widget placed there would be hidden by it.
  form_->SetStatusText("Compiling");
  EXPECT_TRUE(place->isVisible());
  // Moving the cursor updates its place but leaves the message alone.
  Key(Qt::Key_Home);
  EXPECT_EQ(place->text(), "2:1");
  EXPECT_EQ(Status(), "Compiling");

  // The triggers below are toggles, so the rest of the test depends on this starting value.
  ASSERT_TRUE(View.SyntaxColours);
  Item("ViewColoursItem")->trigger();
  Item("ViewLineNumbersItem")->trigger();
  EXPECT_FALSE(View.SyntaxColours);
  EXPECT_TRUE(View.LineNumbers);
  // Four cells are added to the left edge of 1 for the line numbers: with 8-pixel cells the text
  // starts at 33.
  EXPECT_EQ(View.TextArea.Left, 1 + 4 * View.CharWidth);
  // The new form must take both choices from the settings, and its menu items and the display have
  // to agree on them.
  Start({});
  EXPECT_FALSE(Item("ViewColoursItem")->isChecked());
  EXPECT_TRUE(Item("ViewLineNumbersItem")->isChecked());
  EXPECT_FALSE(View.SyntaxColours);
  EXPECT_TRUE(View.LineNumbers);
  // Switches both back, because the view settings are global and another test may rely on the
  // usual ones.
  Item("ViewColoursItem")->trigger();
  Item("ViewLineNumbersItem")->trigger();
  EXPECT_TRUE(View.SyntaxColours);
  EXPECT_EQ(View.TextArea.Left, 1);
}

// Both keys open the dialog, which proposes the cursor's line and takes any line of the text.
TEST_F(WindowTest, GoToLineAsksForTheLineInADialog) {
  using namespace editor;
  // 199 line ends make 200 lines of one byte each, so positions and lines can be compared
  // directly.
  editor_test::SetEditorState("|" + std::string(199, '\r'));  // line n starts at n - 1
  struct Asked {
    std::string Label;
    int Value, Minimum, Maximum;
  };
  std::vector<Asked> asked;
  // Makes an answer that notes what the dialog proposed and then enters a line. The line is
  // captured by value, since the parameter is gone when the dialog opens.
  auto answer = [&](int line) {
    return [&asked, line](QWidget& modal) {
      auto& dialog = *qobject_cast<QInputDialog*>(&modal);
      asked.push_back({dialog.labelText().toStdString(), dialog.intValue(), dialog.intMinimum(),
                       dialog.intMaximum()});
      dialog.setIntValue(line);
      dialog.accept();
    };
  };
  // The first answer goes far down and the second back up, so the text has to scroll in both
  // directions.
  ModalScript script({answer(150), answer(3)});
  Key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(Text.CursorPos, 149);
  EXPECT_EQ(Text.TopPos, 149 - View.VisibleRows + 1);
  Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Text.CursorPos, 2);
  EXPECT_EQ(Text.TopPos, 2);
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Go to Line", "Go to Line"}));
  // Both entries are read below, so both dialogs must have been answered.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Label, "Line number (1 - 200):");
  EXPECT_EQ(asked[0].Value, 1);
  EXPECT_EQ(asked[0].Minimum, 1);
  EXPECT_EQ(asked[0].Maximum, 200);
  // The second dialog proposes the line to which the first one moved the cursor.
  EXPECT_EQ(asked[1].Value, 150);
  EXPECT_EQ(form_->findChild<QLabel*>("CursorPlace")->text(), "3:1");
}

}  // namespace

// The application is made after the flags are read, so that listing the tests needs no
// display.
int main(int argc, char** argv) {
  return editor_test::RunWindowTests(argc, argv);
}
