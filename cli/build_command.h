// gorsalc build: the object-tree build of a file, with its compile errors as diagnostics.
#pragma once

#include <string>

namespace cli {

struct BuildOptions {
  bool Kasm = false;
  std::string Top;      // the top file, empty for a build of File's tree
  std::string Listing;  // path, "-" for standard output, empty for none
  std::string Doc;
  std::string File;
};

// Exit status: 0 success, 1 compile, build or file error.
int RunBuild(const BuildOptions& options);

}  // namespace cli
