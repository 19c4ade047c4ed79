/*
 * Filters the text in place in one pass, moving the kept bytes towards the front.
 */
#include "files/source_text.h"

#include <cstddef>

namespace files {

void CleanLoadedText(std::vector<uint8_t>& text) {
  constexpr uint8_t Tab = 9, Lf = 10, Cr = 13;
  size_t kept = 0;
  uint8_t previous = 0;
  for (uint8_t c : text) {
    bool pairedLf = c == Lf && previous == Cr;
    // The byte as read, so CR LF LF gives two CRs.
    previous = c;
    if (c == Lf && !pairedLf) c = Cr;
    if (c >= 32 || c == Tab || c == Cr) text[kept++] = c;
  }
  text.resize(kept);
}

}  // namespace files
