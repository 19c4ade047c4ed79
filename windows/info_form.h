// The object info window: after a compile, a bar picture of how the program, its variables and
// the stack share RAM, the three sizes in longs, and the clock settings the compiler derived.
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <array>
#include <string>

#include "windows/info_texts.h"

namespace compiler {
struct CompilerInterface;
}

class TInfoForm final : public QDialog {
  Q_OBJECT

 public:
  // The usage bar picture's size in pixels.
  static constexpr int MapWidth = 281;
  static constexpr int MapHeight = 25;

  explicit TInfoForm(QWidget* owner);

  // Fills the window from the compiled object in ci, captioned after fileName (the file the
  // last build started from), centres it on owner and shows it modally until a key or OK
  // closes it. The Run menu's compile-and-view-info commands call this after their compile.
  void ShowObjectInfo(const QWidget& owner, const compiler::CompilerInterface& ci,
                      const std::string& fileName);
  // The filling alone: the caption, the sizes, the bar and the clock texts.
  void FormActivate(const compiler::CompilerInterface& ci, const std::string& fileName);

  const QImage& MapPicture() const { return map_; }

 protected:
  // Any key closes the window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* AddLabel(const char* name, const QRect& geometry, Qt::Alignment alignment);
  void AddRows();
  void DrawMap(const windows::RamSizes& sizes);

  QImage map_;
  QLabel* mapImage_ = nullptr;
  // The value labels of the rows, program size first.
  std::array<QLabel*, windows::InfoRowCount> values_{};
};
