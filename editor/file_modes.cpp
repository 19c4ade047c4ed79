/*
 * Loads, saves and names the file being edited, and swaps its text for the compiler's listing or
 * documentation and back. Commands such as FileNew, FileOpen and CloseQuery keep a fixed order:
 * CancelExtFileMode brings the source back, CheckFileSave settles unsaved edits, and LeaveFile
 * reports the old cursor place before the text is replaced. Loading goes through ReadTextFile and
 * PutIntoText, saving through SaveEditorFile. Questions, errors, caption and menu states reach the
 * window through Host, which an EditorHostScope must have set first.
 */
#include "editor/file_modes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "builder/search_paths.h"
#include "compiler/core/compiler_interface.h"
#include "editor/display.h"
#include "editor/recent_files.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"

namespace editor {

FileState Files;

namespace {

using compiler::Interface;

constexpr const char* OpenTitle = "Open File";
constexpr const char* SelectTopTitle = "Select Top File";
constexpr const char* NoTopFileMark = "<NoTopFile>";
constexpr const char* RomSwitch = "-rom";
constexpr const char* NotTextQuestion = " is not a text file. Open it anyway?";

EditorHost* Host = nullptr;

// The compiler's listing and documentation, which the view modes show in place of the source.
constexpr int32_t OutputCapacity = static_cast<int32_t>(compiler::TextBufferSize);
// SetCompilerBuffers hands both arrays to the compiler. A view mode then uses the filled one as
// the editor's text storage itself, without a copy.
uint8_t ListText[OutputCapacity];
uint8_t DocText[OutputCapacity];

struct ViewMode {
  uint8_t Kasm;
  const char* Extension;
  bool Documentation;  // the documentation rather than the listing
  const char* Hint;
};

// Indexed by ViewToggle.
constexpr ViewMode ViewModes[] = {
    {1, "lst", false, "List Mode - Type Ctrl+M to return to source"},
    {0, "lst", false, "List Mode - Type Ctrl+L to return to source"},
    {1, "txt", true, "Documentation Mode - Type Ctrl+D to return to source"},
};

void NewFile() {
  ResetText();
  Refresh();
}

void SetCompilerBuffers() {
  compiler::SetTextBuffers(ListText, OutputCapacity, DocText, OutputCapacity);
}

std::string Caption() {
  std::string top = Files.TopFileName.empty() ? NoTopFileMark
                                              : "<" + files::FileNamePart(Files.TopFileName) + ">";
  return std::string(ApplicationTitle) + " - " + top + " " + files::FileNamePart(Files.FileName);
}

// The file's bytes, read before anything of the text is touched. The read refuses what is not a
// regular file and what is larger than the editor's buffer; a folder is named as such.
static_assert(files::ReadLimit == EditBufferSize);
files::FileResult ReadTextFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    return {false, name + ": " + std::strerror(EISDIR)};
  }
  return files::ReadWholeFile(name, bytes);
}

// A NUL byte, or more control bytes (those loading drops) than others, marks a file that is not
// text: loading would silently make something else of it, and saving would write that back.
bool LooksBinary(const std::vector<uint8_t>& bytes) {
  size_t control = 0;
  for (uint8_t byte : bytes) {
    if (byte == 0) return true;
    if (byte < ' ' && byte != Tab && byte != Lf && byte != Cr) ++control;
  }
  // More than half must be control bytes: of 10 bytes, 5 still pass as text and 6 do not. An empty
  // file gives 0 > 0 and counts as text.
  return control * 2 > bytes.size();
}

// Replaces the text by the file's bytes, cleaned.
void PutIntoText(const std::string& name, const std::vector<uint8_t>& bytes) {
  NewFile();
  HideCursor();
  std::copy(bytes.begin(), bytes.end(), Text.TextBuf);
  // With the gap at the end, the bytes just copied to the start of the buffer are the whole text
  // in one piece.
  Text.TextLength = Text.GapPos = static_cast<int32_t>(bytes.size());
  SetFilename(name);
  StripLinefeeds();
  // Cleared only after StripLinefeeds, so that a freshly loaded text counts as unedited whatever
  // the stripping did to the flag.
  Text.Modified = false;
  Text.CursorPos = 0;
  ShowCursor();
}

// The recent files keep the cursor of a file the user leaves; a new file has no place there.
void LeaveFile() {
  if (!Files.FileName.empty() && !IsUntitled()) Host->FileLeft(CurrentPlace());
}

