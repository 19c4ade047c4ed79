// gorsalc monitor: a COM port's traffic on the terminal, standard input to the port and the port
// to standard output, as the program in the chip sends and reads it.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

constexpr uint32_t MonitorBaudDefault = 115200;
constexpr uint32_t MonitorBaudMax = 40'000'000;  // half the chip's clock

struct MonitorOptions {
  int Port = 1;
  uint32_t Baud = MonitorBaudDefault;
};

// The baud rate written in text, decimal from 1 to MonitorBaudMax; 0 for anything else.
uint32_t BaudRate(const std::string& text);

// Relays until Ctrl+] (standard input a terminal, which is in raw mode meanwhile), the end of
// standard input (once what was read has been sent and the port watched a little longer for the
// reply), or SIGINT, SIGTERM or SIGHUP (the terminal restored, the signal then ends gorsalc).
// Exit status: 0 ended, 1 standard input or output failed, 3 the port could not be opened, took
// nothing or went away ("gorsalc: COMn disconnected").
int RunMonitor(const MonitorOptions& options);

}  // namespace cli
