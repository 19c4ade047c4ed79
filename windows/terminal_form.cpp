/*
 * Ties a serial stream to a text view through the event loop. Connect opens stream_ and sets up
 * notifier_, whose signal makes ReadArrived hand bytes to the view; the view's Typed signal sends
 * keys back through SendTyped. A failed open, a lost port and a release for the loader all end in
 * Disconnect, which lets retryTimer_ call Connect again unless givenUp_ is set or the window is
 * hidden. The notifier is dropped before the stream is opened again or closed.
 */
#include "windows/terminal_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <array>
#include <string>

#include "editor/file_modes.h"
#include "files/file_io.h"
#include "loader/serial_link.h"
#include "windows/settings.h"
#include "windows/terminal_view.h"

namespace {

constexpr const char* Connected = "connected";
constexpr const char* Disconnected = "disconnected";
constexpr const char* SaveCaption = "Save Terminal Text";
constexpr uint32_t CommonBauds[] = {9600,   19200,  38400,  57600,   115200,
                                    230400, 460800, 921600, 1000000, 2000000};
constexpr size_t ReadChunk = 64 * 1024;
constexpr int InitialWidth = 640;
constexpr int InitialHeight = 400;

QString Caption(int32_t comPort) {
  return "Terminal - " + QString::fromStdString(loader::PortName(comPort));
}

// The stream's messages break their lines with LF; the status line is one line.
QString OneLine(const std::string& message) {
  return QString::fromStdString(message).replace('\n', ' ');
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, bool checkable) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  // A click leaves the keyboard focus in the terminal, so typing goes on reaching the port.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QComboBox* BaudBox(QWidget* parent, uint32_t baud) {
  auto* box = new QComboBox(parent);
  box->setObjectName("BaudBox");
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const uint32_t common : CommonBauds) box->addItem(QString::number(common));
  box->setCurrentText(QString::number(baud));
  return box;
}

}  // namespace

// Members are initialised in declaration order: baud_ must stay declared before baudBox_, which is
// built from it.
TTerminalForm::TTerminalForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      baud_(windows::TerminalBaud()),
      view_(new TerminalView(this)),
      baudBox_(BaudBox(this, baud_)),
      status_(new QLabel(Disconnected, this)),
      detail_(new QLabel(this)) {
  setObjectName("TerminalForm");
  setWindowTitle(Caption(loader::ComPortMin));
  resize(InitialWidth, InitialHeight);
  status_->setObjectName("StatusLabel");
  detail_->setObjectName("DetailLabel");
  auto* hex = Button(this, "HexButton", "He&x", true);
  auto* pause = Button(this, "PauseButton", "&Pause", true);
  auto* clear = Button(this, "ClearButton", "&Clear", false);
  auto* save = Button(this, "SaveButton", "&Save...", false);
  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel("Baud:", this));
  controls->addWidget(baudBox_);
  for (QPushButton* button : {hex, pause, clear, save}) controls->addWidget(button);
  controls->addStretch();
  auto* statusLine = new QHBoxLayout;
  statusLine->addWidget(status_);
  statusLine->addWidget(detail_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(view_, 1);
  layout->addLayout(statusLine);
  setFocusProxy(view_);

  connect(hex, &QPushButton::toggled, view_, &TerminalView::SetHex);
  connect(pause, &QPushButton::toggled, view_, &TerminalView::SetPaused);
  connect(clear, &QPushButton::clicked, view_, &TerminalView::Clear);
  connect(save, &QPushButton::clicked, this, &TTerminalForm::SaveClick);
  connect(view_, &TerminalView::Typed, this, &TTerminalForm::SendTyped);
  connect(baudBox_, &QComboBox::activated, this, &TTerminalForm::BaudChosen);
  // Enter or a loss of focus in the edit field arrives here too, so one choice can call BaudChosen
  // twice; the second call finds the rate unchanged and returns.
  connect(baudBox_->lineEdit(), &QLineEdit::editingFinished, this, &TTerminalForm::BaudChosen);
  retryTimer_.setInterval(RetryIntervalMs);
  connect(&retryTimer_, &QTimer::timeout, this, &TTerminalForm::Connect);
}

// Defined here because unique_ptr needs the complete QSocketNotifier, which the header just
// declares. Members are destroyed in reverse order, so notifier_ goes before stream_.
TTerminalForm::~TTerminalForm() = default;

void TTerminalForm::ShowOnPort(int32_t comPort) {
  comPort_ = comPort;
  givenUp_ = false;
  setWindowTitle(Caption(comPort));
  show();
  raise();
  activateWindow();
  view_->setFocus();
  // Comes after show(), since Disconnect retries a failed open for a visible window but not for a
  // hidden one.
  Connect();
}

