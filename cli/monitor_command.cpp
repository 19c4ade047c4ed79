#include "cli/monitor_command.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "loader/serial_link.h"
#include "loader/serial_stream.h"

namespace cli {

namespace {

constexpr uint8_t EndKey = 0x1D;  // Ctrl+]
constexpr size_t PortChunk = 4096;
// Standard input is read only while the port takes more bytes, and in pieces it takes at once,
// so that sending never keeps the port's output waiting.
constexpr size_t InputChunk = 256;
constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t MaxDigits = 9;
constexpr uint64_t FrameBits = 10;  // start bit, 8 data bits, stop bit

volatile std::sig_atomic_t EndSignal = 0;

void OnEndSignal(int signal) {
  EndSignal = signal;
}

// Catches the end signals while it lasts, blocked except inside the relay's ppoll, so that one
// arriving between two polls is not missed. A signal ignored on entry stays ignored.
class EndSignalScope {
 public:
  EndSignalScope() {
    EndSignal = 0;
    sigset_t ends;
    sigemptyset(&ends);
    struct sigaction catcher {};
    catcher.sa_handler = OnEndSignal;
    sigemptyset(&catcher.sa_mask);
    for (size_t i = 0; i < std::size(EndSignals); ++i) {
      sigaction(EndSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler == SIG_IGN) continue;
      sigaction(EndSignals[i], &catcher, nullptr);
      sigaddset(&ends, EndSignals[i]);
    }
    // A reader of standard output that has gone makes the write fail instead of ending gorsalc
    // with the terminal still raw.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previousPipe_);
    sigprocmask(SIG_BLOCK, &ends, &original_);
    waitMask_ = original_;
    for (int signal : EndSignals) {
      if (sigismember(&ends, signal) == 1) sigdelset(&waitMask_, signal);
    }
  }
  ~EndSignalScope() {
    for (size_t i = 0; i < std::size(EndSignals); ++i)
      sigaction(EndSignals[i], &previous_[i], nullptr);
    sigaction(SIGPIPE, &previousPipe_, nullptr);
    sigprocmask(SIG_SETMASK, &original_, nullptr);
  }
  EndSignalScope(const EndSignalScope&) = delete;
  EndSignalScope& operator=(const EndSignalScope&) = delete;

  // The mask to wait with: the end signals let through.
  const sigset_t* WaitMask() const { return &waitMask_; }

 private:
  struct sigaction previous_[std::size(EndSignals)]{};
  struct sigaction previousPipe_ {};
  sigset_t original_{};
  sigset_t waitMask_{};
};

// Standard input in raw mode while it lasts, when it is a terminal: every key goes to the port
// as its byte, Ctrl+C and Ctrl+Z included.
class RawTerminal {
 public:
  RawTerminal() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    cfmakeraw(&raw);
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool Active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// How a relay ended: its exit status and the message to print once the terminal is restored.
struct Ending {
  int Status = ExitSuccess;
  std::string Message;
};

class Relay {
 public:
  Relay(loader::SerialStream& stream, const MonitorOptions& options, bool keys,
        const sigset_t* waitMask)
      : stream_(stream), options_(options), keys_(keys), waitMask_(waitMask) {}

  Ending Run() {
    while (EndSignal == 0) {
      const bool writable = Writable();
      pollfd watch[2] = {
          {stream_.Handle(), static_cast<short>(POLLIN | (writable ? 0 : POLLOUT)), 0},
          {writable ? STDIN_FILENO : -1, POLLIN, 0}};
      if (ppoll(watch, 2, nullptr, waitMask_) < 0) continue;
      if (watch[0].revents != 0 && !PortToOutput()) return ending_;
      if (watch[1].revents != 0 && !InputToPort()) return ending_;
    }
    return ending_;
  }

 private:
  bool Writable() const {
    pollfd watch{stream_.Handle(), POLLOUT, 0};
    return poll(&watch, 1, 0) > 0 && (watch.revents & POLLOUT) != 0;
  }

