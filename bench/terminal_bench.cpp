// The terminal under a stream of 2 Mbit/s of text for 10 seconds, written into a
// pseudo-terminal by a thread of its own, while a key goes to the editor every 10 ms: the
// longest keystroke, from the moment it is due until the editor has handled it (the editor
// draws the text into the window's image as it handles the key), the rate the stream reached,
// and whether every byte arrived in order.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ide/editor_form.h"
#include "ide/terminal_handover.h"
#include "windows/progress_form.h"
#include "windows/terminal_form.h"
#include "windows/terminal_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double StreamBitsPerSecond = 2'000'000;
constexpr auto StreamTime = 10s;
constexpr size_t StreamBytes = static_cast<size_t>(StreamBitsPerSecond / 8 * 10);
constexpr auto WriteStep = 1ms;
constexpr auto KeyInterval = 10ms;
// A line end is typed after this many letters, so that the edited line stays short.
constexpr int LettersALine = 60;
// How long the terminal may take to show the last bytes once the stream has ended.
constexpr auto CatchUpLimit = 5s;
constexpr int TerminalPort = 1;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Numbered lines, so that a lost or repeated piece shows where it happened.
std::string StreamText() {
  std::string text;
  text.reserve(StreamBytes + 64);
  char line[64];
  for (int number = 0; text.size() < StreamBytes; ++number) {
    std::snprintf(line, sizeof line, "%08d the quick brown fox jumps\r\n", number);
    text += line;
  }
  text.resize(StreamBytes);
  return text;
}

// The program's windows on the offscreen platform unless a display is chosen; made and ended by
// the benchmark, as the program's main() makes and ends it.
std::unique_ptr<QApplication> Application() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "gorsal_bench";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

// The far end of the terminal's port: a pseudo-terminal that COM1 names.
class StreamPort {
 public:
  StreamPort() {
    int slave = -1;
    char name[128];
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    termios setting{};
    tcgetattr(slave, &setting);
    cfmakeraw(&setting);
    tcsetattr(slave, TCSANOW, &setting);
    close(slave);
    setenv("GORSAL_COM1", name, 1);
  }
  ~StreamPort() {
    if (master_ >= 0) close(master_);
  }
  bool Ok() const { return master_ >= 0; }

  // Writes text at StreamBitsPerSecond; returns how long it took. A full buffer holds the write
  // back, so a slow reader shows as a longer time, never as lost bytes.
  Clock::duration Stream(const std::string& text) {
    const auto start = Clock::now();
    size_t sent = 0;
    while (sent < text.size()) {
      const double due = Milliseconds(Clock::now() - start) * StreamBitsPerSecond / 8000;
      const size_t until = std::min(text.size(), static_cast<size_t>(due));
      while (sent < until) {
        const ssize_t written = write(master_, text.data() + sent, until - sent);
        if (written <= 0) return Clock::now() - start;
        sent += static_cast<size_t>(written);
      }
      std::this_thread::sleep_for(WriteStep);
    }
    return Clock::now() - start;
  }

 private:
  int master_ = -1;
};

// Posts a key to the editor every KeyInterval and, behind it, a marker event: when the marker
// arrives the key has been handled. A key's time runs from when it was due, so a late timer
// counts against it as a late event would.
class KeyTimer final : public QObject {
 public:
  explicit KeyTimer(TEditorForm& form) : form_(form) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &KeyTimer::PostKey);
  }
  void Start() {
    due_ = Clock::now();
    PostKey();
  }
  void Stop() { timer_.stop(); }
  double LongestMs() const { return longest_; }
  double MeanMs() const { return count_ > 0 ? total_ / count_ : 0; }
  int Count() const { return count_; }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    const double ms = Milliseconds(Clock::now() - posted_.front());
    posted_.pop_front();
    longest_ = std::max(longest_, ms);
    total_ += ms;
    ++count_;
    return true;
  }

 private:
  void PostKey() {
    const bool lineEnd = ++typed_ % LettersALine == 0;
    QCoreApplication::postEvent(
        &form_, new QKeyEvent(QEvent::KeyPress, lineEnd ? Qt::Key_Return : Qt::Key_A,
                              Qt::NoModifier, lineEnd ? "\r" : "a"));
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    posted_.push_back(std::max(due_, Clock::now()));
    due_ += KeyInterval;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due_ - Clock::now());
    timer_.start(std::max<int>(0, static_cast<int>(wait.count())));
  }

  TEditorForm& form_;
  QTimer timer_;
  Clock::time_point due_;
  std::deque<Clock::time_point> posted_;
  int typed_ = 0;
  double longest_ = 0;
  double total_ = 0;
  int count_ = 0;
};

// Runs the event loop until condition holds or limit has passed.
bool WaitUntil(const std::function<bool()>& condition, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!condition() && Clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return condition();
}

void RunEventsFor(Clock::duration time) {
  WaitUntil([] { return false; }, time);
}

void BM_TerminalUnderLoad(benchmark::State& state) {
  const std::unique_ptr<QApplication> application = Application();
  const std::string text = StreamText();
  for (auto _ : state) {
    StreamPort port;
    if (!port.Ok()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    TEditorForm form;
    form.SetProgressForm(new TProgressForm(&form));
    form.FormShow({});
    ide::ShowTerminal(form, TerminalPort);
    auto& terminal = form.KeptWindow<TTerminalForm>();
    if (!WaitUntil([&] { return terminal.Status() == "connected"; }, 2s)) {
      state.SkipWithError("the terminal did not connect");
      return;
    }
    KeyTimer keys(form);
    Clock::duration streamTime{};
    std::thread writer([&] { streamTime = port.Stream(text); });
    keys.Start();
    RunEventsFor(StreamTime);
    keys.Stop();
    writer.join();
    const bool complete = WaitUntil(
        [&] { return terminal.View().Received().size() >= static_cast<qsizetype>(text.size()); },
        CatchUpLimit);
    state.counters["keystroke_max_ms"] = keys.LongestMs();
    state.counters["keystroke_mean_ms"] = keys.MeanMs();
    state.counters["keystrokes"] = keys.Count();
    state.counters["stream_mbit_per_s"] =
        text.size() * 8 / std::chrono::duration<double>(streamTime).count() / 1e6;
    if (!complete || terminal.View().Received() != QByteArray::fromStdString(text)) {
      state.SkipWithError("the terminal lost or reordered bytes");
    }
  }
}
BENCHMARK(BM_TerminalUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
