#include "romtools/laker_script.h"

#include <charconv>

#include "editor/text_buffer.h"
#include "romtools/rom_image.h"

namespace romtools {

namespace {

constexpr int SignificantDigits = 15;

// The contact grid, in layout units. x falls from word line to word line, with wider gaps
// after every sixteenth line and between the two halves; y rises from column to column in
// alternating steps.
constexpr double FirstLineX = 1172.07;
constexpr double FirstColumnY = 4.475;
constexpr double EvenColumnStep = 2.27;
constexpr double OddColumnStep = 2.91;
constexpr double LineStep = 1.95;
constexpr double GroupStep = 3.84;
constexpr double HalfStep = 117.16;
constexpr int LastLineOfLowerHalf = 255;
// A 1 bit shifts its contact this far up along x, a 0 bit as far down.
constexpr double BitShift = 0.725;
constexpr double ContactHalfWidth = 0.11;

constexpr const char* ContactCommand = "lakerCreateRect -layerName Contact_05 -point (";

void InsertContact(double d, double y) {
  LakerString(ContactCommand + LakerNumber(d - ContactHalfWidth) + "," +
              LakerNumber(y - ContactHalfWidth) + ") (" + LakerNumber(d + ContactHalfWidth) + "," +
              LakerNumber(y + ContactHalfWidth) + ")");
}

// The positions accumulate by repeated addition, as the layout's own grid does.
double NextLineX(double x, int r) {
  if (r == LastLineOfLowerHalf) return x - HalfStep;
  return r % 16 == 15 ? x - GroupStep : x - LineStep;
}

}  // namespace

void LakerString(const std::string& text) {
  editor::EditInsertString(text.c_str());
  editor::EditInsert(editor::Cr);
}

std::string LakerNumber(double v) {
  char digits[32];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v,
                                                 std::chars_format::general, SignificantDigits);
  return std::string(digits, end.ptr);
}

void InsertLakerScript(int m) {
  double x = FirstLineX;
  for (int r = 0; r < RomWordLines; ++r) {
    double y = FirstColumnY;
    for (int c = 0; c < RomColumns; ++c) {
      if (HoldsBit(r, c)) InsertContact(RomBit(m, r, c) ? x + BitShift : x - BitShift, y);
      y += c % 2 == 0 ? EvenColumnStep : OddColumnStep;
    }
    x = NextLineX(x, r);
  }
}

}  // namespace romtools
