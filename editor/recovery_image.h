// The file of a recovery copy: a line naming what it is, a line with the cursor and the length
// of the original path, the path and a line end, then the text as a save writes it (CR LF).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/text_buffer.h"

namespace editor {

struct RecoveredText {
  std::string FileName;
  int32_t CursorPos = 0;
  std::vector<uint8_t> Bytes;  // at most the editor's buffer
  bool operator==(const RecoveredText&) const = default;
};

// The copy of the text shown, under the name of the file shown.
std::string RecoveryImage();
// The longest image: the largest text with a header of the longest path.
constexpr size_t RecoveryImageLimit = EditBufferSize + 8192;
// Nothing when image is not such a copy, or its text does not fit the editor's buffer.
std::optional<RecoveredText> ParseRecoveryImage(const std::vector<uint8_t>& image);

}  // namespace editor