bool OpenFileAt(const RecentFile& place) {
  std::vector<uint8_t> bytes;
  files::FileResult read = ReadTextFile(place.Path, bytes);
  if (!read.Ok) {
    Host->ShowError(read.Error);
    return false;
  }
  // Up to here nothing of the current text has changed, so a failed read or a refusal leaves it as
  // it was. LeaveFile must come before PutIntoText, while name and cursor are still those of the
  // old file.
  if (LooksBinary(bytes) && !Host->Ask(place.Path + NotTextQuestion)) return false;
  LeaveFile();
  PutIntoText(place.Path, bytes);
  GoToPlace(place.Line, place.Column);
  Refresh();
  Host->SetStatusText("");
  Host->FileOpenedOrSaved(CurrentPlace());
  Host->UnsavedTextGone();
  return true;
}

// Works on the path's text alone once it is absolute: with /home/u as current directory, "a/../b"
// becomes "/home/u/b". Symbolic links are not resolved.
std::string ExpandedPath(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

EditorHostScope::EditorHostScope(EditorHost& host) : ScopedAssignment(Host, &host) {}

EditorHost& CurrentEditorHost() {
  return *Host;
}

bool StartUp(const std::vector<std::string>& arguments) {
  UseStorage(EditBuffer, EditBufferSize, 0);
  View.DisplayEnabled = true;
  Files.ExtFileMode = false;
  SetCompilerBuffers();
  bool romItems = arguments.size() == 1 && arguments[0] == RomSwitch;
  Files.TopFileName.clear();
  if (arguments.size() == 1 && files::FileExists(arguments[0])) {
    // Set before the file is opened, because SetFilename builds the caption and enables the
    // Compile Top items from it.
    Files.TopFileName = ExpandedPath(arguments[0]);
    if (OpenEditorFile(Files.TopFileName)) return romItems;
    // Not opened: no top file, and the new file's name for the editor, which has none yet.
    Files.TopFileName.clear();
  }
  FileNew();
  return romItems;
}

// Neither asks about unsaved edits or binary content nor shows an error: the caller gets the
// result, and after a failed read the old text is still there.
files::FileResult ReadEditorFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  files::FileResult read = ReadTextFile(name, bytes);
  if (read.Ok) PutIntoText(name, bytes);
  return read;
}

bool LoadEditorFile(const std::string& name) {
  files::FileResult read = ReadEditorFile(name);
  if (!read.Ok) Host->ShowError(read.Error);
  return read.Ok;
}

bool OpenEditorFile(const std::string& name) {
  return OpenFileAt({name, 1, 1});
}

// Returns false only when opening failed and the file is not found. A cancelled save question, or
// a file that exists but was not opened, still gives true.
bool OpenRecentFile(const RecentFile& file) {
  CancelExtFileMode();
  if (!CheckFileSave() || OpenFileAt(file)) return true;
  return files::FileExists(file.Path);
}

void RestoreEditorText(const std::string& name, const std::vector<uint8_t>& bytes, int32_t cursor) {
  PutIntoText(name, bytes);
  // PutIntoText has just cleared the flag, but this text did not come from a save, so it must
  // count as unsaved. The cursor is clamped because it may lie past the end: 500 in a text of 120
  // bytes becomes 120.
  Text.Modified = true;
  Text.CursorPos = std::clamp(cursor, 0, Text.TextLength);
  Refresh();
}

bool SaveEditorFile(const std::string& name) {
  int32_t cursor = Text.CursorPos;
  bool modified = Text.Modified;
  // The text in memory is changed for the write and changed back by StripLinefeeds, on failure
  // too. Moving the cursor to the end before EditSlice leaves the text in one piece from TextBuf
  // on, as the single write needs.
  InsertLineFeeds();
  Text.CursorPos = Text.TextLength;
  EditSlice();
  files::FileResult written =
      files::WriteWholeFile(name, Text.TextBuf, static_cast<size_t>(Text.TextLength));
  StripLinefeeds();
  // A failed write puts back the flag from before the line feeds were inserted, so unsaved edits
  // are still asked about.
  Text.Modified = written.Ok ? false : modified;
  if (written.Ok) MarkUndoSaved();
  Text.CursorPos = cursor;
  if (!written.Ok) {
    Host->ShowError(written.Error);
    return false;
  }
  RecentFile place = CurrentPlace();
  // FileSaveAs renames the text only after this returns, so the path has to come from name and not
  // from Files.FileName.
  place.Path = ExpandedPath(name);
  Host->FileOpenedOrSaved(place);
  // A listing or documentation saved leaves the source's edits unsaved.
  if (!Files.ExtFileMode) Host->UnsavedTextGone();
  return true;
}

void SetFilename(const std::string& name) {
  Files.FileName = name;
  Host->SetDialogDefaults(files::DirectoryPart(name), files::FileNamePart(name));
  Host->SetCaption(Caption());
  Host->EnableCompileTop(!Files.TopFileName.empty());
}

// Goes by the name alone: a file on disk called UntitledName, in whatever folder, counts as
// untitled too.
bool IsUntitled() {
  return files::FileNamePart(Files.FileName) == UntitledName;
}

