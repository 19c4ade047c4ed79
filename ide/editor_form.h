// The main window: the menus, the status bar and the two timers around the editor, the image the
// display draws into, and the dialogs, message boxes and progress window that the file commands
// and builds ask for. Everything it shows of the text comes from the editor's own display code.
#pragma once

#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/canvas.h"
#include "editor/display.h"
#include "editor/editor_host.h"
#include "editor/file_modes.h"
#include "editor/input.h"
#include "editor/recent_files.h"
#include "editor/recovery_store.h"

class QLabel;
class QMenu;
class TProgressForm;

// The platform's clipboard as plain 8-bit text.
class FormClipboard final : public editor::Clipboard {
 public:
  void SetText(const std::string& bytes) override;
  std::string Text() override;
};

// The drag auto-scroll timer, switched by the editor's mouse code.
class FormSelectTimer final : public editor::SelectTimer {
 public:
  explicit FormSelectTimer(QTimer& timer) : timer_(timer) {}
  void SetEnabled(bool enabled) override;

 private:
  QTimer& timer_;
};

class TEditorForm final : public QMainWindow, public editor::Canvas, public editor::EditorHost {
  Q_OBJECT

 public:
  // The menu items, in menu order; their object names are these names.
  enum Item : uint8_t {
    FileNewItem,
    FileOpenItem,
    FileSaveItem,
    FileSaveAsItem,
    FileN1,
    FileSelectTopItem,
    FileN2,
    FileListKasmItem,
    FileListBrelItem,
    FileDocItem,
    FileN3,
    FilePrintItem,
    FileN4,
    FileRecentItem,
    FileN5,
    FileExitItem,
    EditUndoItem,
    EditRedoItem,
    EditUndoN,
    EditCutItem,
    EditCopyItem,
    EditPasteItem,
    EditN1,
    EditFindReplaceItem,
    EditFindItem,
    EditReplaceItem,
    EditN2,
    EditBiggerItem,
    EditSmallerItem,
    ViewColoursItem,
    ViewLineNumbersItem,
    ViewN1,
    ViewGoToLineItem,
    RunCompileItem,
    RunCompileBrelInfoItem,
    RunCompileKasmLoaderItem,
    RunCompileKasmAppItem,
    RunCompileBrelAppItem,
    RunCompileKasmSimItem,
    RunCompileBrelSimItem,
    RunN1,
    RunCompileTopItem,
    RunCompileTopRunItem,
    RunCompileTopProgramItem,
    RunCompileTopSuspendItem,
    RunN2,
    RunAutoSaveItem,
    RunN3,
    RunGetHardwareItem,
    RunChangePortItem,
    RunTerminalItem,
    RunN4,
    RunComposeRomItem,
    RunDownloadRomItem,
    RunTextRomItem,
    RunLakerRomItem,
    RunComposeInterpreterItem,
    RunN5,
    RunFontFileItem,
    HelpInfoItem,
    ItemCount,
  };

  TEditorForm();
  ~TEditorForm() override;

  // The progress window is created after this one and attached here.
  void SetProgressForm(TProgressForm* progress);
  // Places and shows the window, lays out the display and starts the editor with the
  // command-line arguments (without the program's name).
  void FormShow(const std::vector<std::string>& arguments);

  // A window of the main window's that is made on first use and kept with it (the find/replace,
  // print settings and print progress windows), so that it keeps its settings between uses.
  template <typename Window>
  Window& KeptWindow() {
    auto* window = findChild<Window*>();
    return window != nullptr ? *window : *new Window(this);
  }

  // What the display has drawn, as the window shows it.
  const QImage& Image() const { return image_; }

