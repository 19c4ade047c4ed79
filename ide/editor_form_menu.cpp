// The main window's menu bar: its items as a table, and the commands they run.
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <iterator>

#include "builder/build_driver.h"
#include "builder/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/editor_build_host.h"
#include "editor/file_modes.h"
#include "editor/find_replace.h"
#include "editor/go_to_line.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"
#include "files/file_io.h"
#include "ide/editor_form.h"
#include "ide/run_commands.h"
#include "ide/terminal_handover.h"
#include "loader/ram_image.h"
#include "loader/serial_link.h"
#include "windows/about_form.h"
#include "windows/com_form.h"
#include "windows/find_replace_form.h"
#include "windows/info_form.h"
#include "windows/settings.h"
#include "windows/simulator_form.h"

namespace {

// The values index TopMenuTitles, TopMenuNames and the menus that BuildMenus makes, so all of them
// keep one order: RunMenu is 3 and finds "&Run" and "RunMenu".
enum TopMenu : uint8_t { FileMenu, EditMenu, ViewMenu, RunMenu, HelpMenu };

constexpr const char* TopMenuTitles[] = {"&File", "&Edit", "&View", "&Run", "&Help"};
constexpr const char* TopMenuNames[] = {"FileMenu", "EditMenu", "ViewMenu", "RunMenu", "HelpMenu"};

// Ctrl+G is taken by the hardware search.
constexpr const char* GoToLineShortcuts[] = {"Ctrl+Shift+G", "Ctrl+J"};

// One bit each, so that an entry can combine them in one byte: Disabled | Checkable is 1 + 4 = 5,
// and AddMenuItem tests each bit on its own.
enum ItemFlags : uint8_t {
  Disabled = 1,
  Hidden = 2,
  Checkable = 4,
  Submenu = 8,
};

// The window as the Run commands' host and, while one runs, as the loader's: its error and
// information boxes, the progress window, the build and the object info window.
class FormRunHost final : public ide::RunHost {
 public:
  explicit FormRunHost(TEditorForm& form) : form_(form) {}

  bool Compile(builder::SearchMode which, bool kasm) override {
    return editor::Compile(which, kasm ? 1 : 0);
  }
  void ShowObjectInfo() override {
    TInfoForm info(&form_);
    info.ShowObjectInfo(form_, compiler::Interface, builder::Build.CompileFileName);
  }
  void OpenSimulator(uint32_t length, bool kasm) override {
    // The vector takes the first length bytes of loader::RamImage, so length must not exceed the
    // size of that array. Open's second argument is the reverse of kasm.
    const std::vector<uint8_t> image(loader::RamImage, loader::RamImage + length);
    const QString name = QFile::decodeName(
        QByteArray::fromStdString(files::FileNamePart(builder::Build.CompileFileName)));
    form_.KeptWindow<TSimulatorForm>().Open(image, !kasm, name);
  }
  void ShowError(const std::string& message) override { form_.ShowError(message); }
  void ShowInformation(const std::string& message) override {
    QMessageBox::information(&form_, editor::ApplicationTitle, BoxText(message));
  }
  void ShowProgress(const std::string& caption) override { form_.ShowProgress(caption); }
  void SetProgressStatus(const std::string& status) override { form_.SetProgressStatus(status); }
  void HideProgress() override { form_.HideProgress(); }
  void ApplicationLoaded() override { applicationLoaded = true; }

  // Starts false with the new host that RunCommand makes for each command, is set by
  // ApplicationLoaded while the command runs, and is read by RunCommand once it has returned.
  bool applicationLoaded = false;

 private:
  // The loader's texts break their lines with CR.
  static QString BoxText(std::string text) {
    // The text is this function's own copy, so it can be changed in place. Each CR becomes one LF
    // and the length stays the same: "A\rB" is shown as two lines.
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    return QFile::decodeName(QByteArray::fromStdString(text));
  }

