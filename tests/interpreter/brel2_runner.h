// Runs Brel2 programs as a downloaded image runs on the chip: the files are written to a folder
// of their own and built with the object-tree build (sub-objects beside the top file, then the
// library folder), the top object is composed behind the interpreter image, and a simulated chip
// of version F boots it. What the run leaves is read back: the interpreter's status block, the
// top object's variables, the pins and a fault of the chip.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loader/program_end.h"
#include "simulator/chip.h"

namespace brel2_test {

struct SourceFile {
  std::string Name;  // the file's name in the program's folder, such as "child.brel2"
  std::vector<std::string> Lines;
};

// A program of one file, top.brel2.
std::vector<SourceFile> OneFile(const std::vector<std::string>& lines);

// The build of the first file's tree.
struct Compiled {
  bool Ok = false;
  // "PATH:LINE:COL: error: MESSAGE." with the source line and a caret, or the file error.
  std::string Error;
  std::string ErrorFile;   // the name of the file that holds the error
  uint32_t ErrorLine = 0;  // 1-based; 0 for an error outside every source
  std::vector<uint8_t> Obj;
};

Compiled CompileBrel2(const std::vector<SourceFile>& files);

// What the interpreter writes to its status long when it stops.
enum Brel2Status : uint32_t {
  Running = loader::ProgramRunning,
  Returned = loader::ProgramReturned,  // the value is the first method's result
  Aborted = loader::ProgramAborted,    // the value is the abort value
  StackOverflow = loader::ProgramStackOverflow,
  NoSuchMethod = loader::ProgramNoMethod,
  KeptRegisterWritten = loader::ProgramKeptRegister,
  UndefinedBytecode = loader::ProgramUndefinedCode,
};

// From clock on, the outside holds pin at a level wherever the chip does not drive it.
struct PinHold {
  uint64_t Clock;
  uint32_t Pin;
  bool High;
};

struct RunOptions {
  uint64_t Clocks = 20'000'000;  // the run ends here at the latest
  uint32_t VarLongs = 0;         // the top object's variables read back
  std::vector<PinHold> Holds;    // in the order of their clocks
};

// The pins from Clock on: bit n of Driven set when pin n is driven, at bit n of Levels.
struct PinState {
  uint64_t Clock;
  uint64_t Levels;
  uint64_t Driven;
};

// A change of one pin: its level and whether it is driven, from Clock on.
struct PinEdge {
  uint64_t Clock;
  bool High;
  bool Driven;
};

struct Brel2Run {
  Compiled Build;
  simulator::RunEnd End = simulator::RunEnd::Limit;
  std::optional<simulator::Fault> Fault;
  uint64_t Clocks = 0;
  uint32_t Status = Running;
  uint32_t Value = 0;
  uint32_t StopAddress = 0;  // the bytecode address where it stopped (status 3 to 6)
  std::vector<uint32_t> Vars;
  std::vector<PinState> Pins;  // every change, the first at clock 0

  // The program compiled, ran without a fault and its first method returned.
  bool Returned() const;
  // How the run went, for failure messages: the compile error, the fault, or the status.
  std::string Summary() const;
  // The changes of pin, the first one its state at clock 0.
  std::vector<PinEdge> EdgesOf(uint32_t pin) const;
};

// "$XXXXXXXX": a long as failure messages show it.
std::string Hex(uint32_t value);

// $GORSAL_INTERPRETER_IMAGE when it is set, else Brel2_Interpreter.bin in the library folder.
std::string InterpreterPath();

// Builds files, composes the top object behind interpreter (its 5,024 bytes) and runs it.
Brel2Run RunBrel2(const std::vector<uint8_t>& interpreter, const std::vector<SourceFile>& files,
                  const RunOptions& options);

// Tests that run Brel2 programs: skipped while the interpreter image is missing.
class Brel2Test : public ::testing::Test {
 protected:
  void SetUp() override;

  Brel2Run Run(const std::vector<SourceFile>& files, const RunOptions& options) const {
    return RunBrel2(interpreter_, files, options);
  }

 private:
  std::vector<uint8_t> interpreter_;
};

}  // namespace brel2_test
