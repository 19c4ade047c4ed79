// What the editor's display needs from a drawing surface: the window's image in the program,
// a recording or rasterising double in tests.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

struct Rect {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

// The colours the display draws with: the system's, then those of the syntax classes, the
// line-number gutter and the mark of a compile error's line.
enum class SystemColor : uint8_t {
  Window,
  WindowText,
  Highlight,
  HighlightText,
  ButtonShadow,
  ButtonHighlight,
  BlockText,
  KeywordText,
  InstructionText,
  RegisterText,
  NumberText,
  StringText,
  CommentText,
  DocCommentText,
  Gutter,
  GutterText,
  ErrorMark,
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Selects the text font (bold is chosen per run) and measures the letter X in it.
  virtual void SetFont(const std::string& name, int32_t pointSize) = 0;
  virtual int32_t CharWidth() = 0;
  virtual int32_t CharHeight() = 0;
  // Fills clip with background, then draws text (length bytes, 8-bit characters) at x, y (the
  // top left of the first character cell) in foreground, clipped to clip.
  virtual void DrawRun(int32_t x, int32_t y, const Rect& clip, const uint8_t* text, int32_t length,
                       SystemColor background, SystemColor foreground, bool bold) = 0;
  // A one-pixel line from (x0, y0) to (x1, y1), the end point excluded.
  virtual void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SystemColor color) = 0;
  // Inverts the pixels of the vertical line at x from y0 to y1 (y1 excluded).
  virtual void InvertVerticalLine(int32_t x, int32_t y0, int32_t y1) = 0;
  // Drawing is done for now: the window shows the image again.
  virtual void Changed() {}
};

}  // namespace editor
