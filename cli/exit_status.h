// The exit statuses of gorsalc.
#pragma once

namespace cli {

constexpr int ExitSuccess = 0;
// A compile or build error, a file that could not be read or written, standard output too.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// A hardware or port error.
constexpr int ExitHardwareError = 3;
// The simulated chip faulted, or the Brel2 program it ran stopped on an error.
constexpr int ExitFault = 4;

}  // namespace cli
