// A program's serial line to its host over simulated time: the bytes it sends, decoded from its
// transmit pin as they complete, and the host's bytes as 8N1 frames on its receive pin.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "simulator/chip.h"
#include "simulator/pin_trace.h"

namespace simulator {

constexpr uint32_t TransmitPinNumber = 62;
constexpr uint32_t ReceivePinNumber = 63;
constexpr uint32_t SerialBaud = 115200;

// The bytes the program sends on its transmit pin, decoded as they complete.
class TransmitPin : public PinObserver {
 public:
  TransmitPin(uint32_t pin, uint32_t baud) : pin_(pin), decoder_(baud) {}

  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) override;
  // The bytes sent up to clock.
  std::string Take(uint64_t clock);

 private:
  uint32_t pin_;
  SerialDecoder decoder_;
  bool level_ = false;
  std::string sent_;
};

// The host's bytes as 8N1 levels on the receive pin over simulated time, frame after frame;
// between them the line is high.
class ReceiveLine {
 public:
  explicit ReceiveLine(uint32_t baud) : baud_(baud) {}

  // The bytes go out after those queued before, from clock on at the earliest.
  void Queue(const std::string& bytes, uint64_t clock);
  // The clock of the next level change, UINT64_MAX while the line idles high.
  uint64_t NextEdge() const;
  // The level from NextEdge on; moves past it.
  bool TakeEdge();

 private:
  uint64_t baud_;
  std::deque<uint8_t> pending_;
  uint64_t start_ = 0;  // the first frame's start, then the end of the last frame
  int bit_ = 0;         // the next edge: 0 the start bit, 1..8 the data bits, 9 the stop bit
};

// Told the clock of each edge the line puts on its pin, and the levels the outside then holds
// the undriven pins at (Chip::PinsHeld).
using HeldPins = std::function<void(uint64_t clock, uint64_t held)>;

// Runs chip up to clock as Chip::Run does, holding pin at the line's levels as their edges come.
RunEnd RunWithLine(Chip& chip, ReceiveLine& line, uint32_t pin, uint64_t clock,
                   const HeldPins& held = {});

}  // namespace simulator
