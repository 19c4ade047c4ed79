#include "windows/progress_form.h"

#include <QFont>

namespace {

constexpr int ClientWidth = 199;
constexpr int ClientHeight = 38;
constexpr int StatusPixelSize = 16;

// A fixed border with a title and no buttons, kept above the window that owns it.
constexpr Qt::WindowFlags ProgressFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

TProgressForm::TProgressForm(QWidget* owner)
    : QWidget(owner, ProgressFlags), status_(new QLabel(this)) {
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
  repaint();
}

void TProgressForm::SetStatus(const QString& status) {
  status_->setText(status);
  status_->repaint();
}
