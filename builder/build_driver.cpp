#include "builder/build_driver.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "builder/build_sources.h"
#include "builder/file_loading.h"
#include "compiler/core/compiler_interface.h"
#include "compiler/pass_driver.h"

namespace builder {

BuildState Build;

namespace {

using compiler::Interface;

constexpr const char* ProgressCaption = "Compiler";
constexpr const char* SuccessStatus = "Compilation Successful";
constexpr const char* NestingMessage =
    "Object nesting exceeds 16 levels - illegal circular reference may exist";
constexpr int NestingLimit = 16;
constexpr size_t SubObjectNameLimit = 32;
constexpr uint32_t RuntimeMemoryLimit = 0x8000;  // bytes of RAM a program may use
constexpr uint32_t ReservedRamBytes = 16;        // the first bytes of RAM, not the program's
constexpr uint32_t HeaderSizeUnit = 16;          // the object header counts 16-byte units
constexpr uint32_t LongBytes = 4;

// Unwinds a failed build to Compile once the host has shown why it failed.
struct BuildAbort {};

// A sub-object as the parent's OBJ blocks name it.
struct SubObject {
  std::string Name;           // cut to its first 32 characters
  compiler::SourceSpan Span;  // of its first mention in the parent
};

[[noreturn]] void CompileError(BuildHost& host, const std::string& message) {
  host.EndBuild();
  host.ShowCompileError(message, Interface.ErrorStart, Interface.ErrorFinish);
  throw BuildAbort{};
}

[[noreturn]] void FileError(BuildHost& host, const std::string& message) {
  host.EndBuild();
  host.ShowFileError(message);
  throw BuildAbort{};
}

void LoadCompilerFile(BuildHost& host, const std::string& file) {
  files::FileResult loaded = host.LoadCompilerFile(file);
  if (!loaded.Ok) FileError(host, loaded.Error);
  RememberSource(file);
}

void SaveFile(BuildHost& host, const std::string& path, const uint8_t* bytes, uint32_t count) {
  files::FileResult saved = host.SaveFile(path, bytes, count);
  if (!saved.Ok) FileError(host, saved.Error);
}

void RunCompiler(BuildHost& host, void (*entryPoint)()) {
  entryPoint();
  if (Interface.ErrorFlag != 0) CompileError(host, Interface.ErrorMessage);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The sub-objects the Compile1 just run found, copied because the sub-builds overwrite the
// interface block.
std::vector<SubObject> CopySubObjects() {
  std::vector<SubObject> subObjects;
  for (uint32_t i = 0; i < Interface.ObjFileCount; i++) {
    std::string name = std::string(Interface.ObjFileNames[i]).substr(0, SubObjectNameLimit);
    subObjects.push_back({name, {Interface.ObjFileNameStart[i], Interface.ObjFileNameFinish[i]}});
  }
  return subObjects;
}

int CompileRecursively(BuildHost& host, const std::string& file, SearchMode mode);

// A source compiled before in this build is taken from the object file that compile wrote, as
// compiling it again would write the same files. It is compiled again only where its tree would
// now nest too deep, so that the build stops with the nesting error where it arises. Returns the
// levels of nesting its tree takes.
int CompileOnce(BuildHost& host, const std::string& file, SearchMode mode) {
  auto compiled = Build.CompiledTrees.find({file, mode});
  if (compiled != Build.CompiledTrees.end() &&
      Build.NestingDepth + compiled->second <= NestingLimit) {
    return compiled->second;
  }
  return CompileRecursively(host, file, mode);
}

// Compiles the sub-object's source, or accepts its object file; a missing one is shown at its
// name in the parent. Returns the levels of nesting the sub-object's tree takes, 0 for an object
// file.
int BuildSubObject(BuildHost& host, const std::string& parent, const SubObject& subObject,
                   SearchMode mode) {
  FoundSubObject found = FindSubObject(subObject.Name, mode);
  if (found.Kind == FoundKind::Source) return CompileOnce(host, found.Path, found.Mode);
  if (found.Kind == FoundKind::Object) return 0;
  LoadCompilerFile(host, parent);
  compiler::SetSpan(subObject.Span);
  CompileError(host, "Cannot find .brel2 or .obj file for " + subObject.Name);
}

std::vector<std::string> ObjFilePaths(const std::vector<SubObject>& subObjects, SearchMode mode) {
  std::vector<std::string> paths;
  for (const SubObject& subObject : subObjects) {
    paths.push_back(FindFile(subObject.Name + ".obj", mode));
  }
  return paths;
}

std::vector<std::string> DatFilePaths(SearchMode mode) {
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < Interface.DatFileCount; i++) {
    paths.push_back(FindFile(Interface.DatFileNames[i], mode));
  }
  return paths;
}

void LoadFileArea(BuildHost& host, const FileArea& area, const std::vector<std::string>& paths) {
  std::string error = LoadFiles(area, paths);
  if (!error.empty()) CompileError(host, error);
}

void SetSourceFileName(const std::string& file) {
  std::string name = files::FileNamePart(file);
  std::strncpy(Interface.SourceFileName, name.c_str(), compiler::FileNameSize - 1);
  Interface.SourceFileName[compiler::FileNameSize - 1] = 0;
}

// The RAM a Brel2 program needs: its variable space and code (the two 16-bit words of the object
// header, in 16-byte units) behind the reserved first bytes of RAM.
void CheckRuntimeMemory(BuildHost& host) {
  if (Interface.KasmMode != 0) return;
  const uint8_t* header = Interface.Obj;
  uint32_t units = (header[0] | header[1] << 8) + (header[2] | header[3] << 8);
  uint32_t bytes = units * HeaderSizeUnit + ReservedRamBytes;
  if (bytes <= RuntimeMemoryLimit) return;
  uint32_t excessLongs = (bytes - RuntimeMemoryLimit) / LongBytes;
  CompileError(host,
               "Object exceeds runtime memory limit by " + std::to_string(excessLongs) + " longs");
}

int CompileRecursively(BuildHost& host, const std::string& file, SearchMode mode) {
  host.SetProgressStatus(UpperCase(files::FileNamePart(file)));
  if (++Build.NestingDepth > NestingLimit) CompileError(host, NestingMessage);
  LoadCompilerFile(host, file);
  RunCompiler(host, compiler::Compile1);
  std::vector<SubObject> subObjects = CopySubObjects();
  int levels = 1;
  for (const SubObject& subObject : subObjects) {
    levels = std::max(levels, 1 + BuildSubObject(host, file, subObject, mode));
  }
  // The sub-builds replaced the interface block's contents.
  LoadCompilerFile(host, file);
  RunCompiler(host, compiler::Compile1);
  LoadFileArea(host, ObjFileArea(), ObjFilePaths(subObjects, mode));
  LoadFileArea(host, DatFileArea(), DatFilePaths(mode));
  SetSourceFileName(file);
  RunCompiler(host, compiler::Compile2);
  CheckRuntimeMemory(host);
  SaveFile(host, files::ChangeFileExt(file, "TXT"), Interface.DocBuffer, Interface.DocLength);
  SaveFile(host, files::ChangeFileExt(file, "obj"), Interface.Obj, Interface.ObjLength);
  Build.NestingDepth--;
  Build.CompiledTrees[{file, mode}] = levels;
  return levels;
}

}  // namespace

bool Compile(BuildHost& host, SearchMode which, uint8_t kasm) {
  host.BeginBuild(ProgressCaption);
  if (!host.SaveBeforeBuild()) {
    host.EndBuild();
    return false;
  }
  SetDirectories(host);
  Interface.KasmMode = kasm;
  Build = {.CompileFileName = which == SearchTop ? host.TopFileName() : host.FileName()};
  ForgetSources();
  try {
    CompileRecursively(host, Build.CompileFileName, which);
  } catch (const BuildAbort&) {
    return false;
  }
  host.EndBuild();
  host.BuildSucceeded(SuccessStatus);
  return true;
}

}  // namespace builder
