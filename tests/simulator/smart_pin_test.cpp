#include "simulator/smart_pin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace simulator {
namespace {

// What NextEvent gives when the pin waits for nothing; as the largest clock it also loses every
// std::min.
constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();
// The mode stands in bits 5 to 1 of the value, hence the shift by one.
constexpr uint32_t Transmit = 0b11110 << 1;
constexpr uint32_t Receive = 0b11111 << 1;
constexpr uint32_t Repository = 0b00001 << 1;
// 115,200 baud at 80 MHz is 694.44 clocks a bit, rounded to 694; 8 data bits.
constexpr uint32_t Serial115200 = 694 << 16 | 7;

struct Edge {
  uint64_t clock;
  bool level;
  bool operator==(const Edge&) const = default;
};

// GoogleTest finds this function by the argument's type and uses it to show edges readably when a
// comparison fails.
void PrintTo(const Edge& edge, std::ostream* out) {
  *out << "{" << edge.clock << ", " << edge.level << "}";
}

// Plays the chip's part from clock `from` to `end`: advances the pin at every change of its
// input and at every event it asks for; returns the changes of the level it drives.
std::vector<Edge> PlayChip(SmartPin& pin, uint64_t from, uint64_t end,
                           const std::vector<Edge>& input = {}) {
  std::vector<Edge> driven;
  // Starts empty on each call, so the first level driven is reported even if an earlier call ended
  // with the same one.
  std::optional<bool> last;
  bool level = true;
  size_t next = 0;
  for (uint64_t clock = from; clock <= end;) {
    // The input changes before the pin is advanced, so the pin sees the new level at the clock of
    // the edge.
    if (next < input.size() && input[next].clock == clock) level = input[next++].level;
    const std::optional<bool> drive = pin.Advance(clock, level);
    if (drive && drive != last) driven.push_back({clock, *drive});
    last = drive;
    // Jumps straight to the next clock at which something happens. The input must be in clock
    // order and not begin before `from`, or the clock would step back. With nothing left the clock
    // becomes Never, which ends the loop.
    clock = std::min(pin.NextEvent(), next < input.size() ? input[next].clock : Never);
  }
  return driven;
}

// The line levels of one frame per word: start bit, data bits least significant first, stop
// bit; each edge moved by the next jitter offset.
std::vector<Edge> Frames(uint64_t start, uint32_t period, int bits, std::vector<uint32_t> words,
                         const std::vector<int>& jitter) {
  std::vector<Edge> edges;
  size_t shift = 0;
  bool level = true;
  for (uint32_t word : words) {
    // The shift leaves bit 0 as the low start bit, and the stop bit goes above the data: $81 with
    // 8 bits gives $302. A 32-bit word needs 34 bits, hence the 64-bit type.
    const uint64_t frame = uint64_t{word} << 1 | uint64_t{1} << (bits + 1);
    // The start clock runs on across the words, so the frames follow each other without a gap.
    for (int bit = 0; bit < bits + 2; ++bit, start += period) {
      const bool next = (frame >> bit & 1) != 0;
      if (next == level) continue;
      level = next;
      edges.push_back({start + jitter[shift++ % jitter.size()], level});
    }
  }
  return edges;
}

struct Write {
  uint64_t clock;
  uint32_t word;
};

struct TransmitCase {
  const char* name;
  uint32_t x;
  std::vector<Write> writes;  // WYPIN
  std::vector<Edge> expected;
};

TEST(SmartPinTest, TransmitSendsStartDataAndStopBits) {
  // In the second case a bit lasts 40 clocks and $FFFFFFF5 is cut to its low five bits, 10101. Its
  // frame takes 7 * 40 clocks, so the word written at clock 10 starts at 280. The stop bit at 240
  // follows a high data bit and makes no edge.
  const std::vector<TransmitCase> cases = {
      {"8N1 at 115,200 baud",
       Serial115200,
       {{1000, 'A'}},
       {{1000, false}, {1694, true}, {2388, false}, {5858, true}, {6552, false}, {7246, true}}},
      {"5 bits, the second word waits for the first, high bits ignored",
       40 << 16 | 4,
       {{0, 0xFFFFFFF5}, {10, 0x0A}},
       {{0, false},
        {40, true},
        {80, false},
        {120, true},
        {160, false},
        {200, true},
        {280, false},
        {360, true},
        {400, false},
        {440, true},
        {480, false},
        {520, true}}},
  };
  for (const TransmitCase& c : cases) {
    SmartPin pin;
    ASSERT_EQ(pin.SetMode(Transmit, 0), std::nullopt);
    // X holds the clocks of a bit in its upper half and the number of data bits less one below.
    pin.SetX(c.x, 0);
    std::vector<Edge> driven;
    for (size_t i = 0; i < c.writes.size(); ++i) {
      pin.SetY(c.writes[i].word, c.writes[i].clock);
      // Stops one clock before the next write, so that the pin has not been advanced past the
      // clock at which the word arrives.
      const uint64_t until = i + 1 < c.writes.size() ? c.writes[i + 1].clock - 1 : 100000;
      for (const Edge& edge : PlayChip(pin, c.writes[i].clock, until)) {
        // Each PlayChip call reports the current level afresh; a repeat of the last level is no
        // edge.
        if (driven.empty() || driven.back().level != edge.level) driven.push_back(edge);
      }
    }
    EXPECT_EQ(driven, c.expected) << c.name;
    EXPECT_EQ(pin.NextEvent(), Never) << c.name;
  }
}

TEST(SmartPinTest, TransmitRaisesInWhenTheBufferIsFreeAndReadsBusy) {
  SmartPin pin;
  pin.SetMode(Transmit, 0);
  pin.SetX(40 << 16 | 4, 0);
  EXPECT_FALSE(pin.InFlag());
  EXPECT_EQ(pin.Advance(0, true), true);  // idle line high
  EXPECT_EQ(pin.Read(), 0u);

  pin.SetY(0x15, 0);
  EXPECT_TRUE(pin.InFlag());  // the word went straight out
  EXPECT_EQ(pin.Read(), 1u);
  // Clears the flag, so that the next rise can be told from this one.
  pin.Acknowledge();
  pin.SetY(0x0A, 10);
  PlayChip(pin, 10, 279);
  // The second word still waits in the buffer at clock 279; the buffer becomes free when its start
  // bit goes out at 280.
  EXPECT_FALSE(pin.InFlag());
  EXPECT_EQ(pin.Advance(280, true), false);  // the second start bit
  EXPECT_TRUE(pin.InFlag());
  PlayChip(pin, 280, 559);
  // Busy lasts to the end of the stop bit: the second frame runs from 280 to 560.
  EXPECT_EQ(pin.Read(), 1u);
  EXPECT_EQ(pin.Advance(560, true), true);
  EXPECT_EQ(pin.Read(), 0u);
}

TEST(SmartPinTest, DirectionLowResetsTheTransmitter) {
  SmartPin pin;
  pin.SetMode(Transmit, 0);
  pin.SetX(40 << 16 | 7, 0);
  pin.SetY(0x00, 0);
  pin.SetEnabled(true, 50);  // DIR written high again: no change
  EXPECT_EQ(pin.Read(), 1u);
  // Cuts the frame off in the middle: the pin stops driving, is no longer busy and has no event
  // left.
  pin.SetEnabled(false, 100);
  EXPECT_EQ(pin.Advance(100, true), std::nullopt);
  EXPECT_FALSE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0u);
  EXPECT_EQ(pin.NextEvent(), Never);
  pin.SetY(0x00, 150);  // not sent
  EXPECT_EQ(pin.NextEvent(), Never);

