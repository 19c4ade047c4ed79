/*
 * Builds a small modal window of fixed size with a title, three framed path labels and one button.
 * AddPath makes each heading and label pair while the members are initialised, placing it by its
 * index. ShowAbout then fills the labels through SetPaths, centres the window and blocks in exec
 * until it closes. A key press and a click on the button both end in accept, so the result is the
 * same for either.
 */
#include "windows/about_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <array>

#include "windows/fixed_border.h"

namespace {

constexpr int ClientSize = 289;
constexpr int TitlePixelSize = 33;
constexpr int PathPixelSize = 11;
// The margin of 16 on each side and the width of 257 add up to the client size of 289.
constexpr int PathLeft = 16;
constexpr int PathWidth = 257;
constexpr int PathHeight = 19;
constexpr int HeadingHeight = 16;
// The groups start at 64, 120 and 176. The last path label ends at 176 + 16 + 2 + 19 = 213, clear
// of the button, which starts at 252.
constexpr int GroupTop = 64;
constexpr int GroupStep = 56;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// AddPath indexes this array and PathNames with the same number, so both must keep the order top,
// current, library.
constexpr std::array<const char*, 3> Headings = {"Top File Directory", "Current File Directory",
                                                 "Library File Directory"};
constexpr std::array<const char*, 3> PathNames = {"TopPathLabel", "CurrentPathLabel",
                                                  "LibraryPathLabel"};

}  // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, windows::FixedBorder),
      topPath_(AddPath(0)),
      currentPath_(AddPath(1)),
      libraryPath_(AddPath(2)) {
  setObjectName("AboutForm");
  setWindowTitle("About");
  setFixedSize(ClientSize, ClientSize);
  auto* title = new QLabel("Kest2 v32idu IDE", this);
  title->setObjectName("TitleLabel");
  QFont titleFont("Arial");
  titleFont.setPixelSize(TitlePixelSize);
  titleFont.setBold(true);
  titleFont.setItalic(true);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, 8, ClientSize, 44);
  auto* okay = new QPushButton("Okay", this);
  okay->setObjectName("OkayButton");
  okay->setDefault(true);
  // The button takes no focus, so key presses go to the window's own handler.
  okay->setFocusPolicy(Qt::NoFocus);
  okay->setGeometry((ClientSize - ButtonWidth) / 2, ClientSize - ButtonHeight - 12, ButtonWidth,
                    ButtonHeight);
  connect(okay, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TAboutForm::AddPath(int index) {
  const int top = GroupTop + index * GroupStep;
  auto* heading = new QLabel(Headings[index], this);
  heading->setGeometry(PathLeft, top, PathWidth, HeadingHeight);
  auto* path = new QLabel(this);
  path->setObjectName(PathNames[index]);
  path->setGeometry(PathLeft, top + HeadingHeight + 2, PathWidth, PathHeight);
  path->setFrameStyle(QFrame::Box | QFrame::Plain);
  path->setAlignment(Qt::AlignCenter);
  // A child label does not paint its background role unless it is told to fill itself.
  path->setAutoFillBackground(true);
  path->setBackgroundRole(QPalette::ToolTipBase);
  path->setForegroundRole(QPalette::ToolTipText);
  QFont pathFont = path->font();
  pathFont.setPixelSize(PathPixelSize);
  pathFont.setBold(true);
  path->setFont(pathFont);
  return path;
}

void TAboutForm::ShowAbout(const std::string& topDir, const std::string& currentDir,
                           const std::string& libraryDir) {
  SetPaths(topDir, currentDir, libraryDir);
  QRect client = geometry();
  // The available area leaves out space the desktop reserves, such as panels.
  client.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  setGeometry(client);
  exec();
}

void TAboutForm::SetPaths(const std::string& topDir, const std::string& currentDir,
                          const std::string& libraryDir) {
  topPath_->setText(QString::fromStdString(topDir));
  currentPath_->setText(QString::fromStdString(currentDir));
  libraryPath_->setText(QString::fromStdString(libraryDir));
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
  event->accept();
  // QDialog's own handler is not called, so Escape gives Accepted here instead of Rejected. A
  // modifier key pressed alone closes the window too.
  accept();
}
