// Fuzz target: the bytes are a sequence of editor commands run on the editor's engine as the
// window runs them: keys with their modifiers, typed characters, mouse presses, drags and the
// wheel, the timers, Cut, Copy and Paste through a clipboard that any text may be put on, the
// find/replace commands with any texts, window and font size changes, the cleaning a load
// and a save do, and Undo and Redo. After each command the gap buffer must be consistent, every
// offset must lie within the text and the text must hold only tab, CR and 32..255.
//
// The first byte chooses the storage: the editor's own buffer, or a small one of exactly the
// chosen capacity, so that a full buffer is reached and an access past its end is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "editor/canvas.h"
#include "editor/display.h"
#include "editor/find_replace.h"
#include "editor/input.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace editor;
using fuzz::Require;

// A run ends after this much work or once the text has grown longer than this: every refresh
// scans the cursor's line and the rows shown and a save the whole text, so more would only slow
// a run past the time limit. A display change counts 1, a save 2 (a refresh changes it twice).
constexpr int32_t WorkLimit = 400;
constexpr int32_t SaveWork = 2;
constexpr int32_t TextLimit = 2048;
constexpr int32_t MaxWindowWidth = 240;
constexpr int32_t MaxWindowHeight = 180;
constexpr int32_t MaxStatusBarHeight = 32;
constexpr int32_t InitialWidth = 165;
constexpr int32_t InitialHeight = 90;
constexpr int32_t InitialStatusBarHeight = 20;
constexpr int32_t WheelStep = 120;
constexpr uint32_t TickStep = 4;  // ms per unit of a press's time byte

int32_t Work = 0;  // of this run, against WorkLimit

// Draws nothing; its letter cell grows with the font size as a real font's does, 8 x 16 at the
// default size and never below 2 x 4.
class BlankCanvas : public Canvas {
 public:
  void SetFont(const std::string&, int32_t pointSize) override { pointSize_ = pointSize; }
  int32_t CharWidth() override { return std::max(pointSize_ * 8 / DefaultEditorFontSize, 2); }
  int32_t CharHeight() override { return std::max(pointSize_ * 16 / DefaultEditorFontSize, 4); }
  void DrawRun(int32_t, int32_t, const Rect&, const uint8_t* text, int32_t length, SystemColor,
               SystemColor, bool) override {
    Require(length >= 0 && (length == 0 || text != nullptr), "a run without its text");
  }
  void DrawLine(int32_t, int32_t, int32_t, int32_t, SystemColor) override {}
  void InvertVerticalLine(int32_t, int32_t, int32_t) override {}
  void Changed() override { ++Work; }

 private:
  int32_t pointSize_ = DefaultEditorFontSize;
};

class FakeClipboard : public Clipboard {
 public:
  void SetText(const std::string& bytes) override { Contents = bytes; }
  std::string Text() override { return Contents; }
  std::string Contents;
};

class FakeSelectTimer : public SelectTimer {
 public:
  void SetEnabled(bool enabled) override { Enabled = enabled; }
  bool Enabled = false;
};

