// The main window as the editor's host: the real dialogs and message boxes, the caption, the
// status bar, the progress window and the program's folders.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>

#include "editor/file_modes.h"
#include "ide/editor_form.h"
#include "windows/progress_form.h"

namespace {

constexpr const char* ConfirmTitle = "Confirm";
constexpr const char* ErrorTitle = "Error";
constexpr const char* DefaultExtension = "brel2";
constexpr const char* GoToLineTitle = "Go to Line";

// "All Files" matches every name: a file need not have an extension here.
const QStringList OpenFilters = {"Source Files (*.brel2)", "Documentation Files (*.TXT)",
                                 "All Files (*)"};
const QStringList SaveFilters = {"Source Files (*.brel2)", "Documentation Files (*.DOC)",
                                 "All Files (*)"};

struct AnswerMapping {
  QMessageBox::StandardButton Button;
  editor::Answer Answer;
};

constexpr AnswerMapping Answers[] = {
    {QMessageBox::Yes, editor::Answer::Yes},
    {QMessageBox::No, editor::Answer::No},
};

// Paths are bytes to the editor and text to Qt, in the encoding of the file system.
QString ToQt(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string FromQt(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

std::optional<std::string> RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQt(dialog.selectedFiles().first());
}

}  // namespace

// Closing the box without an answer is a Cancel.
editor::Answer TEditorForm::Confirm(const std::string& question) {
  QMessageBox box(QMessageBox::Question, ConfirmTitle, ToQt(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const int pressed = box.exec();
  for (const AnswerMapping& answer : Answers) {
    if (answer.Button == pressed) return answer.Answer;
  }
  return editor::Answer::Cancel;
}

// No is the default and what closing the box answers.
bool TEditorForm::Ask(const std::string& question) {
  QMessageBox box(QMessageBox::Question, ConfirmTitle, ToQt(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> TEditorForm::OpenDialog(const std::string& title) {
  QFileDialog dialog(this, ToQt(title), dialogFolder_);
  dialog.setObjectName("OpenDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(DefaultExtension);
  dialog.setNameFilters(OpenFilters);
  return RunFileDialog(dialog);
}

// The editor asks before it overwrites a file, so the dialog does not.
std::optional<std::string> TEditorForm::SaveDialog() {
  QFileDialog dialog(this, "Save File", dialogFolder_);
  dialog.setObjectName("SaveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(DefaultExtension);
  dialog.setNameFilters(SaveFilters);
  dialog.selectFile(dialogName_);
  return RunFileDialog(dialog);
}

std::optional<int32_t> TEditorForm::AskLineNumber(int32_t current, int32_t lines) {
  QInputDialog dialog(this);
  dialog.setObjectName("GoToLineDialog");
  dialog.setWindowTitle(GoToLineTitle);
  dialog.setLabelText(QString("Line number (1 - %1):").arg(lines));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setIntRange(1, lines);
  dialog.setIntValue(current);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.intValue();
}

void TEditorForm::SetDialogDefaults(const std::string& folder, const std::string& name) {
  dialogFolder_ = ToQt(folder);
  dialogName_ = ToQt(name);
}

void TEditorForm::ShowError(const std::string& message) {
  QMessageBox::critical(this, editor::ApplicationTitle, ToQt(message));
}

void TEditorForm::ShowCompileErrorBox(const std::string& message) {
  QMessageBox::critical(this, ErrorTitle, ToQt(message));
}

void TEditorForm::SetCaption(const std::string& caption) {
  setWindowTitle(ToQt(caption));
}

// The hint is what the status bar shows while the pointer rests on the text.
void TEditorForm::SetWindowHint(const std::string& hint) {
  const QString tip = ToQt(hint);
  setStatusTip(tip);
  surface_->setStatusTip(tip);
}

void TEditorForm::SetStatusText(const std::string& text) {
  statusBar()->showMessage(ToQt(text));
}

void TEditorForm::ShowProgress(const std::string& caption) {
  if (progress_ != nullptr) progress_->ShowOver(*this, ToQt(caption));
}

void TEditorForm::SetProgressStatus(const std::string& status) {
  if (progress_ != nullptr) progress_->SetStatus(ToQt(status));
}

void TEditorForm::HideProgress() {
  if (progress_ != nullptr) progress_->hide();
}

std::string TEditorForm::ProgramPath() {
  return FromQt(QCoreApplication::applicationFilePath());
}

std::string TEditorForm::CurrentDirectory() {
  const QString folder = QDir::currentPath();
  return FromQt(folder.endsWith('/') ? folder : folder + '/');
}
