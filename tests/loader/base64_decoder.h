// Decoding of the download text for the loader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loader/codecs.h"

namespace loader::testing {

// Decodes unpadded base64 text; fails the test on a character outside the alphabet.
inline std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t accumulator = 0;
  int pending = 0;
  for (char c : text) {
    const char* found = std::strchr(Base64Encoder::Alphabet, c);
    if (c == 0 || found == nullptr) {
      ADD_FAILURE() << "not a base64 character: " << int{c};
      return bytes;
    }
    accumulator = accumulator << 6 | static_cast<uint32_t>(found - Base64Encoder::Alphabet);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      bytes.push_back(static_cast<uint8_t>(accumulator >> pending));
    }
  }
  return bytes;
}

}  // namespace loader::testing
