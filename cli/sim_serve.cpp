#include "cli/sim_serve.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "loader/codecs.h"
#include "loader/hardware.h"
#include "simulator/chip.h"
#include "simulator/serial_line.h"

namespace cli {

namespace {

// The chip runs in slices of 1 ms of simulated time, each paced to the wall clock.
constexpr uint64_t SliceClocks = simulator::ClockHz / 1000;

volatile std::sig_atomic_t Ended = 0;

void OnEnd(int) {
  Ended = 1;
}

class ServedChip {
 public:
  ServedChip(const SimOptions& options, int terminal)
      : options_(options), terminal_(terminal), line_(options.Baud) {}

  void Serve() {
    while (!Ended) {
      Receive(chip_ ? RunSlice() : 5);
    }
  }

 private:
  // Runs 1 ms of simulated time, sends what the program sent meanwhile and returns how long to
  // wait for the host until the wall clock catches up (ms).
  int RunSlice() {
    clock_ += SliceClocks;
    if (simulator::RunWithLine(*chip_, line_, simulator::ReceivePinNumber, clock_) ==
        simulator::RunEnd::Faulted) {
      Send(transmit_->Take(chip_->Clock()));
      ReportFault(*chip_->LastFault());
      chip_.reset();
      return 0;
    }
    Send(transmit_->Take(clock_));
    const auto due = started_ + std::chrono::microseconds(clock_ * 1'000'000 / simulator::ClockHz);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        due - std::chrono::steady_clock::now());
    return wait.count() > 0 ? static_cast<int>(wait.count()) : 0;
  }

  void Receive(int waitMs) {
    pollfd watch{terminal_, POLLIN, 0};
    if (poll(&watch, 1, waitMs) <= 0) return;
    char bytes[4096];
    const ssize_t count = (watch.revents & POLLIN) != 0 ? read(terminal_, bytes, sizeof bytes) : -1;
    // With the host's side closed the terminal reports a hang-up until it is opened again.
    if (count <= 0) {
      usleep(1000);
      return;
    }
    for (ssize_t i = 0; i < count; ++i) Take(bytes[i]);
    if (chip_ && !forLine_.empty()) line_.Queue(forLine_, clock_);
    forLine_.clear();
  }

  // One byte from the host: a check command starts over from any state.
  void Take(char byte) {
    text_ += byte;
    if (text_.size() > sizeof loader::CheckCommand)
      text_.erase(0, text_.size() - (sizeof loader::CheckCommand - 1));
    if (text_.ends_with(loader::CheckCommand)) {
      chip_.reset();
      downloading_ = false;
      forLine_.clear();
      Send(loader::VersionReply(options_.Hardware));
    } else if (chip_) {
      forLine_ += byte;
    } else if (downloading_) {
      if (byte == loader::DownloadEnd) {
        Boot();
      } else {
        image_ += byte;
      }
    } else if (text_.ends_with(loader::TextDownloadCommand)) {
      downloading_ = true;
      image_.clear();
    }
  }

  void Boot() {
    downloading_ = false;
    const std::vector<uint8_t> image = loader::DecodeBase64(image_);
    chip_ = std::make_unique<simulator::Chip>(*simulator::FindChipVersion(options_.Hardware));
    transmit_ = std::make_unique<simulator::TransmitPin>(options_.SerialPin, options_.Baud);
    chip_->SetPinObserver(transmit_.get());
    chip_->Boot(image.data(), static_cast<uint32_t>(image.size()));
    line_ = simulator::ReceiveLine(options_.Baud);
    clock_ = 0;
    started_ = std::chrono::steady_clock::now();
  }

  void Send(const std::string& bytes) {
    if (!bytes.empty()) (void)!write(terminal_, bytes.data(), bytes.size());
  }

  const SimOptions& options_;
  int terminal_;
  std::unique_ptr<simulator::Chip> chip_;
  std::unique_ptr<simulator::TransmitPin> transmit_;
  simulator::ReceiveLine line_;
  uint64_t clock_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::string text_;  // the last bytes received, to spot the commands
  bool downloading_ = false;
  std::string image_;    // the download's base64 text so far
  std::string forLine_;  // bytes for the running program's receive pin
};

int OpenTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  // Raw from the start, so that nothing the chip sends is echoed or held back for a line end.
  termios setting{};
  tcgetattr(master, &setting);
  cfmakeraw(&setting);
  tcsetattr(master, TCSANOW, &setting);
  return master;
}

}  // namespace

int ServeSim(const SimOptions& options) {
  const int terminal = OpenTerminal();
  if (terminal < 0) {
    std::fprintf(stderr, "gorsalc: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return ExitFailure;
  }
  std::printf("%s\n", ptsname(terminal));
  std::fflush(stdout);
  Ended = 0;
  std::signal(SIGINT, OnEnd);
  std::signal(SIGTERM, OnEnd);
  ServedChip(options, terminal).Serve();
  close(terminal);
  return ExitSuccess;
}

}  // namespace cli
