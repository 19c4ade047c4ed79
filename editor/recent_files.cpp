/*
 * Updates the recent-files list by value, each change taking a list and returning the new one, and
 * converts between the cursor's offset and a line and column by reading the text from its start.
 */
#include "editor/recent_files.h"

#include <algorithm>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"

namespace editor {

namespace {

bool SamePath(const RecentFile& file, const std::string& path) {
  return file.Path == path;
}

}  // namespace

RecentFileList WithRecentFile(RecentFileList list, const RecentFile& file) {
  // Taking the old entry out first lets a file already in a full list move to the front without
  // pushing another off the end.
  list = WithoutFile(std::move(list), file.Path);
  list.insert(list.begin(), file);
  if (list.size() > RecentFileLimit) list.resize(RecentFileLimit);
  return list;
}

RecentFileList WithCursorOf(RecentFileList list, const RecentFile& file) {
  for (RecentFile& entry : list) {
    if (SamePath(entry, file.Path)) entry = file;
  }
  return list;
}

RecentFileList WithoutFile(RecentFileList list, const std::string& path) {
  std::erase_if(list, [&](const RecentFile& entry) { return SamePath(entry, path); });
  return list;
}

RecentFile CurrentPlace() {
  RecentFile place{Files.FileName, 1, 1};
  const int32_t end = std::min(Text.CursorPos, Text.TextLength);  // a cursor left beyond a text
  for (int32_t pos = 0; pos < end; ++pos) {
    if (TextByte(pos) == Cr) {
      ++place.Line;
      place.Column = 1;
    } else {
      ++place.Column;
    }
  }
  return place;
}

void GoToPlace(int32_t line, int32_t column) {
  int32_t pos = 0;
  for (int32_t at = 1; at < line && pos < Text.TextLength; ++pos) {
    if (TextByte(pos) == Cr) ++at;
  }
  for (int32_t at = 1; at < column && pos < Text.TextLength && TextByte(pos) != Cr; ++at) ++pos;
  Text.CursorPos = pos;
  ResetColumn();
}

}  // namespace editor
