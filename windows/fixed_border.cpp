#include "windows/fixed_border.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

namespace windows {

namespace {

// A title bar holds the window icon and three buttons beside the caption, each a square a little
// higher than the caption's text, with padding at both ends of the bar.
constexpr int TitleBarSquares = 4;
constexpr int SquareSpacing = 4;
constexpr int TitleBarPadding = 8;

}  // namespace

int CaptionWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + TitleBarSquares * (metrics.height() + SquareSpacing) +
         2 * TitleBarPadding;
}

}  // namespace windows
