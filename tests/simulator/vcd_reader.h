// Reads a pin's changes back from a Value Change Dump written by VcdWriter.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test {

constexpr uint64_t VcdUnitsPerClock = 125;  // 100 ps units, 12.5 ns a clock

// The clocks at which the named wire (p56, p56_dir) changed and the values it took, from the
// first one after the initial dump on.
inline std::vector<std::pair<uint64_t, int>> WireChanges(const std::string& vcd,
                                                         const std::string& wire) {
  std::istringstream in(vcd);
  std::string line;
  std::string id;
  while (std::getline(in, line) && line != "$end") {
    std::istringstream words(line);
    std::string var, kind, width, code, name;
    if (words >> var >> kind >> width >> code >> name && var == "$var" && name == wire) id = code;
  }
  std::vector<std::pair<uint64_t, int>> changes;
  uint64_t time = 0;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) {
      time = std::stoull(line.substr(1)) / VcdUnitsPerClock;
    } else if (line.size() > 1 && line.substr(1) == id) {
      changes.push_back({time, line[0] - '0'});
    }
  }
  return changes;
}

// The intervals between successive changes.
inline std::vector<uint64_t> Periods(const std::vector<std::pair<uint64_t, int>>& changes) {
  std::vector<uint64_t> periods;
  for (size_t i = 1; i < changes.size(); ++i) {
    periods.push_back(changes[i].first - changes[i - 1].first);
  }
  return periods;
}

}  // namespace test
