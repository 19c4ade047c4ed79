/*
 * Checks the loader's hashing and text encoding against fixed known answers. Each test fills a
 * table of cases, runs the codec over every row and labels a failure with the row it came from.
 * Digests are compared as hexadecimal text, so a mismatch prints readably. Base64 is checked in
 * both directions, from bytes to text and back.
 */
#include "loader/codecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace loader {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The parentheses matter: braces would ask for a list of two elements instead of count copies.
std::vector<uint8_t> Repeat(uint8_t byte, size_t count) {
  return std::vector<uint8_t>(count, byte);
}

std::string Hex(const Sha256Digest& digest) {
  std::string text;
  // Two digits and the terminating zero that snprintf writes.
  char pair[3];
  for (uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

struct DigestCase {
  const char* name;
  std::vector<uint8_t> message;
  const char* digest;
};

// The 448-bit message is 56 bytes; with the marker byte and the 8-byte length it needs 65, so the
// padding spills into a second 64-byte block. The million bytes fill 15625 blocks exactly, which
// leaves the padding a block of its own.
TEST(Sha256Test, MatchesFipsVectors) {
  const std::vector<DigestCase> cases = {
      {"abc", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"448 bits", Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"one million a", Repeat('a', 1000000),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const DigestCase& c : cases) {
    EXPECT_EQ(Hex(Sha256(c.message.data(), c.message.size())), c.digest) << c.name;
  }
}

struct HmacCase {
  const char* name;
  std::vector<uint8_t> key;
  std::vector<uint8_t> data;
  const char* mac;
};

// The 25 bytes 0x01 to 0x19 in ascending order.
std::vector<uint8_t> CountingKey() {
  std::vector<uint8_t> key;
  for (uint8_t byte = 0x01; byte <= 0x19; ++byte) key.push_back(byte);
  return key;
}

// The 131-byte keys exceed SHA-256's 64-byte block, so HMAC has to hash them down first; the
// shorter keys are padded with zeros instead.
TEST(HmacSha256Test, MatchesRfc4231Vectors) {
  const std::vector<HmacCase> cases = {
      {"case 1", Repeat(0x0b, 20), Bytes("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"case 2", Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"case 3", Repeat(0xaa, 20), Repeat(0xdd, 50),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"case 4", CountingKey(), Repeat(0xcd, 50),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"case 6: key longer than a block", Repeat(0xaa, 131),
       Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"case 7: key and data longer than a block", Repeat(0xaa, 131),
       Bytes("This is a test using a larger than block-size key and a larger than block-size "
             "data. The key needs to be hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const HmacCase& c : cases) {
    EXPECT_EQ(Hex(HmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size())), c.mac)
        << c.name;
  }
}

struct Base64Case {
  std::vector<uint8_t> bytes;
  const char* text;
};

// Without padding, one leftover byte becomes two characters and two become three. 0xFF splits into
// 111111 and 11 filled up with four zeros, 63 and 48, hence "/w"; decoding has to discard those
// four filler bits again.
TEST(Base64Test, EncodesWithoutPaddingAndDecodesBack) {
  const std::vector<Base64Case> cases = {
      {{}, ""},
      {{0x00, 0x00, 0x00}, "AAAA"},
      {{0xFF, 0xFF, 0xFF}, "////"},
      {{0x4D, 0x61, 0x6E}, "TWFu"},
      {{0x4D, 0x61, 0x6E, 0x00}, "TWFuAA"},
      {{0xFB, 0xFF, 0xBF, 0xFC}, "+/+//A"},
      {{0xFF}, "/w"},
      {{0xFF, 0xFF}, "//8"},
  };
  for (const Base64Case& c : cases) {
    EXPECT_EQ(Base64(c.bytes.data(), c.bytes.size()), c.text) << "size " << c.bytes.size();
    EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace loader
