#include "cli/diagnostic.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(FormatDiagnostic, PointsAtTheSpanOnItsLine) {
  struct Case {
    std::string Text;
    uint32_t Start;
    uint32_t Finish;
    std::string Expected;
  };
  const Case cases[] = {
      {"CON\rA = 1 / 0\r", 10, 11, "f.brel2:2:7: error: Divide by zero.\nA = 1 / 0\n      ^\n"},
      {"CON\r  X = FOO\r", 10, 13, "f.brel2:2:7: error: Divide by zero.\n  X = FOO\n      ^~~\n"},
      // A tab counts as one column and is copied so that the caret lines up.
      {"\tA = B\r", 5, 6, "f.brel2:1:6: error: Divide by zero.\n\tA = B\n\t    ^\n"},
      // An empty span (at the end of the source) still gets its caret.
      {"CON\rA", 5, 5, "f.brel2:2:2: error: Divide by zero.\nA\n ^\n"},
      // A span running past the line end is cut at it.
      {"AB\rCD\r", 1, 5, "f.brel2:1:2: error: Divide by zero.\nAB\n ^\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::FormatDiagnostic("f.brel2", Bytes(c.Text), c.Start, c.Finish, "Divide by zero"),
              c.Expected);
  }
}

// Of a line longer than 200 characters, 200 around the error are shown, cut marked with "...".
TEST(FormatDiagnostic, ShowsTwoHundredColumnsOfALongLine) {
  const std::string a(150, 'a'), b(149, 'b');
  const std::string line = a + "X" + b;  // 300 characters, X at offset 150
  struct Case {
    const char* Title;
    std::string Text;
    uint32_t Start;
    uint32_t Finish;
    std::string Expected;
  };
  const Case cases[] = {
      {"in the middle: 100 characters before the error", "CON\r" + line + "\rDAT\r", 154, 155,
       "f.brel2:2:151: error: Divide by zero.\n..." + std::string(100, 'a') + "X" +
           std::string(99, 'b') + "...\n   " + std::string(100, ' ') + "^\n"},
      {"near the start: the line's first 200 characters", line, 10, 12,
       "f.brel2:1:11: error: Divide by zero.\n" + a + "X" + std::string(49, 'b') + "...\n" +
           std::string(10, ' ') + "^~\n"},
      {"near the end: the line's last 200 characters", line, 290, 291,
       "f.brel2:1:291: error: Divide by zero.\n..." + std::string(50, 'a') + "X" + b + "\n   " +
           std::string(190, ' ') + "^\n"},
      {"a span running out of the part shown is cut there", line, 150, 299,
       "f.brel2:1:151: error: Divide by zero.\n..." + std::string(100, 'a') + "X" +
           std::string(99, 'b') + "...\n   " + std::string(100, ' ') + "^" + std::string(99, '~') +
           "\n"},
      {"tabs in the part shown are copied", std::string(250, '\t') + "X" + std::string(100, 'c'),
       250, 251,
       "f.brel2:1:251: error: Divide by zero.\n..." + std::string(100, '\t') + "X" +
           std::string(99, 'c') + "...\n   " + std::string(100, '\t') + "^\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::FormatDiagnostic("f.brel2", Bytes(c.Text), c.Start, c.Finish, "Divide by zero"),
              c.Expected)
        << c.Title;
  }
}

}  // namespace
