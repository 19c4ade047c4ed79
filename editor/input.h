// Keyboard, mouse, selection and clipboard: window events turned into text primitives followed
// by a refresh.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/scoped_assignment.h"

namespace editor {

// The keys of the key map; every other key is ignored.
enum class Key : uint8_t {
  Backspace,
  Delete,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
};

// The plain-text clipboard of the platform.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& bytes) = 0;
  // The clipboard's plain text, or an empty string when it holds none.
  virtual std::string Text() = 0;
};

// The drag auto-scroll timer (100 ms) of the window.
class SelectTimer {
 public:
  virtual ~SelectTimer() = default;
  virtual void SetEnabled(bool enabled) = 0;
};

// Makes clipboard the editor's clipboard, timer its drag timer, while the scope lasts; without
// them Cut, Copy and Paste do nothing and a drag does not scroll.
class ClipboardScope : files::ScopedAssignment<Clipboard*> {
 public:
  explicit ClipboardScope(Clipboard& clipboard);
};
class SelectTimerScope : files::ScopedAssignment<SelectTimer*> {
 public:
  explicit SelectTimerScope(SelectTimer& timer);
};

struct InputState {
  int32_t ScrollColumns = 0;
  int32_t ScrollRows = 0;
  std::array<uint32_t, 3> ClickTimes = {0, 500, 1000};  // newest first
};
extern InputState Input;
void ResetClickTimes();  // 0, 500, 1000, as at window show

void FormKeyDown(Key key, bool shift, bool ctrl);
// A typed character (tab, CR, 32..126 and 128..255 are typed; the others are ignored).
void FormKeyPress(uint8_t character);

enum class MouseButton : uint8_t { Left, Right, Middle };
// tick: milliseconds of a monotonic clock, for the 500 ms click rule.
void FormMouseDown(MouseButton button, int32_t x, int32_t y, uint32_t tick);
// Returns whether the pointer is over the text (a text beam) rather than outside (an arrow).
bool FormMouseMove(int32_t x, int32_t y);
void FormMouseUp(MouseButton button);
void FormMouseWheel(int32_t delta);
void SelectTimerTick();

// Whether the pointer lies over the text's columns (rows); inside, the column (with LeftColumn)
// or the row under it; outside, the signed distance from the text in characters (lines).
bool MouseInColumns(int32_t x, int32_t& column);
bool MouseInRows(int32_t y, int32_t& row);

// The work of the Edit menu's Cut, Copy and Paste, which the menu wraps in HideCursor and
// ShowCursor. Unlike keys they do not age the selection and column counters: a selection
// survives Copy, the column memory all three. The clipboard gets CR LF line ends; pasted line
// ends become CR.
void CopyToClipBoard();
void CutToClipBoard();
void PasteFromClipBoard();

}  // namespace editor
