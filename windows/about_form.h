// The about window: the program's title and the three folders a build searches.
#pragma once

#include <QDialog>
#include <QLabel>
#include <string>

class TAboutForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* owner);

  // Shows the three folders, centres the window on the screen and shows it modally until a key
  // or Okay closes it. Help Info calls this with the three folders of builder::Folders just
  // after builder::SetDirectories, so that they are current even before the first compile.
  void ShowAbout(const std::string& topDir, const std::string& currentDir,
                 const std::string& libraryDir);
  // The three path labels alone, in that order.
  void SetPaths(const std::string& topDir, const std::string& currentDir,
                const std::string& libraryDir);

 protected:
  // Any key closes the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* AddPath(int index);

  QLabel* topPath_;
  QLabel* currentPath_;
  QLabel* libraryPath_;
};
