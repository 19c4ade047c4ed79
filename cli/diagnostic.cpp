#include "cli/diagnostic.h"

#include <algorithm>

namespace cli {

namespace {

constexpr uint8_t Cr = 13, Tab = 9;
constexpr size_t ShownColumns = 200;  // of a longer line, around the error
constexpr size_t ColumnsBefore = 100;
constexpr const char* CutMark = "...";
constexpr const char* CutMarkSpace = "   ";

// The characters of a line shown: [From, To).
struct ShownPart {
  size_t From;
  size_t To;
};

// All of the line [lineStart, lineEnd) when it is short, else ShownColumns characters of it with
// the error as far in as ColumnsBefore allows.
ShownPart PartShown(size_t lineStart, size_t lineEnd, size_t errorStart) {
  if (lineEnd - lineStart <= ShownColumns) return {lineStart, lineEnd};
  size_t from = errorStart - std::min(errorStart - lineStart, ColumnsBefore);
  from = std::min(from, lineEnd - ShownColumns);
  return {from, from + ShownColumns};
}

}  // namespace

std::string FormatDiagnostic(const std::string& path, const std::vector<uint8_t>& text,
                             uint32_t start, uint32_t finish, const std::string& message) {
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
  ShownPart shown = PartShown(lineStart, lineEnd, errorStart);
  bool cutBefore = shown.From > lineStart;
  if (cutBefore) out += CutMark;
  out.append(text.begin() + shown.From, text.begin() + shown.To);
  if (shown.To < lineEnd) out += CutMark;
  out += "\n";
  if (cutBefore) out += CutMarkSpace;
  // Tabs are copied so that the caret lines up under tabbed text.
  for (size_t i = shown.From; i < errorStart; i++) out += text[i] == Tab ? '\t' : ' ';
  out += '^';
  size_t spanEnd = std::min({std::max<size_t>(finish, errorStart), lineEnd, shown.To});
  if (spanEnd > errorStart) out.append(spanEnd - errorStart - 1, '~');
  out += "\n";
  return out;
}

}  // namespace cli