  TEditorForm& form_;
};

// Escape in a menu closes it and leaves the menu bar, so that the keys go back to the text at
// once. Left to itself the menu bar would keep them with no menu shown: Space would open a menu
// and letters would choose its items.
class MenuEscape final : public QObject {
 public:
  // The form is also the QObject parent and deletes the filter, so BuildMenus can create it with
  // new and keep no pointer to it.
  explicit MenuEscape(QWidget& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
      return false;
    }
    // The cast holds because BuildMenus installs the filter on QMenu objects and on nothing else.
    static_cast<QMenu*>(watched)->hide();
    // The menu bar gives up the keys when it loses the focus.
    form_.setFocus();
    // True keeps the key press from the menu itself, whose own handling of Escape would leave the
    // menu bar with the keys.
    return true;
  }

 private:
  QWidget& form_;
};

// True when the command has downloaded an application.
bool RunCommand(TEditorForm& form, void (*command)(ide::RunHost&)) {
  // The scope is declared after the host and is therefore destroyed first, so the host outlives
  // the time in which it serves the loader.
  FormRunHost host(form);
  loader::LoaderHostScope scope(host);
  command(host);
  return host.applicationLoaded;
}

// A command that uses the port runs while the terminal has given it up; an application it
// downloads is then shown in the terminal.
void RunPortCommand(TEditorForm& form, void (*command)(ide::RunHost&)) {
  // The hand-over is made before the command and destroyed after it, so it spans the whole run,
  // also when nothing was downloaded. ShowTerminal has to be called while it still exists.
  ide::TerminalHandOver handOver(form);
  if (RunCommand(form, command)) handOver.ShowTerminal();
}

// A find/replace command with the cursor hidden; its message is an information box.
template <typename Command>
void RunFindCommand(TEditorForm& form, Command command) {
  editor::HideCursor();
  // A command returns nullptr when it has nothing to say. The box opens with the cursor still
  // hidden, and ShowCursor follows in either case, so the two cursor calls stay paired.
  if (const char* message = command()) {
    QMessageBox::information(&form, editor::ApplicationTitle, message);
  }
  editor::ShowCursor();
}

void FindReplaceClick(TEditorForm& form) {
  // The dialog runs before the cursor is hidden, so a Cancel can return at once with nothing to
  // restore.
  const editor::FindReplaceAction action =
      form.KeptWindow<TFindReplaceForm>().Execute(editor::IsSelection());
  if (action == editor::FindReplaceAction::Cancel) return;
  RunFindCommand(form, [action] { return editor::FindReplaceCommand(action); });
}

}  // namespace

struct TEditorForm::MenuEntry {
  const char* Name;
  TopMenu Menu;
  const char* Caption;  // nullptr for a separator
  // "" when there is none, not nullptr: AddMenuItem reads the first character of a hidden item's
  // shortcut.
  const char* Shortcut;
  const char* Hint;
  uint8_t Flags;
  // nullptr for separators, for the Recent Files submenu, for the automatic save, which is just a
  // check mark, and for the items that BuildMenus connects itself because their handlers are
  // functions outside the class.
  void (TEditorForm::*Command)();
};

