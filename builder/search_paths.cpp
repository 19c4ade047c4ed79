/*
 * Turns the host's file names into three folders and looks names up in them in a fixed order.
 * SetDirectories must run before a search, because both searches read the shared Folders.
 */
#include "builder/search_paths.h"

namespace builder {

FolderState Folders;

namespace {

constexpr const char* SourceExtension = ".brel2";
constexpr const char* ObjectExtension = ".obj";

struct SearchFolder {
  const std::string* Dir;
  SearchMode Mode;  // searched by the trees of this mode and of the modes before it
};

// Holds pointers to the strings in Folders, so a later SetDirectories takes effect here without
// rebuilding the table.
constexpr SearchFolder SearchOrder[] = {
    {&Folders.TopDir, SearchTop},
    {&Folders.CurrentDir, SearchCurrent},
    {&Folders.LibraryDir, SearchLibrary},
};

// A path's folder with its trailing "/"; a bare file name lies in the working folder.
std::string FolderOf(const std::string& path) {
  std::string folder = files::DirectoryPart(path);
  return folder.empty() ? "./" : folder;
}

}  // namespace

void SetDirectories(const BuildHost& host) {
  std::string top = host.TopFileName();
  Folders.TopDir = top.empty() ? NoTopDir : FolderOf(top);
  Folders.CurrentDir = FolderOf(host.FileName());
  Folders.LibraryDir = FolderOf(host.ProgramPath());
}

FoundSubObject FindSubObject(const std::string& name, SearchMode mode) {
  for (const SearchFolder& folder : SearchOrder) {
    // Modes rise along the table, so SearchCurrent (2) skips TopDir (1) and tries the folders of
    // modes 2 and 3.
    if (folder.Mode < mode) continue;
    std::string stem = *folder.Dir + name;
    if (files::FileExists(stem + SourceExtension)) {
      return {FoundKind::Source, stem + SourceExtension, folder.Mode};
    }
    if (files::FileExists(stem + ObjectExtension)) {
      return {FoundKind::Object, stem + ObjectExtension, folder.Mode};
    }
  }
  return {FoundKind::Nothing, {}, mode};
}

std::string FindFile(const std::string& name, SearchMode mode) {
  for (const SearchFolder& folder : SearchOrder) {
    if (folder.Mode >= mode && files::FileExists(*folder.Dir + name)) return *folder.Dir + name;
  }
  // Nothing was found, so this path need not exist; the caller learns that when it opens the file.
  return Folders.LibraryDir + name;
}

}  // namespace builder
