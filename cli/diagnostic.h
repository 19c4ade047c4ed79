// Compile errors in the form tools and editors understand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// "PATH:LINE:COL: error: MESSAGE." (1-based line and column, a column counting characters), the
// source line holding the error, and a line with "^" under the first character of the span and
// "~" under the rest of it on that line. Of a line longer than 200 characters, only 200 around the
// error are shown, with "..." where the line is cut. text holds CR line ends.
std::string FormatDiagnostic(const std::string& path, const std::vector<uint8_t>& text,
                             uint32_t start, uint32_t finish, const std::string& message);

}  // namespace cli
