// The COM port window: an up/down arrow pair and keys that pick the loader's port, COM1 to
// COM9, wrapping at both ends. The number takes effect at once; there is no cancel.
#pragma once

#include <QDialog>
#include <QLabel>
#include <cstdint>

class TComForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TComForm(QWidget* owner);

  // Centres the window on owner and shows it modally, starting from loader::Link.ComPort;
  // returns the port number chosen, which loader::Link.ComPort already holds. The Run menu's
  // change-port command calls this.
  int32_t ShowComPortWindow(const QWidget& owner);
  // What activation does: the arrows' position and the label from loader::Link.ComPort.
  void FormActivate();

  int32_t Position() const { return position_; }

 protected:
  // Enter closes; Space and Up step up, Down steps down; every key then rewrites the port.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ArrowClick(int32_t step);
  void SetPort();

  int32_t position_ = 1;
  QLabel* portLabel_;
};
