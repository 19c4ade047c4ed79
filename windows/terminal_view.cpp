#include "windows/terminal_view.h"

#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "editor/display.h"
#include "windows/fixed_pitch_font.h"

namespace {

constexpr int FontPointSize = 10;
// Switching between text and hex renders at most this much of the newest bytes again.
constexpr qsizetype RenderAgainLimit = 256 * 1024;
// Control characters show as the Unicode pictures of themselves, from U+2400.
constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;

struct KeyBytes {
  int Key;
  const char* Bytes;
};
// Keys whose bytes differ from their text, or that have no text.
constexpr std::array<KeyBytes, 5> SpecialKeys = {{
    {Qt::Key_Return, "\r"},
    {Qt::Key_Enter, "\r"},
    {Qt::Key_Backspace, "\x08"},
    {Qt::Key_Tab, "\t"},
    {Qt::Key_Escape, "\x1b"},
}};

// Ctrl with @, A to Z, [, \, ], ^ or _ is the control byte of the key's low five bits,
// whatever text the platform gives it; Alt and Meta keys are left to the window's shortcuts and
// mnemonics.
QByteArray BytesOfKey(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return {};
  if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_At &&
      event.key() <= Qt::Key_Underscore) {
    return QByteArray(1, static_cast<char>(event.key() & 0x1F));
  }
  for (const KeyBytes& special : SpecialKeys) {
    if (event.key() == special.Key) return special.Bytes;
  }
  return event.text().toUtf8();
}

QChar Shown(char16_t c) {
  if (c == '\t' || c >= 0x20) return c == 0x7F ? QChar(DeletePicture) : QChar(c);
  return QChar(char16_t(ControlPictures + c));
}

}  // namespace

TerminalView::TerminalView(QWidget* parent) : QWidget(parent), view_(new QPlainTextEdit(this)) {
  view_->setObjectName("TerminalText");
  view_->setReadOnly(true);
  view_->setUndoRedoEnabled(false);
  view_->setMaximumBlockCount(ViewLines);
  view_->setFont(FixedPitchFont(editor::DefaultEditorFontName, FontPointSize));
  view_->installEventFilter(this);
  setFocusProxy(view_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  showTimer_.setSingleShot(true);
  showTimer_.setInterval(ShowIntervalMs);
  connect(&showTimer_, &QTimer::timeout, this, &TerminalView::ShowPending);
}

void TerminalView::Append(const QByteArray& bytes) {
  received_.append(bytes);
  if (!paused_ && !showTimer_.isActive()) showTimer_.start();
}

void TerminalView::Clear() {
  received_.clear();
  view_->clear();
  ResetDecoding(0);
}

void TerminalView::SetHex(bool hex) {
  if (hex == hex_) return;
  hex_ = hex;
  ShowAgain();
}

void TerminalView::SetPaused(bool paused) {
  paused_ = paused;
  if (paused_) {
    showTimer_.stop();
  } else {
    ShowPending();
  }
}

QByteArray TerminalView::Received() const {
  return received_;
}

files::FileResult TerminalView::SaveTo(const QString& path) const {
  return files::WriteWholeFile(QFile::encodeName(path).toStdString(),
                               reinterpret_cast<const uint8_t*>(received_.constData()),
                               static_cast<size_t>(received_.size()));
}

void TerminalView::ShowPending() {
  if (paused_ || shown_ == received_.size()) return;
  QScrollBar* scroll = view_->verticalScrollBar();
  const bool atEnd = scroll->value() == scroll->maximum();
  Render(shown_, received_.size());
  shown_ = received_.size();
  if (atEnd) scroll->setValue(scroll->maximum());
}

// The view again from the bytes it had been given, in the current mode; while paused, what
// arrived meanwhile stays pending.
void TerminalView::ShowAgain() {
  const qsizetype to = shown_;
  qsizetype from = std::max<qsizetype>(0, to - RenderAgainLimit);
  from -= from % HexBytesPerLine;
  view_->clear();
  ResetDecoding(from);
  Render(from, to);
  shown_ = to;
}

void TerminalView::ResetDecoding(qsizetype from) {
  shown_ = from;
  decoder_.resetState();
  afterCr_ = false;
  lineLength_ = 0;
  hexCount_ = from;
}

void TerminalView::Render(qsizetype from, qsizetype to) {
  const char* data = received_.constData() + from;
  const QString text = hex_ ? AsHex(data, to - from) : AsText(data, to - from);
  QTextCursor cursor(view_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
}

// UTF-8 text; CR, LF and CR LF each end a line, and a CR LF split between two reads is still
// one line end.
QString TerminalView::AsText(const char* data, qsizetype size) {
  const QString decoded = decoder_.decode(QByteArrayView(data, size));
  QString text;
  text.reserve(decoded.size() + decoded.size() / MaxLineLength + 1);
  for (const QChar c : decoded) {
    const bool lf = c == '\n';
    if (lf && afterCr_) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = c == '\r';
    if (lf || afterCr_ || lineLength_ == MaxLineLength) {
      text += '\n';
      lineLength_ = 0;
      if (lf || afterCr_) continue;
    }
    text += Shown(c.unicode());
    ++lineLength_;
  }
  return text;
}

// Two hex digits a byte, a space between bytes and HexBytesPerLine bytes a line, counted from
// the first byte received.
QString TerminalView::AsHex(const char* data, qsizetype size) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  QString text;
  text.reserve(size * 3);
  for (qsizetype i = 0; i < size; ++i, ++hexCount_) {
    if (hexCount_ > 0) text += hexCount_ % HexBytesPerLine == 0 ? '\n' : ' ';
    const auto byte = static_cast<uint8_t>(data[i]);
    text += QChar(Digits[byte >> 4]);
    text += QChar(Digits[byte & 0xF]);
  }
  return text;
}

// Keys with bytes go to the line; the others (arrows, pages) scroll the view. Ctrl+C copies
// while text is selected and sends its byte otherwise.
bool TerminalView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Copy) && view_->textCursor().hasSelection()) return false;
  const QByteArray bytes = BytesOfKey(*key);
  if (bytes.isEmpty()) return false;
  emit Typed(bytes);
  return true;
}
