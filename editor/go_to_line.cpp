/*
 * Jumps to a line number obtained from the host; without an answer, cursor and selection stay
 * untouched.
 */
#include "editor/go_to_line.h"

#include <algorithm>
#include <optional>

#include "editor/display.h"
#include "editor/file_modes.h"
#include "editor/line_index.h"
#include "editor/text_buffer.h"

namespace editor {

void GoToLineCommand() {
  const std::optional<int32_t> line = CurrentEditorHost().AskLineNumber(CursorLine(), LineCount());
  if (!line) return;
  HideCursor();
  // LineStart counts from 0: of 10 lines, 99 clamps to 10 and passes 9.
  Text.CursorPos = LineStart(std::clamp(*line, 1, LineCount()) - 1);
  Text.MarkFlags = 0;
  ResetColumn();
  ShowCursor();
}

}  // namespace editor
