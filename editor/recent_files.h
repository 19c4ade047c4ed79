// The recent files: the last files opened or saved, newest first, each with the place of its
// cursor, and the moves between a cursor offset and its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

constexpr size_t RecentFileLimit = 8;

// A file and its cursor: line and column from 1, a column counting bytes (a tab is one).
struct RecentFile {
  std::string Path;
  int32_t Line = 1;
  int32_t Column = 1;
  bool operator==(const RecentFile&) const = default;
};
using RecentFileList = std::vector<RecentFile>;

// The list after file was opened or saved: file first, its older entry gone, at most
// RecentFileLimit entries.
RecentFileList WithRecentFile(RecentFileList list, const RecentFile& file);
// The list after the user left file: its entry, if any, keeps its place and takes file's cursor.
RecentFileList WithCursorOf(RecentFileList list, const RecentFile& file);
RecentFileList WithoutFile(RecentFileList list, const std::string& path);

// The file shown with the cursor's line and column.
RecentFile CurrentPlace();
// Puts the cursor at line and column, or at the end of the line or text where they lie beyond.
void GoToPlace(int32_t line, int32_t column);

}  // namespace editor
