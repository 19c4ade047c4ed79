#include "simulator/smart_pin.h"

#include <limits>

namespace simulator {
namespace {

constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();

// X of the serial modes: X[31:16] clocks per bit (0 counts as 65,536), X[4:0] data bits - 1.
uint32_t BitPeriod(uint32_t x) {
  return x >> 16 != 0 ? x >> 16 : 0x10000;
}
int DataBits(uint32_t x) {
  return static_cast<int>(x & 31) + 1;
}

uint32_t LowBits(uint32_t word, int bits) {
  return bits == 32 ? word : word & ((uint32_t{1} << bits) - 1);
}

bool IsSimulated(uint32_t mode) {
  switch (static_cast<SmartPinMode>(mode)) {
    case SmartPinMode::Off:
    case SmartPinMode::Repository:
    case SmartPinMode::SerialTransmit:
    case SmartPinMode::SerialReceive:
      return true;
  }
  return false;
}

std::string ModeText(uint32_t mode) {
  std::string text = "%";
  for (int bit = 4; bit >= 0; --bit) text += (mode >> bit & 1) != 0 ? '1' : '0';
  return text;
}

}  // namespace

std::optional<std::string> SmartPin::SetMode(uint32_t value, uint64_t clock) {
  RunEvents(clock, true);
  const uint32_t mode = value >> 1 & 31;
  if (!IsSimulated(mode)) return "smart pin mode " + ModeText(mode) + " is not simulated";
  configuration_ = value;
  mode_ = static_cast<SmartPinMode>(mode);
  Reset();
  return std::nullopt;
}

void SmartPin::SetX(uint32_t value, uint64_t clock) {
  RunEvents(clock, true);
  x_ = value;
  if (mode_ == SmartPinMode::Repository) Store(value);
}

void SmartPin::SetY(uint32_t value, uint64_t clock) {
  RunEvents(clock, true);
  if (mode_ == SmartPinMode::Repository) Store(value);
  if (mode_ != SmartPinMode::SerialTransmit || !enabled_) return;
  if (Transmitting()) {
    waiting_ = value;
  } else {
    StartFrame(value, now_);
  }
}

void SmartPin::SetEnabled(bool enabled, uint64_t clock) {
  RunEvents(clock, true);
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Reset();
}

uint32_t SmartPin::Read() const {
  if (mode_ == SmartPinMode::SerialTransmit) return Transmitting() ? 1 : 0;
  return z_;
}

void SmartPin::Acknowledge() {
  in_ = false;
}

bool SmartPin::InFlag() const {
  return in_;
}

bool SmartPin::Active() const {
  return mode_ != SmartPinMode::Off;
}

std::optional<bool> SmartPin::Advance(uint64_t clock, bool inputLevel) {
  if (clock < now_) clock = now_;
  RunEvents(clock, false);
  SetInput(clock, inputLevel);
  RunEvents(clock, true);
  return Drive();
}

uint64_t SmartPin::NextEvent() const {
  if (!enabled_) return Never;
  if (mode_ == SmartPinMode::SerialTransmit && Transmitting()) {
    return frameStart_ + ((now_ - frameStart_) / period_ + 1) * period_;
  }
  if (mode_ == SmartPinMode::SerialReceive && receiving_) {
    return startEdge_ + period_ / 2 + uint64_t{static_cast<uint32_t>(sampled_)} * period_;
  }
  return Never;
}

// Events at the same clock as an input change see the new level: the change takes effect at its
// clock, so Advance handles the events before it, then the change, then the events at it.
void SmartPin::RunEvents(uint64_t clock, bool inclusive) {
  for (uint64_t t = NextEvent(); t < clock || (inclusive && t == clock); t = NextEvent()) {
    now_ = t;
    HandleEvent();
  }
  if (inclusive && clock > now_) now_ = clock;
}

void SmartPin::HandleEvent() {
  if (mode_ == SmartPinMode::SerialTransmit && now_ == FrameEnd()) EndFrame();
  if (mode_ == SmartPinMode::SerialReceive) Sample();
}

void SmartPin::Store(uint32_t value) {
  if (!enabled_) return;
  z_ = value;
  in_ = true;
}

void SmartPin::Reset() {
  z_ = 0;
  in_ = false;
  frameBits_ = 0;
  waiting_.reset();
  receiving_ = false;
}

// A falling edge while idle starts a word; the line must have been high before it (an unknown
// line counts as high), so a line held low after a word starts nothing.
void SmartPin::SetInput(uint64_t clock, bool level) {
  if (mode_ == SmartPinMode::SerialReceive && enabled_ && !receiving_ && input_ && !level) {
    receiving_ = true;
    startEdge_ = clock;
    sampled_ = 0;
    received_ = 0;
    period_ = BitPeriod(x_);
    dataBits_ = DataBits(x_);
  }
  input_ = level;
}

// The buffer is free again as soon as its word goes out: IN rises, and the next WYPIN waits
// behind the frame so that words follow each other without a gap.
void SmartPin::StartFrame(uint32_t word, uint64_t clock) {
  period_ = BitPeriod(x_);
  dataBits_ = DataBits(x_);
  frame_ = uint64_t{LowBits(word, dataBits_)} << 1 | uint64_t{1} << (dataBits_ + 1);
  frameBits_ = dataBits_ + 2;
  frameStart_ = clock;
  in_ = true;
}

void SmartPin::EndFrame() {
  const uint64_t end = FrameEnd();
  frameBits_ = 0;
  if (!waiting_) return;
  const uint32_t word = *waiting_;
  waiting_.reset();
  StartFrame(word, end);
}

// Each bit is sampled in its middle: the start bit (still low, or it was a glitch), then the
// data bits, least significant first; the word is complete with its last data bit.
void SmartPin::Sample() {
  if (sampled_ == 0 && input_) {
    receiving_ = false;
    return;
  }
  if (sampled_ > 0) received_ |= uint32_t{input_} << (sampled_ - 1);
  if (++sampled_ <= dataBits_) return;
  z_ = received_;
  in_ = true;
  receiving_ = false;
}

uint64_t SmartPin::FrameEnd() const {
  return frameStart_ + uint64_t{static_cast<uint32_t>(frameBits_)} * period_;
}

std::optional<bool> SmartPin::Drive() const {
  if (!enabled_ || mode_ != SmartPinMode::SerialTransmit) return std::nullopt;
  if (!Transmitting()) return true;
  return (frame_ >> ((now_ - frameStart_) / period_) & 1) != 0;
}

}  // namespace simulator
