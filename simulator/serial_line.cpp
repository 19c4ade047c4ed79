/*
 * Turns simulated pin levels into bytes and queued bytes into timed pin levels. TransmitPin feeds
 * its decoder only the changes of its own pin, while ReceiveLine computes one edge at a time from
 * start_ and bit_. RunWithLine runs the chip to the next edge, then holds the pin at the new
 * level.
 */
#include "simulator/serial_line.h"

#include <algorithm>
#include <utility>

namespace simulator {

namespace {

constexpr int FrameBits = 10;  // start bit, 8 data bits, stop bit
constexpr int StopBit = 9;

}  // namespace

void TransmitPin::PinsChanged(uint64_t clock, uint64_t levels, uint64_t) {
  const bool level = (levels >> pin_ & 1) != 0;
  if (level != level_) sent_ += decoder_.Change(clock, level);
  level_ = level;
}

std::string TransmitPin::Take(uint64_t clock) {
  sent_ += decoder_.Advance(clock);
  return std::exchange(sent_, std::string());
}

void ReceiveLine::Queue(const std::string& bytes, uint64_t clock) {
  if (pending_.empty()) start_ = std::max(start_, clock);
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

uint64_t ReceiveLine::NextEdge() const {
  if (pending_.empty()) return UINT64_MAX;
  return start_ + static_cast<uint64_t>(bit_) * ClockHz / baud_;
}

bool ReceiveLine::TakeEdge() {
  const uint8_t byte = pending_.front();
  const bool level = bit_ != 0 && (bit_ == StopBit || (byte >> (bit_ - 1) & 1) != 0);
  if (++bit_ == FrameBits) {
    pending_.pop_front();
    start_ += static_cast<uint64_t>(FrameBits) * ClockHz / baud_;
    bit_ = 0;
  }
  return level;
}

RunEnd RunWithLine(Chip& chip, ReceiveLine& line, uint32_t pin, uint64_t clock,
                   const HeldPins& held) {
  for (;;) {
    const uint64_t until = std::min(clock, line.NextEdge());
    const RunEnd end = chip.Run(until);
    // An edge exactly at clock stays queued for the next call. TakeEdge therefore runs only when
    // NextEdge was below clock, so pending_ is not empty there.
    if (end != RunEnd::Limit || until == clock) return end;
    chip.HoldPin(pin, line.TakeEdge(), until);
    if (held) held(until, chip.PinsHeld());
  }
}

}  // namespace simulator
