// The editor's font as Qt is asked for it, on the screen and on the printer: the name goes to
// fontconfig, which stands in a metric-compatible face where the named one is missing, and the
// fixed pitch is kept by asking for a typewriter face without kerning.
#pragma once

#include <QFont>
#include <QString>
#include <string>

inline QFont FixedPitchFont(const std::string& name, int pointSize) {
  QFont font(QString::fromStdString(name), pointSize);
  font.setStyleHint(QFont::TypeWriter);
  font.setKerning(false);
  return font;
}
