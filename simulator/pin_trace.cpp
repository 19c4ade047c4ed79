/*
 * Turns pin activity into two records: bytes decoded from one line and a dump of level and
 * direction changes. The decoder is told only of level changes and of time passing; each call
 * first takes the samples that have fallen due, using the level held since the last change. Calls
 * must therefore come in clock order, as a sample once taken is not revisited. The dump writer
 * declares its wires on construction, then writes only differences from the state it last saw.
 */
#include "simulator/pin_trace.h"

#include <algorithm>

namespace simulator {
namespace {

constexpr int StopBit = 9;

// VCD identifiers: printable characters from '!' on, one for the first 94 wires, two after.
std::string WireId(int index) {
  std::string id;
  // The body runs at least once, so index 0 still gives an identifier. Index 93 gives '~', and 94
  // gives '!' followed by '"', the low digit first.
  do {
    id += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index > 0);
  return id;
}

bool Bit(uint64_t bits, int pin) {
  return (bits >> pin & 1) != 0;
}
char Level(uint64_t bits, int pin) {
  return Bit(bits, pin) ? '1' : '0';
}

}  // namespace

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
// A baud of at least 1 also keeps SampleTime from dividing by zero.
SerialDecoder::SerialDecoder(uint32_t baud, uint32_t clockHz)
    : baud_(std::clamp<uint64_t>(baud, 1, std::max<uint32_t>(clockHz / 2, 1))), clockHz_(clockHz) {}

std::string SerialDecoder::Change(uint64_t clock, bool level) {
  std::string bytes;
  // Samples due before this clock see the old level. One due exactly now waits for the second call
  // below and sees the new level.
  SampleUntil(clock, false, bytes);
  // A fall inside a frame is data, so only an idle decoder takes it as a start bit.
  if (!receiving_ && level_ && !level) {
    receiving_ = true;
    start_ = clock;
    bit_ = 0;
    byte_ = 0;
  }
  level_ = level;
  SampleUntil(clock, true, bytes);
  return bytes;
}

std::string SerialDecoder::Advance(uint64_t clock) {
  std::string bytes;
  SampleUntil(clock, true, bytes);
  return bytes;
}

std::string SerialDecoder::Finish(uint64_t clock) {
  std::string bytes = Advance(clock);
  if (receiving_ && bit_ == StopBit) Sample(bytes);
  receiving_ = false;
  return bytes;
}

// The middle of bit number bit, exactly: start + (bit + 1/2) * clockHz / baud, rounded down.
uint64_t SerialDecoder::SampleTime(int bit) const {
  // Timed from the frame's start, so rounding does not add up from bit to bit. At 80 MHz and
  // 2,000,000 baud a bit lasts 40 clocks: bit 0 is sampled 20 clocks after the edge, bit 9 after
  // 380.
  return start_ + (static_cast<uint64_t>(2 * bit + 1) * clockHz_) / (2 * baud_);
}

void SerialDecoder::SampleUntil(uint64_t clock, bool inclusive, std::string& bytes) {
  while (receiving_) {
    const uint64_t time = SampleTime(bit_);
    if (time > clock || (!inclusive && time == clock)) return;
    Sample(bytes);
  }
}

void SerialDecoder::Sample(std::string& bytes) {
  if (bit_ == 0 && level_) {
    receiving_ = false;
    return;
  }
  if (bit_ == StopBit) {
    if (level_) bytes += static_cast<char>(byte_);
    // The frame ends in the middle of its stop bit, so the next falling edge can already start
    // another.
    receiving_ = false;
    return;
  }
  // Data comes lowest bit first: bit 1 of the frame is bit 0 of the byte.
  if (bit_ > 0) byte_ |= uint32_t{level_} << (bit_ - 1);
  ++bit_;
}

VcdWriter::VcdWriter(std::ostream& out, uint64_t pins) : out_(out), pins_(pins) {
  out_ << "$timescale 100 ps $end\n$scope module pins $end\n";
  int wires = 0;
  for (int pin = 0; pin < 64; ++pin) {
    if (!Bit(pins_, pin)) continue;
    outputIds_[pin] = WireId(wires++);
    directionIds_[pin] = WireId(wires++);
    const std::string name = "p" + std::to_string(pin);
    out_ << "$var wire 1 " << outputIds_[pin] << ' ' << name << " $end\n";
    out_ << "$var wire 1 " << directionIds_[pin] << ' ' << name << "_dir $end\n";
  }
  out_ << "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
  for (int pin = 0; pin < 64; ++pin) {
    if (Bit(pins_, pin)) out_ << '0' << outputIds_[pin] << "\n0" << directionIds_[pin] << '\n';
  }
  out_ << "$end\n";
}

void VcdWriter::Change(uint64_t clock, uint64_t outputs, uint64_t directions) {
  // Pins left out of pins_ have no identifiers, so their changes must be masked off here.
  const uint64_t changedOutputs = (outputs ^ outputs_) & pins_;
  const uint64_t changedDirections = (directions ^ directions_) & pins_;
  outputs_ = outputs;
  directions_ = directions;
  if ((changedOutputs | changedDirections) == 0) return;
  WriteTime(clock);
  for (int pin = 0; pin < 64; ++pin) {
    if (Bit(changedOutputs, pin)) out_ << Level(outputs, pin) << outputIds_[pin] << '\n';
    if (Bit(changedDirections, pin)) out_ << Level(directions, pin) << directionIds_[pin] << '\n';
  }
}

void VcdWriter::Finish(uint64_t clock) {
  WriteTime(clock);
  out_.flush();
}

void VcdWriter::WriteTime(uint64_t clock) {
  // Times in the dump must not go back. A change at the same or an earlier clock joins the last
  // time written, at first the #0 of the header.
  if (clock <= time_) return;
  time_ = clock;
  out_ << '#' << clock * TimeUnitsPerClock << '\n';
}

}  // namespace simulator
