// The Simulator window's run control: a simulated chip booted with an image, run in real time
// (paced by a timer, the clocks of the elapsed wall time at each tick) or as fast as possible (in
// slices that leave the window responsive), paused, stepped one instruction of a cog, and reset.
// It records the pins, decodes pin 62 as the program's serial output and drives pin 63 with
// what the user types.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulator/chip.h"
#include "simulator/serial_line.h"
#include "windows/simulator_trace.h"

class TSimulatorRun final : public QObject {
  Q_OBJECT

 public:
  enum class Pace { RealTime, AsFastAsPossible };

  // The most a step runs waiting for the cog's next instruction: 10 ms.
  static constexpr uint64_t StepLimitClocks = simulator::ClockHz / 100;

  explicit TSimulatorRun(QObject* parent = nullptr);
  ~TSimulatorRun() override;

  // A fresh chip of version booted with image, paused; brel: a Brel2 image, whose top object's
  // variables begin where it ends.
  void Load(const std::vector<uint8_t>& image, bool brel, char version);
  // A fresh chip of the same image booted again, paused.
  void Reset();
  void SetVersion(char version);
  void SetPace(Pace pace);
  void Run();
  void Pause();
  // One instruction of cog (the other cogs up to its clock), paused.
  void Step(uint32_t cog);
  // Runs clocks more at once, as the timer's ticks do.
  void RunClocks(uint64_t clocks);
  // Bytes for the program's receive pin, sent as 8N1 frames from the clock reached.
  void Send(const QByteArray& bytes);
  // Toggles the level the outside holds pin at; false when the chip drives the pin.
  bool TogglePin(uint32_t pin);

  bool Running() const { return timer_.isActive(); }
  // The run has stopped for good (Ended has been emitted) and stays so until the next reset.
  bool HasEnded() const { return ended_; }
  bool Brel() const { return brel_; }
  uint32_t VariablesAddress() const { return static_cast<uint32_t>(image_.size()); }
  // The simulated time reached: the chip's clock, or beyond it while every cog waits.
  uint64_t Clock() const;
  const simulator::Chip& Chip() const { return *chip_; }
  const TPinRecord& Record() const { return record_; }

 signals:
  // The chip has run on or changed: the clock, the pins and the variables are new.
  void Advanced();
  void SerialReceived(const QByteArray& bytes);
  // The run has stopped for good: a fault, the program's end, or every cog stopped.
  void Ended(const QString& message);
  // A fresh chip has been booted (a load, a reset, another version) and nothing has run yet.
  void Restarted();

 private:
  void Tick();
  // Runs to clock with the receive line and returns how the run stopped; Moved tells the window.
  simulator::RunEnd RunTo(uint64_t clock);
  // After the run moved on: the serial bytes, the end, the signals.
  void Moved(simulator::RunEnd end);
  // Whether a run that stopped so has ended for good: a fault, or every cog stopped.
  bool Ends(simulator::RunEnd end) const;
  bool AnyCogRunning() const;
  QString EndMessage() const;
  void TakeDueEdges();

  std::vector<uint8_t> image_;
  bool brel_ = false;
  char version_ = 'F';
  Pace pace_ = Pace::RealTime;
  std::unique_ptr<simulator::Chip> chip_;
  simulator::TransmitPin transmit_{simulator::TransmitPinNumber, simulator::SerialBaud};
  TPinRecord record_{&transmit_};
  simulator::ReceiveLine line_{simulator::SerialBaud};
  uint64_t clock_ = 0;  // the simulated time reached
  bool ended_ = false;
  QTimer timer_;
  QElapsedTimer wall_;      // since the pacing's base
  uint64_t baseClock_ = 0;  // the clock at the pacing's base
};