void SetExtFileMode(const char* extension, uint8_t* buffer, int32_t length, int32_t capacity) {
  // Taken before UseStorage switches buffers. The source's bytes stay in EditBuffer, so its
  // positions and name are enough to bring it back.
  Files.SavedSource = {Text.GapPos, Text.TextLength, Text.CursorPos,
                       Text.TopPos, Text.LeftColumn, Files.FileName};
  UseStorage(buffer, capacity, length);
  Text.CursorPos = Text.TopPos = Text.LeftColumn = 0;
  Files.ExtFileMode = true;
  Host->EnableRunMenu(false);
  SetFilename(files::ChangeFileExt(Files.FileName, extension));
  Text.ColumnFlags = 0;
  Text.MarkFlags = 0;
  Refresh();
}

void CancelExtFileMode() {
  if (!Files.ExtFileMode) return;
  const SourceState& saved = Files.SavedSource;
  UseStorage(EditBuffer, EditBufferSize, saved.TextLength);
  // The source was left with its gap at this place; any other value would take gap bytes for text.
  Text.GapPos = saved.GapPos;
  Text.CursorPos = saved.CursorPos;
  Text.TopPos = saved.TopPos;
  Text.LeftColumn = saved.LeftColumn;
  Files.ExtFileMode = false;
  Host->EnableRunMenu(true);
  Host->SetWindowHint("");
  Host->SetStatusText("");
  Host->CheckListToggle(false);
  Host->CheckDocToggle(false);
  SetFilename(saved.FileName);
  Text.ColumnFlags = 0;
  Text.MarkFlags = 0;
  Refresh();
}

std::string SaveChangesQuestion() {
  return "Save changes to " + Files.FileName + "?";
}

// True means the text may be replaced. A failed save gives false like Cancel, so the edits are not
// lost.
bool CheckFileSave() {
  if (!Text.Modified) return true;
  switch (Host->Confirm(SaveChangesQuestion())) {
    case Answer::Yes:
      return SaveEditorFile(Files.FileName);
    case Answer::No:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void FileNew() {
  CancelExtFileMode();
  if (!CheckFileSave()) return;
  LeaveFile();
  NewFile();
  SetFilename(Host->CurrentDirectory() + UntitledName);
  Host->SetStatusText("");
  Host->UnsavedTextGone();
}

void FileOpen() {
  CancelExtFileMode();
  if (!CheckFileSave()) return;
  std::optional<std::string> chosen = Host->OpenDialog(OpenTitle);
  if (chosen) OpenEditorFile(*chosen);
}

void FileSave() {
  if (IsUntitled()) {
    FileSaveAs();
    return;
  }
  SaveEditorFile(Files.FileName);
}

bool FileSaveAs() {
  std::optional<std::string> chosen = Host->SaveDialog();
  if (!chosen) return false;
  if (files::FileExists(*chosen) && Host->Confirm("OK to overwrite " + *chosen) != Answer::Yes) {
    return false;
  }
  if (!SaveEditorFile(*chosen)) return false;
  // The new name is taken only after a successful write; until then the text keeps its old one.
  SetFilename(*chosen);
  return true;
}

void SelectTopFile() {
  std::optional<std::string> chosen = Host->OpenDialog(SelectTopTitle);
  if (chosen) Files.TopFileName = *chosen;
  // The name stays the same; the call renews the caption and the Compile Top items for the new top
  // file.
  SetFilename(Files.FileName);
}

bool CloseQuery() {
  CancelExtFileMode();
  if (!CheckFileSave()) return false;
  LeaveFile();
  return true;
}

void DropFile(const std::string& path) {
  CancelExtFileMode();
  if (CheckFileSave()) OpenEditorFile(path);
}

void ToggleView(ViewToggle toggle) {
  // Whichever toggle is used, a view that is open is closed first: asking for the documentation
  // from the listing returns to the source.
  if (Files.ExtFileMode) {
    CancelExtFileMode();
    return;
  }
  const ViewMode& mode = ViewModes[static_cast<int>(toggle)];
  // The build must finish first, since it fills the buffer and sets the length read below. When it
  // fails, no view is opened.
  if (!Compile(builder::SearchCurrent, mode.Kasm)) return;
  uint8_t* buffer = mode.Documentation ? Interface.DocBuffer : Interface.ListBuffer;
  uint32_t length = mode.Documentation ? Interface.DocLength : Interface.ListLength;
  SetExtFileMode(mode.Extension, buffer, static_cast<int32_t>(length), OutputCapacity);
  if (mode.Documentation) {
    Host->CheckDocToggle(true);
  } else {
    Host->CheckListToggle(true);
  }
  Host->SetWindowHint(mode.Hint);
  Host->SetStatusText(mode.Hint);
}

}  // namespace editor
