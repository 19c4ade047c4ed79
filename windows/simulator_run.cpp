/*
 * Moves a simulated chip on in stretches and tells the window after each. Tick and RunClocks call
 * RunTo, which advances the chip together with the receive line, and Moved then hands on the
 * serial output, checks for the end and emits the signals; Step advances the chip directly but
 * also finishes in Moved. A load or another path through Reset has to come first, because Reset
 * creates the chip. Once ended_ is set, runs, steps, typing and pin toggles are refused until the
 * next reset.
 */
#include "windows/simulator_run.h"

#include <algorithm>
#include <cstdio>

#include "loader/program_end.h"

namespace {

// Real time: a tick every 10 ms; when the simulator falls further behind the wall clock than
// 100 ms, the pacing starts afresh from where it is rather than racing to catch up.
constexpr int RealTimeTickMs = 10;
constexpr uint64_t MaxLagClocks = simulator::ClockHz / 10;
// As fast as possible: slices of 1 ms of simulated time for up to 30 ms of each tick.
constexpr uint64_t FastSliceClocks = simulator::ClockHz / 1000;
constexpr qint64 FastTickMs = 30;
constexpr uint64_t ClocksPerMicrosecond = simulator::ClockHz / 1'000'000;

std::string ReturnedText(uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, "the program returned %d ($%08X)", static_cast<int32_t>(value),
                value);
  return text;
}

}  // namespace

TSimulatorRun::TSimulatorRun(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &TSimulatorRun::Tick);
}

TSimulatorRun::~TSimulatorRun() = default;

void TSimulatorRun::Load(const std::vector<uint8_t>& image, bool brel, char version) {
  image_ = image;
  brel_ = brel;
  version_ = version;
  Reset();
}

// The old decoder and receive line are overwritten in place, so typed bytes still waiting are
// dropped and the record's pointer to transmit_ stays good. The observer is set before Boot so
// that the record is there for whatever booting does to the pins, and ended_ is cleared before the
// signals, whose handlers read it.
void TSimulatorRun::Reset() {
  timer_.stop();
  chip_ = std::make_unique<simulator::Chip>(*simulator::FindChipVersion(version_));
  transmit_ = simulator::TransmitPin(simulator::TransmitPinNumber, simulator::SerialBaud);
  line_ = simulator::ReceiveLine(simulator::SerialBaud);
  record_.Clear(chip_->PinsHeld());
  chip_->SetPinObserver(&record_);
  chip_->Boot(image_.data(), static_cast<uint32_t>(image_.size()));
  clock_ = 0;
  ended_ = false;
  emit Advanced();
  emit Restarted();
}

void TSimulatorRun::SetVersion(char version) {
  version_ = version;
  Reset();
}

void TSimulatorRun::SetPace(Pace pace) {
  pace_ = pace;
  if (Running()) Run();
}

void TSimulatorRun::Run() {
  if (ended_) return;
  // Time spent paused does not count, because the clock and the wall time are both taken afresh
  // here.
  baseClock_ = Clock();
  wall_.start();
  timer_.start(pace_ == Pace::RealTime ? RealTimeTickMs : 0);
}

void TSimulatorRun::Pause() {
  timer_.stop();
}

uint64_t TSimulatorRun::Clock() const {
  return std::max(clock_, chip_->Clock());
}

void TSimulatorRun::Tick() {
  if (pace_ == Pace::RealTime) {
    // At 80 clocks per microsecond, 10 ms or 10,000,000 ns give 800,000 clocks.
    const uint64_t due =
        baseClock_ + static_cast<uint64_t>(wall_.nsecsElapsed()) * ClocksPerMicrosecond / 1000;
    // If 250 ms pass with the clock still at the base, 20,000,000 clocks are due but the target is
    // 8,000,000 further on; the rest is dropped.
    const uint64_t target = std::min(due, Clock() + MaxLagClocks);
    if (target < due) {
      baseClock_ = target;
      wall_.start();
    }
    Moved(RunTo(target));
    return;
  }
  // The window is told once a tick, of where the last slice ended.
  QElapsedTimer tick;
  tick.start();
  simulator::RunEnd end;
  do {
    end = RunTo(Clock() + FastSliceClocks);
  } while (!Ends(end) && tick.elapsed() < FastTickMs);
  Moved(end);
}