// In menu order, one entry for each Item.
const TEditorForm::MenuEntry TEditorForm::MenuEntries[ItemCount] = {
    {"FileNewItem", FileMenu, "&New", "", "Create a new file", 0, &TEditorForm::FileNewClick},
    {"FileOpenItem", FileMenu, "&Open...", "Ctrl+O", "Open an existing file", 0,
     &TEditorForm::FileOpenClick},
    {"FileSaveItem", FileMenu, "&Save", "Ctrl+S", "Save the current file", 0,
     &TEditorForm::FileSaveClick},
    {"FileSaveAsItem", FileMenu, "Save &As...", "", "Save the current file under a new name", 0,
     &TEditorForm::FileSaveAsClick},
    {"FileN1", FileMenu, nullptr, "", "", 0, nullptr},
    {"FileSelectTopItem", FileMenu, "Select &Top File...", "Ctrl+T", "", Disabled,
     &TEditorForm::SelectTopFileClick},
    {"FileN2", FileMenu, nullptr, "", "", 0, nullptr},
    {"FileListKasmItem", FileMenu, "List Toggle - KAS&M", "Ctrl+M", "", 0,
     &TEditorForm::ListKasmClick},
    {"FileListBrelItem", FileMenu, "&List Toggle - Brel", "Ctrl+L",
     "Toggle between source and list", Disabled | Checkable, &TEditorForm::ListBrelClick},
    {"FileDocItem", FileMenu, "&Documentation Toggle - Brel", "Ctrl+D",
     "Toggle between source and doc", Disabled | Checkable, &TEditorForm::DocClick},
    {"FileN3", FileMenu, nullptr, "", "", 0, nullptr},
    {"FilePrintItem", FileMenu, "&Print...", "Ctrl+P", "Print the current file", 0,
     &TEditorForm::PrintClick},
    {"FileN4", FileMenu, nullptr, "", "", 0, nullptr},
    {"FileRecentItem", FileMenu, "Recent &Files", "", "Open a file used lately", Submenu, nullptr},
    {"FileN5", FileMenu, nullptr, "", "", 0, nullptr},
    {"FileExitItem", FileMenu, "E&xit", "", "Exit this application", 0, &TEditorForm::ExitClick},
    {"EditUndoItem", EditMenu, "&Undo", "Ctrl+Z", "Take back the last change of the text", Disabled,
     &TEditorForm::UndoClick},
    {"EditRedoItem", EditMenu, "&Redo", "Ctrl+Shift+Z", "Make the change taken back again",
     Disabled, &TEditorForm::RedoClick},
    {"EditUndoN", EditMenu, nullptr, "", "", 0, nullptr},
    {"EditCutItem", EditMenu, "Cu&t", "Ctrl+X",
     "Delete the selected text and copy it to the clipboard", 0, &TEditorForm::CutClick},
    {"EditCopyItem", EditMenu, "&Copy", "Ctrl+C", "Copy the selected text to the clipboard", 0,
     &TEditorForm::CopyClick},
    {"EditPasteItem", EditMenu, "&Paste", "Ctrl+V",
     "Paste the clipboard's text at the cursor position", 0, &TEditorForm::PasteClick},
    {"EditN1", EditMenu, nullptr, "", "", 0, nullptr},
    {"EditFindReplaceItem", EditMenu, "&Find/Replace...", "Ctrl+F",
     "Perform initial or global find/replace", 0, nullptr},
    {"EditFindItem", EditMenu, "Fin&d", "F3", "Perform subsequent find", 0, nullptr},
    {"EditReplaceItem", EditMenu, "&Replace", "F4", "Perform subsequent replace", 0, nullptr},
    {"EditN2", EditMenu, nullptr, "", "", 0, nullptr},
    {"EditBiggerItem", EditMenu, "Text &Bigger", "Ctrl+Up", "Increase the displayed text size", 0,
     &TEditorForm::TextBiggerClick},
    {"EditSmallerItem", EditMenu, "Text &Smaller", "Ctrl+Down", "Decrease the displayed text size",
     0, &TEditorForm::TextSmallerClick},
    {"ViewColoursItem", ViewMenu, "Syntax &Colours", "", "Colour the text by its syntax", Checkable,
     &TEditorForm::ColoursClick},
    {"ViewLineNumbersItem", ViewMenu, "&Line Numbers", "", "Show line numbers left of the text",
     Checkable, &TEditorForm::LineNumbersClick},
    {"ViewN1", ViewMenu, nullptr, "", "", 0, nullptr},
    {"ViewGoToLineItem", ViewMenu, "&Go to Line...", "Ctrl+Shift+G", "Move the cursor to a line", 0,
     &TEditorForm::GoToLineClick},
    {"RunCompileItem", RunMenu, "Compile Current + View Info...", "F9", "", 0,
     &TEditorForm::RunCompile},
    {"RunCompileBrelInfoItem", RunMenu, "Compile Current + View Info (BREL)...", "Shift+F9", "", 0,
     &TEditorForm::RunCompileBrelInfo},
    {"RunCompileKasmLoaderItem", RunMenu, "Compile Current + Load KASM Loader", "F10", "", Disabled,
     &TEditorForm::RunCompileLoader},
    {"RunCompileKasmAppItem", RunMenu, "Compile Current + Load KASM Application", "F11", "", 0,
     &TEditorForm::RunCompileKasm},
    {"RunCompileBrelAppItem", RunMenu, "Compile Current + Load BREL Application", "F12", "",
     Disabled, &TEditorForm::RunCompileBrel},
    {"RunCompileKasmSimItem", RunMenu, "Compile Current + Run KASM in Simulator", "Shift+F11", "",
     0, &TEditorForm::RunCompileKasmSimulator},
    {"RunCompileBrelSimItem", RunMenu, "Compile Current + Run BREL in Simulator", "Shift+F12", "",
     0, &TEditorForm::RunCompileBrelSimulator},
    {"RunN1", RunMenu, nullptr, "", "", 0, nullptr},
    {"RunCompileTopItem", RunMenu, "&Compile Top + View Info...", "Ctrl+F9", "", Disabled,
     &TEditorForm::RunCompileTop},
    {"RunCompileTopRunItem", RunMenu, "Compile Top + Load RAM + &Run", "Ctrl+F10", "", Disabled,
     &TEditorForm::RunCompileTopRun},
    {"RunCompileTopProgramItem", RunMenu, "Compile Top + &Program EEPROM + Run", "Ctrl+F11", "",
     Hidden | Disabled, &TEditorForm::RunCompileTopProgram},
    {"RunCompileTopSuspendItem", RunMenu, "Compile Top + Program EEPROM + &Suspend", "Ctrl+F12", "",
     Hidden | Disabled, &TEditorForm::RunCompileTopSuspend},
    {"RunN2", RunMenu, nullptr, "", "", 0, nullptr},
    {"RunAutoSaveItem", RunMenu, "&Automatically Save Current File Before Compiling", "Ctrl+B", "",
     Checkable, nullptr},
    {"RunN3", RunMenu, nullptr, "", "", 0, nullptr},
    {"RunGetHardwareItem", RunMenu, "&Get Hardware Version...", "Ctrl+G", "", 0, nullptr},
    {"RunChangePortItem", RunMenu, "", "Ctrl+H", "", 0, &TEditorForm::RunChangePortClick},
    {"RunTerminalItem", RunMenu, "Serial &Terminal...", "Ctrl+Shift+T", "", 0,
     &TEditorForm::RunTerminalClick},
    {"RunN4", RunMenu, nullptr, "", "", Hidden, nullptr},
    {"RunComposeRomItem", RunMenu, "Compose ROM", "", "", Hidden, &TEditorForm::RunComposeRom},
    {"RunDownloadRomItem", RunMenu, "Download ROM", "", "", Hidden, &TEditorForm::RunDownloadRom},
    {"RunTextRomItem", RunMenu, "Generate Text ROM", "", "", Hidden, &TEditorForm::RunMapRom},
    {"RunLakerRomItem", RunMenu, "Generate Laker ROM", "", "", Hidden, &TEditorForm::RunLakerRom},
    {"RunComposeInterpreterItem", RunMenu, "Compose Interpreter", "", "", Hidden,
     &TEditorForm::RunInterpreter},
    {"RunN5", RunMenu, nullptr, "", "", 0, nullptr},
    {"RunFontFileItem", RunMenu, "Make 8x12 Font File", "", "", Hidden, &TEditorForm::RunMakeFont},
    {"HelpInfoItem", HelpMenu, "&Info...", "Ctrl+I", "Show the copyright window", 0,
     &TEditorForm::HelpInfoClick},
};

