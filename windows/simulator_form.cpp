/*
 * Lays out the Simulator window and connects it to its TSimulatorRun, which owns the chip and the
 * simulated time. Commands go down as calls (run, pause, step, send, toggle) and results come back
 * as signals: Advanced redraws the clock, pins, cogs and variables, Ended puts the reason in the
 * status line, and Restarted clears that line and restarts the waveform. The run has no chip until
 * a load or reset creates one, so Refresh, which reads it, is called on Advanced and not from the
 * constructor.
 */
#include "windows/simulator_form.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "files/file_io.h"
#include "simulator/chip_version.h"
#include "windows/simulator_texts.h"

namespace {

// The position of a letter here is its index in the version box, so Open and VersionChosen turn
// the box's index back into a letter by indexing this string.
constexpr char Versions[] = "ABCDEF";
constexpr char StartVersion = 'F';
// The order matters: the pace box's handler takes index 0 as real time and any other as full
// speed.
constexpr const char* PaceNames[] = {"real time", "as fast as possible"};
// Wide enough for the pin panel beside a waveform view of four blink periods.
constexpr int StartWidth = 1240;
constexpr int StartHeight = 760;

QPushButton* Button(const char* caption, const char* name) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  return button;
}

}  // namespace

TSimulatorForm::TSimulatorForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      runButton_(Button("&Run", "RunButton")),
      pauseButton_(Button("&Pause", "PauseButton")),
      stepButton_(Button("&Step", "StepButton")),
      resetButton_(Button("R&eset", "ResetButton")),
      cog_(new QSpinBox),
      pace_(new QComboBox),
      version_(new QComboBox),
      clock_(new QLabel),
      status_(new QLabel),
      pins_(new TPinPanel),
      waveformPins_(new QLineEdit(StartPins)),
      waveform_(new TWaveformView),
      terminal_(new TerminalView),
      cogs_(new QLabel),
      variables_(new QListWidget) {
  setObjectName("SimulatorForm");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(Controls());
  status_->setObjectName("StatusLabel");
  layout->addWidget(status_);
  layout->addLayout(Views(), 1);
  layout->addWidget(SerialPane());
  // The run clears this record on a reset but never replaces it, so the pointer holds for as long
  // as the run does.
  waveform_->SetRecord(&run_.Record());
  // Text given to the line edit's constructor raises no editingFinished, so the starting pins are
  // applied by hand. This works before any load, as PinsEdited does not touch the chip.
  PinsEdited();
  resize(StartWidth, StartHeight);

  // These connections come after Controls has filled the boxes: adding the first item and choosing
  // the start version change the index, and VersionChosen would then boot a chip with no image.
  connect(runButton_, &QPushButton::clicked, this, [this] {
    // Run and Pause emit no signal, so the buttons are brought up to date here; a step that runs
    // ends in Advanced, which does it.
    run_.Run();
    RefreshButtons();
  });
  connect(pauseButton_, &QPushButton::clicked, this, [this] {
    run_.Pause();
    RefreshButtons();
  });
  connect(stepButton_, &QPushButton::clicked, this,
          [this] { run_.Step(static_cast<uint32_t>(cog_->value())); });
  connect(resetButton_, &QPushButton::clicked, &run_, &TSimulatorRun::Reset);
  connect(pace_, &QComboBox::currentIndexChanged, this, [this](int index) {
    run_.SetPace(index == 0 ? TSimulatorRun::Pace::RealTime
                            : TSimulatorRun::Pace::AsFastAsPossible);
  });
  connect(version_, &QComboBox::currentIndexChanged, this, &TSimulatorForm::VersionChosen);
  connect(waveformPins_, &QLineEdit::editingFinished, this, &TSimulatorForm::PinsEdited);
  connect(pins_, &TPinPanel::PinClicked, this, &TSimulatorForm::PinClicked);
  connect(terminal_, &TerminalView::Typed, &run_, &TSimulatorRun::Send);
  connect(&run_, &TSimulatorRun::SerialReceived, terminal_, &TerminalView::Append);
  connect(&run_, &TSimulatorRun::Advanced, this, &TSimulatorForm::Refresh);
  connect(&run_, &TSimulatorRun::Ended, this, &TSimulatorForm::Ended);
  // The terminal's text is left alone, so a reset keeps the earlier output; Open clears it for a
  // new image.
  connect(&run_, &TSimulatorRun::Restarted, this, [this] {
    ShowStatus("");
    waveform_->Restart();
  });
}

QLayout* TSimulatorForm::Controls() {
  auto* row = new QHBoxLayout;
  cog_->setObjectName("CogBox");
  cog_->setPrefix("cog ");
  pace_->setObjectName("PaceBox");
  for (const char* name : PaceNames) pace_->addItem(name);
  version_->setObjectName("VersionBox");
  for (const char* v = Versions; *v != '\0'; ++v) version_->addItem(QString("version %1").arg(*v));
  // The letters run on from A without a gap, so 'F' - 'A' gives index 5.
  version_->setCurrentIndex(static_cast<int>(StartVersion - 'A'));
  clock_->setObjectName("ClockLabel");
  for (QWidget* widget : std::initializer_list<QWidget*>{runButton_, pauseButton_, stepButton_,
                                                         cog_, resetButton_, pace_, version_}) {
    row->addWidget(widget);
  }
  row->addStretch(1);
  row->addWidget(clock_);
  return row;
}

