#include "ide/editor_form.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTextStream>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <optional>

#include "editor/display.h"
#include "editor/file_modes.h"

namespace {

constexpr int CursorTimerInterval = 125;  // ms: the bar blinks every fourth tick
constexpr int SelectTimerInterval = 100;  // ms between auto-scroll steps of a drag

// Every status bar message is appended as a line to the file this variable names, so that
// scripts and the end-to-end test can follow what the window reports.
constexpr const char* StatusLogVariable = "GORSAL_STATUS_LOG";

struct KeyMapping {
  Qt::Key QtKey;
  editor::Key EditorKey;
};

// The keys of the key map; all others reach the editor only as typed characters.
constexpr KeyMapping KeyMap[] = {
    {Qt::Key_Backspace, editor::Key::Backspace},
    {Qt::Key_Delete, editor::Key::Delete},
    {Qt::Key_Left, editor::Key::Left},
    {Qt::Key_Right, editor::Key::Right},
    {Qt::Key_Up, editor::Key::Up},
    {Qt::Key_Down, editor::Key::Down},
    {Qt::Key_Home, editor::Key::Home},
    {Qt::Key_End, editor::Key::End},
    {Qt::Key_PageUp, editor::Key::PageUp},
    {Qt::Key_PageDown, editor::Key::PageDown},
};

struct ButtonMapping {
  Qt::MouseButton QtButton;
  editor::MouseButton EditorButton;
};

constexpr ButtonMapping ButtonMap[] = {
    {Qt::LeftButton, editor::MouseButton::Left},
    {Qt::RightButton, editor::MouseButton::Right},
    {Qt::MiddleButton, editor::MouseButton::Middle},
};

std::optional<editor::Key> MapKey(int key) {
  for (const KeyMapping& mapping : KeyMap) {
    if (mapping.QtKey == key) return mapping.EditorKey;
  }
  return std::nullopt;
}

std::optional<editor::MouseButton> MapButton(Qt::MouseButton button) {
  for (const ButtonMapping& mapping : ButtonMap) {
    if (mapping.QtButton == button) return mapping.EditorButton;
  }
  return std::nullopt;
}

// Milliseconds of a monotonic clock, wrapping like a tick count.
uint32_t TickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Characters typed with Ctrl or Alt held are commands, not text.
bool TypesText(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

std::optional<QString> FirstDroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl& url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace

void FormClipboard::SetText(const std::string& bytes) {
  QGuiApplication::clipboard()->setText(QString::fromLatin1(bytes.data(), bytes.size()));
}

// Characters beyond Latin-1 have no byte in the editor and are left out.
std::string FormClipboard::Text() {
  std::string bytes;
  for (QChar c : QGuiApplication::clipboard()->text()) {
    if (c.unicode() <= 0xFF) bytes.push_back(static_cast<char>(c.unicode()));
  }
  return bytes;
}

void FormSelectTimer::SetEnabled(bool enabled) {
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

TEditorForm::TEditorForm() : surface_(new QWidget(this)), cursorPlace_(new QLabel(this)) {
  setFocusPolicy(Qt::StrongFocus);
  surface_->setObjectName("TextSurface");
  surface_->setAttribute(Qt::WA_OpaquePaintEvent);
  surface_->setMouseTracking(true);
  surface_->installEventFilter(this);
  setCentralWidget(surface_);
  statusBar()->setObjectName("StatusBar");
  cursorPlace_->setObjectName("CursorPlace");
  statusBar()->addPermanentWidget(cursorPlace_);
  BuildMenus();
  WatchStatusBar();

  cursorTimer_.setObjectName("CursorTimer");
  cursorTimer_.setInterval(CursorTimerInterval);
  connect(&cursorTimer_, &QTimer::timeout, this, [] { editor::CursorTimerTick(); });
  cursorTimer_.start();
  selectTimerClock_.setObjectName("SelectTimer");
  selectTimerClock_.setInterval(SelectTimerInterval);
  connect(&selectTimerClock_, &QTimer::timeout, this, [] { editor::SelectTimerTick(); });
  UpdateRecentMenu();
  StartRecoveryTimer();
}

TEditorForm::~TEditorForm() {
  surface_->removeEventFilter(this);
}

void TEditorForm::SetProgressForm(TProgressForm* progress) {
  progress_ = progress;
}

void TEditorForm::FormShow(const std::vector<std::string>& arguments) {
  editor::ResetClickTimes();
  editor::View.EditorFontName = editor::DefaultEditorFontName;
  editor::View.EditorFontSize = editor::DefaultEditorFontSize;
  editor::View.SyntaxColours = items_[ViewColoursItem]->isChecked();
  editor::View.LineNumbers = items_[ViewLineNumbersItem]->isChecked();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.topLeft());
  resize(screen.width() / 2, screen.height() * 15 / 16);
  show();
  setAcceptDrops(true);
  if (editor::StartUp(arguments)) ShowRomItems();
  recovery_.OfferLeftCopies(*this);
  activateWindow();
  setFocus();
}

void TEditorForm::WatchStatusBar() {
  const QString path = qEnvironmentVariable(StatusLogVariable);
  if (path.isEmpty()) return;
  connect(statusBar(), &QStatusBar::messageChanged, this, [path](const QString& message) {
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&log) << message << '\n';
  });
}

bool TEditorForm::event(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QMainWindow::event(event);
  KeyPressed(static_cast<const QKeyEvent&>(*event));
  return true;
}

void TEditorForm::KeyPressed(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (std::optional<editor::Key> key = MapKey(event.key())) {
    editor::FormKeyDown(*key, modifiers.testFlag(Qt::ShiftModifier),
                        modifiers.testFlag(Qt::ControlModifier));
    return;
  }
  if (!TypesText(modifiers)) return;
  for (QChar c : event.text()) {
    if (c.unicode() <= 0xFF) editor::FormKeyPress(static_cast<uint8_t>(c.unicode()));
  }
}

void TEditorForm::closeEvent(QCloseEvent* event) {
  if (editor::CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TEditorForm::dragEnterEvent(QDragEnterEvent* event) {
  if (FirstDroppedFile(event->mimeData())) event->acceptProposedAction();
}

// The drop is finished with the dragging program at once; the file is loaded afterwards, since
// loading may first ask whether to save the text shown.
void TEditorForm::dropEvent(QDropEvent* event) {
  std::optional<QString> file = FirstDroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  const std::string path = QFile::encodeName(*file).toStdString();
  QMetaObject::invokeMethod(
      this, [path] { editor::DropFile(path); }, Qt::QueuedConnection);
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != surface_) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint:
      SurfacePainted();
      return true;
    case QEvent::Resize:
      SurfaceResized();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      MousePressed(static_cast<const QMouseEvent&>(*event));
      return true;
    case QEvent::MouseMove:
      MouseMoved(static_cast<const QMouseEvent&>(*event));
      return true;
    case QEvent::MouseButtonRelease:
      MouseReleased(static_cast<const QMouseEvent&>(*event));
      return true;
    case QEvent::Wheel:
      WheelTurned(static_cast<const QWheelEvent&>(*event));
      return true;
    default:
      return false;
  }
}

// The image always has a pixel, so that fonts can be measured on it and painters opened.
void TEditorForm::SurfaceResized() {
  const QSize size = surface_->size();
  image_ = QImage(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
  image_.fill(palette().color(QPalette::Window));
  editor::ResizeDisplay(size.width(), size.height(), 0);
}

void TEditorForm::SurfacePainted() {
  QPainter painter(surface_);
  painter.drawImage(0, 0, image_);
}

// A press recorded by Qt as a double click is still a press: the editor counts clicks itself.
void TEditorForm::MousePressed(const QMouseEvent& event) {
  std::optional<editor::MouseButton> button = MapButton(event.button());
  if (!button) return;
  const QPoint at = event.position().toPoint();
  editor::FormMouseDown(*button, at.x(), at.y(), TickCount());
}

void TEditorForm::MouseMoved(const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  const bool overText = editor::FormMouseMove(at.x(), at.y());
  surface_->setCursor(overText ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void TEditorForm::MouseReleased(const QMouseEvent& event) {
  std::optional<editor::MouseButton> button = MapButton(event.button());
  if (button) editor::FormMouseUp(*button);
}

// Only the vertical wheel scrolls; a sideways turn has no vertical delta.
void TEditorForm::WheelTurned(const QWheelEvent& event) {
  const int delta = event.angleDelta().y();
  if (delta != 0) editor::FormMouseWheel(delta);
}
