/*
 * Packs the black pixels of each glyph into longs and inserts them as text in the editor.
 * InsertFontText writes one block per entry of PartNames; InsertPart walks the 128 glyphs for it,
 * and GlyphPart gathers four pixel rows of one glyph into each value.
 */
#include "romtools/font_text.h"

#include <cstdint>
#include <iterator>

#include "editor/text_buffer.h"
#include "romtools/hex_constant.h"

namespace romtools {

namespace {

constexpr int Characters = 128;
constexpr int GridColumns = 32;
constexpr int CellWidth = 9;
constexpr int CellHeight = 13;
constexpr int GlyphWidth = 8;
constexpr int RowsPerPart = 4;
constexpr int ValuesPerLine = 8;
constexpr const char* PartNames[] = {"top", "middle", "bottom"};

// Byte k holds glyph row 4p + k, bit b of a byte the pixel b from the glyph's left edge.
uint32_t GlyphPart(const BmpPicture& picture, int n, int p) {
  const int x0 = CellWidth * (n % GridColumns);
  const int y0 = CellHeight * (n / GridColumns);
  uint32_t value = 0;
  for (int k = 0; k < RowsPerPart; ++k) {
    // The 1 skips the cell's blank top row. Glyph 33 has its cell at 9, 13, so its part 2 ends
    // with k = 3 at y = 13 + 1 + 8 + 3 = 25.
    const int y = y0 + 1 + RowsPerPart * p + k;
    for (int b = 0; b < GlyphWidth; ++b) {
      if (picture.IsBlack(x0 + 1 + b, y)) value |= 1u << (8 * k + b);
    }
  }
  return value;
}

void InsertValue(uint32_t value) {
  editor::EditInsertString(HexConstant(value, 8).c_str());
}

void InsertPart(const BmpPicture& picture, int p) {
  editor::EditInsert(editor::Cr);
  for (int n = 0; n < Characters; ++n) {
    if (n % ValuesPerLine == 0) editor::EditInsertString("\rlong  ");
    InsertValue(GlyphPart(picture, n, p));
    // The eighth value of a line takes no comma; on a block's first line the part's name follows
    // it.
    if (n % ValuesPerLine != ValuesPerLine - 1) {
      editor::EditInsert(',');
    } else if (n == ValuesPerLine - 1) {
      editor::EditInsertString("  '");
      editor::EditInsertString(PartNames[p]);
    }
  }
}

}  // namespace

void InsertFontText(const BmpPicture& picture) {
  for (int p = 0; p < static_cast<int>(std::size(PartNames)); ++p) InsertPart(picture, p);
}

}  // namespace romtools
