#include "editor/editor_build_host.h"

#include <algorithm>

#include "builder/build_driver.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"

namespace editor {

namespace {

constexpr const char* TooLargeToCompile =
    ": the file is too large to compile (the compiler takes at most 9,999,999 bytes)";
constexpr const char* NewFileNotSaved = " is a new file: save it under a name to compile it";

// An error span lies in the file loaded last; the primitives must never see an offset past its end.
int32_t ClampToText(uint32_t offset) {
  return static_cast<int32_t>(std::min(offset, static_cast<uint32_t>(Text.TextLength)));
}

// The 1-based number of the line that holds offset.
int32_t LineOf(int32_t offset) {
  const int32_t cursor = Text.CursorPos;
  Text.CursorPos = offset;
  GoHome();
  int32_t line = 1;
  for (; Text.CursorPos > 0; ++line) GoUp();
  Text.CursorPos = cursor;
  return line;
}

// Where an error lies in the file loaded last, for when the editor shows another text. The
// build's own errors have the empty span at 0 and no line.
std::string ErrorPlace(uint32_t start, uint32_t finish) {
  if (start == 0 && finish == 0) return " (in " + Files.FileName + " on disk)";
  return " (line " + std::to_string(LineOf(ClampToText(start))) + " of " + Files.FileName +
         " on disk)";
}

}  // namespace

std::string EditorBuildHost::FileName() const {
  return Files.FileName;
}

std::string EditorBuildHost::TopFileName() const {
  return Files.TopFileName;
}

std::string EditorBuildHost::ProgramPath() const {
  return host_.ProgramPath();
}

void EditorBuildHost::BeginBuild(const std::string& caption) {
  HideCursor();
  View.DisplayEnabled = false;
  host_.SetProgressStatus("");
  host_.ShowProgress(caption);
  shown_ = {Files.FileName, Text.CursorPos, Text.MarkPos,
            Text.MarkFlags, Text.TopPos,    Text.LeftColumn};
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
  if (!Text.Modified && !compiled) return true;
  const bool ask = Text.Modified && !host_.AutoSave();
  switch (ask ? host_.Confirm(SaveChangesQuestion()) : Answer::Yes) {
    case Answer::Yes:
      return untitled ? SaveUnderNewName() : SaveEditorFile(Files.FileName);
    case Answer::No:
      if (compiled) {
        host_.ShowError(Files.FileName + NewFileNotSaved);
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
  shown_.Name = Files.FileName;
  return true;
}

files::FileResult EditorBuildHost::LoadCompilerFile(const std::string& path) {
  files::FileResult read = ReadEditorFile(path);
  if (!read.Ok) return read;
  // The compiler reads up to a NUL after the text.
  if (Text.TextLength >= Text.TextBufSize) return {false, path + TooLargeToCompile};
  Text.CursorPos = Text.TextLength;
  EditSlice();
  Text.TextBuf[Text.TextLength] = 0;
  compiler::SetSource(Text.TextBuf);
  return read;
}

void EditorBuildHost::EndBuild() {
  host_.HideProgress();
  View.DisplayEnabled = true;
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
  Text.CursorPos = std::min(shown_.TopPos, Text.TextLength);
  GoHome();
  Text.TopPos = Text.CursorPos;
  Text.CursorPos = std::min(shown_.CursorPos, Text.TextLength);
  Text.LeftColumn = shown_.LeftColumn;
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
  Text.TopPos = 0;
  Text.MarkPos = ClampToText(start);
  Text.CursorPos = ClampToText(finish);
  Text.MarkFlags = 1;
  ResetColumn();
  MarkErrorLine(Text.MarkPos);
  RepaintAll();
  host_.ShowCompileErrorBox(message + ".");
  Text.MarkFlags = 0;
}

void EditorBuildHost::ShowFileError(const std::string& message) {
  if (unsaved_) PutBackUnsavedText();
  host_.ShowError(message);
}

void EditorBuildHost::KeepUnsavedText() {
  const StoredText stored = TextSpans();
  std::vector<uint8_t> text(stored.BeforeGap.begin(), stored.BeforeGap.end());
  text.insert(text.end(), stored.AfterGap.begin(), stored.AfterGap.end());
  unsaved_ = std::move(text);
}

void EditorBuildHost::PutBackUnsavedText() {
  std::copy(unsaved_->begin(), unsaved_->end(), EditBuffer);
  UseStorage(EditBuffer, EditBufferSize, static_cast<int32_t>(unsaved_->size()));
  unsaved_.reset();
  SetFilename(shown_.Name);
  Text.Modified = true;
  Text.CursorPos = shown_.CursorPos;
  Text.MarkPos = shown_.MarkPos;
  Text.MarkFlags = shown_.MarkFlags;
  Text.TopPos = shown_.TopPos;
  Text.LeftColumn = shown_.LeftColumn;
  RepaintAll();
}

bool Compile(int which, uint8_t kasm) {
  UndoHistoryHold hold;
  EditorBuildHost host(CurrentEditorHost(), static_cast<builder::SearchMode>(which));
  return builder::Compile(host, static_cast<builder::SearchMode>(which), kasm);
}

}  // namespace editor