// The items "-rom" shows; Download ROM stays hidden.
constexpr TEditorForm::Item RomItems[] = {
    TEditorForm::RunN4,
    TEditorForm::RunComposeRomItem,
    TEditorForm::RunTextRomItem,
    TEditorForm::RunLakerRomItem,
    TEditorForm::RunComposeInterpreterItem,
    TEditorForm::RunFontFileItem,
};

constexpr TEditorForm::Item CompileTopItems[] = {
    TEditorForm::RunCompileTopItem,
    TEditorForm::RunCompileTopRunItem,
    TEditorForm::RunCompileTopProgramItem,
    TEditorForm::RunCompileTopSuspendItem,
};

// Makes the top menus first, then the items from the table, and last the settings that need
// finished items. It has to run before the methods here that use items_ or runMenu_, since those
// pointers are set here and in AddMenuItem.
void TEditorForm::BuildMenus() {
  QMenu* menus[std::size(TopMenuTitles)];
  auto* escape = new MenuEscape(*this);
  for (size_t i = 0; i < std::size(TopMenuTitles); ++i) {
    menus[i] = menuBar()->addMenu(TopMenuTitles[i]);
    menus[i]->setObjectName(TopMenuNames[i]);
    menus[i]->installEventFilter(escape);
  }
  runMenu_ = menus[RunMenu];
  connect(runMenu_, &QMenu::aboutToShow, this, &TEditorForm::RunMenuClick);
  // The item number is also the index in MenuEntries, so the table and the Item enum must keep the
  // same order. Within a menu the items appear in that order too.
  for (int item = 0; item < ItemCount; ++item) {
    AddMenuItem(static_cast<Item>(item), menus[MenuEntries[item].Menu]);
  }
  // The item has a menu because its table entry carries Submenu. That menu is not among the top
  // menus, so it gets its name and the Escape filter separately; UpdateRecentMenu fills it.
  recentMenu_ = items_[FileRecentItem]->menu();
  recentMenu_->setObjectName("RecentFilesMenu");
  recentMenu_->installEventFilter(escape);
  // setShortcuts replaces the shortcut AddMenuItem took from the table, so the table's key must be
  // named again beside the second one; without it Ctrl+Shift+Z would stop working.
  items_[EditRedoItem]->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
  items_[ViewGoToLineItem]->setShortcuts(
      {QKeySequence(GoToLineShortcuts[0]), QKeySequence(GoToLineShortcuts[1])});
  // setChecked emits toggled but not triggered, so ColoursClick and LineNumbersClick do not run
  // here and the settings are not written back while they are being read.
  items_[ViewColoursItem]->setChecked(windows::SyntaxColours());
  items_[ViewLineNumbersItem]->setChecked(windows::LineNumbers());
  connect(items_[RunGetHardwareItem], &QAction::triggered, this,
          [this] { RunPortCommand(*this, ide::RunGetHardware); });
  connect(items_[EditFindReplaceItem], &QAction::triggered, this,
          [this] { FindReplaceClick(*this); });
  connect(items_[EditFindItem], &QAction::triggered, this,
          [this] { RunFindCommand(*this, editor::FindCommand); });
  connect(items_[EditReplaceItem], &QAction::triggered, this,
          [this] { RunFindCommand(*this, editor::ReplaceCommand); });
}

