#include "files/source_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Clean(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  files::CleanLoadedText(bytes);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CleanLoadedText, KeepsLinesWhateverTheirEnds) {
  struct Case {
    std::string In;
    std::string Out;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\rb\r"},                    // CR LF pair becomes one CR
      {"a\nb\n", "a\rb\r"},                        // lone LF keeps the line
      {"a\rb", "a\rb"},                            // CR alone stays
      {"a\n\r", "a\r\r"},                          // LF CR is two line ends
      {"a\r\n\nb", "a\r\rb"},                      // pair, then a lone LF
      {"\tx\x01\x08\x0B\x0C\x1F\x7F", "\tx\x7F"},  // other control bytes go, tab and DEL stay
      {std::string("a\0b", 3), "ab"},              // NUL would end the compiler's text
      {"\xE9\xFF", "\xE9\xFF"},                    // 8-bit characters stay
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.In), c.Out) << c.In;
}

}  // namespace
