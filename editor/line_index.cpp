#include "editor/line_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/text_buffer.h"

namespace editor {

namespace {

// Bytes between checkpoints, at least; the most any query reads before it reaches its line.
constexpr int32_t Spacing = 4096;

struct Checkpoint {
  int32_t Offset;  // a line start
  int32_t Line;
  ColourState State;
};

struct Index {
  std::vector<Checkpoint> Points{{0, 0, {}}};
  int32_t Length = 0;  // TextLength when the index was last brought up to date
  int32_t Lines = 1;
  std::vector<uint8_t> Scratch;
  std::vector<Checkpoint> Moved;  // kept between edits, so that an edit allocates nothing
};
Index Lines;

// The last checkpoint at or before pos.
const Checkpoint& PointBefore(int32_t pos) {
  auto after = std::upper_bound(Lines.Points.begin(), Lines.Points.end(), pos,
                                [](int32_t p, const Checkpoint& c) { return p < c.Offset; });
  return *(after - 1);
}

// The checkpoints after the edits: those up to the first changed byte stay, those whose line
// start (and the byte before it) lies in the unchanged tail move with it.
void MoveTail(int32_t from) {
  const int32_t tail = std::min({Text.UnchangedTail, Text.TextLength, Lines.Length});
  const int32_t shift = Text.TextLength - Lines.Length;
  std::vector<Checkpoint>& moved = Lines.Moved;
  moved.clear();
  for (const Checkpoint& point : Lines.Points) {
    if (point.Offset > from && point.Offset - 1 >= Lines.Length - tail) {
      moved.push_back({point.Offset + shift, point.Line, point.State});
    }
  }
  std::erase_if(Lines.Points, [from](const Checkpoint& c) { return c.Offset > from; });
}

// Reads on from the last kept checkpoint, setting new ones, until a moved checkpoint is met in
// the same colour state (the rest follows unchanged, its line numbers shifted) or the text ends.
void Rescan() {
  const std::vector<Checkpoint>& moved = Lines.Moved;
  Checkpoint at = Lines.Points.back();
  size_t next = 0;
  int32_t last = at.Offset;
  while (true) {
    const int32_t end = LineEnd(at.Offset);
    if (end == Text.TextLength) {
      Lines.Lines = at.Line + 1;
      return;
    }
    at.State = ColourLine(at.State, LineBytes(at.Offset, end), end - at.Offset, nullptr);
    at.Offset = end + 1;
    ++at.Line;
    while (next < moved.size() && moved[next].Offset < at.Offset) ++next;
    if (next < moved.size() && moved[next].Offset == at.Offset && moved[next].State == at.State) {
      const int32_t shift = at.Line - moved[next].Line;
      for (size_t i = next; i < moved.size(); ++i) {
        Lines.Points.push_back({moved[i].Offset, moved[i].Line + shift, moved[i].State});
      }
      Lines.Lines += shift;
      return;
    }
    if (at.Offset - last >= Spacing) {
      Lines.Points.push_back(at);
      last = at.Offset;
    }
  }
}

}  // namespace

bool TakeTextChanges() {
  if (Text.ChangedFrom == NoChange) return false;
  const int32_t from = std::min(Text.ChangedFrom, Text.TextLength);
  MoveTail(from);
  Lines.Length = Text.TextLength;
  Rescan();
  ChangesTaken();
  return true;
}

int32_t LineCount() {
  return Lines.Lines;
}

int32_t LineOfOffset(int32_t pos) {
  const Checkpoint& point = PointBefore(pos);
  int32_t line = point.Line;
  for (int32_t at = point.Offset; (at = LineEnd(at)) < pos; ++at) ++line;
  return line;
}

int32_t LineStart(int32_t line) {
  auto after = std::upper_bound(Lines.Points.begin(), Lines.Points.end(), line,
                                [](int32_t l, const Checkpoint& c) { return l < c.Line; });
  int32_t at = (after - 1)->Offset;
  for (int32_t l = (after - 1)->Line; l < line; ++l) {
    const int32_t end = LineEnd(at);
    if (end == Text.TextLength) break;
    at = end + 1;
  }
  return at;
}

ColourState ColourStateAt(int32_t lineStart) {
  const Checkpoint& point = PointBefore(lineStart);
  ColourState state = point.State;
  for (int32_t at = point.Offset; at < lineStart;) {
    const int32_t end = LineEnd(at);
    state = ColourLine(state, LineBytes(at, end), end - at, nullptr);
    at = end + 1;
  }
  return state;
}

// Searches the part before the gap, then the part after it.
int32_t LineEnd(int32_t pos) {
  const auto find = [](int32_t from, int32_t to) -> int32_t {
    const uint8_t* start = Text.TextBuf + PhysicalIndex(from);
    const void* cr = std::memchr(start, Cr, to - from);
    return cr == nullptr ? to
                         : from + static_cast<int32_t>(static_cast<const uint8_t*>(cr) - start);
  };
  if (pos < Text.GapPos) {
    const int32_t end = find(pos, Text.GapPos);
    if (end < Text.GapPos) return end;
    pos = Text.GapPos;
  }
  return find(pos, Text.TextLength);
}

const uint8_t* LineBytes(int32_t start, int32_t end) {
  if (end <= Text.GapPos || start >= Text.GapPos) return Text.TextBuf + PhysicalIndex(start);
  Lines.Scratch.resize(end - start);
  for (int32_t i = start; i < end; ++i) Lines.Scratch[i - start] = TextByte(i);
  return Lines.Scratch.data();
}

}  // namespace editor