// A hidden item keeps its shortcut, as it would on a visible item: Qt ignores the shortcuts of
// hidden actions, so a window shortcut stands in for it while the item and its menu are enabled.
void TEditorForm::AddMenuItem(Item item, QMenu* menu) {
  const MenuEntry& entry = MenuEntries[item];
  // nullptr marks a separator, while an empty caption still makes a real item: RunChangePortItem
  // starts as "" and gets its text from RunMenuClick when the Run menu opens.
  QAction* action =
      entry.Caption == nullptr ? menu->addSeparator() : menu->addAction(entry.Caption);
  // setMenu does not take ownership, so the window is made the submenu's parent and deletes it.
  if (entry.Flags & Submenu) action->setMenu(new QMenu(entry.Caption, this));
  action->setObjectName(entry.Name);
  action->setShortcut(QKeySequence(entry.Shortcut));
  action->setStatusTip(entry.Hint);
  action->setCheckable(entry.Flags & Checkable);
  action->setVisible(!(entry.Flags & Hidden));
  if (entry.Command != nullptr) connect(action, &QAction::triggered, this, entry.Command);
  // In the table this holds for RunCompileTopProgramItem with Ctrl+F11 and
  // RunCompileTopSuspendItem with Ctrl+F12. The ROM items are hidden too but have no shortcut, so
  // once ShowRomItems shows them no window shortcut competes with an item's own.
  if ((entry.Flags & Hidden) && entry.Shortcut[0] != '\0') {
    auto* shortcut = new QShortcut(QKeySequence(entry.Shortcut), this);
    // Both states are read at the key press, not now, so later calls of EnableCompileTop and
    // EnableRunMenu count. Command is called without a null test: a hidden entry with a shortcut
    // must have one.
    connect(shortcut, &QShortcut::activated, this, [this, item, menu] {
      if (enabled_[item] && menu->isEnabled()) (this->*MenuEntries[item].Command)();
    });
  }
  // SetItemEnabled goes through items_, so the action has to be stored first.
  items_[item] = action;
  SetItemEnabled(item, !(entry.Flags & Disabled));
}

