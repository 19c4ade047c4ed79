// gorsalc load: builds a file, composes the application's RAM image and downloads it.
#pragma once

#include <string>

namespace cli {

struct LoadOptions {
  bool Kasm = false;  // the KASM2 application; otherwise the Brel2 application
  int Port = 1;       // the COM port the search starts from
  std::string File;
};

// Exit status: 0 success, 1 compile, build or file error, 3 hardware or port error.
int RunLoad(const LoadOptions& options);

}  // namespace cli
