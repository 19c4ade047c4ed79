// What the ROM tool tests share: a window double that logs its boxes and answers its questions
// from a script, a started editor in a temporary working folder whose library folder is bin/
// below it, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/editor_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/recording_canvas.h"

namespace romtools_test {

namespace fs = std::filesystem;

// Hex digits in pairs; spaces group them.
inline std::string FromHex(std::string hex) {
  std::erase(hex, ' ');
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The editor's text, read through the gap.
inline std::string EditorText() {
  std::string text;
  for (int32_t i = 0; i < editor::TextLength; i++) {
    int32_t at = i < editor::GapPos ? i : i + editor::TextBufSize - editor::TextLength;
    text += static_cast<char>(editor::TextBuf[at]);
  }
  return text;
}

// The lines of a text, split at separator.
inline std::vector<std::string> Lines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos;) {
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The window: logs every question and box, paths below Root as "<dir>", and answers questions
// from its script.
class ScriptedWindow : public editor::EditorHost {
 public:
  std::string Root;
  std::deque<editor::Answer> Answers;
  std::vector<std::string> Log;

  std::string Short(std::string text) const {
    for (size_t at; (at = text.find(Root)) != std::string::npos;) {
      text.replace(at, Root.size(), "<dir>");
    }
    return text;
  }

  editor::Answer Confirm(const std::string& question) override {
    Log.push_back("confirm " + Short(question));
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return editor::Answer::Cancel;
    }
    editor::Answer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<std::string> OpenDialog(const std::string&) override { return std::nullopt; }
  std::optional<std::string> SaveDialog() override { return std::nullopt; }
  void SetDialogDefaults(const std::string&, const std::string&) override {}
  void ShowError(const std::string& message) override { Log.push_back("error " + Short(message)); }
  void ShowCompileErrorBox(const std::string& message) override {
    Log.push_back("compile error " + message);
  }
  void SetCaption(const std::string&) override {}
  void EnableCompileTop(bool) override {}
  void EnableRunMenu(bool) override {}
  void CheckListToggle(bool) override {}
  void CheckDocToggle(bool) override {}
  void SetWindowHint(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  bool AutoSave() override { return false; }
  void ShowProgress(const std::string&) override {}
  void SetProgressStatus(const std::string&) override {}
  void HideProgress() override {}
  std::string ProgramPath() override { return Root + "/bin/gorsal"; }
  std::string CurrentDirectory() override { return Root + "/"; }
};

// A started editor on an 80 x 28 window; the working folder is Root, the library folder Root/bin.
class RomToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path folder = fs::temp_directory_path() / ("gorsal_rom_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "bin");
    root_ = fs::canonical(folder);
    window_.Root = root_.string();
    editor::SetCanvas(&canvas_);
    editor::SetEditorHost(&window_);
    editor::Modified = false;
    editor::ResizeDisplay(650, 480, 20);
    editor::StartUp({});
  }
  void TearDown() override {
    editor::Modified = false;
    editor::SetEditorHost(nullptr);
    fs::remove_all(root_);
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool Exists(const std::string& name) const { return fs::exists(root_ / name); }

  fs::path root_;
  ScriptedWindow window_;
  editor::RecordingCanvas canvas_;
};

}  // namespace romtools_test
