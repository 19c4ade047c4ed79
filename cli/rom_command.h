// gorsalc rom: the ROM tools without a window, writing the files the window writes.
#pragma once

#include <string>

namespace cli {

enum class RomTool { Compose, Text, Laker, Interpreter, Font };

struct RomOptions {
  RomTool Tool = RomTool::Compose;
  // compose: the booter source (empty: the library folder's); interpreter: its source; font:
  // the text file (empty: standard output).
  std::string File;
  // interpreter: also the path of its image, the 5,024 bytes from $0E80 on (empty: none).
  std::string Image;
};

// Exit status: 0 success, 1 compile, build or file error.
int RunRom(const RomOptions& options);

}  // namespace cli
