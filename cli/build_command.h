// gorsalc build: the object-tree build of a file, with its compile errors as diagnostics.
#pragma once

#include <string>

namespace cli {

struct BuildOptions {
  bool Kasm = false;
  bool Info = false;    // print the object info window's rows
  std::string Top;      // the top file, empty for a build of File's tree
  std::string Listing;  // path, "-" for standard output, empty for none
  std::string Doc;
  std::string File;
};

// Exit status: 0 success, 1 compile, build or file error, or standard output failed.
int RunBuild(const BuildOptions& options);

// The compiler's listing and documentation buffers, as large as the editor's, for every build of
// gorsalc (build, lsp).
void SetOutputBuffers();
// What follows a source's path when it does not fit the compiler's text buffer.
constexpr const char* TooLargeToCompile =
    ": the file is too large to compile (the compiler takes at most 9,999,999 bytes)";

}  // namespace cli
