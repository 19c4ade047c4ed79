/*
 * Reads three status longs from the simulated chip's hub memory and turns them into an error text.
 * ReadProgramEnd takes the snapshot; ProgramEndError sorts it into no error, an abort with its
 * value, or a stop, which StopError words from a table.
 */
#include "loader/program_end.h"

#include <cstdio>

#include "simulator/chip.h"

namespace loader {

namespace {

struct StopReason {
  uint32_t Status;
  const char* Reason;
};

constexpr StopReason StopReasons[] = {
    {ProgramStackOverflow, "stack overflow"},
    {ProgramNoMethod, "call through a method pointer to no method"},
    {ProgramKeptRegister, "write to a cog register the interpreter keeps"},
    {ProgramUndefinedCode, "undefined bytecode"},
};

std::string StopError(const ProgramEnd& end) {
  char text[128];
  for (const StopReason& stop : StopReasons) {
    if (stop.Status == end.Status) {
      std::snprintf(text, sizeof text, "the program stopped: %s at $%05X", stop.Reason,
                    end.Address);
      return text;
    }
  }
  // Reached for a status that the table lacks, such as 7, so the raw number is shown.
  std::snprintf(text, sizeof text,
                "the program stopped: the status long at $%05X holds %u, which names no ending",
                StatusAddress, end.Status);
  return text;
}

}  // namespace

ProgramEnd ReadProgramEnd(const simulator::Chip& chip) {
  return {chip.HubLong(StatusAddress), chip.HubLong(StatusValueAddress),
          chip.HubLong(StatusBytecodeAddress)};
}

std::string ProgramEndError(const ProgramEnd& end) {
  if (end.Status == ProgramRunning || end.Status == ProgramReturned) return "";
  if (end.Status != ProgramAborted) return StopError(end);
  char text[64];
  // The value appears both signed and in hexadecimal: 0xFFFFFFFF reads as -1 ($FFFFFFFF).
  std::snprintf(text, sizeof text, "the program aborted with %d ($%08X)",
                static_cast<int32_t>(end.Value), end.Value);
  return text;
}

}  // namespace loader
