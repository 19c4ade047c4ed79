// What the editor tests on real files share: a window double that records what the window shows
// and answers its questions from a script, and a started editor whose working folder is a fresh
// temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/editor_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"
#include "tests/editor/text_fixtures.h"

namespace editor_test {

namespace fs = std::filesystem;

// The window: records the caption, menu states, status and hint, logs every question, dialog and
// box, and answers from its script. Paths below Root are logged as "<dir>/name".
class ScriptedWindow : public editor::EditorHost {
 public:
  std::string Root;
  std::deque<editor::Answer> Answers;              // for Confirm, and for Ask (Yes or not)
  std::deque<std::optional<std::string>> Dialogs;  // names below Root; nothing: cancelled
  bool AutoSaveChecked = false;
  std::deque<std::optional<int32_t>> LineNumbers;  // for Go to Line; nothing: cancelled

  std::vector<std::string> Log;
  std::string Caption, Status, Hint, DialogFolder, DialogName, ProgressCaption;
  bool CompileTopEnabled = false, RunMenuEnabled = true, ListChecked = false, DocChecked = false;
  bool ProgressShown = false;
  bool PaintedDuringBuild = false;  // the text was drawn while the progress window was up
  // What the recent files and the recovery copy were told, as "used PATH L:C", "left PATH L:C"
  // and "text gone".
  std::vector<std::string> FileEvents;

  // The editor as the compile error box found it.
  struct ErrorScene {
    std::string Selected;
    uint8_t MarkFlags;
    bool DisplayEnabled;
    std::string Status;
    bool ProgressShown;
  };
  std::vector<ErrorScene> ErrorScenes;

  std::string Short(std::string text) const {
    for (size_t at; (at = text.find(Root)) != std::string::npos;)
      text.replace(at, Root.size(), "<dir>");
    return text;
  }

  editor::Answer Confirm(const std::string& question) override {
    Log.push_back("confirm " + Short(question));
    return NextAnswer(question);
  }
  bool Ask(const std::string& question) override {
    Log.push_back("ask " + Short(question));
    return NextAnswer(question) == editor::Answer::Yes;
  }
  std::optional<std::string> OpenDialog(const std::string& title) override {
    Log.push_back("open dialog " + title);
    return NextDialog();
  }
  std::optional<std::string> SaveDialog() override {
    Log.push_back("save dialog");
    return NextDialog();
  }
  void SetDialogDefaults(const std::string& folder, const std::string& name) override {
    DialogFolder = Short(folder);
    DialogName = name;
  }
  std::optional<int32_t> AskLineNumber(int32_t current, int32_t lines) override {
    Log.push_back("go to line " + std::to_string(current) + " of " + std::to_string(lines));
    if (LineNumbers.empty()) {
      ADD_FAILURE() << "unexpected Go to Line";
      return std::nullopt;
    }
    std::optional<int32_t> line = LineNumbers.front();
    LineNumbers.pop_front();
    return line;
  }
  void ShowError(const std::string& message) override { Log.push_back("error " + Short(message)); }
  void ShowCompileErrorBox(const std::string& message) override {
    Log.push_back("compile error " + Short(message));
    int32_t start = std::min(editor::Text.MarkPos, editor::Text.CursorPos);
    int32_t finish = std::max(editor::Text.MarkPos, editor::Text.CursorPos);
    ErrorScenes.push_back({EditorText().substr(start, finish - start), editor::Text.MarkFlags,
                           editor::View.DisplayEnabled, Status, ProgressShown});
  }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void EnableCompileTop(bool enabled) override { CompileTopEnabled = enabled; }
  void EnableRunMenu(bool enabled) override { RunMenuEnabled = enabled; }
  void CheckListToggle(bool checked) override { ListChecked = checked; }
  void CheckDocToggle(bool checked) override { DocChecked = checked; }
  void SetWindowHint(const std::string& hint) override { Hint = hint; }
  void SetStatusText(const std::string& text) override { Status = text; }
  bool AutoSave() override { return AutoSaveChecked; }
  void ShowProgress(const std::string& caption) override {
    ProgressCaption = caption;
    ProgressShown = true;
  }
  void SetProgressStatus(const std::string&) override {
    if (editor::View.DisplayEnabled) PaintedDuringBuild = true;
  }
  void HideProgress() override { ProgressShown = false; }
  std::string ProgramPath() override { return Root + "/bin/gorsal"; }
  std::string CurrentDirectory() override { return Root + "/"; }
  void FileOpenedOrSaved(const editor::RecentFile& file) override {
    FileEvents.push_back("used " + Place(file));
  }
  void FileLeft(const editor::RecentFile& file) override {
    FileEvents.push_back("left " + Place(file));
  }
  void UnsavedTextGone() override { FileEvents.push_back("text gone"); }

 private:
  std::string Place(const editor::RecentFile& file) const {
    return Short(file.Path) + " " + std::to_string(file.Line) + ":" + std::to_string(file.Column);
  }
  editor::Answer NextAnswer(const std::string& question) {
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return editor::Answer::Cancel;
    }
    editor::Answer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<std::string> NextDialog() {
    if (Dialogs.empty()) {
      ADD_FAILURE() << "unexpected dialog";
      return std::nullopt;
    }
    std::optional<std::string> chosen = Dialogs.front();
    Dialogs.pop_front();
    return chosen ? std::optional<std::string>(Root + "/" + *chosen) : std::nullopt;
  }
};

// A started editor on an 80 x 28 window whose working folder is a new folder named after
// prefix and the process; the library folder is its bin/.
class EditorFolderTest : public ::testing::Test {
 protected:
  explicit EditorFolderTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    fs::path folder = fs::temp_directory_path() / (prefix_ + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    root_ = fs::canonical(folder);
    window_.Root = root_.string();
    editor::Text.Modified = false;
    editor::ResizeDisplay(650, 480, 20);
    editor::StartUp({});
  }
  void TearDown() override {
    editor::Text.Modified = false;
    fs::remove_all(root_);
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const { return fs::exists(root_ / name); }

  fs::path root_;
  ScriptedWindow window_;
  editor::RecordingCanvas canvas_;
  editor::EditorHostScope hostScope_{window_};
  editor::CanvasScope canvasScope_{canvas_};

 private:
  std::string prefix_;
};

}  // namespace editor_test
