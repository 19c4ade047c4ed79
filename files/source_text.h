// The cleaning every text gets as it enters the editor or the compiler.
#pragma once

#include <cstdint>
#include <vector>

namespace files {

// Keeps tab, CR and 32..255. A CR LF pair becomes one CR; a lone LF, the line end of most Linux
// text files, becomes a CR too, so that such a file keeps its lines. Other control bytes are
// dropped.
void CleanLoadedText(std::vector<uint8_t>& text);

}  // namespace files
