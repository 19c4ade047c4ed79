// Numbers as the exports and their messages write them: "$" and upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace romtools {

// "$" and value in upper-case hexadecimal with at least digits digits.
inline std::string HexConstant(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

}  // namespace romtools
