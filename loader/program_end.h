// How a Brel2 program ended, as the interpreter leaves it in the status block below its image
// when it stops its cog: the status, the value of a return or an abort, and the address of the
// bytecode at which it stopped.
#pragma once

#include <cstdint>
#include <string>

namespace simulator {
class Chip;
}

namespace loader {

constexpr uint32_t StatusAddress = 0x0E70;
constexpr uint32_t StatusValueAddress = 0x0E74;
constexpr uint32_t StatusBytecodeAddress = 0x0E78;

enum ProgramStatus : uint32_t {
  ProgramRunning = 0,
  ProgramReturned = 1,  // the top object's first method returned
  ProgramAborted = 2,   // an ABORT that no trap caught
  ProgramStackOverflow = 3,
  ProgramNoMethod = 4,       // a call through a method pointer that names no method
  ProgramKeptRegister = 5,   // a write to a cog register the interpreter keeps
  ProgramUndefinedCode = 6,  // an undefined bytecode
};

struct ProgramEnd {
  uint32_t Status;
  uint32_t Value;    // the top method's result, or the abort value
  uint32_t Address;  // the bytecode at which the interpreter stopped
};

// The status block of the Brel2 program that the simulated chip runs.
ProgramEnd ReadProgramEnd(const simulator::Chip& chip);

// What stopped a program that ended on an error; empty for one that runs or returned.
std::string ProgramEndError(const ProgramEnd& end);

}  // namespace loader
