// The serial link to the chip: one COM port at 2,000,000 baud 8N1, staged writes, non-blocking
// reads with a 250 ms receive limit, the DTR reset, and one error path that names the port.
// Nothing the device does can hold the link: the port is opened, read and written without
// blocking, and every wait is bounded by one of the limits below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/scoped_assignment.h"

namespace loader {

constexpr int32_t ComPortMin = 1;
constexpr int32_t ComPortMax = 9;
constexpr uint32_t StagingSize = 2048;
constexpr uint32_t ReceiveLimitMs = 250;
// How long a write may make no progress before it counts as stalled, and how long the line is
// watched after the last byte of a download.
constexpr uint32_t TransmitLimitMs = 250;

struct LinkState {
  int32_t ComPort = 1;  // n of the port COMn
  bool PortOpen = false;
  bool ReportErrors = true;  // cleared while ports are probed: errors then abort silently
  int ComHandle = -1;
  uint8_t TxBuffer[StagingSize]{};
  uint32_t TxCount = 0;
  uint8_t RxBuffer[StagingSize]{};
  uint32_t RxPos = 0;
  uint32_t RxCount = 0;
  std::string OpenFailureLine;  // see OpenFailureDetail
};
extern LinkState Link;

// Thrown by HardwareError once the error is shown (or not, while probing): the running command
// ends silently. Command handlers and the probe catch it.
struct HardwareAbort {};

// What the link needs from the window: the error box and the progress window.
class LoaderHost {
 public:
  virtual ~LoaderHost() = default;
  virtual void ShowError(const std::string& message) = 0;
  virtual void ShowInformation(const std::string& message) = 0;
  virtual void ShowProgress(const std::string& caption) = 0;
  virtual void SetProgressStatus(const std::string& status) = 0;
  virtual void HideProgress() = 0;
};
// Makes host the loader's window while the scope lasts; without one errors are not shown.
class LoaderHostScope : files::ScopedAssignment<LoaderHost*> {
 public:
  explicit LoaderHostScope(LoaderHost& host);
};
LoaderHost* CurrentLoaderHost();

// The port's modem lines and driver queues; replaced in tests to record the reset sequence.
class LineControl {
 public:
  virtual ~LineControl() = default;
  // Raises or drops DTR; false when the device has no modem lines (a pseudo-terminal).
  virtual bool SetDtr(int fd, bool on);
  // Discards the driver's receive and transmit queues.
  virtual void Purge(int fd);
};
// Makes control the port's line control while the scope lasts; outside one the real ioctl and
// tcflush calls are made.
class LineControlScope : files::ScopedAssignment<LineControl*> {
 public:
  explicit LineControlScope(LineControl& control);
};

// "COM" + ComPort.
std::string PortName();
// "COM" + port.
std::string PortName(int32_t port);
// The device behind COMn: the variable GORSAL_COMn when set, else the n-th of /dev/ttyUSB*
// then /dev/ttyACM* sorted by number; empty when there is none.
std::string DevicePath(int32_t port);
// The USB serial devices in directory: ttyUSB<n> then ttyACM<n>, each sorted by n.
std::vector<std::string> UsbSerialDevices(const std::string& directory);

// Opens COMn's device for reading and writing, non-blocking, exclusive and not as the
// controlling terminal: the descriptor, or -1 with why in failure, as OpenFailureDetail words
// it (empty when the port has no device).
int OpenPortDevice(int32_t port, std::string& failure);
// Drops DTR and RTS, which the driver raises on open: only ResetChip drives DTR.
void DropModemLines(int fd);
// Gives up the exclusive use of a descriptor OpenPortDevice opened, discards what the driver has
// yet to send and closes it.
void ClosePortDevice(int fd);

// On failure "Unable to open COMn.", followed on its own line by OpenFailureDetail() when the
// port has a device.
void OpenPort();
// Why the last OpenPort failed, as "COMn (DEVICE): REASON", with " - add your user to the group
// G" when the user may not use the device; empty when it succeeded or the port has no device.
std::string OpenFailureDetail();
void ClosePort();
void SendByte(uint8_t byte);
void SendString(const char* text);
void FlushTx();
// Waits TransmitLimitMs for the driver to send every byte written and watches the line meanwhile:
// "Hardware lost on" when it hangs up or its device goes, "Transmit stall on" when bytes remain.
void AwaitSent();
void ReadPort();
uint8_t ReceiveByte();
void ResetChip();
void Delay(uint32_t ms);
// Milliseconds of the monotonic clock.
uint32_t TickCount();

// Shows message + " " + PortName() + "." and then each of details on a line of its own. The lines
// are broken with LF, which the error box and the terminal both show as a line break.
[[noreturn]] void HardwareError(const std::string& message,
                                const std::vector<std::string>& details = {});
[[noreturn]] void HardwareLost();

}  // namespace loader
