// Standard output, whose failures (a full disk, a closed device) end gorsalc with status 1 and
// the reason on standard error instead of passing unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

// Writes the bytes to standard output at once. Returns false, with the reason on standard
// error, when they could not be written.
bool WriteStandardOutput(const uint8_t* data, size_t size);

// Flushes what the command printed. Returns status, or 1 in place of success when something
// printed could not be written (the reason on standard error, once).
int FinishStandardOutput(int status);

}  // namespace cli
