// Runs whole compiles of generated sources for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Compiles text as a file without sub-objects; returns the error message, or "" on success.
std::string CompileText(const std::string& text, uint8_t kasmMode);

}  // namespace bench
