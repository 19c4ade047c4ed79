// What the simulator records of the pins: serial bytes decoded from a pin's level, and a Value
// Change Dump of every pin's output level and direction.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace simulator {

// Decodes 8N1 serial from a pin's level over simulated time (clocks at 80 MHz). Each bit is
// sampled in its middle, timed from the start bit's falling edge. A frame whose stop bit is low
// (a framing error) is dropped; a start bit that is high again at its middle was a glitch. The
// line starts low, as every pin does at boot, so only a fall after a rise starts a frame.
class SerialDecoder {
 public:
  // baud from 1 to clockHz / 2 (values outside are clamped to that range).
  explicit SerialDecoder(uint32_t baud, uint32_t clockHz = 80'000'000);
  // The pin's level changed to level at clock; returns the bytes completed up to this clock.
  std::string Change(uint64_t clock, bool level);
  // The line has kept its level up to clock: returns the bytes completed meanwhile.
  std::string Advance(uint64_t clock);
  // At the end of a run: the bytes still completing. A frame that has all its data bits has its
  // stop bit judged by the line's last level; a frame cut off before that is dropped.
  std::string Finish(uint64_t clock);

 private:
  uint64_t SampleTime(int bit) const;
  void SampleUntil(uint64_t clock, bool inclusive, std::string& bytes);
  void Sample(std::string& bytes);

  uint64_t baud_;
  uint64_t clockHz_;
  bool level_ = false;
  bool receiving_ = false;
  uint64_t start_ = 0;
  int bit_ = 0;  // the next bit to sample: 0 the start bit, 1..8 the data, 9 the stop bit
  uint32_t byte_ = 0;
};

// Writes pin changes as a Value Change Dump, one wire per pin for the output level and one for the
// direction (p56 and p56_dir), a change only when the value changes. Every pin starts low and an
// input, as at boot. A clock lasts 12.5 ns; the format allows only time units of 1, 10 or 100 of
// a second's unit, so times are written in units of 100 ps, 125 to the clock.
class VcdWriter {
 public:
  static constexpr uint64_t TimeUnitsPerClock = 125;

  explicit VcdWriter(std::ostream& out, uint64_t pins = ~0ull);  // which pins to declare
  // The pins' output levels and directions from clock on; a clock before the last one counts
  // as the last one.
  void Change(uint64_t clock, uint64_t outputs, uint64_t directions);
  // The end of the run: its time, so that a viewer shows the last values up to it.
  void Finish(uint64_t clock);

 private:
  void WriteTime(uint64_t clock);

  std::ostream& out_;
  uint64_t pins_;
  std::string outputIds_[64];
  std::string directionIds_[64];
  uint64_t outputs_ = 0;
  uint64_t directions_ = 0;
  uint64_t time_ = 0;
};

}  // namespace simulator