void TEditorForm::SetItemEnabled(Item item, bool enabled) {
  // enabled_ keeps the wanted state beside the action's own, because the window shortcut in
  // AddMenuItem reads it. Items must be enabled and disabled through here, or the two drift apart.
  enabled_[item] = enabled;
  items_[item]->setEnabled(enabled);
}

void TEditorForm::ShowRomItems() {
  for (Item item : RomItems) items_[item]->setVisible(true);
}

void TEditorForm::EnableCompileTop(bool enabled) {
  // SetItemEnabled makes the hidden items follow as well: after EnableCompileTop(true) Ctrl+F11
  // works although its item is not shown, as long as the Run menu is enabled.
  for (Item item : CompileTopItems) SetItemEnabled(item, enabled);
}

void TEditorForm::EnableRunMenu(bool enabled) {
  // Acts on the menu as a whole and leaves enabled_ as it is, so that enabling the menu again
  // brings back each item's own state. The window shortcuts of hidden items test the menu as well.
  runMenu_->setEnabled(enabled);
}

void TEditorForm::CheckListToggle(bool checked) {
  // Sets the mark without running ListBrelClick, as setChecked does not emit triggered; bringing
  // the mark into line with the view therefore cannot start a second toggle.
  items_[FileListBrelItem]->setChecked(checked);
}

void TEditorForm::CheckDocToggle(bool checked) {
  items_[FileDocItem]->setChecked(checked);
}

bool TEditorForm::AutoSave() {
  // The check mark itself is the setting: the item has no command, and BuildMenus leaves it
  // unchecked, so it is off until the user chooses it.
  return items_[RunAutoSaveItem]->isChecked();
}

void TEditorForm::FileNewClick() {
  editor::FileNew();
}

void TEditorForm::FileOpenClick() {
  editor::FileOpen();
}

void TEditorForm::FileSaveClick() {
  editor::FileSave();
}

void TEditorForm::FileSaveAsClick() {
  editor::FileSaveAs();
}

void TEditorForm::SelectTopFileClick() {
  editor::SelectTopFile();
}

void TEditorForm::ListKasmClick() {
  editor::ToggleView(editor::ViewToggle::KasmListing);
}

void TEditorForm::ListBrelClick() {
  editor::ToggleView(editor::ViewToggle::BrelListing);
}

void TEditorForm::DocClick() {
  editor::ToggleView(editor::ViewToggle::Documentation);
}

void TEditorForm::ExitClick() {
  // close() sends a close event, which a window can refuse, so leaving by the menu takes the same
  // way as closing the window by its frame.
  close();
}

void TEditorForm::UndoClick() {
  // The cursor is hidden around the editor's call, as in Redo, Cut, Copy and Paste. An empty
  // history is not tested here; EnableUndoItems disables the item when CanUndo says no.
  editor::HideCursor();
  editor::Undo();
  editor::ShowCursor();
}

void TEditorForm::RedoClick() {
  editor::HideCursor();
  editor::Redo();
  editor::ShowCursor();
}

