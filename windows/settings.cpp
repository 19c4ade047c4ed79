/*
 * Keeps the program's settings through QSettings, opening a new object for each call, so no value
 * is cached in this code and a getter asks the store each time. The getters check or default what
 * they read, since a stored value may be missing or out of range; the setters store what they are
 * given as it is.
 */
#include "windows/settings.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

namespace windows {

namespace {

constexpr const char* Organisation = "Gorsal";
constexpr const char* Application = "Gorsal";
constexpr const char* TerminalBaudKey = "terminal/baud";
constexpr const char* RecentFilesKey = "recentFiles";
constexpr const char* PathKey = "path";
constexpr const char* LineKey = "line";
constexpr const char* ColumnKey = "column";
constexpr const char* SyntaxColoursKey = "view/syntaxColours";
constexpr const char* LineNumbersKey = "view/lineNumbers";

QSettings Settings() {
  return QSettings(Organisation, Application);
}

}  // namespace

uint32_t TerminalBaud() {
  bool ok = false;
  // A key that was never stored gives an invalid value, for which ok is false. A stored 200
  // converts, but is below 300, so both cases give 115200.
  const uint32_t baud = Settings().value(TerminalBaudKey).toUInt(&ok);
  return ok && baud >= TerminalBaudMin && baud <= TerminalBaudMax ? baud : DefaultTerminalBaud;
}

void SetTerminalBaud(uint32_t baud) {
  Settings().setValue(TerminalBaudKey, baud);
}

editor::RecentFileList RecentFiles() {
  QSettings settings = Settings();
  editor::RecentFileList files;
  const int count = settings.beginReadArray(RecentFilesKey);
  // The limit counts the files kept, not the entries read: an entry skipped for its empty path
  // takes no place.
  for (int i = 0; i < count && files.size() < editor::RecentFileLimit; ++i) {
    settings.setArrayIndex(i);
    const std::string path = QFile::encodeName(settings.value(PathKey).toString()).toStdString();
    if (path.empty()) continue;
    files.push_back({path, std::max(settings.value(LineKey).toInt(), 1),
                     std::max(settings.value(ColumnKey).toInt(), 1)});
  }
  settings.endArray();
  return files;
}

void SetRecentFiles(const editor::RecentFileList& files) {
  QSettings settings = Settings();
  // Without this, saving three files over five would leave the last two entries in the store.
  settings.remove(RecentFilesKey);
  settings.beginWriteArray(RecentFilesKey, static_cast<int>(files.size()));
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    const editor::RecentFile& file = files[static_cast<size_t>(i)];
    settings.setArrayIndex(i);
    settings.setValue(PathKey, QFile::decodeName(QByteArray::fromStdString(file.Path)));
    settings.setValue(LineKey, file.Line);
    settings.setValue(ColumnKey, file.Column);
  }
  settings.endArray();
}

bool SyntaxColours() {
  return Settings().value(SyntaxColoursKey, true).toBool();
}

void SetSyntaxColours(bool shown) {
  Settings().setValue(SyntaxColoursKey, shown);
}

bool LineNumbers() {
  return Settings().value(LineNumbersKey, false).toBool();
}

void SetLineNumbers(bool shown) {
  Settings().setValue(LineNumbersKey, shown);
}

}  // namespace windows
