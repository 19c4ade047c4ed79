// Texts shared by the editor tests.
#pragma once

#include <string>

namespace editor_test {

// "L00", CR, "L01", CR, ...: line i starts at offset 4 * i.
inline std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\r';
    text += 'L';
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
  }
  return text;
}

}  // namespace editor_test