// Run whenever the display has drawn, which every command and every change of the text ends with.
void TEditorForm::EnableUndoItems() {
  SetItemEnabled(EditUndoItem, editor::CanUndo());
  SetItemEnabled(EditRedoItem, editor::CanRedo());
}

void TEditorForm::CutClick() {
  editor::HideCursor();
  editor::CutToClipBoard();
  editor::ShowCursor();
}

void TEditorForm::CopyClick() {
  editor::HideCursor();
  editor::CopyToClipBoard();
  editor::ShowCursor();
}

void TEditorForm::PasteClick() {
  editor::HideCursor();
  editor::PasteFromClipBoard();
  editor::ShowCursor();
}

void TEditorForm::TextBiggerClick() {
  editor::TextBigger();
}

void TEditorForm::TextSmallerClick() {
  editor::TextSmaller();
}

void TEditorForm::ColoursClick() {
  // Qt has already flipped the mark when triggered arrives, so isChecked gives the new state. It
  // goes to the settings, where BuildMenus reads it when the menus are next built, and to the
  // editor, which applies it now.
  const bool shown = items_[ViewColoursItem]->isChecked();
  windows::SetSyntaxColours(shown);
  editor::ShowSyntaxColours(shown);
}

void TEditorForm::LineNumbersClick() {
  const bool shown = items_[ViewLineNumbersItem]->isChecked();
  windows::SetLineNumbers(shown);
  editor::ShowLineNumbers(shown);
}

void TEditorForm::GoToLineClick() {
  editor::GoToLineCommand();
}

void TEditorForm::RunMenuClick() {
  // aboutToShow runs this just before the menu appears, so the caption is fresh each time and
  // RunChangePortClick need not update it.
  items_[RunChangePortItem]->setText(QString::fromStdString(ide::ChangePortCaption()));
}

void TEditorForm::RunCompile() {
  RunCommand(*this, ide::RunCompile);
}

void TEditorForm::RunCompileBrelInfo() {
  RunCommand(*this, ide::RunCompileBrelInfo);
}

void TEditorForm::RunCompileLoader() {
  // Through RunPortCommand the terminal gives up the port before the compile starts, not just
  // before the download.
  RunPortCommand(*this, ide::RunCompileLoader);
}

void TEditorForm::RunCompileKasm() {
  RunPortCommand(*this, ide::RunCompileKasm);
}

void TEditorForm::RunCompileBrel() {
  RunPortCommand(*this, ide::RunCompileBrel);
}

void TEditorForm::RunCompileKasmSimulator() {
  // The program goes to OpenSimulator instead of the serial port, so the terminal can keep the
  // port and RunCommand is enough.
  RunCommand(*this, ide::RunCompileKasmSimulator);
}

void TEditorForm::RunCompileBrelSimulator() {
  RunCommand(*this, ide::RunCompileBrelSimulator);
}

void TEditorForm::RunCompileTop() {
  RunCommand(*this, ide::RunCompileTop);
}

void TEditorForm::RunCompileTopRun() {
  RunPortCommand(*this, ide::RunCompileTopRun);
}

void TEditorForm::RunCompileTopProgram() {
  RunCommand(*this, ide::RunCompileTopProgram);
}

void TEditorForm::RunCompileTopSuspend() {
  RunCommand(*this, ide::RunCompileTopSuspend);
}

void TEditorForm::RunChangePortClick() {
  TComForm com(this);
  com.ShowComPortWindow(*this);
}

void TEditorForm::RunTerminalClick() {
  ide::ShowTerminal(*this, loader::Link.ComPort);
}

// The about window shows the folders a build would search now.
void TEditorForm::HelpInfoClick() {
  editor::EditorBuildHost host(*this);
  // Has to come before ShowAbout, which is handed builder::Folders as this call leaves it;
  // otherwise the window could show the folders of an earlier build.
  builder::SetDirectories(host);
  TAboutForm about(this);
  about.ShowAbout(builder::Folders.TopDir, builder::Folders.CurrentDir,
                  builder::Folders.LibraryDir);
}
