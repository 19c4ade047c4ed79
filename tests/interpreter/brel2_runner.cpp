/*
 * Compiles Brel2 sources from a temporary folder, boots the result on a simulated chip and gathers
 * what the run leaves behind. RunBrel2 drives it: CompileBrel2 writes the files and builds through
 * FolderBuildHost, then the image is composed, run with its pin holds and read back into a
 * Brel2Run. The build works through the compiler's global interface and text buffers, and the
 * image through the global loader::RamImage, so each result is copied out or booted before the
 * next build.
 */
#include "tests/interpreter/brel2_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "builder/build_driver.h"
#include "cli/diagnostic.h"
#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"
#include "files/source_text.h"
#include "loader/application_image.h"
#include "loader/program_end.h"
#include "loader/ram_image.h"

namespace brel2_test {

namespace {

namespace fs = std::filesystem;

// Indexed by the status value in Summary, so the order must follow Brel2Status: 1 gives "the first
// method returned".
constexpr const char* StatusNames[] = {
    "still running",
    "the first method returned",
    "an ABORT no trap caught",
    "stack overflow",
    "a method pointer that names no method",
    "a write to a register the interpreter keeps",
    "an undefined bytecode",
};

// Builds from a folder of the test's own, with the library folder beside gorsalc; a compile
// error is kept with the text of the file that holds it.
class FolderBuildHost : public builder::BuildHost {
 public:
  explicit FolderBuildHost(const std::string& top) : top_(top) {}

  std::string FileName() const override { return top_; }
  std::string TopFileName() const override { return ""; }
  std::string ProgramPath() const override { return LIBRARY_DIR "/gorsalc"; }

  files::FileResult LoadCompilerFile(const std::string& path) override {
    files::FileResult read = files::ReadWholeFile(path, text_);
    if (!read.Ok) return read;
    files::CleanLoadedText(text_);
    // The NUL goes in before the pointer is handed over, because push_back may move the buffer.
    text_.push_back(0);
    loaded_ = path;
    compiler::SetSource(text_.data());
    return read;
  }

  void ShowCompileError(const std::string& message, uint32_t start, uint32_t finish) override {
    // Drops the trailing NUL, so a file must have been loaded before an error is shown.
    const std::vector<uint8_t> text(text_.begin(), text_.end() - 1);
    result_.Error = cli::FormatDiagnostic(loaded_, text, start, finish, message);
    result_.ErrorFile = fs::path(loaded_).filename().string();
    const auto end = text.begin() + std::min<size_t>(start, text.size());
    result_.ErrorLine = 1 + static_cast<uint32_t>(std::count(text.begin(), end, '\r'));
  }

  void ShowFileError(const std::string& message) override { result_.Error = message; }

  Compiled Result() const { return result_; }

 private:
  std::string top_;
  std::string loaded_;
  std::vector<uint8_t> text_;  // the text loaded last, with a NUL after it
  Compiled result_;
};

// A folder for one build, removed with it.
class ProgramFolder {
 public:
  ProgramFolder() {
    static int count = 0;
    // The process id keeps parallel test processes apart, the counter the builds within one
    // process.
    path_ = fs::temp_directory_path() /
            ("gorsal_brel2_" + std::to_string(::getpid()) + "_" + std::to_string(count++));
    fs::create_directories(path_);
  }
  ~ProgramFolder() { fs::remove_all(path_); }

  std::string Write(const SourceFile& file) const {
    const fs::path path = path_ / file.Name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : file.Lines) out << line << '\n';
    return path.string();
  }

 private:
  fs::path path_;
};

void SetTextBuffers() {
  // Static because the compiler is given bare pointers: the storage has to outlast this call, and
  // later builds use it again.
  static std::vector<uint8_t> list(compiler::TextBufferSize), doc(compiler::TextBufferSize);
  compiler::SetTextBuffers(list.data(), compiler::TextBufferSize, doc.data(),
                           compiler::TextBufferSize);
}

// Records every change of the pins.
class PinRecorder : public simulator::PinObserver {
 public:
  explicit PinRecorder(std::vector<PinState>& states) : states_(states) {
    // A first state at clock 0 gives EdgesOf a starting point even when no pin changes.
    states_.push_back({0, 0, 0});
  }
  void PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) override {
    states_.push_back({clock, levels, driven});
  }

 private:
  std::vector<PinState>& states_;
};

// Runs to the options' clock limit, holding the pins on the way.
simulator::RunEnd RunWithHolds(simulator::Chip& chip, const RunOptions& options) {
  // Runs in legs, so the holds must be in clock order. With holds at 4,000 and 6,000 and a limit
  // of 10,000, the chip runs to 4,000, then 6,000, then 10,000.
  for (const PinHold& hold : options.Holds) {
    const simulator::RunEnd end = chip.Run(std::min(hold.Clock, options.Clocks));
    // A stop or a fault ends the run with the later holds unused, and a hold at or past the limit
    // is not applied.
    if (end != simulator::RunEnd::Limit || chip.Clock() >= options.Clocks) return end;
    chip.HoldPin(hold.Pin, hold.High, chip.Clock());
  }
  return chip.Run(options.Clocks);
}

}  // namespace

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", value);
  return text;
}

