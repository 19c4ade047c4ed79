// gorsalc sim --serve: the simulated chip on a pseudo-terminal, as a chip on a serial port. It
// answers the boot protocol's check command, boots the image a download sends and runs it in
// real time, with the serial line's transmit pin sent to the terminal and its receive pin
// driven by what the terminal sends.
#pragma once

#include "cli/sim_command.h"

namespace cli {

// Prints the terminal's path on the first line of standard output, then serves until SIGINT or
// SIGTERM: exit status 0, or 1 when no pseudo-terminal can be opened.
int ServeSim(const SimOptions& options);

}  // namespace cli
