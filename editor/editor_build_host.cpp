#include "editor/editor_build_host.h"

#include <algorithm>

#include "builder/build_driver.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"

namespace editor {

namespace {

constexpr const char* TooLargeToCompile =
    ": the file is too large to compile (the compiler takes at most 9,999,999 bytes)";
constexpr const char* NewFileNotSaved = " is a new file: save it under a name to compile it";

void RepaintAll() {
  FullRepaint = true;
  HideCursor();
  ShowCursor();
}

bool IsUntitled() {
  return files::FileNamePart(editor::FileName) == UntitledName;
}

// An error span lies in the file loaded last; the primitives must never see an offset past its end.
int32_t ClampToText(uint32_t offset) {
  return static_cast<int32_t>(std::min(offset, static_cast<uint32_t>(TextLength)));
}

// The 1-based number of the line that holds offset.
int32_t LineOf(int32_t offset) {
  const int32_t cursor = CursorPos;
  CursorPos = offset;
  GoHome();
  int32_t line = 1;
  for (; CursorPos > 0; ++line) GoUp();
  CursorPos = cursor;
  return line;
}

// Where an error lies in the file loaded last, for when the editor shows another text. The
// build's own errors have the empty span at 0 and no line.
std::string ErrorPlace(uint32_t start, uint32_t finish) {
  if (start == 0 && finish == 0) return " (in " + editor::FileName + " on disk)";
  return " (line " + std::to_string(LineOf(ClampToText(start))) + " of " + editor::FileName +
         " on disk)";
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
  shown_ = {editor::FileName, CursorPos, MarkPos, MarkFlags, TopPos, LeftColumn};
}

void EditorBuildHost::SetProgressStatus(const std::string& text) {
  host_.SetProgressStatus(text);
}

// The build reads its sources from disk. Edits the user does not save are kept aside, to be put
// back when the build ends. A new file is saved only under a name the user chooses; a current
// file's build compiles it from disk, so there it needs one even when it is unedited.
bool EditorBuildHost::SaveBeforeBuild() {
  const bool untitled = IsUntitled();
  const bool compiled = untitled && which_ == builder::SearchCurrent;
  if (!Modified && !compiled) return true;
  const bool ask = Modified && !host_.AutoSave();
  switch (ask ? host_.Confirm(SaveChangesQuestion()) : Answer::Yes) {
    case Answer::Yes:
      return untitled ? SaveUnderNewName() : SaveEditorFile(editor::FileName);
    case Answer::No:
      if (compiled) {
        host_.ShowError(editor::FileName + NewFileNotSaved);
        return false;
      }
      KeepUnsavedText();
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

bool EditorBuildHost::SaveUnderNewName() {
  if (!FileSaveAs()) return false;
  shown_.Name = editor::FileName;
  return true;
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
  if (unsaved_) {
    PutBackUnsavedText();
    return;
  }
  // A new file that was never saved is not on disk: it comes back empty, under its name.
  if (!files::FileExists(shown_.Name)) {
    ResetText();
    SetFilename(shown_.Name);
  } else if (!LoadEditorFile(shown_.Name)) {
    return;
  }
  // The file may have changed on disk during the build, and be shorter now.
  CursorPos = std::min(shown_.TopPos, TextLength);
  GoHome();
  TopPos = CursorPos;
  CursorPos = std::min(shown_.CursorPos, TextLength);
  LeftColumn = shown_.LeftColumn;
  RepaintAll();
}

// With the user's unsaved text put back, the span of the file on disk fits nothing shown: the
// message tells where the error is instead, and the user's cursor and selection stay.
void EditorBuildHost::ShowCompileError(const std::string& message, uint32_t start,
                                       uint32_t finish) {
  if (unsaved_) {
    const std::string shown = message + ErrorPlace(start, finish) + ".";
    PutBackUnsavedText();
    host_.SetStatusText("ERROR: " + shown);
    host_.ShowCompileErrorBox(shown);
    return;
  }
  host_.SetStatusText("ERROR: " + message + ".");
  // The file was loaded for the build: it is shown from its start, scrolled to the error as any
  // cursor move scrolls.
  TopPos = 0;
  MarkPos = ClampToText(start);
  CursorPos = ClampToText(finish);
  MarkFlags = 1;
  ResetColumn();
  RepaintAll();
  host_.ShowCompileErrorBox(message + ".");
  MarkFlags = 0;
}

void EditorBuildHost::ShowFileError(const std::string& message) {
  if (unsaved_) PutBackUnsavedText();
  host_.ShowError(message);
}

void EditorBuildHost::KeepUnsavedText() {
  std::vector<uint8_t> text(TextBuf, TextBuf + GapPos);
  text.insert(text.end(), TextBuf + TextBufSize - (TextLength - GapPos), TextBuf + TextBufSize);
  unsaved_ = std::move(text);
}

void EditorBuildHost::PutBackUnsavedText() {
  std::copy(unsaved_->begin(), unsaved_->end(), EditBuffer);
  UseStorage(EditBuffer, EditBufferSize, static_cast<int32_t>(unsaved_->size()));
  unsaved_.reset();
  SetFilename(shown_.Name);
  Modified = true;
  CursorPos = shown_.CursorPos;
  MarkPos = shown_.MarkPos;
  MarkFlags = shown_.MarkFlags;
  TopPos = shown_.TopPos;
  LeftColumn = shown_.LeftColumn;
  RepaintAll();
}

bool Compile(int which, uint8_t kasm) {
  EditorBuildHost host(CurrentEditorHost(), static_cast<builder::SearchMode>(which));
  return builder::Compile(host, static_cast<builder::SearchMode>(which), kasm);
}

}  // namespace editor
