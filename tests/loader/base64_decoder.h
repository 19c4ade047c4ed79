// Decoding of the download text for the loader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loader/codecs.h"

namespace loader::testing {

// Decodes unpadded base64 text; fails the test on a character outside the alphabet, decoding
// only what comes before it.
inline std::vector<uint8_t> DecodeBase64(const std::string& text) {
  const size_t bad = text.find_first_not_of(Base64Encoder::Alphabet);
  if (bad != std::string::npos) ADD_FAILURE() << "not a base64 character: " << int{text[bad]};
  return loader::DecodeBase64(text.substr(0, bad));
}

}  // namespace loader::testing
