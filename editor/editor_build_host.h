// The build's host in the IDE: each source is loaded into the editor's buffer and handed to the
// compiler from there, the save prompt and the progress window are the window's, and a compile
// error is selected in the file that holds it. Edits the user chose not to save are kept aside
// and put back when the build ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/build_host.h"
#include "builder/search_paths.h"
#include "editor/editor_host.h"

namespace editor {

class EditorBuildHost : public builder::BuildHost {
 public:
  // which: the tree the build is for; a top file's build does not compile the file shown.
  explicit EditorBuildHost(EditorHost& host, builder::SearchMode which = builder::SearchCurrent)
      : host_(host), which_(which) {}

  std::string FileName() const override;
  std::string TopFileName() const override;
  std::string ProgramPath() const override;

  void BeginBuild(const std::string& caption) override;
  void SetProgressStatus(const std::string& text) override;
  bool SaveBeforeBuild() override;
  files::FileResult LoadCompilerFile(const std::string& path) override;
  void EndBuild() override;
  void BuildSucceeded(const std::string& status) override;
  void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) override;
  void ShowFileError(const std::string& message) override;

 private:
  // The file shown when the build began, and where it was shown.
  struct ShownFile {
    std::string Name;
    int32_t CursorPos;
    int32_t MarkPos;
    uint8_t MarkFlags;
    int32_t TopPos;
    int32_t LeftColumn;
  };

  bool SaveUnderNewName();
  void KeepUnsavedText();
  void PutBackUnsavedText();

  EditorHost& host_;
  builder::SearchMode which_;
  ShownFile shown_{};
  // The text of the file shown, while the build compiles the file as it is on disk.
  std::optional<std::vector<uint8_t>> unsaved_;
};

}  // namespace editor