  // Passes on what the port has, one read's worth so that standard input gets its turn; false
  // once the relay has ended.
  bool PortToOutput() {
    uint8_t bytes[PortChunk];
    const long count = stream_.Read(bytes, sizeof bytes);
    if (count < 0) return End(ExitHardwareError, Port() + " disconnected");
    if (count > 0 && !WriteStandardOutput(bytes, static_cast<size_t>(count))) {
      return End(ExitFailure, "");
    }
    return true;
  }

  bool InputToPort() {
    uint8_t bytes[InputChunk];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (count < 0) {
      return End(ExitFailure, std::string("cannot read standard input: ") + std::strerror(errno));
    }
    if (count == 0) return Linger();
    const void* key = keys_ ? std::memchr(bytes, EndKey, static_cast<size_t>(count)) : nullptr;
    const size_t length =
        key != nullptr ? static_cast<const uint8_t*>(key) - bytes : static_cast<size_t>(count);
    if (!Send(bytes, length)) return false;
    return key == nullptr || End(ExitSuccess, "");
  }

  bool Send(const uint8_t* bytes, size_t length) {
    std::string error;
    if (stream_.Write(bytes, length, error)) return true;
    return End(ExitHardwareError, stream_.IsOpen() ? error : Port() + " disconnected");
  }

  // After the end of standard input: the port's output goes on being shown for as long as the
  // driver needs to send what it holds, and TransmitLimitMs more, as the far side may have yet
  // to read it and answer.
  bool Linger() {
    int queued = 0;
    if (ioctl(stream_.Handle(), TIOCOUTQ, &queued) != 0) queued = 0;
    const uint32_t ms =
        static_cast<uint32_t>(static_cast<uint64_t>(queued) * FrameBits * 1000 / options_.Baud) +
        loader::TransmitLimitMs;
    const uint32_t start = loader::TickCount();
    for (uint32_t elapsed; EndSignal == 0 && (elapsed = loader::TickCount() - start) < ms;) {
      const uint32_t left = ms - elapsed;
      const timespec wait{left / 1000, static_cast<long>(left % 1000) * 1'000'000};
      pollfd watch{stream_.Handle(), POLLIN, 0};
      if (ppoll(&watch, 1, &wait, waitMask_) > 0 && !PortToOutput()) return false;
    }
    return End(ExitSuccess, "");
  }

  bool End(int status, std::string message) {
    ending_ = {status, std::move(message)};
    return false;
  }

  std::string Port() const { return loader::PortName(options_.Port); }

  loader::SerialStream& stream_;
  const MonitorOptions& options_;
  bool keys_;
  const sigset_t* waitMask_;
  Ending ending_;
};

}  // namespace

uint32_t BaudRate(const std::string& text) {
  if (text.empty() || text.size() > MaxDigits) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  const unsigned long value = std::stoul(text);
  return value <= MonitorBaudMax ? static_cast<uint32_t>(value) : 0;
}

int RunMonitor(const MonitorOptions& options) {
  loader::SerialStream stream;
  std::string error;
  if (!stream.Open(options.Port, options.Baud, error)) {
    std::fprintf(stderr, "gorsalc: %s\n", error.c_str());
    return ExitHardwareError;
  }
  Ending ending;
  int signal = 0;
  {
    EndSignalScope signals;
    RawTerminal terminal;
    if (terminal.Active()) {
      std::fprintf(stderr, "gorsalc: %s at %u baud, Ctrl+] ends\r\n",
                   loader::PortName(options.Port).c_str(), options.Baud);
    }
    ending = Relay(stream, options, terminal.Active(), signals.WaitMask()).Run();
    signal = EndSignal;
  }
  stream.Close();
  if (!ending.Message.empty()) std::fprintf(stderr, "gorsalc: %s\n", ending.Message.c_str());
  // The signal's own ending, now that the terminal is as it was.
  if (signal != 0) raise(signal);
  return ending.Status;
}

}  // namespace cli
