// The build driver's view of the program that runs it: the IDE's main window, or gorsalc.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_io.h"

namespace builder {

// The path of the running program, behind /proc/self/exe; empty when it cannot be read.
std::string RunningProgramPath();

// A build calls BeginBuild, then SaveBeforeBuild; while it compiles, SetProgressStatus,
// LoadCompilerFile and SaveFile as each source is reached; and at its end EndBuild, followed by
// exactly one of BuildSucceeded, ShowCompileError and ShowFileError (none after a Cancel in the
// save prompt).
class BuildHost {
 public:
  virtual ~BuildHost() = default;

  // The file shown (the editor's FileName) and the chosen top file (empty when there is none).
  virtual std::string FileName() const = 0;
  virtual std::string TopFileName() const = 0;
  // The path of the running program; its folder is the library folder. By default
  // RunningProgramPath().
  virtual std::string ProgramPath() const;

  // The window's part of a build; a host without a window (gorsalc, its language server, the
  // tests) keeps the defaults, which do nothing and have nothing to save.
  // Hides the cursor, stops painting the text, remembers the file shown with its cursor and
  // scroll position, and shows the progress window with caption and an empty status.
  virtual void BeginBuild(const std::string&) {}
  // Shows text as the progress status and repaints it at once.
  virtual void SetProgressStatus(const std::string&) {}
  // Offers to save unsaved edits, under the host's rules for auto-saving and for an untitled
  // file. Returns false when the user cancels; the build then ends without compiling.
  virtual bool SaveBeforeBuild() { return true; }

  // Loads the source at path into the host's text buffer, cleaned as the editor cleans loaded
  // text (files::CleanLoadedText), makes it the file shown, stores a NUL after the text and
  // gives the text to the compiler (compiler::SetSource). A failure is reported through
  // ShowFileError.
  virtual files::FileResult LoadCompilerFile(const std::string& path) = 0;
  // Writes count bytes to path, replacing the file. By default WriteOutput (build_sources.h),
  // which refuses a source of the build.
  virtual files::FileResult SaveFile(const std::string& path, const uint8_t* bytes, uint32_t count);

  // The build is over, however it ended: hides the progress window and paints the text again.
  virtual void EndBuild() {}
  // Shows status ("Compilation Successful") and reloads the file BeginBuild remembered, with its
  // cursor and scroll position.
  virtual void BuildSucceeded(const std::string&) {}
  // Shows a compile or build error at [start, finish) of the file loaded last, which stays
  // shown. message has no final "."; the host adds it.
  virtual void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) = 0;
  // Shows a source that could not be loaded or a result that could not be written, with the
  // reason FileResult gave.
  virtual void ShowFileError(const std::string& message) = 0;
};

}  // namespace builder
