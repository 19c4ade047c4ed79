#include "cli/rom_command.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "builder/build_host.h"
#include "cli/diagnostic.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "editor/editor_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "romtools/rom_commands.h"

namespace cli {

namespace {

// The editor's text, read through the gap.
std::vector<uint8_t> EditorText() {
  std::vector<uint8_t> text;
  for (int32_t i = 0; i < editor::Text.TextLength; ++i) text.push_back(editor::TextByte(i));
  return text;
}

// The editor's host on the command line. Without a canvas the editor draws nothing. Nothing is
// edited by hand, so no save prompt comes up; errors go to standard error, a compile error as the
// diagnostic that gorsalc build prints.
class CliEditorHost final : public editor::EditorHost {
 public:
  editor::Answer Confirm(const std::string&) override { return editor::Answer::No; }
  std::optional<std::string> OpenDialog(const std::string&) override { return std::nullopt; }
  std::optional<int32_t> AskLineNumber(int32_t, int32_t) override { return std::nullopt; }
  std::optional<std::string> SaveDialog() override { return std::nullopt; }
  void SetDialogDefaults(const std::string&, const std::string&) override {}
  void ShowError(const std::string& message) override {
    std::fprintf(stderr, "gorsalc: %s\n", message.c_str());
  }
  void ShowCompileErrorBox(const std::string& message) override;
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
  std::string ProgramPath() override;
  std::string CurrentDirectory() override;
};

// The editor shows the file that holds the error, the error's span selected from MarkPos to
// CursorPos; the box's message already ends with the "." that the diagnostic adds.
void CliEditorHost::ShowCompileErrorBox(const std::string& message) {
  std::string bare = message;
  if (bare.ends_with('.')) bare.pop_back();
  const std::string diagnostic = FormatDiagnostic(
      editor::Files.FileName, EditorText(), editor::Text.MarkPos, editor::Text.CursorPos, bare);
  std::fputs(diagnostic.c_str(), stderr);
}

std::string CliEditorHost::ProgramPath() {
  return builder::RunningProgramPath();
}

std::string CliEditorHost::CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? "./" : folder.string() + "/";
}

// The font text to file, or with CR LF line ends to standard output.
bool WriteFontText(const std::string& file) {
  if (!file.empty()) return editor::SaveEditorFile(file);
  std::vector<uint8_t> text;
  for (uint8_t c : EditorText()) {
    text.push_back(c);
    if (c == editor::Cr) text.push_back(editor::Lf);
  }
  return WriteStandardOutput(text.data(), text.size());
}

bool RunTool(const RomOptions& options) {
  switch (options.Tool) {
    case RomTool::Compose:
      return romtools::RunComposeRom(options.File);
    case RomTool::Text:
      return romtools::RunMapRom() && editor::SaveEditorFile(editor::Files.FileName);
    case RomTool::Laker:
      return romtools::RunLakerRom();
    case RomTool::Interpreter:
      return editor::LoadEditorFile(options.File) && romtools::RunInterpreter(options.Image);
    case RomTool::Font:
      return romtools::Make8x12Font() && WriteFontText(options.File);
  }
  return false;
}

}  // namespace

int RunRom(const RomOptions& options) {
  CliEditorHost host;
  editor::EditorHostScope scope(host);
  editor::StartUp({});
  return RunTool(options) ? ExitSuccess : ExitFailure;
}

}  // namespace cli
