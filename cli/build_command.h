// gorsalc build: compiles a source and writes its object and documentation files beside it.
#pragma once

#include <string>

namespace cli {

struct BuildOptions {
  bool Kasm = false;
  std::string Listing;  // path, "-" for standard output, empty for none
  std::string Doc;
  std::string File;
};

// Exit status: 0 success, 1 compile or build error.
int RunBuild(const BuildOptions& options);

}  // namespace cli
