// Runs whole compiles of generated sources, and scanner passes over them, for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Compiles text as a file without sub-objects; returns the error message, or "" on success.
std::string CompileText(const std::string& text, uint8_t kasmMode);

// One scanner pass over the source of the last compile, with the symbols that compile left:
// ResetElement, then GetElement to the end of the source. Outside a compile's entry points the
// element cache is off, so every element is scanned, as the first pass of a compile scans them.
// Returns the number of elements.
uint32_t ScanSource();

}  // namespace bench
