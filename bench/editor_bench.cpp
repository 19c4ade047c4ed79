// The cost of one keystroke in a 9 MB text, refresh included: typing at the text's start and at
// its end, jumping between the two, and typing just after such a jump, when the gap has to cross
// the whole text. The display draws on a canvas that draws nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "editor/canvas.h"
#include "editor/display.h"
#include "editor/input.h"
#include "editor/text_buffer.h"

namespace {

constexpr int32_t TextSize = 9000000;

// A window of 960 x 1000 pixels: 119 columns and 60 rows of 8 x 16 cells.
constexpr int32_t WindowWidth = 960;
constexpr int32_t WindowHeight = 1000;
constexpr int32_t StatusBarHeight = 20;

class NullCanvas : public editor::Canvas {
 public:
  void SetFont(const std::string&, int32_t) override {}
  int32_t CharWidth() override { return 8; }
  int32_t CharHeight() override { return 16; }
  void DrawRun(int32_t, int32_t, const editor::Rect&, const uint8_t*, int32_t, editor::SystemColor,
               editor::SystemColor, bool) override {}
  void DrawLine(int32_t, int32_t, int32_t, int32_t, editor::SystemColor) override {}
  void InvertVerticalLine(int32_t, int32_t, int32_t) override {}
};

NullCanvas Surface;
// The benchmarks draw on it throughout the run.
editor::CanvasScope SurfaceInUse(Surface);

// 9,000,000 bytes of source-like lines of 64 bytes, CR included, with the cursor at the start.
void LoadText() {
  static const std::string line =
      "  repeat i from 0 to 31   ' shift the pattern out, bit by bit\t\t\r";
  static_assert(TextSize % 64 == 0);
  editor::ResetText();
  for (int32_t i = 0; i < TextSize / 64; ++i) editor::EditInsertString(line.c_str());
  editor::Text.CursorPos = 0;
  editor::View.DisplayEnabled = true;
  editor::ResizeDisplay(WindowWidth, WindowHeight, StatusBarHeight);
}

void Type(uint8_t character) {
  editor::FormKeyPress(character);
}
void Press(editor::Key key, bool ctrl = false) {
  editor::FormKeyDown(key, false, ctrl);
}

// Time per keystroke, from the keystrokes of one iteration.
void CountKeystrokes(benchmark::State& state, int keystrokes) {
  state.counters["per_keystroke"] = benchmark::Counter(
      keystrokes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A character typed and taken back with Backspace, so the text keeps its size.
void TypeAt(benchmark::State& state, editor::Key jump) {
  LoadText();
  Press(jump, true);
  for (auto _ : state) {
    Type('x');
    Press(editor::Key::Backspace);
  }
  CountKeystrokes(state, 2);
}

void TypeAtStart(benchmark::State& state) {
  TypeAt(state, editor::Key::Home);
}
void TypeAtEnd(benchmark::State& state) {
  TypeAt(state, editor::Key::End);
}

void JumpBetweenStartAndEnd(benchmark::State& state) {
  LoadText();
  for (auto _ : state) {
    Press(editor::Key::End, true);
    Press(editor::Key::Home, true);
  }
  CountKeystrokes(state, 2);
}

// Only the typed characters are timed: each one moves the gap across the whole text.
void TypeAfterJump(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  LoadText();
  for (auto _ : state) {
    Press(editor::Key::End, true);
    const Clock::time_point atEnd = Clock::now();
    Type('x');
    const Clock::duration end = Clock::now() - atEnd;
    Press(editor::Key::Backspace);
    Press(editor::Key::Home, true);
    const Clock::time_point atStart = Clock::now();
    Type('x');
    const Clock::duration start = Clock::now() - atStart;
    Press(editor::Key::Delete);
    state.SetIterationTime(std::chrono::duration<double>(end + start).count());
  }
  CountKeystrokes(state, 2);
}

BENCHMARK(TypeAtStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeAtEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(JumpBetweenStartAndEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeAfterJump)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
