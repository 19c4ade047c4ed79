/*
 * Shows the progress of a job that the caller runs in its own loop. Start puts the window up and
 * returns; the caller then calls NextPage for each page and checks Cancelled(). Cancelling only
 * sets a flag, so the caller must stop the job and hide the window itself.
 */
#include "windows/print_status_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "windows/fixed_border.h"

TPrintStatusForm::TPrintStatusForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder | Qt::WindowStaysOnTopHint),
      pageLabel_(new QLabel("- of -", this)) {
  setWindowTitle("Print");
  // Must be set before the window is shown; it blocks the other windows although show() returns at
  // once.
  setWindowModality(Qt::ApplicationModal);
  pageLabel_->setObjectName("PageLabel");
  pageLabel_->setAlignment(Qt::AlignCenter);
  auto* caption = new QLabel("Printing Page", this);
  caption->setAlignment(Qt::AlignCenter);
  // Wide enough for its caption in the title bar.
  caption->setMinimumWidth(windows::CaptionWidth(windowTitle()));
  auto* cancelButton = new QPushButton("Cancel", this);
  cancelButton->setObjectName("CancelButton");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(pageLabel_);
  layout->addWidget(cancelButton, 0, Qt::AlignCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void TPrintStatusForm::Start(int32_t pages) {
  pages_ = pages;
  cancelled_ = false;
  counter_ = 0;
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  repaint();
  // Shows "0 of 3" for three pages and leaves the counter at 1, so the caller's first NextPage
  // shows "1 of 3".
  NextPage();
}

void TPrintStatusForm::NextPage() {
  pageLabel_->setText(QString::number(counter_) + " of " + QString::number(pages_));
  pageLabel_->repaint();
  ++counter_;
  // The running job keeps the event loop waiting, so a click on Cancel is delivered only here.
  QCoreApplication::processEvents();
}

// The base version would hide the window.
void TPrintStatusForm::reject() {
  cancelled_ = true;
}
