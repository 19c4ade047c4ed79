// The object info, COM port, about and progress windows driven by real Qt events, and the
// borders of all the small windows, without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/compiler_interface.h"
#include "loader/serial_link.h"
#include "tests/windows/pixel_counts.h"
#include "tests/windows/window_test_main.h"
#include "windows/about_form.h"
#include "windows/com_form.h"
#include "windows/find_replace_form.h"
#include "windows/info_form.h"
#include "windows/print_form.h"
#include "windows/print_status_form.h"
#include "windows/progress_form.h"

namespace {

using window_test::DifferentPixels;

const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);

QString Text(const QWidget& form, const char* name) {
  const auto* label = form.findChild<QLabel*>(name);
  return label ? label->text() : QString("<missing %1>").arg(name);
}

// Every key, and the OK button, closes a window with result OK.
template <typename Form>
void ExpectKeysClose(Form& form) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_A, Qt::Key_F5}) {
    form.show();
    QTest::keyClick(&form, key);
    EXPECT_FALSE(form.isVisible()) << key;
    EXPECT_EQ(form.result(), QDialog::Accepted) << key;
  }
}

// The interface block is large; one is kept for the info tests, with its header words and
// clock values set by each.
class InfoFormTest : public testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    interface_->Obj[0] = 0;
    interface_->Obj[1] = 0;
    interface_->Obj[2] = 0;
    interface_->Obj[3] = 0;
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  void SetHeader(uint16_t varSize, uint16_t codeSize) {
    interface_->Obj[0] = varSize & 0xFF;
    interface_->Obj[1] = varSize >> 8;
    interface_->Obj[2] = codeSize & 0xFF;
    interface_->Obj[3] = codeSize >> 8;
  }

  QColor Pixel(int x) const { return form_.MapPicture().pixelColor(x, TInfoForm::MapHeight / 2); }

  std::unique_ptr<compiler::CompilerInterface> interface_ =
      std::make_unique<compiler::CompilerInterface>();
  TInfoForm form_{nullptr};
};

TEST_F(InfoFormTest, ShowsCaptionSizesAndClockInTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SetHeader(0x0102, 0x0030);
  interface_->ClkMode = 0x0D;
  interface_->ClkFreq = 80000000;
  form_.FormActivate(*interface_, "/work/sensor.brel2");
  EXPECT_EQ(form_.windowTitle(), "SENSOR.BIN");
  EXPECT_EQ(Text(form_, "ProgramLabel"), "  192 Longs");
  EXPECT_EQ(Text(form_, "VariableLabel"), "1.032 Longs");
  EXPECT_EQ(Text(form_, "StackLabel"), "6.964 Longs");
  EXPECT_EQ(Text(form_, "ClockLabel"), "XTAL1 + PLL4X");
  EXPECT_EQ(Text(form_, "FreqLabel"), "80.000.000 Hz");
  EXPECT_EQ(Text(form_, "InputFreqLabel"), "20.000.000 Hz");
}

TEST_F(InfoFormTest, ShowsTheFixedTexts) {
  form_.FormActivate(*interface_, "a.brel2");
  EXPECT_EQ(Text(form_, "TitleLabel"), "RAM Usage");
  EXPECT_EQ(Text(form_, "LeftAddressLabel"), "$0010");
  EXPECT_EQ(Text(form_, "RightAddressLabel"), "$7FFF");
  EXPECT_EQ(Text(form_, "ClockLabel"), "RCFAST");
  EXPECT_EQ(Text(form_, "InputFreqLabel"), "<ignored>");
  const auto* map = form_.findChild<QLabel*>("MapImage");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->contentsRect().size(), QSize(TInfoForm::MapWidth, TInfoForm::MapHeight));
}

