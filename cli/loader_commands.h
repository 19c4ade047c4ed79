// gorsalc ports and gorsalc hardware: the COM ports and the hardware search without a window.
#pragma once

namespace cli {

// Lists COM1..COM9 with the device behind each. Exit status 0.
int RunPorts();
// Searches the chip starting at port and prints what it found. Exit status 0, or 3 for a
// hardware or port error (its message as the IDE shows it).
int RunHardware(int port);

}  // namespace cli