  // The mode survives the reset: the line idles high at once, and a new word goes out without
  // another SetMode.
  pin.SetEnabled(true, 200);
  EXPECT_EQ(pin.Advance(200, true), true);
  pin.SetY(0x00, 200);
  EXPECT_EQ(pin.Advance(200, true), false);
}

struct ReceiveCase {
  const char* name;
  uint32_t period;
  int bits;
  std::vector<uint32_t> words;
  std::vector<int> jitter;
};

TEST(SmartPinTest, ReceiveGivesRightJustifiedWords) {
  const std::vector<ReceiveCase> cases = {
      {"8N1 at 115,200 baud", 694, 8, {0xA5}, {0}},
      {"jittered edges", 694, 8, {0x5A}, {0, 5, -4, 3, -5, 2}},
      {"back to back, the last word stays", 694, 8, {0x01, 0x80, 0xC3}, {2, -3}},
      {"7 bits", 100, 7, {0x55}, {0}},
      {"32 bits", 20, 32, {0x89ABCDEF}, {0, 1, -1}},
  };
  for (const ReceiveCase& c : cases) {
    SmartPin pin;
    pin.SetMode(Receive, 0);
    pin.SetX(c.period << 16 | static_cast<uint32_t>(c.bits - 1), 0);
    const std::vector<Edge> line = Frames(5000, c.period, c.bits, c.words, c.jitter);
    // Runs to the end of the last stop bit. The result is empty because a receiver drives no
    // level.
    EXPECT_TRUE(PlayChip(pin, 0, 5000 + (c.bits + 2) * c.period * c.words.size(), line).empty())
        << c.name;
    EXPECT_TRUE(pin.InFlag()) << c.name;
    // Nothing is read between the words, so a later word replaces the earlier one.
    EXPECT_EQ(pin.Read(), c.words.back()) << c.name;
    EXPECT_EQ(pin.NextEvent(), Never) << c.name;
  }
}

