/*
 * Turns bytes into SHA-256 digests, keyed digests and base64 text, and reads base64 and
 * hexadecimal digits back. Sha256 feeds the whole 64-byte blocks and then a padded tail to
 * CompressBlock, which folds each into eight running words; HmacSha256 nests two Sha256 runs.
 * Base64 drives the header's encoder byte by byte, and DecodeBase64 reverses it with the same
 * alphabet. No function keeps state between calls.
 */
#include "loader/codecs.h"

#include <cstring>
#include <vector>

namespace loader {
namespace {

constexpr uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t InitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr size_t BlockSize = 64;

// n must lie between 1 and 31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t Rotr(uint32_t x, int n) {
  return x >> n | x << (32 - n);
}

void CompressBlock(uint32_t hash[8], const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) {
    w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 |
           uint32_t{block[4 * t + 2]} << 8 | block[4 * t + 3];
  }
  // Each further word mixes the words 2, 7, 15 and 16 places back, so w must be filled in
  // ascending order.
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ w[t - 15] >> 3;
    uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ w[t - 2] >> 10;
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t v[8];
  for (int i = 0; i < 8; ++i) v[i] = hash[i];
  for (int t = 0; t < 64; ++t) {
    uint32_t e = v[4];
    uint32_t a = v[0];
    uint32_t t1 = v[7] + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & v[5]) ^ (~e & v[6])) +
                  RoundConstants[t] + w[t];
    uint32_t t2 =
        (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]));
    // Runs from the top down so that each word is read before it is overwritten. t1 and t2 must be
    // computed first, from the unshifted words; afterwards v[4] holds the former v[3], to which t1
    // is added.
    for (int i = 7; i > 0; --i) v[i] = v[i - 1];
    v[4] += t1;
    v[0] = t1 + t2;
  }
  for (int i = 0; i < 8; ++i) hash[i] += v[i];
}

}  // namespace

Sha256Digest Sha256(const uint8_t* data, size_t size) {
  uint32_t hash[8];
  for (int i = 0; i < 8; ++i) hash[i] = InitialHash[i];
  size_t whole = size - size % BlockSize;
  for (size_t offset = 0; offset < whole; offset += BlockSize) CompressBlock(hash, data + offset);

  // The tail, the 1 bit, zero padding and the message length in bits, big-endian, fill one or
  // two last blocks.
  uint8_t tail[2 * BlockSize] = {};
  size_t rest = size - whole;
  for (size_t i = 0; i < rest; ++i) tail[i] = data[whole + i];
  tail[rest] = 0x80;
  // The 0x80 byte and the 8-byte length need 9 bytes after the rest: 55 leftover bytes make 64 and
  // fit one block, 56 make 65 and take two.
  size_t tailSize = rest + 9 <= BlockSize ? BlockSize : 2 * BlockSize;
  uint64_t bits = uint64_t{size} * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t offset = 0; offset < tailSize; offset += BlockSize)
    CompressBlock(hash, tail + offset);

  Sha256Digest digest;
  // Words go out most significant byte first: byte 5 comes from hash[1] shifted right by 16.
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(hash[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

Sha256Digest HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  uint8_t block[BlockSize] = {};
  // A key longer than a block is replaced by its 32-byte digest; either way the remainder of block
  // stays zero.
  if (keySize > BlockSize) {
    Sha256Digest hashedKey = Sha256(key, keySize);
    for (size_t i = 0; i < hashedKey.size(); ++i) block[i] = hashedKey[i];
  } else {
    for (size_t i = 0; i < keySize; ++i) block[i] = key[i];
  }
  std::vector<uint8_t> inner(BlockSize + size);
  for (size_t i = 0; i < BlockSize; ++i) inner[i] = block[i] ^ 0x36;
  for (size_t i = 0; i < size; ++i) inner[BlockSize + i] = data[i];
  Sha256Digest innerDigest = Sha256(inner.data(), inner.size());

  uint8_t outer[BlockSize + 32];
  for (size_t i = 0; i < BlockSize; ++i) outer[i] = block[i] ^ 0x5c;
  for (size_t i = 0; i < innerDigest.size(); ++i) outer[BlockSize + i] = innerDigest[i];
  return Sha256(outer, sizeof outer);
}

std::string Base64(const uint8_t* data, size_t size) {
  std::string text;
  // Rounds 8 * size / 6 up: 4 bytes give 37 / 6 = 6 characters.
  text.reserve((8 * size + 5) / 6);
  Base64Encoder encoder;
  auto append = [&text](char c) { text.push_back(c); };
  for (size_t i = 0; i < size; ++i) encoder.Add(data[i], append);
  encoder.Finish(append);
  return text;
}

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(6 * text.size() / 8);
  uint32_t accumulator = 0;
  int pending = 0;
  for (char c : text) {
    // strchr would also match the alphabet's terminating zero, so a zero character is ruled out
    // first.
    const char* found = c == 0 ? nullptr : std::strchr(Base64Encoder::Alphabet, c);
    if (found == nullptr) continue;
    accumulator = accumulator << 6 | static_cast<uint32_t>(found - Base64Encoder::Alphabet);
    pending += 6;
    // Four characters yield three bytes: pending goes to 6, 12 then 4, 10 then 2, 8 then 0. Bits
    // already emitted linger in accumulator, but the cast cuts them off.
    if (pending >= 8) {
      pending -= 8;
      bytes.push_back(static_cast<uint8_t>(accumulator >> pending));
    }
  }
  return bytes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace loader
