// The hidden ROM tools of the Run menu: the commands of romtools/, and Download ROM, which starts
// the ROM download program that the setting GORSAL_ROM_LOADER names.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include "editor/file_modes.h"
#include "ide/editor_form.h"
#include "romtools/rom_commands.h"
#include "romtools/rom_image.h"

namespace {

constexpr const char* RomLoaderSetting = "GORSAL_ROM_LOADER";
constexpr const char* NoRomLoader =
    "No ROM download program is set: set GORSAL_ROM_LOADER to its path.";

}  // namespace

void TEditorForm::RunComposeRom() {
  romtools::RunComposeRom();
}

// The program gets the one argument "ROM" and starts in the current directory, which holds the
// "ROM" file; it is started directly, without a shell.
void TEditorForm::RunDownloadRom() {
  const QByteArray program = qgetenv(RomLoaderSetting);
  if (program.isEmpty()) {
    QMessageBox::information(this, editor::ApplicationTitle, NoRomLoader);
    return;
  }
  QProcess process;
  process.setProgram(QFile::decodeName(program));
  process.setArguments({romtools::RomFileName});
  process.setWorkingDirectory(QDir::currentPath());
  if (process.startDetached()) return;
  ShowError("The ROM download program " + program.toStdString() +
            " could not be started: " + process.errorString().toStdString());
}

void TEditorForm::RunMapRom() {
  romtools::RunMapRom();
}

void TEditorForm::RunLakerRom() {
  romtools::RunLakerRom();
}

void TEditorForm::RunInterpreter() {
  romtools::RunInterpreter();
}

void TEditorForm::RunMakeFont() {
  romtools::Make8x12Font();
}
