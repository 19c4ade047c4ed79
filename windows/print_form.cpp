/*
 * Keeps the dialog's controls, the printer and editor::Print in step. Each change of a control
 * leads to UpdateSettings, which applies all controls and recomputes the layout and labels.
 * FormActivate goes the other way, loading the controls from the current settings before each
 * showing, with suppressed_ set so that half-loaded controls are not applied. printer_ and
 * currentPrinter_ last from one showing to the next and are changed together by MakeCurrent.
 */
#include "windows/print_form.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/display.h"
#include "editor/printing.h"
#include "windows/fixed_border.h"
#include "windows/fixed_pitch_font.h"

namespace {

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  return radio;
}

// A group of two radio buttons, one above the other.
QGroupBox* RadioGroup(QWidget* parent, const char* caption, QRadioButton* first,
                      QRadioButton* second) {
  // Adding the buttons to the group's layout makes the group their parent. Radio buttons exclude
  // each other within one parent, so the range and the orientation are chosen independently.
  auto* group = new QGroupBox(caption, parent);
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(first);
  layout->addWidget(second);
  return group;
}

// A number box that changes only by its arrows (and the arrow keys).
QSpinBox* NumberBox(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(minimum, maximum);
  // The line edit is a child that QSpinBox makes for itself; read-only, it refuses typing while
  // the arrows still work.
  if (auto* edit = box->findChild<QLineEdit*>()) edit->setReadOnly(true);
  return box;
}

QLabel* InfoLabel(QWidget* parent, const char* name, const char* text, bool bold) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// The system's printers and, last, the PDF file.
QStringList PrinterNames() {
  // The PDF entry is told from printers by its name alone, so a system printer of the same name is
  // dropped to keep the entry single.
  QStringList names = QPrinterInfo::availablePrinterNames();
  names.removeAll(TPrintForm::PdfPrinterName);
  names.append(TPrintForm::PdfPrinterName);
  return names;
}

QString DefaultPrinterName() {
  const QString name = QPrinterInfo::defaultPrinterName();
  // The name is empty when the system has no default printer.
  return name.isEmpty() ? QString(TPrintForm::PdfPrinterName) : name;
}

}  // namespace

TPrintForm::TPrintForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder),
      printer_(QPrinter::HighResolution),
      printerList_(new QComboBox(this)),
      allRadio_(Radio(this, "AllRadio", "All")),
      selectionRadio_(Radio(this, "SelectionRadio", "Selection")),
      portraitRadio_(Radio(this, "PortraitRadio", "Portrait")),
      landscapeRadio_(Radio(this, "LandscapeRadio", "Landscape")),
      fontSizeEdit_(NumberBox(this, "FontSizeEdit", editor::MinFontSize, editor::MaxFontSize)),
      sectionsEdit_(NumberBox(this, "SectionsEdit", editor::MinSections, editor::MaxSections)),
      columnsLabel_(InfoLabel(this, "ColumnsLabel", "? Column x ? Line Page", false)),
      pixelsLabel_(InfoLabel(this, "PixelsLabel", "? x ? Pixel Characters", false)),
      pagesLabel_(InfoLabel(this, "PagesLabel", "? Lines = ? Pages", true)),
      okayButton_(new QPushButton("Okay", this)) {
  setWindowTitle("Print");
  printerList_->setObjectName("PrinterList");
  okayButton_->setObjectName("OkayButton");
  okayButton_->setDefault(true);
  auto* cancelButton = new QPushButton("Cancel", this);
  cancelButton->setObjectName("CancelButton");
  // Otherwise Cancel would become the default button on getting the focus, and Enter would press
  // it.
  cancelButton->setAutoDefault(false);

  auto* numbers = new QGridLayout;
  numbers->addWidget(new QLabel("Font Size", this), 0, 0);
  numbers->addWidget(fontSizeEdit_, 0, 1);
  numbers->addWidget(new QLabel("Sections", this), 1, 0);
  numbers->addWidget(sectionsEdit_, 1, 1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroup(this, "Range", allRadio_, selectionRadio_));
  groups->addWidget(RadioGroup(this, "Orientation", portraitRadio_, landscapeRadio_));
  groups->addLayout(numbers);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okayButton_);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(printerList_);
  layout->addLayout(groups);
  layout->addWidget(columnsLabel_);
  layout->addWidget(pixelsLabel_);
  layout->addWidget(pagesLabel_);
  layout->addLayout(buttons);
  // Keeps the window at its size hint, so it follows the labels as their texts change length.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(okayButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(printerList_, &QComboBox::currentIndexChanged, this, &TPrintForm::UpdateSettings);
  for (QRadioButton* radio : {allRadio_, selectionRadio_, portraitRadio_, landscapeRadio_}) {
    // A change of choice toggles two buttons, one off and one on; answering only the one that goes
    // on applies it once.
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) UpdateSettings();
    });
  }
  connect(fontSizeEdit_, &QSpinBox::valueChanged, this, &TPrintForm::UpdateSettings);
  connect(sectionsEdit_, &QSpinBox::valueChanged, this, &TPrintForm::UpdateSettings);
  // The list is still empty here; FormActivate fills it and selects this printer.
  MakeCurrent(DefaultPrinterName());
}