// Each activation redraws the whole bar: program red, variables yellow, the rest blue.
TEST_F(InfoFormTest, BarShowsTheThreeParts) {
  struct Case {
    uint16_t VarSize;
    uint16_t CodeSize;
    std::vector<std::pair<int, QColor>> Pixels;
  };
  const std::vector<Case> cases = {
      // 2048 longs of program and 4092 of variables: red to 69, yellow to 209.
      {1023, 512, {{0, Red}, {69, Red}, {70, Yellow}, {209, Yellow}, {210, Blue}, {280, Blue}}},
      {0, 0, {{0, Blue}, {280, Blue}}},
      // More than fits: no blue at all.
      {2048, 1024, {{0, Red}, {139, Red}, {140, Yellow}, {280, Yellow}}},
  };
  for (const Case& c : cases) {
    SetHeader(c.VarSize, c.CodeSize);
    form_.FormActivate(*interface_, "a.brel2");
    for (const auto& [x, color] : c.Pixels) {
      EXPECT_EQ(Pixel(x), color) << c.VarSize << " at " << x;
    }
  }
}

TEST_F(InfoFormTest, AnyKeyCloses) {
  ExpectKeysClose(form_);
}

class ComFormTest : public testing::Test {
 protected:
  void SetUp() override { loader::Link.ComPort = 1; }
  void TearDown() override { loader::Link.ComPort = 1; }

  void Start(int32_t port) {
    loader::Link.ComPort = port;
    form_.FormActivate();
    form_.show();
  }

  TComForm form_{nullptr};
};

TEST_F(ComFormTest, KeysStepAndWrap) {
  struct Case {
    int32_t Start;
    Qt::Key Key;
    int32_t Port;
  };
  const std::vector<Case> cases = {
      {3, Qt::Key_Up, 4},    {3, Qt::Key_Space, 4}, {3, Qt::Key_Down, 2}, {9, Qt::Key_Up, 1},
      {9, Qt::Key_Space, 1}, {1, Qt::Key_Down, 9},  {5, Qt::Key_A, 5},
  };
  for (const Case& c : cases) {
    Start(c.Start);
    QTest::keyClick(&form_, c.Key);
    EXPECT_EQ(loader::Link.ComPort, c.Port) << c.Start << " " << c.Key;
    EXPECT_EQ(Text(form_, "PortLabel"), QString("COM%1").arg(c.Port)) << c.Start << " " << c.Key;
    EXPECT_TRUE(form_.isVisible()) << c.Key;
  }
}

// The port is taken from the arrows' position after any key, even one with no action.
TEST_F(ComFormTest, OtherKeysRewriteThePortFromThePosition) {
  Start(6);
  loader::Link.ComPort = 2;
  QTest::keyClick(&form_, Qt::Key_X);
  EXPECT_EQ(loader::Link.ComPort, 6);
  EXPECT_EQ(Text(form_, "PortLabel"), "COM6");
}

TEST_F(ComFormTest, ArrowsStepAndWrap) {
  Start(8);
  EXPECT_EQ(Text(form_, "PortLabel"), "COM8");
  auto* up = form_.findChild<QToolButton*>("UpArrow");
  auto* down = form_.findChild<QToolButton*>("DownArrow");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  up->click();
  up->click();
  EXPECT_EQ(loader::Link.ComPort, 1);
  EXPECT_EQ(Text(form_, "PortLabel"), "COM1");
  down->click();
  EXPECT_EQ(loader::Link.ComPort, 9);
  EXPECT_EQ(Text(form_, "PortLabel"), "COM9");
}

TEST_F(ComFormTest, EnterEscapeAndOkCloseKeepingThePort) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    Start(4);
    QTest::keyClick(&form_, Qt::Key_Up);
    QTest::keyClick(&form_, key);
    EXPECT_FALSE(form_.isVisible()) << key;
    EXPECT_EQ(form_.result(), QDialog::Accepted) << key;
    EXPECT_EQ(loader::Link.ComPort, 5) << key;
  }
  Start(4);
  form_.findChild<QPushButton*>("OkButton")->click();
  EXPECT_FALSE(form_.isVisible());
  EXPECT_EQ(form_.windowTitle(), "COM Port");
}

