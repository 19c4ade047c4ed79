// The main window's recent files, kept in the settings, and the copy of unsaved text that it
// writes now and then against a crash and offers back at the next start.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <algorithm>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "ide/editor_form.h"
#include "windows/settings.h"

namespace {

// Milliseconds between two copies instead of editor::RecoveryInterval, for tests.
constexpr const char* RecoveryIntervalVariable = "GORSAL_RECOVERY_MS";
constexpr const char* CopyFailed = "The unsaved text could not be copied: ";

int RecoveryIntervalMs() {
  bool ok = false;
  const int interval = qEnvironmentVariable(RecoveryIntervalVariable).toInt(&ok);
  return ok && interval > 0 ? interval : editor::RecoveryInterval;
}

// The menu shows "&" as itself.
QString RecentCaption(size_t index, const std::string& path) {
  QString shown = QFile::decodeName(QByteArray::fromStdString(path));
  shown.replace('&', "&&");
  return QString("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace

// Opening a file rebuilds the menu, so an item's file is opened once its signal is done with it.
void TEditorForm::UpdateRecentMenu() {
  const editor::RecentFileList files = windows::RecentFiles();
  recentMenu_->clear();
  for (size_t i = 0; i < files.size(); ++i) {
    QAction* action = recentMenu_->addAction(RecentCaption(i, files[i].Path));
    connect(
        action, &QAction::triggered, this, [this, path = files[i].Path] { OpenRecent(path); },
        Qt::QueuedConnection);
  }
  SetItemEnabled(FileRecentItem, !files.empty());
}

// The file's place is the one kept now: it changes whenever the file is left.
void TEditorForm::OpenRecent(const std::string& path) {
  const editor::RecentFileList files = windows::RecentFiles();
  auto kept = std::find_if(files.begin(), files.end(),
                           [&](const editor::RecentFile& file) { return file.Path == path; });
  if (editor::OpenRecentFile(kept != files.end() ? *kept : editor::RecentFile{path})) return;
  windows::SetRecentFiles(editor::WithoutFile(windows::RecentFiles(), path));
  UpdateRecentMenu();
}

void TEditorForm::FileOpenedOrSaved(const editor::RecentFile& file) {
  windows::SetRecentFiles(editor::WithRecentFile(windows::RecentFiles(), file));
  UpdateRecentMenu();
}

void TEditorForm::FileLeft(const editor::RecentFile& file) {
  windows::SetRecentFiles(editor::WithCursorOf(windows::RecentFiles(), file));
}

void TEditorForm::UnsavedTextGone() {
  recovery_.Remove();
}

std::string TEditorForm::RecoveryFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QFile::encodeName(folder).toStdString() + "/";
}

void TEditorForm::StartRecoveryTimer() {
  recoveryTimer_.setObjectName("RecoveryTimer");
  recoveryTimer_.setInterval(RecoveryIntervalMs());
  connect(&recoveryTimer_, &QTimer::timeout, this, &TEditorForm::CopyUnsavedText);
  recoveryTimer_.start();
}

// Only the source is copied, and not while a build has put its sources into the buffer.
void TEditorForm::CopyUnsavedText() {
  if (!editor::Text.Modified || editor::Files.ExtFileMode || !editor::View.DisplayEnabled) return;
  const files::FileResult copied = recovery_.Write();
  if (!copied.Ok) SetStatusText(CopyFailed + copied.Error);
}