// Reads editor::Print.FontSize at the time of the call, so a new size must be stored there first,
// as UpdateSettings does.
QFont TPrintForm::PrintFont() {
  return FixedPitchFont(editor::View.EditorFontName, editor::Print.FontSize);
}

// Settings are applied while the controls change, so they stay in force after Cancel too; the
// result says only how the window was closed.
bool TPrintForm::Execute() {
  FormActivate();
  // The size must be final before rect() is used for centring.
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  return exec() == QDialog::Accepted;
}

// The controls show the current settings; the layout is computed once they all do.
void TPrintForm::FormActivate() {
  // Clearing and filling the list and setting the buttons and boxes all send change signals.
  // Without the flag, the first of them would have UpdateSettings store values that the other
  // controls still hold from the last showing.
  suppressed_ = true;
  const QStringList names = PrinterNames();
  // The printer may have gone since the last showing. The PDF entry is in every list, so after
  // this the index below is never -1.
  if (!names.contains(currentPrinter_)) MakeCurrent(PdfPrinterName);
  printerList_->clear();
  printerList_->addItems(names);
  printerList_->setCurrentIndex(names.indexOf(currentPrinter_));
  (editor::Print.SelectionLines > 0 ? selectionRadio_ : allRadio_)->setChecked(true);
  // The orientation is kept in the printer itself, not in editor::Print.
  const bool landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
  (landscape ? landscapeRadio_ : portraitRadio_)->setChecked(true);
  // A size outside the box's range is brought to the nearest limit, and UpdateSettings then stores
  // the limited value back.
  fontSizeEdit_->setValue(
      std::clamp(editor::Print.FontSize, editor::MinFontSize, editor::MaxFontSize));
  sectionsEdit_->setValue(
      std::clamp(editor::Print.Sections, editor::MinSections, editor::MaxSections));
  suppressed_ = false;
  // Called directly because the signals were ignored, and because the layout must be computed even
  // when no control has changed.
  UpdateSettings();
}

// A PDF needs only the output format. For a system printer the native format is set first, so that
// the name applies to native output.
void TPrintForm::MakeCurrent(const QString& name) {
  currentPrinter_ = name;
  if (name == PdfPrinterName) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(name);
  }
}

void TPrintForm::UpdateSettings() {
  if (suppressed_) return;
  const QString chosen = printerList_->currentText();
  // Choosing the printer again only when it differs avoids resetting it on each change of another
  // control. The text is empty while the list has no entries.
  if (!chosen.isEmpty() && chosen != currentPrinter_) MakeCurrent(chosen);
  const QPageLayout::Orientation orientation =
      landscapeRadio_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
  // Printer and orientation come before the measuring below: the metrics depend on the device, and
  // turning the page swaps its width and height.
  if (printer_.pageLayout().orientation() != orientation) {
    printer_.setPageOrientation(orientation);
  }
  // Stored before PrintFont is called, which takes the size from here.
  editor::Print.FontSize = fontSizeEdit_->value();
  const QFontMetrics metrics(PrintFont(), &printer_);
  // In a fixed pitch font one character's width serves for all. It is in the printer's pixels, the
  // same unit as the page size passed to ComputePrintLayout.
  editor::Print.PrintCharWidth = metrics.horizontalAdvance(QLatin1Char('X'));
  editor::Print.PrintCharHeight = metrics.height();
  editor::Print.Sections = sectionsEdit_->value();
  editor::ComputePrintLayout(printer_.width(), printer_.height(),
                             selectionRadio_->isChecked() ? 1 : 0);
  columnsLabel_->setText(QString::fromStdString(editor::ColumnsLabel()));
  pixelsLabel_->setText(QString::fromStdString(editor::PixelsLabel()));
  pagesLabel_->setText(QString::fromStdString(editor::PagesLabel()));
  // The labels and this state follow from the layout just computed, so they come last.
  okayButton_->setEnabled(editor::CanPrint());
}
