// What the Simulator window shows as text, computed without Qt: the clock and simulated time, the
// time axis of the waveform view, the cogs' program counters, the variables, and the pins a user
// chooses for the waveform view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simulator_texts {

// "clock 4,000,020 (50.000 ms)".
std::string ClockText(uint64_t clock);
// A time axis label for a number of clocks: "0", "250 ns", "12.5 µs", "25 ms", "1.5 s".
std::string TimeText(uint64_t clocks);
// The grid step of the time axis, in clocks: the least of 1, 2, 5, 10, 20, 50 ... clocks that is
// at least minPixels wide at clocksPerPixel.
uint64_t GridStep(double clocksPerPixel, int minPixels);
// "cog 2: $00404" or "cog 2: stopped".
std::string CogText(uint32_t cog, bool running, uint32_t pc);
// "var[I] = SIGNED_DECIMAL ($XXXXXXXX)".
std::string VariableText(uint32_t index, uint32_t value);
// Pins and ranges of pins, such as "56-63 16, 17": into pins, in the order given and each once;
// otherwise the message that names what is wrong, pins left as they were.
std::string ParsePins(const std::string& text, std::vector<uint32_t>& pins);

}  // namespace simulator_texts
