// What the ROM tool tests share: the editor started in a temporary working folder whose library
// folder is bin/ below it, and text helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/editor_host.h"
#include "editor/file_modes.h"
#include "editor/text_buffer.h"
#include "tests/editor/scripted_window.h"

namespace romtools_test {

namespace fs = std::filesystem;

// Hex digits in pairs; spaces group them.
inline std::string FromHex(std::string hex) {
  std::erase(hex, ' ');
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

using editor_test::EditorText;

// The lines of a text, split at separator.
inline std::vector<std::string> Lines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos;) {
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A started editor on an 80 x 28 window; the working folder is Root, the library folder Root/bin.
class RomToolsTest : public editor_test::EditorFolderTest {
 protected:
  RomToolsTest() : EditorFolderTest("gorsal_rom_") {}

  void SetUp() override {
    EditorFolderTest::SetUp();
    fs::create_directories(root_ / "bin");
  }
};

}  // namespace romtools_test
