// File Print in the main window: the settings and progress windows, the file a PDF is written
// to, and the printer's document and canvas behind the editor's print job.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPen>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/printing.h"
#include "ide/editor_form.h"
#include "windows/print_form.h"
#include "windows/print_status_form.h"

namespace {

// One object serves one print job, so failed_ and the painter start fresh and are never reset. The
// printer itself belongs to the settings window and is fetched from it at each use.
class FormPrintHost final : public editor::PrintHost {
 public:
  FormPrintHost(TEditorForm& form, const QString& folder)
      : form_(form),
        settings_(form.KeptWindow<TPrintForm>()),
        status_(form.KeptWindow<TPrintStatusForm>()),
        folder_(folder) {}

  bool ShowPrintSettings() override {
    // False from the settings window or from the file dialog means that nothing is to be printed.
    // The file is asked for just when the settings print to one, since || stops at the first true.
    if (!settings_.Execute()) return false;
    return !settings_.PrintsToFile() || AskForFile();
  }

  // A printer that cannot begin the document is reported, and the job stops before its first
  // character as if cancelled.
  void BeginDocument() override {
    QPrinter& printer = settings_.Printer();
    status_.Start(editor::Print.PrintPages);
    printer.setDocName(editor::ApplicationTitle);
    failed_ = !painter_.begin(&printer);
    if (failed_) {
      status_.hide();
      QMessageBox::critical(&form_, editor::ApplicationTitle,
                            "Unable to print to " + Target() + ".");
      return;
    }
    const QFont font = TPrintForm::PrintFont();
    painter_.setFont(font);
    painter_.setBrush(Qt::NoBrush);
    ascent_ = QFontMetrics(font, &printer).ascent();
  }

  void NewPage() override { settings_.Printer().newPage(); }

  void EndDocument(bool cancelled) override {
    // After a failed begin the painter is inactive, so neither abort nor end is called. abort
    // comes before end, while the document is still open and can be dropped.
    if (painter_.isActive()) {
      if (cancelled) settings_.Printer().abort();
      painter_.end();
    }
    status_.hide();
  }

  void NextPage() override { status_.NextPage(); }
  bool Cancelled() override { return failed_ || status_.Cancelled(); }

  void DrawRule(int32_t x, int32_t y0, int32_t y1, int32_t penWidth) override {
    painter_.setPen(QPen(Qt::black, penWidth));
    painter_.drawLine(x, y0, x, y1);
  }

  void DrawText(int32_t x, int32_t y, std::string_view text) override {
    painter_.setPen(Qt::black);
    // y is the top of the line, while drawText wants the baseline, so the font's ascent in printer
    // units is added: y 100 and an ascent of 12 give 112. The bytes are read as Latin-1, one
    // character each.
    painter_.drawText(QPoint(x, y + ascent_),
                      QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  // The PDF file to write, proposed as the text's name with the extension "pdf".
  bool AskForFile() {
    QFileDialog dialog(&form_, TPrintForm::PdfPrinterName, folder_, "PDF Files (*.pdf)");
    dialog.setObjectName("PrintFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("pdf");
    const QString name = QFile::decodeName(QByteArray::fromStdString(editor::Files.FileName));
    // completeBaseName drops the folder and the last extension: "a.b.brel2" is proposed as
    // "a.b.pdf".
    dialog.selectFile(QFileInfo(name).completeBaseName() + ".pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // The name must be set before BeginDocument starts the painter on this printer.
    settings_.Printer().setOutputFileName(dialog.selectedFiles().first());
    return true;
  }

  QString Target() {
    QPrinter& printer = settings_.Printer();
    return settings_.PrintsToFile() ? printer.outputFileName() : printer.printerName();
  }

  TEditorForm& form_;
  TPrintForm& settings_;
  TPrintStatusForm& status_;
  QString folder_;
  QPainter painter_;
  int ascent_ = 0;
  bool failed_ = false;
};

}  // namespace

void TEditorForm::PrintClick() {
  FormPrintHost host(*this, dialogFolder_);
  // The cursor stays hidden until DoPrint is back, whether the job was printed, cancelled or never
  // begun.
  editor::HideCursor();
  editor::DoPrint(host);
  editor::ShowCursor();
}
