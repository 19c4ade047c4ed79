#include "cli/build_command.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/diagnostic.h"
#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "files/source_text.h"

namespace cli {

namespace {

using compiler::Interface;

constexpr int ExitSuccess = 0;
constexpr int ExitBuildError = 1;

// The text buffer the source is compiled from, and the listing and documentation buffers, as
// large as the editor's.
std::vector<uint8_t>& SourceBuffer() {
  static std::vector<uint8_t> buffer;
  return buffer;
}
std::vector<uint8_t>& ListBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}
std::vector<uint8_t>& DocBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "gorsalc: %s\n", message.c_str());
  return ExitBuildError;
}

bool LoadSource(const std::string& path, std::string& error) {
  std::vector<uint8_t>& text = SourceBuffer();
  files::FileResult read = files::ReadWholeFile(path, text);
  if (!read.Ok) {
    error = "cannot read " + read.Error;
    return false;
  }
  files::CleanLoadedText(text);
  if (text.size() >= compiler::TextBufferSize) {
    error = path + ": file is too large for the text buffer (10,000,000 bytes)";
    return false;
  }
  return true;
}

void PrepareInterface(const BuildOptions& options) {
  std::vector<uint8_t>& text = SourceBuffer();
  text.push_back(0);
  Interface.Source = text.data();
  Interface.KasmMode = options.Kasm ? 1 : 0;
  Interface.ListBuffer = ListBuffer().data();
  Interface.ListLimit = compiler::TextBufferSize;
  Interface.DocBuffer = DocBuffer().data();
  Interface.DocLimit = compiler::TextBufferSize;
  std::string name = files::FileNamePart(options.File);
  std::strncpy(Interface.SourceFileName, name.c_str(), compiler::FileNameSize - 1);
}

int ReportError(const std::string& path, uint32_t start, uint32_t finish,
                const std::string& message) {
  std::vector<uint8_t> text(SourceBuffer().begin(), SourceBuffer().end() - 1);
  std::fputs(FormatDiagnostic(path, text, start, finish, message).c_str(), stderr);
  return ExitBuildError;
}

int ReportCompileError(const std::string& path) {
  return ReportError(path, Interface.ErrorStart, Interface.ErrorFinish, Interface.ErrorMessage);
}

// Loads the data files the source names with FILE, from the source's folder, back to back into
// DatFileData. Returns the error message, or an empty one.
std::string LoadDatFiles(const std::string& sourcePath) {
  std::string folder = files::DirectoryPart(sourcePath);
  uint32_t total = 0;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; i < Interface.DatFileCount; i++) {
    std::string path = folder + Interface.DatFileNames[i];
    if (!files::ReadWholeFile(path, data).Ok) return "Failure reading file " + path;
    if (data.size() > compiler::ObjLimit - total) return "DAT files exceed 64k";
    std::memcpy(Interface.DatFileData + total, data.data(), data.size());
    Interface.DatFileOffset[i] = total;
    Interface.DatFileLength[i] = static_cast<uint32_t>(data.size());
    total += static_cast<uint32_t>(data.size());
  }
  return {};
}

// Writes a compiler text (CR line ends) with LF line ends to path, or to standard output for "-".
bool WriteText(const std::string& path, const uint8_t* data, uint32_t length, std::string& error) {
  std::vector<uint8_t> text(data, data + length);
  for (uint8_t& c : text) {
    if (c == '\r') c = '\n';
  }
  if (path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
  }
  files::FileResult written = files::WriteWholeFile(path, text.data(), text.size());
  if (!written.Ok) error = "cannot write " + written.Error;
  return written.Ok;
}

bool WriteResults(const BuildOptions& options, std::string& error) {
  std::string objPath = files::ChangeFileExt(options.File, "obj");
  std::string docPath = files::ChangeFileExt(options.File, "TXT");
  files::FileResult obj = files::WriteWholeFile(objPath, Interface.Obj, Interface.ObjLength);
  files::FileResult doc =
      obj.Ok ? files::WriteWholeFile(docPath, Interface.DocBuffer, Interface.DocLength) : obj;
  if (!doc.Ok) {
    error = "cannot write " + doc.Error;
    return false;
  }
  if (!options.Listing.empty() &&
      !WriteText(options.Listing, Interface.ListBuffer, Interface.ListLength, error)) {
    return false;
  }
  return options.Doc.empty() ||
         WriteText(options.Doc, Interface.DocBuffer, Interface.DocLength, error);
}

}  // namespace

int RunBuild(const BuildOptions& options) {
  std::string error;
  if (!LoadSource(options.File, error)) return Fail(error);
  PrepareInterface(options);
  compiler::Compile1();
  if (Interface.ErrorFlag != 0) return ReportCompileError(options.File);
  std::string loadError = LoadDatFiles(options.File);
  if (!loadError.empty()) return ReportError(options.File, 0, 0, loadError);
  compiler::Compile2();
  if (Interface.ErrorFlag != 0) return ReportCompileError(options.File);
  if (!WriteResults(options, error)) return Fail(error);
  return ExitSuccess;
}

}  // namespace cli
