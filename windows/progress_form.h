// The progress window: the name of a running operation as its caption and the current step in
// one bold line, shown without being modal while the main window is busy.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class TProgressForm final : public QWidget {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* owner);

  // Shows the window with caption and an empty status, centred on owner, and paints it before
  // returning.
  void ShowOver(const QWidget& owner, const QString& caption);
  // The step is painted at once: the caller does not return to the event loop meanwhile.
  void SetStatus(const QString& status);
  QString Status() const { return status_->text(); }

 private:
  void WaitUntilExposed();

  QLabel* status_;
};
