// Go to Line: asks the window for a line number and puts the cursor at that line's start, the
// view scrolling to it as for any cursor move.
#pragma once

namespace editor {

void GoToLineCommand();

}  // namespace editor
