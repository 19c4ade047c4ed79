/*
 * Turns clocks, cogs and variables into texts, picks a round grid step and reads a typed list of
 * pins. The functions keep no state between calls. ParsePins and its helper PinNumber return the
 * error text, empty on success, and give their result through the reference argument.
 */
#include "windows/simulator_texts.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "simulator/chip_version.h"
#include "windows/info_texts.h"

namespace simulator_texts {

namespace {

constexpr uint64_t ClocksPerMicrosecond = simulator::ClockHz / 1'000'000;

struct TimeUnit {
  uint64_t Clocks;  // in one unit
  const char* Name;
};

// Units from the largest down; a time is shown in the largest unit it fills.
constexpr TimeUnit TimeUnits[] = {
    {ClocksPerMicrosecond * 1'000'000, "s"},
    {ClocksPerMicrosecond * 1'000, "ms"},
    {ClocksPerMicrosecond, "\xC2\xB5s"},
};

// value / unit with up to three decimals, trailing zeros dropped.
std::string Scaled(uint64_t value, uint64_t unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value) / static_cast<double>(unit));
  // "1.500" becomes "1.5" and "100.000" becomes "100": the loop stops at the decimal point, so
  // zeros before it stay.
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// One pin number, or the message about it.
std::string PinNumber(const std::string& text, uint32_t& pin) {
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return "\"" + text + "\" is not a pin number";
  }
  pin = static_cast<uint32_t>(std::stoul(text));
  // pin is already set here even for 64 to 99, so the caller has to look at the message first.
  return pin < simulator::PinCount ? "" : "there is no pin " + text + ": the pins are 0 to 63";
}

}  // namespace

std::string ClockText(uint64_t clock) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3f ms",
                static_cast<double>(clock) / (ClocksPerMicrosecond * 1000));
  return "clock " + windows::FormatNumber(static_cast<int64_t>(clock), 0, ",") + " (" + time + ")";
}

std::string TimeText(uint64_t clocks) {
  if (clocks == 0) return "0";
  // 120,000 clocks fill a millisecond and show as "1.5 ms"; 3 clocks fill no unit and show as
  // "37.5 ns" below.
  for (const TimeUnit& unit : TimeUnits) {
    if (clocks >= unit.Clocks) return Scaled(clocks, unit.Clocks) + " " + unit.Name;
  }
  // 12.5 ns a clock.
  return Scaled(clocks * 25, 2) + " ns";
}

// Tries 1, 2, 5, 10, 20, 50 and so on, and returns the first step at least minPixels wide: 300
// clocks per pixel and 60 pixels need 18,000, which gives 20,000.
uint64_t GridStep(double clocksPerPixel, int minPixels) {
  const double least = clocksPerPixel * minPixels;
  for (uint64_t decade = 1;; decade *= 10) {
    for (uint64_t factor : {1, 2, 5}) {
      if (static_cast<double>(decade * factor) >= least) return decade * factor;
    }
  }
}

std::string CogText(uint32_t cog, bool running, uint32_t pc) {
  char text[32];
  if (running) {
    std::snprintf(text, sizeof text, "cog %u: $%05X", cog, pc);
  } else {
    std::snprintf(text, sizeof text, "cog %u: stopped", cog);
  }
  return text;
}

std::string VariableText(uint32_t index, uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, "var[%u] = %d ($%08X)", index, static_cast<int32_t>(value),
                value);
  return text;
}

// Keeps the order typed and drops repeats: "3-1, 2 8" gives 3, 2, 1, 8. pins is written only when
// the whole text is good, so an error leaves the caller's list as it was.
std::string ParsePins(const std::string& text, std::vector<uint32_t>& pins) {
  std::string spaced = text;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::istringstream words(spaced);
  std::vector<uint32_t> chosen;
  for (std::string word; words >> word;) {
    const size_t dash = word.find('-');
    uint32_t first = 0, last = 0;
    std::string error = PinNumber(word.substr(0, dash), first);
    if (error.empty()) {
      error = dash == std::string::npos ? PinNumber(word, last)
                                        : PinNumber(word.substr(dash + 1), last);
    }
    if (!error.empty()) return error;
    const int step = first <= last ? 1 : -1;
    // The end is tested after the pin is added, which lets one loop serve a range up, a range down
    // and a single pin, and stops a range down to 0 before pin goes negative.
    for (int pin = static_cast<int>(first);; pin += step) {
      if (std::find(chosen.begin(), chosen.end(), pin) == chosen.end()) chosen.push_back(pin);
      if (pin == static_cast<int>(last)) break;
    }
  }
  if (chosen.empty()) return "no pins given: write pin numbers such as 56 or 56-63";
  pins = chosen;
  return "";
}

}  // namespace simulator_texts
