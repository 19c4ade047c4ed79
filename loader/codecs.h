// SHA-256 (FIPS 180-4), HMAC-SHA256 (RFC 2104), base64 without padding (RFC 4648 alphabet), and
// hexadecimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace loader {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const uint8_t* data, size_t size);
Sha256Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size);

// The value of a hexadecimal digit in either case, -1 for any other character.
int HexDigit(char c);

// Encodes bytes most significant bits first; 2 or 4 leftover bits make one last character,
// padded with zero bits; no "=" padding: n bytes give ceil(8n / 6) characters.
class Base64Encoder {
 public:
  // Appends the characters that byte completes to out.
  template <class Emit>
  void Add(uint8_t byte, Emit emit) {
    accumulator_ = accumulator_ << 8 | byte;
    pending_ += 8;
    while (pending_ >= 6) {
      pending_ -= 6;
      emit(Alphabet[accumulator_ >> pending_ & 63]);
    }
  }
  template <class Emit>
  void Finish(Emit emit) {
    if (pending_ > 0) emit(Alphabet[accumulator_ << (6 - pending_) & 63]);
    pending_ = 0;
  }
  static constexpr const char* Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

 private:
  uint32_t accumulator_ = 0;
  int pending_ = 0;
};

std::string Base64(const uint8_t* data, size_t size);
// The bytes of unpadded base64 text, as Base64 encodes them; characters outside the alphabet are
// skipped, and leftover bits short of a byte dropped.
std::vector<uint8_t> DecodeBase64(const std::string& text);

}  // namespace loader
