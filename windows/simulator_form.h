// The Simulator window: a RAM image run on a simulated chip with the run control's buttons (Run,
// Pause, Step one instruction of a chosen cog, Reset), its pace and hardware version, the clock,
// the pin panel, the waveform view of chosen pins, the serial terminal of pins 62 and 63, the
// cogs' program counters and, for a Brel2 image, the top object's first variables. A fault or the
// program's end stops the run and shows why.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "windows/simulator_pins.h"
#include "windows/simulator_run.h"
#include "windows/simulator_waveform.h"
#include "windows/terminal_view.h"

class TSimulatorForm final : public QWidget {
  Q_OBJECT

 public:
  // The top object's variables shown for a Brel2 image.
  static constexpr uint32_t ShownVariables = 16;
  static constexpr const char* StartPins = "56-63";

  explicit TSimulatorForm(QWidget* owner);

  // Shows the window with image booted on a fresh chip of the version chosen (at first F),
  // paused; brel: a Brel2 image behind the interpreter. name: the source's file name.
  void Open(const std::vector<uint8_t>& image, bool brel, const QString& name);

  TSimulatorRun& Run() { return run_; }
  const TPinPanel& PinPanel() const { return *pins_; }
  const TWaveformView& Waveform() const { return *waveform_; }
  QString StatusText() const { return status_->text(); }
  // The variables' lines as shown.
  QStringList VariableLines() const;
  QString CogsText() const { return cogs_->text(); }
  QString ClockText() const { return clock_->text(); }
  QByteArray SerialReceived() const { return terminal_->Received(); }

 private:
  QLayout* Controls();
  QLayout* Views();
  QWidget* SerialPane();
  void Refresh();
  void RefreshVariables();
  void RefreshButtons();
  void Ended(const QString& message);
  void PinClicked(uint32_t pin);
  void PinsEdited();
  void VersionChosen();
  void SaveSerial();
  void ShowStatus(const QString& text);

  TSimulatorRun run_{this};
  QPushButton* runButton_;
  QPushButton* pauseButton_;
  QPushButton* stepButton_;
  QPushButton* resetButton_;
  QSpinBox* cog_;
  QComboBox* pace_;
  QComboBox* version_;
  QLabel* clock_;
  QLabel* status_;
  TPinPanel* pins_;
  QLineEdit* waveformPins_;
  TWaveformView* waveform_;
  TerminalView* terminal_;
  QLabel* cogs_;
  QListWidget* variables_;
};
