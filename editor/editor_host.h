// What the editor's file commands, view modes and builds need from the window around them:
// modal questions, dialogs, the caption, menu states, the status bar and the progress window.
// The Qt window implements it with real dialogs; tests answer with a script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/recent_files.h"

namespace editor {

enum class Answer { Yes, No, Cancel };

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // A Yes/No/Cancel confirmation box.
  virtual Answer Confirm(const std::string& question) = 0;
  // A Yes/No question; true for Yes. Without a box of its own, a host asks through Confirm and
  // takes Cancel as No.
  virtual bool Ask(const std::string& question) { return Confirm(question) == Answer::Yes; }
  // The open dialog with its title ("Open File" or "Select Top File"); nothing when cancelled.
  virtual std::optional<std::string> OpenDialog(const std::string& title) = 0;
  // The save dialog; nothing when cancelled.
  virtual std::optional<std::string> SaveDialog() = 0;
  // Both dialogs start in folder; the save dialog proposes name.
  virtual void SetDialogDefaults(const std::string& folder, const std::string& name) = 0;
  // The Go to Line dialog: a line number from 1 to lines, proposing current; nothing when
  // cancelled.
  virtual std::optional<int32_t> AskLineNumber(int32_t current, int32_t lines) = 0;
  // The platform's standard error box (a file that cannot be read or written).
  virtual void ShowError(const std::string& message) = 0;
  // A modal error box with an OK button (compile errors).
  virtual void ShowCompileErrorBox(const std::string& message) = 0;

  virtual void SetCaption(const std::string& caption) = 0;
  // The four Compile Top items of the Run menu.
  virtual void EnableCompileTop(bool enabled) = 0;
  virtual void EnableRunMenu(bool enabled) = 0;
  // The check marks of "&List Toggle - Brel" and "&Documentation Toggle - Brel".
  virtual void CheckListToggle(bool checked) = 0;
  virtual void CheckDocToggle(bool checked) = 0;
  // The window hint, shown in the status bar while the pointer is over the window.
  virtual void SetWindowHint(const std::string& hint) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Whether "&Automatically Save Current File Before Compiling" is checked.
  virtual bool AutoSave() = 0;

  // The progress window: caption and status; repainted at once.
  virtual void ShowProgress(const std::string& caption) = 0;
  virtual void SetProgressStatus(const std::string& status) = 0;
  virtual void HideProgress() = 0;

  // The folder of the running program (the library folder).
  virtual std::string ProgramPath() = 0;
  // The current directory, with a trailing "/".
  virtual std::string CurrentDirectory() = 0;

  // The recent files: file was opened or saved by the user, or the user leaves it for another
  // text (or the program), its cursor where file says.
  virtual void FileOpenedOrSaved(const RecentFile&) {}
  virtual void FileLeft(const RecentFile&) {}
  // The text has no unsaved edits any more (saved, or given up for a loaded or a new text): a
  // copy kept of it against a crash is of no use now.
  virtual void UnsavedTextGone() {}
};

}  // namespace editor
