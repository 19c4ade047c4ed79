// The serial terminal: a window of its own beside the main window, on the COM port of the last
// download, at the baud chosen in it (kept in the settings). It reads the port as bytes arrive,
// without ever waiting on it, sends what is typed, and gives the port up while a download or a
// hardware search needs it. A port that fails or goes away leaves the window open, showing
// "disconnected", and is tried again every RetryIntervalMs until it opens.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "loader/serial_stream.h"

class QComboBox;
class QLabel;
class QSocketNotifier;
class TerminalView;

class TTerminalForm final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RetryIntervalMs = 500;
  // The most read from the port in one go, so that a fast stream cannot hold the window.
  static constexpr size_t ReadLimit = 256 * 1024;

  explicit TTerminalForm(QWidget* owner);
  ~TTerminalForm() override;

  // Shows the window (or brings it to the front) connected to COMn at the kept baud.
  void ShowOnPort(int32_t comPort);
  // Closes the port for a download or hardware search; the window stays as it is.
  void GiveUpPort();
  // Opens the port again after GiveUpPort, when the window is still shown.
  void TakePortAgain();

  TerminalView& View() { return *view_; }
  QString Status() const;  // "connected" or "disconnected"
  QString Detail() const;  // why it is disconnected, or empty

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Connect();
  void Disconnect(const QString& detail);
  void ReadArrived();
  void SendTyped(const QByteArray& bytes);
  void BaudChosen();
  void SaveClick();
  void SetStatus(const char* status, const QString& detail);

  loader::SerialStream stream_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer retryTimer_;
  int32_t comPort_ = 0;
  uint32_t baud_;
  bool givenUp_ = false;

  TerminalView* view_;
  QComboBox* baudBox_;
  QLabel* status_;
  QLabel* detail_;
};