std::vector<SourceFile> OneFile(const std::vector<std::string>& lines) {
  return {{"top.brel2", lines}};
}

Compiled CompileBrel2(const std::vector<SourceFile>& files) {
  // Lives until the function returns, so the sources stay on disk for the whole build.
  ProgramFolder folder;
  std::string top;
  for (const SourceFile& file : files) {
    const std::string path = folder.Write(file);
    // The first file is the top one; the others only have to lie beside it.
    if (top.empty()) top = path;
  }
  SetTextBuffers();
  FolderBuildHost host(top);
  if (!builder::Compile(host, builder::SearchCurrent, 0)) return host.Result();
  const compiler::CompilerInterface& ci = compiler::Interface;
  Compiled compiled;
  compiled.Ok = true;
  compiled.Obj.assign(ci.Obj, ci.Obj + ci.ObjLength);
  return compiled;
}

bool Brel2Run::Returned() const {
  // Qualified because the method Returned hides the enumerator of the same name here.
  return Build.Ok && !Fault && Status == brel2_test::Returned;
}

std::string Brel2Run::Summary() const {
  if (!Build.Ok) return "compile error: " + Build.Error;
  if (Fault) return simulator::FaultText(*Fault);
  // The status is read from the chip's memory and can hold any number, so one past the table
  // becomes "unknown".
  const std::string name = Status < std::size(StatusNames) ? StatusNames[Status] : "unknown";
  std::string text = "status " + std::to_string(Status) + " (" + name + ")";
  if (Status == brel2_test::Returned || Status == Aborted) text += ", value " + Hex(Value);
  if (Status > Aborted) text += ", at bytecode " + Hex(StopAddress);
  return text + ", after " + std::to_string(Clocks) + " clocks";
}

std::vector<PinEdge> Brel2Run::EdgesOf(uint32_t pin) const {
  std::vector<PinEdge> edges;
  for (const PinState& state : Pins) {
    // pin must be below 64, the width of the masks. For pin 27, Levels of $08000000 shifted right
    // by 27 leaves 1, so High is true.
    const PinEdge edge{state.Clock, (state.Levels >> pin & 1) != 0, (state.Driven >> pin & 1) != 0};
    // A state is recorded when any pin changes; those that leave this pin as it was are skipped.
    if (!edges.empty() && edges.back().High == edge.High && edges.back().Driven == edge.Driven) {
      continue;
    }
    edges.push_back(edge);
  }
  return edges;
}

std::string InterpreterPath() {
  if (const char* path = std::getenv("GORSAL_INTERPRETER_IMAGE")) return path;
  return std::string(LIBRARY_DIR "/") + loader::InterpreterFileName;
}

Brel2Run RunBrel2(const std::vector<uint8_t>& interpreter, const std::vector<SourceFile>& files,
                  const RunOptions& options) {
  Brel2Run run;
  run.Build = CompileBrel2(files);
  // Without a build nothing runs: Pins and Vars stay empty and Status stays Running.
  if (!run.Build.Ok) return run;
  const uint32_t length = loader::ComposeRAMBrel(run.Build.Obj.data(), interpreter.data());
  simulator::Chip chip(*simulator::FindChipVersion('F'));
  PinRecorder recorder(run.Pins);
  // Set before Boot, so changes from the first clock on are recorded.
  chip.SetPinObserver(&recorder);
  chip.Boot(loader::RamImage, length);
  run.End = RunWithHolds(chip, options);
  // The recorder is destroyed before the chip, being declared after it, so the chip must not keep
  // its address.
  chip.SetPinObserver(nullptr);
  run.Fault = chip.LastFault();
  run.Clocks = chip.Clock();
  // Read after a fault too, which is why Returned and Summary look at Fault before Status.
  const loader::ProgramEnd end = loader::ReadProgramEnd(chip);
  run.Status = end.Status;
  run.Value = end.Value;
  run.StopAddress = end.Address;
  // The top object's variables follow its body, where the composed image ends.
  for (uint32_t i = 0; i < options.VarLongs; ++i) run.Vars.push_back(chip.HubLong(length + 4 * i));
  return run;
}

void Brel2Test::SetUp() {
  const std::string path = InterpreterPath();
  if (!files::FileExists(path)) {
    GTEST_SKIP() << "The Brel2 interpreter image " << path
                 << " is missing: these tests run Brel2 programs through it.";
  }
  const files::FileResult read = files::ReadWholeFile(path, interpreter_);
  ASSERT_TRUE(read.Ok) << read.Error;
  // RunBrel2 passes the image on as a bare pointer without a length, so its size has to be checked
  // here.
  ASSERT_EQ(interpreter_.size(), loader::InterpreterSize)
      << "The Brel2 interpreter image " << path << " must hold 5,024 bytes.";
}

}  // namespace brel2_test
