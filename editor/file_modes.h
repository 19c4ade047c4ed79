// Files and view modes of the main window: loading and saving, the caption, the save prompts,
// the file commands, dropped files, the listing and documentation views, and the build with the
// editor as its host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/recent_files.h"
#include "files/file_io.h"
#include "files/scoped_assignment.h"

namespace editor {

constexpr const char* ApplicationTitle = "Gorsal";
constexpr const char* UntitledName = "Untitled.brel2";

// The source while a view mode is shown.
struct SourceState {
  int32_t GapPos;
  int32_t TextLength;
  int32_t CursorPos;
  int32_t TopPos;
  int32_t LeftColumn;
  std::string FileName;
};

struct FileState {
  std::string FileName;
  std::string TopFileName;  // empty: no top file
  bool ExtFileMode = false;
  SourceState SavedSource{};
};
extern FileState Files;

// Makes host the editor's window while the scope lasts.
class EditorHostScope : files::ScopedAssignment<EditorHost*> {
 public:
  explicit EditorHostScope(EditorHost& host);
};
EditorHost& CurrentEditorHost();

// Start-up with the command-line arguments (without the program name), once the display has its
// canvas and geometry: points the editor at its buffer and gives the compiler its listing and
// documentation buffers; "-rom" alone returns true (the hidden ROM items are to be shown); one
// existing file becomes the top file and is opened (when it cannot be, there is no top file);
// otherwise File New.
bool StartUp(const std::vector<std::string>& arguments);

// Replaces the text by the file's bytes, cleaned; false (after the error box) when it is not a
// regular file, cannot be read or does not fit the buffer: the text, its name, the cursor and
// Modified then stay as they were.
bool LoadEditorFile(const std::string& name);
// LoadEditorFile that returns the failure instead of showing it (the build shows it itself).
files::FileResult ReadEditorFile(const std::string& name);
// LoadEditorFile for a file the user opens (File Open, a dropped file, the command line): a file
// that does not look like text is opened only when the user says so, and an opened file clears
// the status bar. Returns whether the file was opened.
bool OpenEditorFile(const std::string& name);
// A recent file opened as File Open does, the cursor put at its place. Returns false when it
// was not opened because it no longer exists (the error has been shown).
bool OpenRecentFile(const RecentFile& file);
// The text of a recovery copy: bytes as loaded, under name, Modified, the cursor at cursor.
void RestoreEditorText(const std::string& name, const std::vector<uint8_t>& bytes, int32_t cursor);
// Writes the text with CR LF line ends through a temporary file renamed over the old one; false
// (after the error box) when it fails, the old file then being whole.
bool SaveEditorFile(const std::string& name);
void SetFilename(const std::string& name);
// Whether the file shown is the new file, not yet saved under a name of its own.
bool IsUntitled();
void SetExtFileMode(const char* extension, uint8_t* buffer, int32_t length, int32_t capacity);
void CancelExtFileMode();
// The save prompt's question for the file shown.
std::string SaveChangesQuestion();
// Offers to save unsaved edits; false when the user cancels (or the save fails).
bool CheckFileSave();

void FileNew();
void FileOpen();
void FileSave();
// Returns whether the text was saved under the chosen name.
bool FileSaveAs();
void SelectTopFile();
// The close query: true when the window may close.
bool CloseQuery();
void DropFile(const std::string& path);

enum class ViewToggle { KasmListing, BrelListing, Documentation };
void ToggleView(ViewToggle toggle);

// The build with the editor as host: which 1 the top file's tree, 2 the current file's; kasm 0
// or 1. Returns whether it succeeded; a failure has been shown.
bool Compile(int which, uint8_t kasm);

}  // namespace editor
