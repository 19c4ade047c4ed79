/*
 * Checks the two consumers of pin changes, the decoder that turns a serial line's edges into text
 * and the writer that turns pin levels and directions into a VCD file. For the decoder, strings of
 * bit levels become timed edges with small offsets, which are fed in clock order; the text from
 * each change is joined with what finishing at an end clock adds. The timing tests place an edge
 * or the end a few clocks to either side of a sampling point. The writer is checked against its
 * exact output text, and then for a distinct identifier on each wire.
 */
#include "simulator/pin_trace.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace simulator {
namespace {

struct Edge {
  uint64_t clock;
  bool level;
};

// One 8N1 frame as the levels of its ten bit times.
std::string Frame(uint8_t byte, bool stop = true) {
  // The start bit is low and the data bits follow with the least significant first, so 'A' ($41)
  // becomes 0 10000010 1. A false stop gives a frame with a broken stop bit.
  std::string bits = "0";
  for (int bit = 0; bit < 8; ++bit) bits += (byte >> bit & 1) != 0 ? '1' : '0';
  return bits + (stop ? '1' : '0');
}

std::string Frames(const std::string& text) {
  std::string bits;
  for (char c : text) bits += Frame(static_cast<uint8_t>(c));
  return bits;
}

// A bit-banged line: the line rises at clock 100 and then holds bits[n] from the exact time of
// bit n (counted from clock 1000 at baud, 80 MHz), each edge moved by the next jitter offset.
std::vector<Edge> BitBang(const std::string& bits, uint32_t baud, const std::vector<int>& jitter) {
  // The line has to be high before the first start bit, since a start is a falling edge.
  std::vector<Edge> edges = {{100, true}};
  size_t shift = 0;
  for (size_t n = 0; n < bits.size(); ++n) {
    const bool level = bits[n] == '1';
    // Equal neighbouring bits make no edge and use up no jitter offset.
    if (level == edges.back().level) continue;
    // Multiplying before dividing keeps the rounding from adding up: at 115,200 baud bit 9 is at
    // 1000 + 6250, where nine rounded bits of 694 would give 6246.
    const uint64_t exact = 1000 + n * 80'000'000 / baud;
    // A negative offset wraps in the unsigned sum and still gives the earlier clock.
    edges.push_back({exact + jitter[shift++ % jitter.size()], level});
  }
  return edges;
}

std::string Decode(SerialDecoder& decoder, const std::vector<Edge>& edges, uint64_t end) {
  std::string text;
  for (const Edge& edge : edges) text += decoder.Change(edge.clock, edge.level);
  return text + decoder.Finish(end);
}

uint64_t EndOf(const std::string& bits, uint32_t baud) {
  // One bit time past the last bit, so that the middle of the last stop bit has gone by.
  return 1000 + (bits.size() + 1) * 80'000'000 / baud;
}

struct DecodeCase {
  const char* name;
  uint32_t baud;
  std::string bits;
  std::vector<int> jitter;
  std::string expected;
};

TEST(SerialDecoderTest, DecodesBitBangedBytes) {
  // The explicit length 4 keeps the string with a zero byte whole. After the low stop bit an extra
  // "1" lifts the line, so that the start bit of 'B' is a falling edge again.
  const std::vector<DecodeCase> cases = {
      {"115,200 baud", 115200, Frames("Hi!\n"), {0, 3, -2, 1, -3, 2}, "Hi!\n"},
      {"9,600 baud", 9600, Frames("ok"), {4, -4, 0, 2}, "ok"},
      {"every level pattern",
       115200,
       Frames(std::string("\x00\xFF\x55\xAA", 4)),
       {1, -1},
       std::string("\x00\xFF\x55\xAA", 4)},
      {"idle time between bytes", 115200, Frame('a') + "1111" + Frame('b'), {0}, "ab"},
      {"a stop bit low is dropped", 115200, Frame('A', false) + "1" + Frame('B'), {0}, "B"},
  };
  for (const DecodeCase& c : cases) {
    SerialDecoder decoder(c.baud);
    EXPECT_EQ(Decode(decoder, BitBang(c.bits, c.baud, c.jitter), EndOf(c.bits, c.baud)), c.expected)
        << c.name;
  }
}

TEST(SerialDecoderTest, GlitchOfAFewClocksIsNoStartBit) {
  SerialDecoder decoder(115200);
  // Low for 200 clocks, less than the 347 of half a bit, so the line is high again by the middle
  // of the supposed start bit.
  EXPECT_EQ(Decode(decoder, {{100, true}, {1000, false}, {1200, true}}, 100000), "");
}

TEST(SerialDecoderTest, BytesComeAtTheMiddleOfTheStopBit) {
  // 115,200 baud: the stop bit's middle is 9.5 * 694.44 = 6597 clocks after the start edge.
  SerialDecoder decoder(115200);
  // 'U' ($55) alternates on every bit, so its last edge is the rise into the stop bit at clock
  // 7250, before the stop bit's middle at 7597.
  const std::vector<Edge> edges = BitBang(Frame('U'), 115200, {0});
  std::string text;
  for (const Edge& edge : edges) text += decoder.Change(edge.clock, edge.level);
  EXPECT_EQ(text, "");
  EXPECT_EQ(decoder.Change(1000 + 6596, true), "");
  EXPECT_EQ(decoder.Change(1000 + 6597, false), "");  // the stop bit seen low
  EXPECT_EQ(decoder.Finish(20000), "");

  SerialDecoder intact(115200);
  for (const Edge& edge : edges) intact.Change(edge.clock, edge.level);
  // The line falls one clock after the middle, so the stop bit was sampled high and the byte is
  // given.
  EXPECT_EQ(intact.Change(1000 + 6598, false), "U");
}

TEST(SerialDecoderTest, FinishCompletesOnlyAFrameInItsStopBit) {
  // 'Z' = %0101_1010: its last data bit (0) ends at 9 bits = 6250 clocks, then the stop bit.
  const std::vector<Edge> edges = BitBang(Frame('Z'), 115200, {0});
  const struct {
    const char* name;
    uint64_t end;
    std::string expected;
  } cases[] = {
      {"ended in the stop bit", 1000 + 6260, "Z"},
      {"ended in a data bit", 1000 + 3000, ""},
  };
  for (const auto& c : cases) {
    SerialDecoder decoder(115200);
    std::string text;
    for (const Edge& edge : edges) {
      // Edges after the end must not reach the decoder, as they would complete bits that the run
      // never saw.
      if (edge.clock <= c.end) text += decoder.Change(edge.clock, edge.level);
    }
    EXPECT_EQ(text + decoder.Finish(c.end), c.expected) << c.name;
  }
}

TEST(VcdWriterTest, WritesTheDeclaredPinsChanges) {
  std::ostringstream out;
  // The mask declares pins 56 and 57 only; a change carries the clock, the levels and the
  // directions of all pins.
  VcdWriter vcd(out, 1ull << 56 | 1ull << 57);
  vcd.Change(0, 0, 0);
  vcd.Change(40, 1ull << 56, 1ull << 56);
  vcd.Change(40, 1ull << 56 | 1ull << 3, 1ull << 56 | 1ull << 57 | 1ull << 3);  // pin 3 undeclared
  vcd.Change(1000, 0, 1ull << 56 | 1ull << 57);
  vcd.Change(900, 1ull << 57, 1ull << 56 | 1ull << 57);  // late: counts as clock 1000
  vcd.Change(1200, 1ull << 57, 1ull << 57);
  vcd.Finish(5000);
  // A clock at 80 MHz is 12.5 ns, or 125 units of 100 ps, so clock 40 is written as #5000. The two
  // changes at clock 40 share one time mark, and so does the late change with the one at clock
  // 1000.
  EXPECT_EQ(out.str(),
            "$timescale 100 ps $end\n"
            "$scope module pins $end\n"
            "$var wire 1 ! p56 $end\n"
            "$var wire 1 \" p56_dir $end\n"
            "$var wire 1 # p57 $end\n"
            "$var wire 1 $ p57_dir $end\n"
            "$upscope $end\n"
            "$enddefinitions $end\n"
            "#0\n"
            "$dumpvars\n"
            "0!\n"
            "0\"\n"
            "0#\n"
            "0$\n"
            "$end\n"
            "#5000\n"
            "1!\n"
            "1\"\n"
            "1$\n"
            "#125000\n"
            "0!\n"
            "1#\n"
            "#150000\n"
            "0\"\n"
            "#625000\n");
}

TEST(VcdWriterTest, EveryPinGetsItsOwnWires) {
  std::ostringstream out;
  VcdWriter vcd(out);
  // The header is already there after construction, before any change.
  std::istringstream lines(out.str());
  std::set<std::string> ids, names;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string var, wire, width, id, name;
    // Other header lines have fewer than five words or do not begin with $var.
    if (!(words >> var >> wire >> width >> id >> name) || var != "$var") continue;
    ids.insert(id);
    names.insert(name);
  }
  // 64 pins with a level and a direction wire each; a repeated identifier would make the set
  // smaller.
  EXPECT_EQ(ids.size(), 128u);
  EXPECT_EQ(names.size(), 128u);
  EXPECT_TRUE(names.count("p0") && names.count("p63_dir"));
}

}  // namespace
}  // namespace simulator