void TTerminalForm::GiveUpPort() {
  // A hidden window leaves givenUp_ unset, so TakePortAgain does not open a port for it.
  if (!isVisible() || givenUp_) return;
  // Set before Disconnect, which would otherwise start the retry timer and compete with the loader
  // for the port.
  givenUp_ = true;
  Disconnect(QString::fromStdString(loader::PortName(comPort_)) + " is in use by the loader.");
}

void TTerminalForm::TakePortAgain() {
  if (!givenUp_) return;
  givenUp_ = false;
  if (isVisible()) Connect();
}

QString TTerminalForm::Status() const {
  return status_->text();
}

QString TTerminalForm::Detail() const {
  return detail_->text();
}

// The window is still visible here, so Disconnect would go on trying the port.
void TTerminalForm::closeEvent(QCloseEvent* event) {
  // A TakePortAgain that comes after the close then finds nothing to do.
  givenUp_ = false;
  Disconnect("");
  retryTimer_.stop();
  QWidget::closeEvent(event);
}

// Opens the port, or shows why not and tries again every RetryIntervalMs.
void TTerminalForm::Connect() {
  notifier_.reset();
  std::string error;
  if (!stream_.Open(comPort_, baud_, error)) {
    Disconnect(OneLine(error));
    return;
  }
  retryTimer_.stop();
  notifier_ = std::make_unique<QSocketNotifier>(stream_.Handle(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TTerminalForm::ReadArrived);
  SetStatus(Connected, "");
}

// The notifier goes before the descriptor it watches; a port lost while the window is up is
// tried again.
void TTerminalForm::Disconnect(const QString& detail) {
  notifier_.reset();
  stream_.Close();
  SetStatus(Disconnected, detail);
  if (givenUp_ || !isVisible()) {
    retryTimer_.stop();
  } else if (!retryTimer_.isActive()) {
    retryTimer_.start();
  }
}

void TTerminalForm::ReadArrived() {
  QByteArray bytes;
  bool gone = false;
  // The limit is tested before each read: four full chunks of 64 KiB reach it. The rest waits for
  // a later signal of the notifier, so the window can handle other events in between.
  while (bytes.size() < static_cast<qsizetype>(ReadLimit)) {
    const qsizetype had = bytes.size();
    bytes.resize(had + static_cast<qsizetype>(ReadChunk));
    const long count = stream_.Read(reinterpret_cast<uint8_t*>(bytes.data() + had), ReadChunk);
    // Trims the buffer to what came: had 65536 and count 100 leave 65636 bytes, while 0 or a
    // negative count adds none.
    bytes.resize(had + std::max(count, 0L));
    gone = count < 0;
    if (count <= 0) break;
  }
  // Bytes that came before a loss are passed on before the port is closed.
  if (!bytes.isEmpty()) view_->Append(bytes);
  if (gone)
    Disconnect(QString::fromStdString("Hardware lost on " + loader::PortName(comPort_) + "."));
}

void TTerminalForm::SendTyped(const QByteArray& bytes) {
  // Keys typed while disconnected are dropped, not queued.
  if (!stream_.IsOpen()) return;
  std::string error;
  if (stream_.Write(reinterpret_cast<const uint8_t*>(bytes.constData()),
                    static_cast<size_t>(bytes.size()), error)) {
    return;
  }
  // A write can fail with the stream still open; the connection then stays and the reason is shown
  // beside it. A stream that is no longer open goes through Disconnect and its retries.
  if (stream_.IsOpen()) {
    detail_->setText(OneLine(error));
  } else {
    Disconnect(OneLine(error));
  }
}

// A rate out of range is refused with a message and the box shows the rate in use again.
void TTerminalForm::BaudChosen() {
  bool ok = false;
  const uint32_t baud = baudBox_->currentText().trimmed().toUInt(&ok);
  if (!ok || baud < windows::TerminalBaudMin || baud > windows::TerminalBaudMax) {
    detail_->setText(QString("The baud rate must be a whole number from %1 to %2.")
                         .arg(windows::TerminalBaudMin)
                         .arg(windows::TerminalBaudMax));
    baudBox_->setCurrentText(QString::number(baud_));
    return;
  }
  if (baud == baud_) return;
  baud_ = baud;
  windows::SetTerminalBaud(baud);
  // A closed port takes the new baud_ at the next Connect.
  if (stream_.IsOpen()) Connect();
}

void TTerminalForm::SaveClick() {
  const QString path = QFileDialog::getSaveFileName(this, SaveCaption);
  if (path.isEmpty()) return;
  // Saves the raw bytes received, including those a pause holds back, not the text on screen.
  const files::FileResult result = view_->SaveTo(path);
  if (!result.Ok) {
    QMessageBox::warning(this, editor::ApplicationTitle, QFile::decodeName(result.Error.c_str()));
  }
}

// Both labels are set together, so a successful Connect also clears the last reason.
void TTerminalForm::SetStatus(const char* status, const QString& detail) {
  status_->setText(status);
  detail_->setText(detail);
}