QLayout* TSimulatorForm::Views() {
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(pins_);
  cogs_->setObjectName("CogsLabel");
  cogs_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  left->addWidget(cogs_, 1);
  row->addLayout(left);
  auto* right = new QVBoxLayout;
  auto* choice = new QHBoxLayout;
  choice->addWidget(new QLabel("Waveform pins:"));
  waveformPins_->setObjectName("WaveformPins");
  choice->addWidget(waveformPins_, 1);
  right->addLayout(choice);
  right->addWidget(waveform_, 1);
  row->addLayout(right, 1);
  return row;
}

QWidget* TSimulatorForm::SerialPane() {
  auto* pane = new QGroupBox("Serial: pin 62 sends, pin 63 receives (115,200 baud)");
  auto* row = new QHBoxLayout(pane);
  terminal_->setObjectName("SimulatorTerminal");
  terminal_->setMinimumHeight(120);
  row->addWidget(terminal_, 2);
  auto* buttons = new QVBoxLayout;
  auto* save = Button("Sa&ve...", "SaveSerialButton");
  auto* clear = Button("&Clear", "ClearSerialButton");
  buttons->addWidget(save);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  row->addLayout(buttons);
  variables_->setObjectName("Variables");
  row->addWidget(variables_, 1);
  connect(save, &QPushButton::clicked, this, &TSimulatorForm::SaveSerial);
  connect(clear, &QPushButton::clicked, terminal_, &TerminalView::Clear);
  return pane;
}

void TSimulatorForm::Open(const std::vector<uint8_t>& image, bool brel, const QString& name) {
  setWindowTitle("Simulator - " + name);
  variables_->setVisible(brel);
  terminal_->Clear();
  // Load emits Advanced and Restarted before it returns, so the views already hold the fresh
  // chip's state when the window appears.
  run_.Load(image, brel, Versions[version_->currentIndex()]);
  show();
  raise();
  activateWindow();
}

void TSimulatorForm::VersionChosen() {
  const char version = Versions[version_->currentIndex()];
  // Cogs are numbered from 0, so with eight of them the highest is 7. setMaximum also lowers a
  // chosen cog that the new version lacks.
  cog_->setMaximum(static_cast<int>(simulator::FindChipVersion(version)->Cogs) - 1);
  run_.SetVersion(version);
}

void TSimulatorForm::Refresh() {
  const simulator::Chip& chip = run_.Chip();
  clock_->setText(QString::fromStdString(simulator_texts::ClockText(run_.Clock())));
  pins_->SetPins(chip.PinsDriven(), chip.PinLevels(), chip.PinInputs(), chip.PinsHeld());
  waveform_->SetEnd(run_.Clock());
  QStringList cogs;
  for (uint32_t cog = 0; cog < chip.Version().Cogs; ++cog) {
    cogs << QString::fromStdString(
        simulator_texts::CogText(cog, chip.CogRunning(cog), chip.CogPc(cog)));
  }
  cogs_->setText(cogs.join('\n'));
  if (run_.Brel()) RefreshVariables();
  RefreshButtons();
}

// The first call makes the rows and later ones reuse them; a row is written only when its text
// differs, which spares the list needless redraws while the chip runs.
void TSimulatorForm::RefreshVariables() {
  while (variables_->count() < static_cast<int>(ShownVariables)) variables_->addItem("");
  for (uint32_t i = 0; i < ShownVariables; ++i) {
    // The variables are longs that follow the image: with an image of 2,048 bytes, var[3] is read
    // at 2,060.
    const uint32_t value = run_.Chip().HubLong(run_.VariablesAddress() + 4 * i);
    const QString line = QString::fromStdString(simulator_texts::VariableText(i, value));
    QListWidgetItem* item = variables_->item(static_cast<int>(i));
    if (item->text() != line) item->setText(line);
  }
}

QStringList TSimulatorForm::VariableLines() const {
  QStringList lines;
  for (int i = 0; i < variables_->count(); ++i) lines << variables_->item(i)->text();
  return lines;
}

void TSimulatorForm::RefreshButtons() {
  const bool canRun = !run_.HasEnded();
  runButton_->setEnabled(canRun && !run_.Running());
  pauseButton_->setEnabled(run_.Running());
  // Step stays enabled during a run, because it stops the timer itself.
  stepButton_->setEnabled(canRun);
}

void TSimulatorForm::Ended(const QString& message) {
  ShowStatus(message);
  RefreshButtons();
}

void TSimulatorForm::ShowStatus(const QString& text) {
  status_->setText(text);
}

// After the end the status keeps saying why the run ended.
void TSimulatorForm::PinClicked(uint32_t pin) {
  // TogglePin also returns false after the end, which would be reported below as a driven pin.
  if (run_.HasEnded()) return;
  ShowStatus(run_.TogglePin(pin)
                 ? ""
                 : QString("pin %1 is driven by the chip: only a pin nothing drives can be held")
                       .arg(pin));
}

void TSimulatorForm::PinsEdited() {
  std::vector<uint32_t> pins = waveform_->Pins();
  const std::string error = simulator_texts::ParsePins(waveformPins_->text().toStdString(), pins);
  // An error returns before SetPins, so the waveform keeps its present pins.
  if (!error.empty()) {
    ShowStatus(QString::fromStdString("Waveform pins: " + error));
    return;
  }
  if (!run_.HasEnded()) ShowStatus("");
  waveform_->SetPins(pins);
}

void TSimulatorForm::SaveSerial() {
  const QString path = QFileDialog::getSaveFileName(this, "Save Serial Output");
  if (path.isEmpty()) return;
  const files::FileResult written = terminal_->SaveTo(path);
  if (!written.Ok)
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(written.Error));
}
