// A drawing surface for tests: it records every font choice, run, line and inversion in order
// and measures the letter X with fixed metrics (8 x 16 unless a test sets others).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "editor/canvas.h"
#include "editor/display.h"

namespace editor {

// Stands in for a real drawing surface: the drawing calls append plain records to public vectors,
// which a test can compare with the values it expects. Order is kept within each vector but not
// between them, so the records cannot tell whether a line came before a run. The == operators let
// gtest compare records, and the PrintTo overloads, which it finds through the argument's
// namespace, make its failure messages readable.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

struct RecordedRun {
  int32_t X;
  int32_t Y;
  Rect Clip;
  std::string Text;
  SystemColor Background;
  SystemColor Foreground;
  bool Bold;
  // Compares member by member, with Clip going through the == for Rect above.
  bool operator==(const RecordedRun&) const = default;
};

struct RecordedLine {
  int32_t X0;
  int32_t Y0;
  int32_t X1;
  int32_t Y1;
  SystemColor Color;
  bool operator==(const RecordedLine&) const = default;
};

struct RecordedInversion {
  int32_t X;
  int32_t Y0;
  int32_t Y1;
  bool operator==(const RecordedInversion&) const = default;
};

inline void PrintTo(const RecordedRun& r, std::ostream* out) {
  *out << "run at " << r.X << "," << r.Y << " clip ";
  PrintTo(r.Clip, out);
  *out << " \"" << r.Text << "\" colours " << static_cast<int>(r.Background) << "/"
       << static_cast<int>(r.Foreground) << (r.Bold ? " bold" : "");
}

inline void PrintTo(const RecordedLine& l, std::ostream* out) {
  *out << "line " << l.X0 << "," << l.Y0 << " to " << l.X1 << "," << l.Y1 << " colour "
       << static_cast<int>(l.Color);
}

inline void PrintTo(const RecordedInversion& i, std::ostream* out) {
  *out << "inversion x " << i.X << " y " << i.Y0 << ".." << i.Y1;
}

struct RecordedFont {
  std::string Name;
  int32_t PointSize;
  bool operator==(const RecordedFont&) const = default;
};

class RecordingCanvas : public Canvas {
 public:
  // Only records the choice: Width and Height stay as they are whatever the point size, so a test
  // that needs other metrics sets them itself.
  void SetFont(const std::string& name, int32_t pointSize) override {
    Fonts.push_back({name, pointSize});
  }
  int32_t CharWidth() override { return Width; }
  int32_t CharHeight() override { return Height; }
  void DrawRun(int32_t x, int32_t y, const Rect& clip, const uint8_t* text, int32_t length,
               SystemColor background, SystemColor foreground, bool bold) override {
    // The bytes are copied, so the record outlives the caller's buffer. The length sets the end,
    // not a terminating zero, and must not be negative.
    Runs.push_back({x, y, clip, std::string(reinterpret_cast<const char*>(text), length),
                    background, foreground, bold});
  }
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SystemColor color) override {
    Lines.push_back({x0, y0, x1, y1, color});
  }
  void InvertVerticalLine(int32_t x, int32_t y0, int32_t y1) override {
    Inversions.push_back({x, y0, y1});
  }
  void Changed() override { ++ChangedCount; }

  // Forgets what was drawn so far (the metrics stay).
  void Clear() {
    Fonts.clear();
    Runs.clear();
    Lines.clear();
    Inversions.clear();
    // Reset together with the records, so that the count and the vectors cover the same stretch of
    // drawing.
    ChangedCount = 0;
  }

  int32_t Width = 8;
  int32_t Height = 16;
  std::vector<RecordedFont> Fonts;
  std::vector<RecordedRun> Runs;
  std::vector<RecordedLine> Lines;
  std::vector<RecordedInversion> Inversions;
  int32_t ChangedCount = 0;
};

}  // namespace editor
