// A serial terminal's view: the bytes received, shown as text or as hex, and the keys typed into
// it as the bytes to send. Every byte received since the last Clear is kept for Save; the view
// shows the newest lines and is brought up to date on a short timer, so that a fast stream costs
// one repaint per interval and not one per read.
#pragma once

#include <QByteArray>
#include <QStringDecoder>
#include <QTimer>
#include <QWidget>

#include "files/file_io.h"

class QPlainTextEdit;

class TerminalView : public QWidget {
  Q_OBJECT

 public:
  explicit TerminalView(QWidget* parent = nullptr);

  void Append(const QByteArray& bytes);  // received bytes; kept in full, shown unless paused
  void Clear();
  void SetHex(bool hex);
  void SetPaused(bool paused);
  QByteArray Received() const;  // everything received since Clear, for Save
  // Writes everything received since Clear to path.
  files::FileResult SaveTo(const QString& path) const;

  // How often the view catches up with what has been received.
  static constexpr int ShowIntervalMs = 25;
  // The lines the view holds; older ones are dropped from the view (never from Received).
  static constexpr int ViewLines = 5000;
  // A text line longer than this is broken in the view, so that a stream without line ends
  // stays cheap to lay out.
  static constexpr int MaxLineLength = 512;
  // Hex shows this many bytes a line.
  static constexpr int HexBytesPerLine = 16;

 signals:
  void Typed(const QByteArray& bytes);  // keys typed into the view, as bytes to send

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPending();
  void ShowAgain();
  void ResetDecoding(qsizetype from);
  void Render(qsizetype from, qsizetype to);
  QString AsText(const char* data, qsizetype size);
  QString AsHex(const char* data, qsizetype size);

  QPlainTextEdit* view_;
  QTimer showTimer_;
  QByteArray received_;
  qsizetype shown_ = 0;  // the bytes of received_ the view has been given
  bool hex_ = false;
  bool paused_ = false;
  // The decoding state at the end of what the view shows.
  QStringDecoder decoder_{QStringDecoder::Utf8};
  bool afterCr_ = false;
  int lineLength_ = 0;
  qsizetype hexCount_ = 0;
};
