// The Simulator window's pieces on real images, without a display: the pin panel's states for
// blink, the waveform's recorded edges and its map of clocks to x, the wheel and the drag, the
// pins a click holds, the serial pane, the variables, a fault and the end of every cog.
#include "windows/simulator_form.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/simulator/sim_support.h"
#include "tests/windows/window_test_main.h"

// Failures show the texts.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr uint64_t BlinkHalfPeriod = 2'000'010;

std::vector<uint8_t> Blink() {
  std::ifstream in(EXAMPLES_DIR "/blink.brel2", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::replace(text.begin(), text.end(), '\n', '\r');  // the compiler's line ends
  if (auto error = test::Compile(text, 1)) {
    ADD_FAILURE() << error->Message;
    return {};
  }
  return {compiler::Interface.Obj, compiler::Interface.Obj + compiler::Interface.ObjLength};
}

// Sends "H" or "L" on pin 62 at 115,200 baud every 100 µs as pin 16 is high or low.
const std::vector<std::string> PinReporter = {
    "DAT",
    "        ORG",
    "        WRPIN   #%11110 << 1, #62",
    "        WXPIN   ##694 << 16 | 7, #62",
    "        DIRH    #62",
    "loop    TESTP   #16 WC",
    "  IF_C  WYPIN   #\"H\", #62",
    "  IF_NC WYPIN   #\"L\", #62",
    "        WAITX   ##8000",
    "        JMP     #loop",
};

class SimulatorFormTest : public testing::Test {
 protected:
  void Open(const std::vector<uint8_t>& image, bool brel = false) {
    form_.resize(1100, 700);
    form_.Open(image, brel, "test.brel2");
  }

  TSimulatorForm form_{nullptr};
};

TEST_F(SimulatorFormTest, BlinkShowsItsPinsAndASquareWaveOfItsPeriod) {
  Open(Blink());
  TSimulatorRun& run = form_.Run();
  EXPECT_EQ(form_.windowTitle(), "Simulator - test.brel2");
  EXPECT_EQ(form_.PinPanel().PinText(56), "56 in 0");
  EXPECT_EQ(form_.PinPanel().PinText(63), "63 in 1");
  run.RunClocks(3 * BlinkHalfPeriod);
  EXPECT_EQ(form_.StatusText(), "");
  EXPECT_EQ(form_.PinPanel().PinText(56), "56 out 1 in 1");
  EXPECT_EQ(form_.PinPanel().PinText(57), "57 in 0");
  EXPECT_EQ(form_.ClockText(), "clock 6,000,030 (75.000 ms)");
  EXPECT_EQ(form_.CogsText().split('\n').first(), "cog 0: $00004");  // in its WAITX
  run.RunClocks(3 * BlinkHalfPeriod);
  const std::vector<uint64_t> edges = run.Record().Edges(56, 0, run.Clock());
  ASSERT_GE(edges.size(), 5u);
  for (size_t i = 1; i < edges.size(); ++i) EXPECT_EQ(edges[i] - edges[i - 1], BlinkHalfPeriod);

  // The view follows the run: its right edge is the clock reached, and clocks map to x there.
  const TWaveformView& view = form_.Waveform();
  EXPECT_TRUE(view.Following());
  const double right = TWaveformView::LabelWidth + (view.width() - TWaveformView::LabelWidth);
  EXPECT_NEAR(view.ClockToX(run.Clock()), right, 1);
  EXPECT_NEAR(view.ClockToX(edges[3]) - view.ClockToX(edges[1]),
              2 * BlinkHalfPeriod / TWaveformView::StartClocksPerPixel, 0.01);
  EXPECT_EQ(view.XToClock(view.ClockToX(edges[2])), edges[2]);
  const std::vector<uint8_t> columns = run.Record().Columns(56, edges[1] - 32'000, 16'000, 5);
  EXPECT_EQ(columns, (std::vector<uint8_t>{2, 2, 3, 1, 1}));
}

TEST_F(SimulatorFormTest, WheelZoomsAboutThePointerAndADragScrolls) {
  Open(Blink());
  form_.Run().RunClocks(20 * BlinkHalfPeriod);
  TWaveformView& view = const_cast<TWaveformView&>(form_.Waveform());
  const QPoint at(300, 60);
  view.ScrollTo(1'000'000);
  ASSERT_FALSE(view.Following());
  const uint64_t under = view.XToClock(at.x());
  QWheelEvent wheel(at, view.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(view.ClocksPerPixel(), TWaveformView::StartClocksPerPixel / 1.25, 1e-6);
  EXPECT_NEAR(static_cast<double>(view.XToClock(at.x())), static_cast<double>(under), 16);
  const uint64_t start = view.Start();
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  QTest::mouseMove(&view, at + QPoint(-100, 0));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at + QPoint(-100, 0));
  EXPECT_NEAR(static_cast<double>(view.Start() - start), 100 * view.ClocksPerPixel(), 1);
}

// A click holds an undriven pin high and then low again; a driven pin stays as the chip drives
// it. The program reports the level on serial.
TEST_F(SimulatorFormTest, AClickOnAnInputPinChangesWhatTheProgramSends) {
  Open(test::Assemble(PinReporter));
  TSimulatorRun& run = form_.Run();
  const TPinPanel& panel = form_.PinPanel();
  const uint64_t report = 8002 + 20;
  run.RunClocks(3 * report);
  QTest::mouseClick(const_cast<TPinPanel*>(&panel), Qt::LeftButton, {},
                    panel.CellRect(16).center());
  EXPECT_EQ(panel.PinText(16), "16 in 1");
  run.RunClocks(3 * report);
  QTest::mouseClick(const_cast<TPinPanel*>(&panel), Qt::LeftButton, {},
                    panel.CellRect(62).center());
  EXPECT_EQ(form_.StatusText(),
            "pin 62 is driven by the chip: only a pin nothing drives can be held");
  run.RunClocks(report);
  const QByteArray sent = form_.SerialReceived();
  EXPECT_TRUE(QByteArray(sent).replace("L", "").replace("H", "").isEmpty()) << sent.toStdString();
  ASSERT_TRUE(sent.contains("LH")) << sent.toStdString();
  EXPECT_FALSE(sent.mid(sent.indexOf("LH") + 1).contains('L')) << sent.toStdString();
  EXPECT_EQ(run.Record().Edges(16, 0, run.Clock()).size(), 1u);
}

// The variables follow the image; a fault stops the run with its message and leaves Run off.
TEST_F(SimulatorFormTest, VariablesAndTheEndOfTheRun) {
  const std::vector<uint8_t> counter = test::Assemble({
      "DAT",
      "        ORG",
      "loop    ADD     count, #1",
      "        WRLONG  count, ##64",  // the image's end, where its variables begin
      "        WRLONG  #7, ##68",
      "        CMP     count, #3 WZ",
      "  IF_NZ JMP     #loop",
      "        LONG    $FD6001FF",
      "count   LONG    0",
  });
  ASSERT_EQ(counter.size(), 64u);
  Open(counter, true);
  EXPECT_EQ(form_.VariableLines().first(), "var[0] = 0 ($00000000)");
  for (int step = 0; step < 3; ++step) form_.Run().Step(0);
  EXPECT_EQ(form_.VariableLines().first(), "var[0] = 1 ($00000001)");
  EXPECT_EQ(form_.CogsText().split('\n').first(), "cog 0: $00003");
  form_.Run().RunClocks(10'000);
  const QStringList lines = form_.VariableLines();
  ASSERT_EQ(lines.size(), static_cast<int>(TSimulatorForm::ShownVariables));
  EXPECT_EQ(lines[0], "var[0] = 3 ($00000003)");
  EXPECT_EQ(lines[1], "var[1] = 7 ($00000007)");
  EXPECT_EQ(form_.StatusText(), "fault: cog 0 at $00007: $FD6001FF: undefined instruction");
  EXPECT_FALSE(form_.findChild<QPushButton*>("RunButton")->isEnabled());

  form_.findChild<QPushButton*>("ResetButton")->click();
  EXPECT_EQ(form_.StatusText(), "");
  EXPECT_EQ(form_.ClockText(), "clock 0 (0.000 ms)");
  EXPECT_EQ(form_.VariableLines().first(), "var[0] = 0 ($00000000)");
}

TEST_F(SimulatorFormTest, AKasmProgramWhoseCogsAllStopEnds) {
  Open(test::Assemble(
      {"DAT", "        ORG", "        COGID   id", "        COGSTOP id", "id      LONG    0"}));
  form_.Run().RunClocks(1000);
  EXPECT_EQ(form_.StatusText(), "every cog has stopped");
  EXPECT_EQ(form_.CogsText().split('\n').first(), "cog 0: stopped");
}

}  // namespace

int main(int argc, char** argv) {
  return window_test::RunWindowTests(argc, argv);
}