  // editor::Canvas, on the image.
  void SetFont(const std::string& name, int32_t pointSize) override;
  int32_t CharWidth() override;
  int32_t CharHeight() override;
  void DrawRun(int32_t x, int32_t y, const editor::Rect& clip, const uint8_t* text, int32_t length,
               editor::SystemColor background, editor::SystemColor foreground, bool bold) override;
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, editor::SystemColor color) override;
  void InvertVerticalLine(int32_t x, int32_t y0, int32_t y1) override;
  void Changed() override;

  // editor::EditorHost, with the real dialogs and message boxes.
  editor::Answer Confirm(const std::string& question) override;
  bool Ask(const std::string& question) override;
  std::optional<std::string> OpenDialog(const std::string& title) override;
  std::optional<std::string> SaveDialog() override;
  std::optional<int32_t> AskLineNumber(int32_t current, int32_t lines) override;
  void SetDialogDefaults(const std::string& folder, const std::string& name) override;
  void ShowError(const std::string& message) override;
  void ShowCompileErrorBox(const std::string& message) override;
  void SetCaption(const std::string& caption) override;
  void EnableCompileTop(bool enabled) override;
  void EnableRunMenu(bool enabled) override;
  void CheckListToggle(bool checked) override;
  void CheckDocToggle(bool checked) override;
  void SetWindowHint(const std::string& hint) override;
  void SetStatusText(const std::string& text) override;
  bool AutoSave() override;
  void ShowProgress(const std::string& caption) override;
  void SetProgressStatus(const std::string& status) override;
  void HideProgress() override;
  std::string ProgramPath() override;
  std::string CurrentDirectory() override;
  void FileOpenedOrSaved(const editor::RecentFile& file) override;
  void FileLeft(const editor::RecentFile& file) override;
  void UnsavedTextGone() override;

 protected:
  // Key presses go to the editor before focus handling, so that Tab is typed.
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The events of the text surface: paint, resize, mouse and wheel.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct MenuEntry;
  static const MenuEntry MenuEntries[ItemCount];

  void BuildMenus();
  void AddMenuItem(Item item, QMenu* menu);
  void SetItemEnabled(Item item, bool enabled);
  void ShowRomItems();
  void WatchStatusBar();

  void KeyPressed(const QKeyEvent& event);
  void SurfaceResized();
  void SurfacePainted();
  void MousePressed(const QMouseEvent& event);
  void MouseMoved(const QMouseEvent& event);
  void MouseReleased(const QMouseEvent& event);
  void WheelTurned(const QWheelEvent& event);

  // Menu commands.
  void FileNewClick();
  void FileOpenClick();
  void FileSaveClick();
  void FileSaveAsClick();
  void SelectTopFileClick();
  void ListKasmClick();
  void ListBrelClick();
  void DocClick();
  void ExitClick();
  void UndoClick();
  void RedoClick();
  void EnableUndoItems();
  void CutClick();
  void CopyClick();
  void PasteClick();
  void TextBiggerClick();
  void TextSmallerClick();
  void ColoursClick();
  void LineNumbersClick();
  void GoToLineClick();
  void RunMenuClick();
  void RunCompile();
  void RunCompileBrelInfo();
  void RunCompileLoader();
  void RunCompileKasm();
  void RunCompileBrel();
  void RunCompileKasmSimulator();
  void RunCompileBrelSimulator();
  void RunCompileTop();
  void RunCompileTopRun();
  void RunCompileTopProgram();
  void RunCompileTopSuspend();
  // The hidden ROM tools (editor_form_rom.cpp).
  void RunComposeRom();
  void RunDownloadRom();
  void RunMapRom();
  void RunLakerRom();
  void RunInterpreter();
  void RunMakeFont();
  void RunChangePortClick();
  void RunTerminalClick();
  void HelpInfoClick();
  void PrintClick();

  // The recent files and the recovery copy (editor_form_files.cpp).
  void UpdateRecentMenu();
  void OpenRecent(const std::string& path);
  static std::string RecoveryFolder();
  void StartRecoveryTimer();
  void CopyUnsavedText();

  QColor Color(editor::SystemColor color) const;

  QWidget* surface_;
  QLabel* cursorPlace_;  // line:column of the cursor, at the right of the status bar
  QImage image_;
  QFont font_;
  QFont boldFont_;
  int32_t charWidth_ = 0;
  int32_t charHeight_ = 0;

  QTimer cursorTimer_{this};
  QTimer selectTimerClock_{this};
  FormSelectTimer selectTimer_{selectTimerClock_};
  FormClipboard clipboard_;
  // The editor draws, asks, copies and scrolls through the window while it exists; its state
  // outlives the window, and nothing may reach the window through it afterwards.
  editor::CanvasScope canvasScope_{*this};
  editor::EditorHostScope editorHostScope_{*this};
  editor::ClipboardScope clipboardScope_{clipboard_};
  editor::SelectTimerScope selectTimerScope_{selectTimer_};

  std::array<QAction*, ItemCount> items_{};
  // Whether each item is enabled: Qt reports every hidden action as disabled.
  std::array<bool, ItemCount> enabled_{};
  QMenu* runMenu_ = nullptr;
  TProgressForm* progress_ = nullptr;

  QMenu* recentMenu_ = nullptr;
  editor::RecoveryStore recovery_{RecoveryFolder()};
  QTimer recoveryTimer_{this};

  QString dialogFolder_;
  QString dialogName_;
};
