// The three folders a build searches for sub-objects and data files, and the search itself.
#pragma once

#include <string>

#include "builder/build_host.h"

namespace builder {

// Each ends with "/"; TopDir is NoTopDir when no top file is chosen.
struct FolderState {
  std::string TopDir;      // the top file's folder
  std::string CurrentDir;  // the folder of the file shown when the build started
  std::string LibraryDir;  // the running program's folder
};
extern FolderState Folders;

constexpr const char* NoTopDir = "<none>";

// Where a tree is searched: the top file's tree searches TopDir, CurrentDir, LibraryDir; the
// current file's tree CurrentDir, LibraryDir; a library object's tree LibraryDir only. A
// sub-object found in a folder is built in that folder's mode.
enum SearchMode : int {
  SearchTop = 1,
  SearchCurrent = 2,
  SearchLibrary = 3,
};

void SetDirectories(const BuildHost& host);

enum class FoundKind { Nothing, Source, Object };

struct FoundSubObject {
  FoundKind Kind;
  std::string Path;
  SearchMode Mode;  // the mode of the folder it was found in
};

// The sub-object name + ".brel2" or name + ".obj" in the first folder of mode's order that holds
// either; a source is preferred to an object file in the same folder.
FoundSubObject FindSubObject(const std::string& name, SearchMode mode);

// The path of the first folder of mode's order that holds name, or LibraryDir + name when none
// does.
std::string FindFile(const std::string& name, SearchMode mode);

}  // namespace builder
