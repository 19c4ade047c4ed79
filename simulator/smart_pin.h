// One smart pin: the mode WRPIN gives it, the X and Y values of WXPIN and WYPIN, the Z value
// RDPIN reads and the IN flag, advanced by the chip with its clock. docs/smart_pins.md describes
// the modes and their timing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace simulator {

// Bits 5..1 of the WRPIN value.
enum class SmartPinMode : uint8_t {
  Off = 0b00000,             // no smart mode: the pin is driven from OUT
  Repository = 0b00001,      // WXPIN and WYPIN store a long, RDPIN reads it
  SerialTransmit = 0b11110,  // asynchronous serial: sends the words WYPIN writes
  SerialReceive = 0b11111,   // asynchronous serial: receives words from the pin's input
};

class SmartPin {
 public:
  // WRPIN / WXPIN / WYPIN. SetMode returns a reason text when the mode is not simulated, and
  // then leaves the pin as it was; any other mode resets the pin (Z, IN, transmitter and
  // receiver). The whole value is kept as given.
  std::optional<std::string> SetMode(uint32_t value, uint64_t clock);
  void SetX(uint32_t value, uint64_t clock);
  void SetY(uint32_t value, uint64_t clock);
  // The pin's DIR: low holds the smart pin in reset (it drives nothing, IN and Z are low, WXPIN
  // only stores X and WYPIN does nothing); high lets it run. A new pin runs until told otherwise,
  // so the chip tells each pin its DIR whenever that changes.
  void SetEnabled(bool enabled, uint64_t clock);
  // RDPIN / RQPIN: Z as of the last call (in transmit mode 1 while a frame is being sent).
  uint32_t Read() const;
  void Acknowledge();   // AKPIN, and RDPIN with its acknowledge
  bool InFlag() const;  // the pin's IN as TESTP and INA/INB read it in smart modes
  bool Active() const;  // a mode other than off is set (DIR high enables it)
  // Advances to clock with the pin's input level from clock on (receive samples it); returns
  // the level the smart pin drives on the pin (transmit), or nothing when it does not drive.
  // The chip calls it at every change of the input and at every NextEvent().
  std::optional<bool> Advance(uint64_t clock, bool inputLevel);
  // The next clock at which the pin changes anything by itself (a bit edge, a sample), so the
  // chip can schedule; UINT64_MAX when idle.
  uint64_t NextEvent() const;

  SmartPinMode Mode() const { return mode_; }
  uint32_t Configuration() const { return configuration_; }

 private:
  void RunEvents(uint64_t clock, bool inclusive);
  void HandleEvent();
  void Store(uint32_t value);
  void Reset();
  void SetInput(uint64_t clock, bool level);
  void StartFrame(uint32_t word, uint64_t clock);
  void EndFrame();
  void Sample();
  uint64_t FrameEnd() const;
  bool Transmitting() const { return frameBits_ != 0; }
  std::optional<bool> Drive() const;

  uint32_t configuration_ = 0;
  SmartPinMode mode_ = SmartPinMode::Off;
  bool enabled_ = true;
  uint32_t x_ = 0;
  uint32_t z_ = 0;
  bool in_ = false;
  uint64_t now_ = 0;   // every event up to this clock has been handled
  bool input_ = true;  // the input level; an unknown line is taken as idle (high)

  // Serial: the bit period and word length of the frame in progress, latched from X at its start.
  uint32_t period_ = 1;
  int dataBits_ = 8;
  // Transmit: the frame in progress (start bit, data, stop bit from bit 0 up) and the word
  // waiting behind it.
  uint64_t frame_ = 0;
  int frameBits_ = 0;
  uint64_t frameStart_ = 0;
  std::optional<uint32_t> waiting_;
  // Receive: the clock of the start bit's falling edge and the bits sampled so far.
  bool receiving_ = false;
  uint64_t startEdge_ = 0;
  int sampled_ = 0;
  uint32_t received_ = 0;
};

}  // namespace simulator