void TSimulatorRun::RunClocks(uint64_t clocks) {
  if (!ended_) Moved(RunTo(Clock() + clocks));
}

simulator::RunEnd TSimulatorRun::RunTo(uint64_t clock) {
  const simulator::RunEnd end =
      simulator::RunWithLine(*chip_, line_, simulator::ReceivePinNumber, clock,
                             [this](uint64_t at, uint64_t held) { record_.Hold(at, held); });
  // While every cog waits for something only the outside can bring, time goes on.
  if (end != simulator::RunEnd::Faulted) clock_ = std::max(clock_, clock);
  return end;
}

void TSimulatorRun::Step(uint32_t cog) {
  timer_.stop();
  if (ended_) return;
  chip_->Step(cog, Clock() + StepLimitClocks);
  TakeDueEdges();
  // Moved tells only a fault from the rest and looks at the cogs itself, so Limit serves for any
  // step without a fault.
  Moved(chip_->LastFault() ? simulator::RunEnd::Faulted : simulator::RunEnd::Limit);
}

// The receive line's edges that came due during a step take effect where the step ended.
void TSimulatorRun::TakeDueEdges() {
  while (line_.NextEdge() <= chip_->Clock()) {
    chip_->HoldPin(simulator::ReceivePinNumber, line_.TakeEdge(), chip_->Clock());
    record_.Hold(chip_->Clock(), chip_->PinsHeld());
  }
}

void TSimulatorRun::Moved(simulator::RunEnd end) {
  const std::string sent = transmit_.Take(chip_->Clock());
  if (!sent.empty()) emit SerialReceived(QByteArray::fromStdString(sent));
  if (Ends(end)) {
    timer_.stop();
    // Set before the signals, since Refresh reads HasEnded to set the buttons.
    ended_ = true;
    emit Advanced();
    emit Ended(EndMessage());
    return;
  }
  emit Advanced();
}

bool TSimulatorRun::Ends(simulator::RunEnd end) const {
  return end == simulator::RunEnd::Faulted || !AnyCogRunning();
}

bool TSimulatorRun::AnyCogRunning() const {
  for (uint32_t cog = 0; cog < chip_->Version().Cogs; ++cog) {
    if (chip_->CogRunning(cog)) return true;
  }
  return false;
}

QString TSimulatorRun::EndMessage() const {
  // A fault comes first, even for a Brel2 image, whose result is read only when there was none.
  if (const auto& fault = chip_->LastFault()) {
    return QString::fromStdString(simulator::FaultText(*fault));
  }
  if (!brel_) return "every cog has stopped";
  const loader::ProgramEnd end = loader::ReadProgramEnd(*chip_);
  const std::string error = loader::ProgramEndError(end);
  return QString::fromStdString(error.empty() ? ReturnedText(end.Value) : error);
}

void TSimulatorRun::Send(const QByteArray& bytes) {
  if (ended_) return;
  // Clock() may be beyond the chip's own clock: bytes typed while every cog waits start at the
  // time reached, not back where the chip stopped.
  line_.Queue(bytes.toStdString(), Clock());
}

bool TSimulatorRun::TogglePin(uint32_t pin) {
  const uint64_t bit = uint64_t{1} << pin;
  if (ended_ || (chip_->PinsDriven() & bit) != 0) return false;
  chip_->HoldPin(pin, (chip_->PinsHeld() & bit) == 0, Clock());
  record_.Hold(chip_->Clock(), chip_->PinsHeld());
  emit Advanced();
  return true;
}
