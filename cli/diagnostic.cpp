#include "cli/diagnostic.h"

#include <algorithm>

namespace cli {

std::string FormatDiagnostic(const std::string& path, const std::vector<uint8_t>& text,
                             uint32_t start, uint32_t finish, const std::string& message) {
  constexpr uint8_t Cr = 13, Tab = 9;
  size_t size = text.size();
  size_t errorStart = std::min<size_t>(start, size);
  size_t lineStart = 0;
  uint32_t line = 1;
  for (size_t i = 0; i < errorStart; i++) {
    if (text[i] == Cr) {
      line++;
      lineStart = i + 1;
    }
  }
  size_t lineEnd = std::find(text.begin() + lineStart, text.end(), Cr) - text.begin();
  size_t column = errorStart - lineStart + 1;
  std::string out = path + ":" + std::to_string(line) + ":" + std::to_string(column) +
                    ": error: " + message + ".\n";
  out.append(text.begin() + lineStart, text.begin() + lineEnd);
  out += "\n";
  // Tabs are copied so that the caret lines up under tabbed text.
  for (size_t i = lineStart; i < errorStart; i++) out += text[i] == Tab ? '\t' : ' ';
  out += '^';
  size_t spanEnd = std::min<size_t>(std::max<size_t>(finish, errorStart), lineEnd);
  if (spanEnd > errorStart) out.append(spanEnd - errorStart - 1, '~');
  out += "\n";
  return out;
}

}  // namespace cli
