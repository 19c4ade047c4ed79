// The print settings window: the printer, the range, the orientation, the font size and the
// number of sections, and three labels that show at once what they give. It owns the printer
// for the program's life; "Print to PDF" is always in its list, so that a machine without a
// printer can print to a file.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPrinter>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TPrintForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* PdfPrinterName = "Print to PDF";

  explicit TPrintForm(QWidget* owner);

  // Activation, then the window modally: true when it closed with "Okay".
  bool Execute();
  // Applies the controls to the printer and recomputes the layout, labels and "Okay".
  void UpdateSettings();

  QPrinter& Printer() { return printer_; }
  // The chosen printer writes a PDF file, whose name is to be asked for.
  bool PrintsToFile() const { return currentPrinter_ == PdfPrinterName; }
  // The print font at the chosen size.
  static QFont PrintFont();

 private:
  void FormActivate();
  void MakeCurrent(const QString& name);

  QPrinter printer_;
  QString currentPrinter_;
  bool suppressed_ = false;
  QComboBox* printerList_;
  QRadioButton* allRadio_;
  QRadioButton* selectionRadio_;
  QRadioButton* portraitRadio_;
  QRadioButton* landscapeRadio_;
  QSpinBox* fontSizeEdit_;
  QSpinBox* sectionsEdit_;
  QLabel* columnsLabel_;
  QLabel* pixelsLabel_;
  QLabel* pagesLabel_;
  QPushButton* okayButton_;
};
