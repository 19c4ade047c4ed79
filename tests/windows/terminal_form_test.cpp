// The terminal window on a simulated chip behind a pseudo-terminal, driven by real Qt events,
// without a display.
#include "windows/terminal_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/file_io.h"
#include "tests/loader/simulated_chip.h"
#include "tests/windows/window_test_main.h"
#include "windows/settings.h"
#include "windows/terminal_view.h"

namespace {

using loader::testing::IsolatedComPorts;
using loader::testing::SimulatedChip;
using namespace std::chrono_literals;

constexpr int Port = 3;
constexpr int WaitMs = 2000;

// How many of this process's descriptors are open on device.
int OpenDescriptors(const std::string& device) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    count += std::filesystem::read_symlink(entry.path(), error) == device;
  }
  return count;
}

// Each window starts from the default baud, whatever an earlier test chose.
struct DefaultBaud {
  DefaultBaud() { windows::SetTerminalBaud(windows::DefaultTerminalBaud); }
};

class TerminalFormTest : public testing::Test {
 protected:
  std::unique_ptr<SimulatedChip> AttachedChip() {
    auto chip = std::make_unique<SimulatedChip>();
    chip->Attach(Port);
    return chip;
  }

  bool StatusSoon(const char* status) {
    return QTest::qWaitFor([&] { return form_.Status() == status; }, WaitMs);
  }

  bool ReceivedSoon(const QByteArray& bytes) {
    return QTest::qWaitFor([&] { return form_.View().Received() == bytes; }, WaitMs);
  }

  template <typename Widget>
  Widget* Child(const char* name) {
    return form_.findChild<Widget*>(name);
  }

  void ChooseBaud(const QString& text) {
    auto* box = Child<QComboBox>("BaudBox");
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }

  IsolatedComPorts ports_;
  DefaultBaud defaultBaud_;
  TTerminalForm form_{nullptr};
};

TEST_F(TerminalFormTest, ShowsWhatTheChipSendsAndSendsWhatIsTyped) {
  const auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  EXPECT_EQ(form_.windowTitle(), "Terminal - COM3");
  ASSERT_TRUE(StatusSoon("connected"));
  EXPECT_EQ(form_.Detail(), "");
  chip->Send("Hello\r\n");
  EXPECT_TRUE(ReceivedSoon("Hello\r\n"));
  QWidget* text = Child<QPlainTextEdit>("TerminalText");
  QTest::keyClicks(text, "go");
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_TRUE(chip->WaitForReceived(3, 1s));
  EXPECT_EQ(chip->Received(), "go\r");
}

TEST_F(TerminalFormTest, BaudIsKeptInTheSettingsAcrossWindows) {
  auto* box = Child<QComboBox>("BaudBox");
  EXPECT_EQ(box->currentText(), "115200");
  ChooseBaud("9600");
  EXPECT_EQ(windows::TerminalBaud(), 9600u);
  TTerminalForm second(nullptr);
  EXPECT_EQ(second.findChild<QComboBox*>("BaudBox")->currentText(), "9600");
  // Any rate in range, also one without a standard constant, connects.
  const auto chip = AttachedChip();
  ChooseBaud("250000");
  form_.ShowOnPort(Port);
  EXPECT_TRUE(StatusSoon("connected"));
  EXPECT_EQ(windows::TerminalBaud(), 250000u);
}

TEST_F(TerminalFormTest, RefusesABaudOutOfRange) {
  for (const QString& text : {QString("fast"), QString("0"), QString("5000000")}) {
    ChooseBaud(text);
    EXPECT_EQ(form_.Detail(), "The baud rate must be a whole number from 300 to 4000000.");
    EXPECT_EQ(Child<QComboBox>("BaudBox")->currentText().toStdString(), "115200")
        << text.toStdString();
    EXPECT_EQ(windows::TerminalBaud(), 115200u);
  }
}

