#include "windows/progress_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QWindow>
#include <chrono>
#include <thread>

#include "windows/fixed_border.h"

namespace {

constexpr int ClientWidth = 199;
constexpr int ClientHeight = 38;
constexpr int StatusPixelSize = 16;

// How long showing the window waits for the window system to map and expose it, and how long
// it sleeps between looks.
constexpr qint64 ExposeLimitMs = 1000;
constexpr std::chrono::milliseconds ExposePoll{5};

}  // namespace

TProgressForm::TProgressForm(QWidget* owner)
    : QWidget(owner, windows::TitleOnlyBorder), status_(new QLabel(this)) {
  setObjectName("ProgressForm");
  setFixedSize(ClientWidth, ClientHeight);
  // The keys stay with the main window, which is busy, not with this one.
  setAttribute(Qt::WA_ShowWithoutActivating);
  QFont font = status_->font();
  font.setPixelSize(StatusPixelSize);
  font.setBold(true);
  status_->setFont(font);
  status_->setAlignment(Qt::AlignCenter);
  status_->setGeometry(0, 0, ClientWidth, ClientHeight);
}

void TProgressForm::ShowOver(const QWidget& owner, const QString& caption) {
  setWindowTitle(caption);
  status_->clear();
  QRect client = rect();
  client.moveCenter(owner.geometry().center());
  setGeometry(client);
  show();
  raise();
  WaitUntilExposed();
  repaint();
}

void TProgressForm::SetStatus(const QString& status) {
  status_->setText(status);
  status_->repaint();
}

// A window paints only once the window system has mapped and exposed it, which it reports
// through the event loop; the caller holds the main thread until the window is hidden again, so
// the events are handled here. Input stays queued for the main window until the caller is done.
void TProgressForm::WaitUntilExposed() {
  QElapsedTimer waited;
  waited.start();
  while (!windowHandle()->isExposed() && waited.elapsed() < ExposeLimitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!windowHandle()->isExposed()) std::this_thread::sleep_for(ExposePoll);
  }
}
