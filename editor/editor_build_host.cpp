#include "editor/editor_build_host.h"

#include <algorithm>

#include "build/build_driver.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"

namespace editor {

namespace {

constexpr const char* TooLargeToCompile =
    ": the file is too large to compile (the compiler takes at most 9,999,999 bytes)";

void RepaintAll() {
  FullRepaint = true;
  HideCursor();
  ShowCursor();
}

// An error span lies in the file loaded last; the primitives must never see an offset past its end.
int32_t ClampToText(uint32_t offset) {
  return static_cast<int32_t>(std::min(offset, static_cast<uint32_t>(TextLength)));
}

}  // namespace

std::string EditorBuildHost::FileName() const {
  return editor::FileName;
}

std::string EditorBuildHost::TopFileName() const {
  return editor::TopFileName;
}

std::string EditorBuildHost::ProgramPath() const {
  return host_.ProgramPath();
}

void EditorBuildHost::BeginBuild(const std::string& caption) {
  HideCursor();
  DisplayEnabled = false;
  host_.SetProgressStatus("");
  host_.ShowProgress(caption);
  shown_ = {editor::FileName, CursorPos, TopPos, LeftColumn};
}

void EditorBuildHost::SetProgressStatus(const std::string& text) {
  host_.SetProgressStatus(text);
}

bool EditorBuildHost::SaveBeforeBuild() {
  bool untitled = files::FileNamePart(editor::FileName) == UntitledName;
  if (!Modified && !untitled) return true;
  return host_.AutoSave() ? SaveEditorFile(editor::FileName) : CheckFileSave();
}

files::FileResult EditorBuildHost::LoadCompilerFile(const std::string& path) {
  files::FileResult read = ReadEditorFile(path);
  if (!read.Ok) return read;
  // The compiler reads up to a NUL after the text.
  if (TextLength >= TextBufSize) return {false, path + TooLargeToCompile};
  CursorPos = TextLength;
  EditSlice();
  TextBuf[TextLength] = 0;
  compiler::SetSource(TextBuf);
  return read;
}

void EditorBuildHost::EndBuild() {
  host_.HideProgress();
  DisplayEnabled = true;
  RepaintAll();
}

void EditorBuildHost::BuildSucceeded(const std::string& status) {
  host_.SetStatusText(status);
  // A new file that was never saved is not on disk: it comes back empty, under its name.
  if (!files::FileExists(shown_.Name)) {
    ResetText();
    SetFilename(shown_.Name);
  } else if (!LoadEditorFile(shown_.Name)) {
    return;
  }
  // Edits the user chose not to save are gone, so the file may now be shorter.
  CursorPos = std::min(shown_.TopPos, TextLength);
  GoHome();
  TopPos = CursorPos;
  CursorPos = std::min(shown_.CursorPos, TextLength);
  LeftColumn = shown_.LeftColumn;
  RepaintAll();
}

void EditorBuildHost::ShowCompileError(const std::string& message, uint32_t start,
                                       uint32_t finish) {
  host_.SetStatusText("ERROR: " + message + ".");
  MarkPos = ClampToText(start);
  CursorPos = ClampToText(finish);
  MarkFlags = 1;
  ResetColumn();
  RepaintAll();
  host_.ShowCompileErrorBox(message + ".");
  MarkFlags = 0;
}

void EditorBuildHost::ShowFileError(const std::string& message) {
  host_.ShowError(message);
}

bool Compile(int which, uint8_t kasm) {
  EditorBuildHost host(CurrentEditorHost());
  return build::Compile(host, static_cast<build::SearchMode>(which), kasm);
}

}  // namespace editor
