/*
 * Checks how numbers, symbol lines and the object dump are printed by comparing whole strings, so
 * a column that moves by one space fails. Printing goes to the buffer SetOutput last named:
 * Printed sets its own, while a compile fills the listing that test::Listing returns. Two tests
 * also check the error raised when the buffer has no room left.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "compiler/core/text_output.h"
#include "tests/compiler/compile_support.h"

namespace {

using namespace compiler;

// Runs print into a fresh buffer and returns what it wrote.
template <class F>
std::string Printed(F print) {
  // One buffer serves every call with the same F, so the text is copied out before the next call
  // overwrites it.
  static std::vector<uint8_t> buffer(4096);
  SetOutput(buffer.data(), buffer.size());
  print();
  return std::string(buffer.begin(), buffer.begin() + OutputLength());
}

TEST(TextOutput, DecimalAndHexLayouts) {
  struct Case {
    uint32_t Value;
    const char* Text;
  };
  // Right-aligned in seven columns, commas included: 123,456 fills them exactly, and larger values
  // widen the text instead of being cut.
  const Case decimals[] = {
      {0, "      0"},
      {7, "      7"},
      {999, "    999"},
      {1000, "  1,000"},
      {1001, "  1,001"},
      {65536, " 65,536"},
      {123456, "123,456"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1048576, "1,048,576"},
      {4294967295u, "4,294,967,295"},
  };
  for (const Case& c : decimals) EXPECT_EQ(Printed([&] { PrintDecimal(c.Value); }), c.Text);
  EXPECT_EQ(Printed([] { PrintHex(0xABCDEF12, 8); }), "ABCDEF12");
  // The low digits are kept: five digits of $123456 drop the leading 1.
  EXPECT_EQ(Printed([] { PrintHex(0x123456, 5); }), "23456");
  EXPECT_EQ(Printed([] { PrintHex(0x5, 2); }), "05");
}

TEST(TextOutput, FullBufferStopsAtTheLimit) {
  std::vector<uint8_t> buffer(3);
  auto error = test::RunOn("", [&] {
    SetOutput(buffer.data(), 3);
    PrintString("abc");
    EXPECT_EQ(OutputLength(), 3u);
    // The fourth character raises the error and leaves the length at 3.
    PrintChar('d');
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "List is too large");
  EXPECT_EQ(OutputLength(), 3u);
}

TEST(Listing, SymbolLinePrintsTheStoredName) {
  std::strcpy(Symbols.EntryScratch, "FOO");
  EXPECT_EQ(Printed([] { ListSymbol(0x4B, 5); }), "TYPE: 4B   VALUE: 00000005   NAME: FOO\r");
  // A qualified name's qualifier byte is printed as it is.
  std::strcpy(Symbols.EntryScratch, "GO\x02");
  EXPECT_EQ(Printed([] { ListSymbol(0x59, 0x100); }),
            "TYPE: 59   VALUE: 00000100   NAME: GO\x02\r");
}

TEST(Listing, TailAndHexDump) {
  auto& ci = Interface;
  ci.ClkMode = 0x6D;
  ci.ClkFreq = 80000000;
  ci.ObjLength = 0;
  EXPECT_EQ(Printed([] { ListObject(); }),
            "\rOBJ bytes:       0\r\r_CLKMODE: 6D\r_CLKFREQ: 04C4B400\r\r");

  // In the text column $0D, $00, $7F and $FF become dots, while $7E and the space print as
  // themselves.
  const uint8_t bytes[17] = {0x41, 0x42, 0x43, 0x0D, 0x00, 0x7E, 0x7F, 0xFF, 0x20,
                             0,    0,    0,    0,    0,    0,    0,    0x31};
  std::memcpy(ci.Obj, bytes, sizeof bytes);
  ci.ObjLength = 17;
  ci.ClkMode = 0;
  ci.ClkFreq = 12000000;
  // The second row pads its 15 absent bytes at 3 columns each, plus the 3 before the text column:
  // 48 spaces.
  EXPECT_EQ(Printed([] { ListObject(); }),
            "\rOBJ bytes:      17\r\r_CLKMODE: 00\r_CLKFREQ: 00B71B00\r\r"
            "00000- 41 42 43 0D 00 7E 7F FF 20 00 00 00 00 00 00 00   ABC..~.. .......\r"
            "00010- 31" +
                std::string(48, ' ') + "1\r");
}

TEST(Listing, CompileFillsTheListingToExactlyItsLimit) {
  std::string text = test::Lines({"CON", "  A = 1"});
  ASSERT_FALSE(test::Compile(text, 1));
  // Copied before Printed below moves the output to its own buffer.
  std::string listing = test::Listing();
  EXPECT_EQ(listing,
            "TYPE: 4B   VALUE: 00000001   NAME: A\r"
            "\rOBJ bytes:       0\r\r_CLKMODE: 00\r_CLKFREQ: " +
                Printed([] { PrintHex(Interface.ClkFreq, 8); }) + "\r\r");
  EXPECT_FALSE(test::Compile(text, 1, listing.size()));
  auto tooLarge = test::Compile(text, 1, listing.size() - 1);
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->Message, "List is too large");
}

}  // namespace
