// The print progress window: "Printing Page", the page count, and Cancel. It stays up while the
// job runs without blocking the caller; while it is shown it takes the input of the program's
// other windows, so that the text cannot change under a running job.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;

class TPrintStatusForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintStatusForm(QWidget* owner);

  // Shows the window for a job of pages pages, not cancelled, its counter at 0.
  void Start(int32_t pages);
  // Shows the counter as the page being printed, painted at once, and lets Cancel be pressed.
  void NextPage();
  bool Cancelled() const { return cancelled_; }

 protected:
  // Escape and the close button cancel the job; the window stays until the job ends.
  void reject() override;

 private:
  QLabel* pageLabel_;
  int32_t pages_ = 0;
  int32_t counter_ = 0;
  bool cancelled_ = false;
};
