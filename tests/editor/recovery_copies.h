// A recovery copy as a killed run leaves it behind: the copy with its header (the file's path and
// the cursor), the lock file nobody holds any more, and the copy's time, 2024-05-06 07:08:second.
#pragma once

#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace editor_test {

inline void LeaveRecoveryCopy(const std::filesystem::path& store, const std::string& key,
                              const std::string& path, int cursor, const std::string& text,
                              int second) {
  std::filesystem::create_directories(store);
  const std::filesystem::path copy = store / ("unsaved-" + key + ".txt");
  std::ofstream(copy, std::ios::binary) << "Gorsal recovery copy\n"
                                        << cursor << " " << path.size() << "\n"
                                        << path << "\n"
                                        << text;
  std::ofstream(store / ("unsaved-" + key + ".lock"));
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 4;
  local.tm_mday = 6;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  utimes(copy.c_str(), times);
}

}  // namespace editor_test
