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

}  // namespace
