// The Simulator window's texts: the clock, the time axis and its grid, the pins chosen for the
// waveform view and what is wrong with a choice.
#include "windows/simulator_texts.h"

#include <gtest/gtest.h>

namespace {

using namespace simulator_texts;

TEST(SimulatorTextsTest, TimesInTheirUnits) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {1, "12.5 ns"},
      {40, "500 ns"},
      {80, "1 \xC2\xB5s"},
      {1000, "12.5 \xC2\xB5s"},
      {2'000'010, "25 ms"},
      {80'000'000, "1 s"},
      {120'000'000, "1.5 s"},
  };
  for (const auto& [clocks, text] : cases) EXPECT_EQ(TimeText(clocks), text) << clocks;
  EXPECT_EQ(ClockText(4'000'020), "clock 4,000,020 (50.000 ms)");
}

TEST(SimulatorTextsTest, GridStepsOfOneTwoAndFive) {
  EXPECT_EQ(GridStep(1, 90), 100u);
  EXPECT_EQ(GridStep(16'000, 90), 2'000'000u);
  EXPECT_EQ(GridStep(0.01, 90), 1u);
  EXPECT_EQ(GridStep(3, 90), 500u);
}

TEST(SimulatorTextsTest, PinsChosenForTheWaveform) {
  struct Case {
    const char* Text;
    std::vector<uint32_t> Pins;  // empty: refused with Error
    const char* Error;
  };
  const Case cases[] = {
      {"56", {56}, ""},
      {"56-58 16, 17", {56, 57, 58, 16, 17}, ""},
      {"3-1 2", {3, 2, 1}, ""},
      {"64", {}, "there is no pin 64: the pins are 0 to 63"},
      {"5-x", {}, "\"x\" is not a pin number"},
      {"  ", {}, "no pins given: write pin numbers such as 56 or 56-63"},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pins = {9};
    EXPECT_EQ(ParsePins(c.Text, pins), c.Error) << c.Text;
    EXPECT_EQ(pins, c.Pins.empty() ? std::vector<uint32_t>{9} : c.Pins) << c.Text;
  }
}

}  // namespace