// Save writes every byte received since Clear, those that arrived while paused and bytes that
// are no text among them.
TEST_F(TerminalFormTest, SaveWritesExactlyWhatWasReceived) {
  const auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  ASSERT_TRUE(StatusSoon("connected"));
  chip->Send("before clear");
  ASSERT_TRUE(ReceivedSoon("before clear"));
  Child<QPushButton>("ClearButton")->click();
  chip->Send(std::string("line 1\r\n\x00\xFF", 10));
  ASSERT_TRUE(ReceivedSoon(QByteArray("line 1\r\n\x00\xFF", 10)));
  Child<QPushButton>("PauseButton")->click();
  chip->Send("paused");
  const QByteArray expected("line 1\r\n\x00\xFFpaused", 16);
  ASSERT_TRUE(ReceivedSoon(expected));
  const QTemporaryDir folder;
  const QString path = folder.filePath("terminal.txt");
  ASSERT_TRUE(form_.View().SaveTo(path).Ok);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(files::ReadWholeFile(path.toStdString(), saved).Ok);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(saved.data()), saved.size()), expected);
  const files::FileResult refused = form_.View().SaveTo(folder.filePath("no/such/folder/t.txt"));
  EXPECT_FALSE(refused.Ok);
  EXPECT_NE(refused.Error.find("no/such/folder"), std::string::npos) << refused.Error;
}

// While given up the port stays closed, also past the retry interval, and the window keeps what
// it received; taking it again reconnects.
TEST_F(TerminalFormTest, GivesThePortUpAndTakesItAgain) {
  const auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  ASSERT_TRUE(StatusSoon("connected"));
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 1);
  chip->Send("first ");
  ASSERT_TRUE(ReceivedSoon("first "));
  form_.GiveUpPort();
  EXPECT_EQ(form_.Status(), "disconnected");
  EXPECT_EQ(form_.Detail(), "COM3 is in use by the loader.");
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 0);
  QTest::qWait(TTerminalForm::RetryIntervalMs + 100);
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 0);
  form_.TakePortAgain();
  EXPECT_EQ(form_.Status(), "connected");
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 1);
  chip->Send("second");
  EXPECT_TRUE(ReceivedSoon("first second"));
}

// A closed window gives the port up for good: nothing takes it again until it is shown.
TEST_F(TerminalFormTest, ClosingTheWindowClosesThePort) {
  const auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  ASSERT_TRUE(StatusSoon("connected"));
  form_.close();
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 0);
  form_.GiveUpPort();
  form_.TakePortAgain();
  QTest::qWait(TTerminalForm::RetryIntervalMs + 100);
  EXPECT_EQ(OpenDescriptors(chip->DevicePath()), 0);
}

// A chip that goes away shows "disconnected" with the reason, the window stays, and the port is
// tried again until a chip is back on it.
TEST_F(TerminalFormTest, ReconnectsWhenTheChipIsBack) {
  auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  ASSERT_TRUE(StatusSoon("connected"));
  chip->Send("before");
  ASSERT_TRUE(ReceivedSoon("before"));
  chip.reset();
  ASSERT_TRUE(StatusSoon("disconnected"));
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form_.Detail() == "Unable to open COM3."; }, WaitMs))
      << form_.Detail().toStdString();
  chip = AttachedChip();
  EXPECT_TRUE(StatusSoon("connected"));
  chip->Send(" after");
  EXPECT_TRUE(ReceivedSoon("before after"));
}

// Numbered lines sent as fast as the pseudo-terminal takes them: every byte arrives, in order,
// across many reads.
TEST_F(TerminalFormTest, LosesAndReordersNoByteOfAFastStream) {
  std::string text;
  char line[64];
  for (int number = 0; text.size() < 256 * 1024; ++number) {
    std::snprintf(line, sizeof line, "%08d the quick brown fox jumps\r\n", number);
    text += line;
  }
  const auto chip = AttachedChip();
  form_.ShowOnPort(Port);
  ASSERT_TRUE(StatusSoon("connected"));
  std::thread sender([&] { chip->Send(text); });
  const bool complete = QTest::qWaitFor(
      [&] { return form_.View().Received().size() >= static_cast<qsizetype>(text.size()); },
      5 * WaitMs);
  sender.join();
  ASSERT_TRUE(complete) << form_.View().Received().size();
  EXPECT_TRUE(form_.View().Received() == QByteArray::fromStdString(text));
}

}  // namespace

int main(int argc, char** argv) {
  return window_test::RunWindowTests(argc, argv);
}
