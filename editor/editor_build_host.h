// The build's host in the IDE: each source is loaded into the editor's buffer and handed to the
// compiler from there, the save prompt and the progress window are the window's, and a compile
// error is selected in the file that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "build/build_host.h"
#include "editor/editor_host.h"

namespace editor {

class EditorBuildHost : public build::BuildHost {
 public:
  explicit EditorBuildHost(EditorHost& host) : host_(host) {}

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
    int32_t TopPos;
    int32_t LeftColumn;
  };

  EditorHost& host_;
  ShownFile shown_{};
};

}  // namespace editor
