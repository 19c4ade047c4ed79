// The object-tree build: compiles a source and its tree of sub-objects from disk, bottom-up,
// taking each sub-object from its source or from its object file, and writes X.obj and X.TXT
// beside every source X.brel2 it compiles. A source that the tree reaches along several paths is
// compiled once. No output may replace a source of the build (build_sources.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "builder/build_host.h"
#include "builder/search_paths.h"

namespace builder {

struct BuildState {
  std::string CompileFileName;  // the file the last build started from
  int NestingDepth = 0;         // CompileRecursively levels active
  // The sources compiled in the build running, by path and search mode, with the levels of
  // nesting each one's tree takes (1 for a source without sub-objects).
  std::map<std::pair<std::string, SearchMode>, int> CompiledTrees{};
};
extern BuildState Build;

// Builds the top file's tree (which SearchTop) or the current file's tree (SearchCurrent) with
// KasmMode kasm for every compile. Returns whether the build succeeded; a failed build has shown
// its error through host. The caller gives Interface its listing and documentation buffers
// beforehand. After a successful build Interface holds the results of CompileFileName.
bool Compile(BuildHost& host, SearchMode which, uint8_t kasm);

}  // namespace builder