TEST(SmartPinTest, ReceiveSetsInAtTheLastDataBitAndIgnoresGlitches) {
  SmartPin pin;
  pin.SetMode(Receive, 0);
  pin.SetX(Serial115200, 0);
  // A low pulse shorter than half a bit, then a word whose last data bit is sampled at
  // 5000 + 347 + 8 * 694 = 10899.
  std::vector<Edge> line = {{1000, false}, {1300, true}};
  for (const Edge& edge : Frames(5000, 694, 8, {0x81}, {0})) line.push_back(edge);
  PlayChip(pin, 0, 10898, line);
  EXPECT_FALSE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0u);
  // The word is complete at the sample of its last data bit, without waiting for the stop bit.
  pin.Advance(10899, true);
  EXPECT_TRUE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0x81u);
  pin.Acknowledge();
  EXPECT_FALSE(pin.InFlag());
  // Acknowledging clears the flag and leaves the word readable.
  EXPECT_EQ(pin.Read(), 0x81u);
}

TEST(SmartPinTest, RepositoryStoresTheLastLongWritten) {
  SmartPin pin;
  pin.SetMode(Repository, 0);
  EXPECT_TRUE(pin.Active());
  EXPECT_FALSE(pin.InFlag());
  // X and Y writes both store the long and raise the flag.
  pin.SetX(0x12345678, 10);
  EXPECT_TRUE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0x12345678u);
  pin.Acknowledge();
  EXPECT_FALSE(pin.InFlag());
  pin.SetY(0xCAFEF00D, 20);
  EXPECT_TRUE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0xCAFEF00Du);
  EXPECT_EQ(pin.Advance(30, false), std::nullopt);  // OUT drives the pin
  EXPECT_EQ(pin.NextEvent(), Never);

  // Disabling clears the stored long, and the write that follows is ignored.
  pin.SetEnabled(false, 40);
  EXPECT_EQ(pin.Read(), 0u);
  pin.SetX(1, 50);
  EXPECT_FALSE(pin.InFlag());
  EXPECT_EQ(pin.Read(), 0u);
}

TEST(SmartPinTest, ModeComesFromBitsFiveToOne) {
  SmartPin pin;
  EXPECT_FALSE(pin.Active());
  // $3C is %111100; bits 5 to 1 give %11110, serial transmit. The bits above do not change the
  // mode but stay in the configuration.
  EXPECT_EQ(pin.SetMode(0x1234003C, 0), std::nullopt);
  EXPECT_EQ(pin.Mode(), SmartPinMode::SerialTransmit);
  EXPECT_EQ(pin.Configuration(), 0x1234003Cu);
  EXPECT_EQ(pin.SetMode(0, 0), std::nullopt);
  EXPECT_FALSE(pin.Active());
  EXPECT_EQ(pin.Advance(0, true), std::nullopt);
}

TEST(SmartPinTest, OtherModesAreNotSimulated) {
  const struct {
    uint32_t value;
    const char* reason;
  } cases[] = {
      {0b00010 << 1, "smart pin mode %00010 is not simulated"},
      {0b11101 << 1 | 1, "smart pin mode %11101 is not simulated"},
      {0xFFFF0000 | 0b10000 << 1, "smart pin mode %10000 is not simulated"},
  };
  for (const auto& c : cases) {
    SmartPin pin;
    // A working mode with a stored 7 goes first, so that a refused SetMode can be seen to change
    // neither the mode nor the value.
    pin.SetMode(Repository, 0);
    pin.SetX(7, 0);
    EXPECT_EQ(pin.SetMode(c.value, 10), c.reason);
    EXPECT_EQ(pin.Mode(), SmartPinMode::Repository) << c.reason;  // left as it was
    EXPECT_EQ(pin.Read(), 7u) << c.reason;
  }
}

}  // namespace
}  // namespace simulator