TEST(AboutForm, ShowsTitleAndTheDirectoriesGiven) {
  TAboutForm form(nullptr);
  form.SetPaths("<none>", "/home/u/work/", "/opt/gorsal/bin/");
  EXPECT_EQ(form.windowTitle(), "About");
  EXPECT_EQ(Text(form, "TitleLabel"), "Kest2 v32idu IDE");
  EXPECT_EQ(Text(form, "TopPathLabel"), "<none>");
  EXPECT_EQ(Text(form, "CurrentPathLabel"), "/home/u/work/");
  EXPECT_EQ(Text(form, "LibraryPathLabel"), "/opt/gorsal/bin/");
  ExpectKeysClose(form);
  form.show();
  form.findChild<QPushButton*>("OkayButton")->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Each small window has a fixed border: a dialog's title bar with no minimise or maximise button,
// a size that cannot change, and room in the title bar for the caption beside the window icon
// and three buttons, each about as wide as the caption's text is high.
TEST(FixedBorder, DialogsOfFixedSizeWideEnoughForTheirCaptions) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Make;
    QString Caption;
    bool CloseButton;
  };
  const std::vector<Case> cases = {
      {"COM port", [] { return std::make_unique<TComForm>(nullptr); }, "COM Port", true},
      {"about", [] { return std::make_unique<TAboutForm>(nullptr); }, "About", true},
      {"object info",
       [] {
         auto info = std::make_unique<TInfoForm>(nullptr);
         info->setWindowTitle("SENSOR.BIN");
         return info;
       },
       "SENSOR.BIN", true},
      {"progress",
       [] {
         auto progress = std::make_unique<TProgressForm>(nullptr);
         progress->setWindowTitle("Hardware");
         return progress;
       },
       "Hardware", false},
      {"find/replace", [] { return std::make_unique<TFindReplaceForm>(nullptr); }, "Find/Replace",
       true},
      {"print settings", [] { return std::make_unique<TPrintForm>(nullptr); }, "Print", true},
      {"print progress", [] { return std::make_unique<TPrintStatusForm>(nullptr); }, "Print", true},
  };
  QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  titleFont.setBold(true);
  const QFontMetrics title(titleFont);
  for (const Case& c : cases) {
    const std::unique_ptr<QWidget> window = c.Make();
    window->adjustSize();
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(window->windowType(), Qt::Dialog) << c.Name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << c.Name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << c.Name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << c.Name;
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.CloseButton) << c.Name;
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << c.Name;
    EXPECT_EQ(window->windowTitle(), c.Caption) << c.Name;
    EXPECT_GE(window->width(), title.horizontalAdvance(c.Caption) + 4 * title.height()) << c.Name;
  }
}

// The COM port window is wider than its client area for its caption; its controls stay together
// in the middle.
TEST(FixedBorder, ComPortControlsStayInTheMiddle) {
  TComForm form(nullptr);
  QRect controls;
  for (const QWidget* child : form.findChildren<QWidget*>()) controls |= child->geometry();
  EXPECT_GT(form.width(), controls.width());
  EXPECT_LE(std::abs(controls.center().x() - form.rect().center().x()), 1);
}

// What the screen shows of a window: what it has painted, not a fresh rendering of it.
QImage OnScreen(const QWidget& window) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The pixels in the middle band of the window, where the status line stands, dark enough to be
// text.
int TextPixels(const QImage& image) {
  int count = 0;
  for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 96;
  }
  return count;
}

// The caller keeps the main thread while the window is up: every status must be on the screen
// as soon as it is set, with no return to the event loop in between.
TEST(ProgressForm, PaintsEachStatusAtOnce) {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  TProgressForm progress(&owner);
  progress.ShowOver(owner, "Hardware");
  ASSERT_TRUE(progress.isVisible());
  const QImage blank = OnScreen(progress);
  ASSERT_EQ(blank.size(), progress.size()) << "the window is not on the screen";
  EXPECT_EQ(TextPixels(blank), 0);
  progress.SetStatus("Checking COM1");
  const QImage first = OnScreen(progress);
  EXPECT_GT(TextPixels(first), 50);
  progress.SetStatus("Loading RAM");
  const QImage second = OnScreen(progress);
  EXPECT_GT(TextPixels(second), 50);
  EXPECT_GT(DifferentPixels(first, second), 50);
  progress.hide();
}

}  // namespace

// The application is made after the flags are read, so that listing the tests needs no
// display.
int main(int argc, char** argv) {
  return window_test::RunWindowTests(argc, argv);
}
