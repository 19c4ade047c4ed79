#include "windows/settings.h"

#include <QSettings>

namespace windows {

namespace {

constexpr const char* Organisation = "Gorsal";
constexpr const char* Application = "Gorsal";
constexpr const char* TerminalBaudKey = "terminal/baud";
constexpr const char* SyntaxColoursKey = "view/syntaxColours";
constexpr const char* LineNumbersKey = "view/lineNumbers";

QSettings Settings() {
  return QSettings(Organisation, Application);
}

}  // namespace

uint32_t TerminalBaud() {
  bool ok = false;
  const uint32_t baud = Settings().value(TerminalBaudKey).toUInt(&ok);
  return ok && baud >= TerminalBaudMin && baud <= TerminalBaudMax ? baud : DefaultTerminalBaud;
}

void SetTerminalBaud(uint32_t baud) {
  Settings().setValue(TerminalBaudKey, baud);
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