// The command bytes in order; past their end every read gives 0.
class CommandReader {
 public:
  CommandReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return position_ >= size_; }
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  // A length byte and up to that many bytes.
  std::string Text() {
    std::string text;
    for (uint8_t length = Byte(); length > 0 && !AtEnd(); --length) {
      text += static_cast<char>(Byte());
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

BlankCanvas TheCanvas;
FakeClipboard TheClipboard;
FakeSelectTimer TheSelectTimer;
uint32_t Clock = 0;
uint8_t* Storage = nullptr;
int32_t Capacity = 0;

uint8_t ByteAt(int32_t pos) {
  return Text.TextBuf[pos < Text.GapPos ? pos : pos + Text.TextBufSize - Text.TextLength];
}

std::string WholeText() {
  std::string text;
  for (int32_t pos = 0; pos < Text.TextLength; ++pos) text += static_cast<char>(ByteAt(pos));
  return text;
}

bool InText(int32_t pos) {
  return pos >= 0 && pos <= Text.TextLength;
}

bool IsTextByte(uint8_t byte) {
  return byte >= 32 || byte == Tab || byte == Cr;
}

void CheckEngine() {
  Require(Text.TextBuf == Storage && Text.TextBufSize == Capacity, "the storage changed");
  Require(Text.GapPos >= 0 && Text.GapPos <= Text.TextLength && Text.TextLength <= Text.TextBufSize,
          "gap inconsistent");
  // The anchor is only read while a selection is marked; without one it may be left behind.
  Require(InText(Text.CursorPos) && InText(Text.TopPos) &&
              (Text.MarkFlags == 0 || InText(Text.MarkPos)),
          "offset outside the text");
  Require(Text.TopPos == 0 || ByteAt(Text.TopPos - 1) == Cr, "first row not at a line start");
  Require(Text.LeftColumn >= 0 && Text.ColumnMemory >= 0, "negative column");
  Require(Text.MarkFlags <= 2 && Text.ColumnFlags <= 2, "flags out of range");
  for (int32_t pos = 0; pos < Text.TextLength; ++pos) {
    Require(IsTextByte(ByteAt(pos)), "a byte the text never holds");
  }
}

MouseButton ReadButton(CommandReader& in) {
  return static_cast<MouseButton>(in.Byte() % 3);
}

// The Edit menu and the find/replace commands run with the cursor hidden.
template <class Operation>
void WithCursorHidden(Operation operation) {
  HideCursor();
  operation();
  ShowCursor();
}

// Bits 0-3 the key, bit 4 Shift, bit 5 Ctrl.
void PressKey(CommandReader& in) {
  const uint8_t b = in.Byte();
  const auto key = static_cast<Key>((b & 0x0F) % (static_cast<uint8_t>(Key::PageDown) + 1));
  FormKeyDown(key, (b & 0x10) != 0, (b & 0x20) != 0);
}

void TypeCharacter(CommandReader& in) {
  FormKeyPress(in.Byte());
}

void TypeText(CommandReader& in) {
  for (const char c : in.Text()) FormKeyPress(static_cast<uint8_t>(c));
}

void PressMouse(CommandReader& in) {
  const MouseButton button = ReadButton(in);
  const auto x = static_cast<int16_t>(in.Word());
  const auto y = static_cast<int16_t>(in.Word());
  Clock += in.Byte() * TickStep;
  FormMouseDown(button, x, y, Clock);
}

void MoveMouse(CommandReader& in) {
  const auto x = static_cast<int16_t>(in.Word());
  const auto y = static_cast<int16_t>(in.Word());
  FormMouseMove(x, y);
}

void ReleaseMouse(CommandReader& in) {
  FormMouseUp(ReadButton(in));
}

void TurnWheel(CommandReader& in) {
  FormMouseWheel(in.Byte() < 128 ? WheelStep : -WheelStep);
}

// The select timer only ticks while the drag has it enabled.
void TickSelectTimer(CommandReader&) {
  if (TheSelectTimer.Enabled) SelectTimerTick();
}

void TickCursorTimer(CommandReader&) {
  CursorTimerTick();
}

void Copy(CommandReader&) {
  WithCursorHidden(CopyToClipBoard);
}
void Cut(CommandReader&) {
  WithCursorHidden(CutToClipBoard);
}
void Paste(CommandReader&) {
  WithCursorHidden(PasteFromClipBoard);
}

// Another program puts any text on the clipboard.
void FillClipboard(CommandReader& in) {
  TheClipboard.Contents = in.Text();
}

// The find/replace window closes with its texts and check boxes stored.
void StoreFindSettings(CommandReader& in) {
  const uint8_t flags = in.Byte();
  FindReplace.FindText = in.Text();
  FindReplace.ReplaceText = in.Text();
  FindReplace.FromStart = (flags & 1) != 0;
  FindReplace.WordOnly = (flags & 2) != 0;
}

void FindNext(CommandReader&) {
  WithCursorHidden(FindCommand);
}
void ReplaceNext(CommandReader&) {
  WithCursorHidden(ReplaceCommand);
}

// Ctrl+F: the window offers Find and All only with a find text, Replace only with a selection.
void CloseFindReplaceWindow(CommandReader& in) {
  const auto action = static_cast<FindReplaceAction>(in.Byte() % 4);
  const bool canFind = CanFind(FindReplace.FindText);
  const bool enabled = action == FindReplaceAction::Replace  ? IsSelection()
                       : action == FindReplaceAction::Cancel ? false
                                                             : canFind;
  if (enabled) WithCursorHidden([action] { FindReplaceCommand(action); });
}

void Resize(CommandReader& in) {
  const int32_t width = in.Word() % (MaxWindowWidth + 1);
  const int32_t height = in.Word() % (MaxWindowHeight + 1);
  ResizeDisplay(width, height, in.Byte() % (MaxStatusBarHeight + 1));
}

void Bigger(CommandReader&) {
  TextBigger();
}
void Smaller(CommandReader&) {
  TextSmaller();
}

// A file's bytes as loading puts them into the text and cleans them; a file larger than the
// storage leaves the new empty text.
void Load(CommandReader& in) {
  const std::string bytes = in.Text();
  ResetText();
  WithCursorHidden([&bytes] {
    if (bytes.size() > static_cast<size_t>(Text.TextBufSize)) return;
    std::copy(bytes.begin(), bytes.end(), Text.TextBuf);
    Text.TextLength = Text.GapPos = static_cast<int32_t>(bytes.size());
    StripLinefeeds();
    Text.Modified = false;
    Text.CursorPos = 0;
  });
}

// A save writes the text with CR LF line ends and takes them out again: the text stays as it
// was.
void SaveRoundTrip(CommandReader&) {
  const std::string before = WholeText();
  const int32_t cursor = Text.CursorPos;
  InsertLineFeeds();
  Text.CursorPos = Text.TextLength;
  EditSlice();
  StripLinefeeds();
  Text.CursorPos = cursor;
  Require(WholeText() == before, "a save changed the text");
  Work += SaveWork;
}

void UndoStep(CommandReader&) {
  WithCursorHidden([] { Undo(); });
}
void RedoStep(CommandReader&) {
  WithCursorHidden([] { Redo(); });
}

// Undoing every step and redoing them all again gives the text back as it was.
void UndoAllAndRedo(CommandReader&) {
  const std::string before = WholeText();
  CloseUndoStep();
  int undone = 0;
  while (Undo()) ++undone;
  while (undone-- > 0) Require(Redo(), "a step undone could not be redone");
  Require(WholeText() == before, "undo and redo changed the text");
  Refresh();
  Work += SaveWork;
}

using Command = void (*)(CommandReader&);

constexpr Command Commands[] = {
    PressKey,
    TypeCharacter,
    TypeText,
    PressMouse,
    MoveMouse,
    ReleaseMouse,
    TurnWheel,
    TickSelectTimer,
    TickCursorTimer,
    Copy,
    Cut,
    Paste,
    FillClipboard,
    StoreFindSettings,
    FindNext,
    ReplaceNext,
    CloseFindReplaceWindow,
    Resize,
    Bigger,
    Smaller,
    Load,
    SaveRoundTrip,
    UndoStep,
    RedoStep,
    UndoAllAndRedo,
};

// The storage the first byte chooses: 0 the editor's own buffer, 1..127 that capacity, 128..255
// multiples of 128 bytes.
void ChooseStorage(uint8_t choice, std::unique_ptr<uint8_t[]>& small) {
  if (choice == 0) {
    Storage = EditBuffer;
    Capacity = EditBufferSize;
  } else {
    Capacity = choice < 128 ? choice : (choice - 127) * 128;
    small.reset(new uint8_t[Capacity]);
    Storage = small.get();
  }
  UseStorage(Storage, Capacity, 0);
}

// The state of a window just shown on a new file.
void StartEditor() {
  ResetText();
  Input = InputState{};
  Clock = 1000;
  FindReplace = {};
  TheClipboard.Contents.clear();
  TheSelectTimer.Enabled = false;
  View.DisplayEnabled = true;
  View.BlinkCount = 0;
  View.EditorFontName = DefaultEditorFontName;
  View.EditorFontSize = DefaultEditorFontSize;
  Work = 0;
  ResizeDisplay(InitialWidth, InitialHeight, InitialStatusBarHeight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CommandReader in(data, size);
  std::unique_ptr<uint8_t[]> small;
  ChooseStorage(in.Byte(), small);
  CanvasScope canvas(TheCanvas);
  ClipboardScope clipboard(TheClipboard);
  SelectTimerScope selectTimer(TheSelectTimer);
  StartEditor();
  CheckEngine();
  while (!in.AtEnd() && Work < WorkLimit && Text.TextLength <= TextLimit) {
    Commands[in.Byte() % std::size(Commands)](in);
    CheckEngine();
  }
  UseStorage(EditBuffer, EditBufferSize, 0);
  return 0;
}
