// Answers the modal boxes and dialogs that window commands open, for the window tests.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace editor_test {

// A message box as "title: text [buttons]", any other modal window by its title.
inline std::string DescribeModal(QWidget& modal) {
  struct ButtonName {
    QMessageBox::StandardButton Button;
    const char* Name;
  };
  constexpr ButtonName buttonNames[] = {{QMessageBox::Yes, "Yes"},
                                        {QMessageBox::No, "No"},
                                        {QMessageBox::Cancel, "Cancel"},
                                        {QMessageBox::Ok, "OK"}};
  auto* box = qobject_cast<QMessageBox*>(&modal);
  if (box == nullptr) return modal.windowTitle().toStdString();
  std::string buttons;
  for (const ButtonName& name : buttonNames) {
    if (!box->standardButtons().testFlag(name.Button)) continue;
    if (!buttons.empty()) buttons += ' ';
    buttons += name.Name;
  }
  return (box->windowTitle() + ": " + box->text()).toStdString() + " [" + buttons + "]";
}

// Answers the modal windows that commands open, in order, and records each as describe gives
// it; one that comes when no answer is left is recorded and rejected.
class ModalScript {
 public:
  using Answer = std::function<void(QWidget&)>;
  using Describer = std::function<std::string(QWidget&)>;

  explicit ModalScript(std::vector<Answer> answers = {}, Describer describe = DescribeModal)
      : answers_(answers.begin(), answers.end()), describe_(std::move(describe)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  const std::vector<std::string>& Seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last_) return;
    last_ = modal;
    seen_.push_back(describe_(*modal));
    if (answers_.empty()) {
      qobject_cast<QDialog*>(modal)->reject();
      return;
    }
    Answer answer = answers_.front();
    answers_.pop_front();
    answer(*modal);
    // A window that is kept rather than destroyed counts as new when it opens again.
    if (!modal->isVisible()) last_ = nullptr;
  }

  std::deque<Answer> answers_;
  Describer describe_;
  std::vector<std::string> seen_;
  QPointer<QWidget> last_;
  QTimer timer_;
};

}  // namespace editor_test
