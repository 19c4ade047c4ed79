#include "cli/build_command.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "builder/build_driver.h"
#include "builder/build_sources.h"
#include "cli/diagnostic.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "files/source_text.h"
#include "windows/info_texts.h"

namespace cli {

namespace {

using compiler::Interface;

// The listing and documentation buffers, as large as the editor's.
std::vector<uint8_t>& ListBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}
std::vector<uint8_t>& DocBuffer() {
  static std::vector<uint8_t> buffer(compiler::TextBufferSize);
  return buffer;
}

// The build's host on the command line: sources are loaded into a text buffer as large as the
// editor's, there is never anything to save first, and errors go to standard error.
class CliBuildHost : public builder::BuildHost {
 public:
  explicit CliBuildHost(const BuildOptions& options)
      : shown_(options.File), top_(options.Top), text_(compiler::TextBufferSize) {}

  std::string FileName() const override { return shown_; }
  std::string TopFileName() const override { return top_; }

  files::FileResult LoadCompilerFile(const std::string& path) override;
  files::FileResult SaveFile(const std::string& path, const uint8_t* bytes,
                             uint32_t count) override;
  void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) override;
  void ShowFileError(const std::string& message) override;

 private:
  std::string shown_;  // the file loaded last
  std::string top_;
  std::vector<uint8_t> text_;
  size_t textLength_ = 0;
};

files::FileResult CliBuildHost::LoadCompilerFile(const std::string& path) {
  std::vector<uint8_t> loaded;
  files::FileResult read = files::ReadWholeFile(path, loaded);
  if (!read.Ok) return {false, "cannot read " + read.Error};
  files::CleanLoadedText(loaded);
  // The text and the NUL after it must fit.
  if (loaded.size() >= text_.size()) return {false, path + TooLargeToCompile};
  std::copy(loaded.begin(), loaded.end(), text_.begin());
  text_[loaded.size()] = 0;
  textLength_ = loaded.size();
  shown_ = path;
  compiler::SetSource(text_.data());
  return read;
}

files::FileResult CliBuildHost::SaveFile(const std::string& path, const uint8_t* bytes,
                                         uint32_t count) {
  files::FileResult written = BuildHost::SaveFile(path, bytes, count);
  if (!written.Ok) written.Error = "cannot write " + written.Error;
  return written;
}

void CliBuildHost::ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) {
  std::vector<uint8_t> text(text_.begin(), text_.begin() + textLength_);
  std::fputs(FormatDiagnostic(shown_, text, start, finish, message).c_str(), stderr);
}

void CliBuildHost::ShowFileError(const std::string& message) {
  std::fprintf(stderr, "gorsalc: %s\n", message.c_str());
}

// Writes a compiler text (CR line ends) with LF line ends to path, or to standard output for "-".
bool WriteText(const std::string& path, const uint8_t* data, uint32_t length) {
  std::vector<uint8_t> text(data, data + length);
  for (uint8_t& c : text) {
    if (c == '\r') c = '\n';
  }
  if (path == "-") return WriteStandardOutput(text.data(), text.size());
  files::FileResult written = builder::WriteOutput(path, text.data(), text.size());
  if (!written.Ok) std::fprintf(stderr, "gorsalc: cannot write %s\n", written.Error.c_str());
  return written.Ok;
}

bool WriteOutputs(const BuildOptions& options) {
  if (!options.Listing.empty() &&
      !WriteText(options.Listing, Interface.ListBuffer, Interface.ListLength)) {
    return false;
  }
  return options.Doc.empty() || WriteText(options.Doc, Interface.DocBuffer, Interface.DocLength);
}

// The object info window's rows, a line each, with the values as the window shows them but
// without their padding, and "," between groups of digits whatever the locale.
bool PrintInfo() {
  const windows::RamSizes sizes =
      windows::ReadRamSizes(Interface.Obj, Interface.ObjLength, Interface.KasmMode != 0);
  const auto values = windows::InfoValues(sizes, Interface.ClkMode, Interface.ClkFreq, ",");
  std::string text;
  for (size_t row = 0; row < values.size(); ++row) {
    const std::string& value = values[row];
    text += std::string(windows::InfoRowNames[row]) + " " +
            value.substr(value.find_first_not_of(' ')) + "\n";
  }
  return WriteStandardOutput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

void SetOutputBuffers() {
  compiler::SetTextBuffers(ListBuffer().data(), compiler::TextBufferSize, DocBuffer().data(),
                           compiler::TextBufferSize);
}

int RunBuild(const BuildOptions& options) {
  SetOutputBuffers();
  CliBuildHost host(options);
  builder::SearchMode which = options.Top.empty() ? builder::SearchCurrent : builder::SearchTop;
  if (!builder::Compile(host, which, options.Kasm ? 1 : 0)) return ExitFailure;
  if (!WriteOutputs(options)) return ExitFailure;
  return !options.Info || PrintInfo() ? ExitSuccess : ExitFailure;
}

}  // namespace cli
