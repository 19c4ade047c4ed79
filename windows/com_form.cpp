/*
 * Lets the user step through the serial port numbers in a small modal window. FormActivate copies
 * loader::Link.ComPort into position_, arrow clicks and keys move position_ through Wrapped, and
 * SetPort writes it back and refreshes the label. FormActivate has to run before the window is
 * shown, as ShowComPortWindow does, or stepping would start from a stale position.
 */
#include "windows/com_form.h"

#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <array>

#include "loader/serial_link.h"
#include "windows/fixed_border.h"

namespace {

constexpr int ClientWidth = 129;
constexpr int ClientHeight = 73;
constexpr int PortPixelSize = 13;
constexpr int ArrowWidth = 17;
constexpr int ArrowHeight = 14;

constexpr const char* Caption = "COM Port";

struct KeyStep {
  int Key;
  int32_t Step;
};
// A key that is not in this table leaves the position as it is.
constexpr std::array<KeyStep, 3> KeySteps = {
    {{Qt::Key_Space, 1}, {Qt::Key_Up, 1}, {Qt::Key_Down, -1}}};

// One step from position within ComPortMin..ComPortMax, wrapping at both ends.
int32_t Wrapped(int32_t position, int32_t step) {
  const int32_t count = loader::ComPortMax - loader::ComPortMin + 1;
  // Adding count keeps the left side of % from going negative on a step down. With ports 1 to 9,
  // stepping down from 1 gives (0 - 1 + 9) % 9 + 1 = 9, and stepping up from 9 gives (8 + 1 + 9) %
  // 9 + 1 = 1.
  return (position - loader::ComPortMin + step + count) % count + loader::ComPortMin;
}

QToolButton* Arrow(QWidget* parent, const char* name, Qt::ArrowType type, QPoint at) {
  auto* arrow = new QToolButton(parent);
  arrow->setObjectName(name);
  arrow->setArrowType(type);
  // Without focus the arrows cannot take Space, Up or Down away from the window's key handler.
  arrow->setFocusPolicy(Qt::NoFocus);
  arrow->setGeometry(QRect(at, QSize(ArrowWidth, ArrowHeight)));
  return arrow;
}

}  // namespace

// The window is widened where its caption needs more room in the title bar than the client area
// gives; the controls then stay together in the middle.
TComForm::TComForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder), portLabel_(new QLabel(this)) {
  setObjectName("ComForm");
  setWindowTitle(Caption);
  const int width = std::max(ClientWidth, windows::CaptionWidth(Caption));
  setFixedSize(width, ClientHeight);
  // This offset is zero when the caption fits the client width; every control is placed from it.
  const int left = (width - ClientWidth) / 2;
  connect(Arrow(this, "UpArrow", Qt::UpArrow, QPoint(left + 8, 8)), &QToolButton::clicked, this,
          [this] { ArrowClick(1); });
  connect(Arrow(this, "DownArrow", Qt::DownArrow, QPoint(left + 8, 8 + ArrowHeight)),
          &QToolButton::clicked, this, [this] { ArrowClick(-1); });
  portLabel_->setObjectName("PortLabel");
  portLabel_->setGeometry(left + 32, 8, 89, 28);
  portLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
  portLabel_->setAlignment(Qt::AlignCenter);
  QFont portFont = portLabel_->font();
  portFont.setPixelSize(PortPixelSize);
  portFont.setBold(true);
  portLabel_->setFont(portFont);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkButton");
  QFont okFont = ok->font();
  okFont.setBold(true);
  ok->setFont(okFont);
  ok->setFocusPolicy(Qt::NoFocus);
  ok->setGeometry(left + 32, 42, 89, 25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int32_t TComForm::ShowComPortWindow(const QWidget& owner) {
  FormActivate();
  QRect client = geometry();
  client.moveCenter(owner.geometry().center());
  setGeometry(client);
  exec();
  // The port was stored at each step, so this is right however the window was closed.
  return loader::Link.ComPort;
}

void TComForm::FormActivate() {
  position_ = loader::Link.ComPort;
  portLabel_->setText(QString::fromStdString(loader::PortName()));
}

void TComForm::ArrowClick(int32_t step) {
  position_ = Wrapped(position_, step);
  SetPort();
}

void TComForm::SetPort() {
  // Stored before the label is set, because the text from PortName follows the number in the link.
  loader::Link.ComPort = position_;
  portLabel_->setText(QString::fromStdString(loader::PortName()));
}

void TComForm::keyPressEvent(QKeyEvent* event) {
  event->accept();
  const int key = event->key();
  for (const KeyStep& keyStep : KeySteps) {
    if (keyStep.Key == key) position_ = Wrapped(position_, keyStep.Step);
  }
  // Runs for keys without a step as well: with the position at 6 and the link changed to 2
  // meanwhile, any such key puts 6 back.
  SetPort();
  // OK is the cancel button, so Escape closes with OK as Enter does.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) accept();
}
