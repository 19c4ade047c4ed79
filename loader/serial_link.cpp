#include "loader/serial_link.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace loader {

LinkState Link;

bool LineControl::SetDtr(int fd, bool on) {
  int lines = TIOCM_DTR;
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0;
}

void LineControl::Purge(int fd) {
  tcflush(fd, TCIOFLUSH);
}

namespace {

LoaderHost* Host = nullptr;
LineControl SystemLineControl;
LineControl* Lines = &SystemLineControl;

constexpr const char* UsbSerialPrefixes[] = {"ttyUSB", "ttyACM"};
// The usual group of serial devices, named when the device's own group is root or unknown.
constexpr const char* SerialGroup = "dialout";
// Poll events that mean the line has hung up or the device has gone.
constexpr short LineGoneEvents = POLLHUP | POLLERR | POLLNVAL;

// Closes the port, shows text when errors are reported, and ends the running command.
[[noreturn]] void Abort(const std::string& text) {
  if (Link.PortOpen) ClosePort();
  if (Link.ReportErrors && Host != nullptr) {
    Host->HideProgress();
    Host->ShowError(text);
  }
  throw HardwareAbort{};
}

// The number after prefix in name, or -1 when name is not prefix followed by digits only.
long DeviceNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::strtol(digits.c_str(), nullptr, 10);
}

std::vector<std::string> DevicesWithPrefix(const std::string& directory,
                                           const std::string& prefix) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const long number = DeviceNumber(name, prefix);
    if (number >= 0) found.emplace_back(number, entry.path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(std::move(path));
  return paths;
}

// The group whose members may use device: the group owning it, unless that is root.
std::string DeviceGroup(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) == 0 && info.st_gid != 0) {
    if (const group* owner = getgrgid(info.st_gid); owner != nullptr) return owner->gr_name;
  }
  return SerialGroup;
}

std::string OpenFailureReason(const std::string& device, int error) {
  if (error == EACCES || error == EPERM) {
    return std::string(std::strerror(error)) + " - add your user to the group " +
           DeviceGroup(device);
  }
  // A file that is not a terminal cannot be a serial port; the system's text says "ioctl".
  if (error == ENOTTY) return "Not a serial device";
  return std::strerror(error);
}

// Waits at most ms for input and reads what has arrived; false when the line has hung up, its
// device has gone or the read failed. A line that polls readable but reads nothing has hung up.
bool ReadWithin(uint32_t ms) {
  Link.RxPos = 0;
  Link.RxCount = 0;
  pollfd watch{Link.ComHandle, POLLIN, 0};
  if (poll(&watch, 1, static_cast<int>(ms)) <= 0) return true;
  const ssize_t count = read(Link.ComHandle, Link.RxBuffer, StagingSize);
  if (count > 0) {
    Link.RxCount = static_cast<uint32_t>(count);
    return true;
  }
  return count < 0 && (errno == EAGAIN || errno == EINTR) && (watch.revents & LineGoneEvents) == 0;
}

void ReadOrFail(uint32_t ms) {
  if (!ReadWithin(ms)) HardwareError("Unable to read from");
}

// Waits at most ms until the port takes more bytes; the next write tells how the line is.
void WaitWritable(uint32_t ms) {
  pollfd watch{Link.ComHandle, POLLOUT, 0};
  poll(&watch, 1, static_cast<int>(ms));
}

uint32_t Remaining(uint32_t start, uint32_t limit) {
  const uint32_t elapsed = TickCount() - start;
  return elapsed < limit ? limit - elapsed : 0;
}

// Raw 8N1 at 2,000,000 baud, receiver on, no modem control or flow control, and reads that
// return at once with whatever has arrived.
void ApplyLineSetting(int fd) {
  termios setting{};
  tcgetattr(fd, &setting);
  setting.c_iflag = 0;
  setting.c_oflag = 0;
  setting.c_lflag = 0;
  setting.c_cflag = CS8 | CREAD | CLOCAL;
  setting.c_cc[VMIN] = 0;
  setting.c_cc[VTIME] = 0;
  cfsetispeed(&setting, B2000000);
  cfsetospeed(&setting, B2000000);
  tcsetattr(fd, TCSANOW, &setting);
  DropModemLines(fd);
}

}  // namespace

LoaderHostScope::LoaderHostScope(LoaderHost& host) : ScopedAssignment(Host, &host) {}

LoaderHost* CurrentLoaderHost() {
  return Host;
}

LineControlScope::LineControlScope(LineControl& control) : ScopedAssignment(Lines, &control) {}

std::string PortName() {
  return PortName(Link.ComPort);
}

std::string PortName(int32_t port) {
  return "COM" + std::to_string(port);
}

std::vector<std::string> UsbSerialDevices(const std::string& directory) {
  std::vector<std::string> devices;
  for (const char* prefix : UsbSerialPrefixes) {
    for (auto& path : DevicesWithPrefix(directory, prefix)) devices.push_back(std::move(path));
  }
  return devices;
}

std::string DevicePath(int32_t port) {
  const std::string variable = "GORSAL_COM" + std::to_string(port);
  if (const char* device = std::getenv(variable.c_str()); device != nullptr) return device;
  const std::vector<std::string> devices = UsbSerialDevices("/dev");
  if (port < 1 || static_cast<size_t>(port) > devices.size()) return "";
  return devices[port - 1];
}

std::string OpenFailureDetail() {
  return Link.OpenFailureLine;
}

// The port stays non-blocking: neither a missing carrier (the open), nor a device that never
// answers (a pseudo-terminal's master side reads block whatever VMIN says), nor one that takes no
// bytes can hold its user; reads and writes wait through poll instead.
int OpenPortDevice(int32_t port, std::string& failure) {
  failure.clear();
  const std::string device = DevicePath(port);
  if (device.empty()) return -1;
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0 && (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0)) {
    const int error = errno;
    close(fd);
    fd = -1;
    errno = error;
  }
  if (fd < 0) failure = PortName(port) + " (" + device + "): " + OpenFailureReason(device, errno);
  return fd;
}

void DropModemLines(int fd) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
}

void OpenPort() {
  Link.PortOpen = false;
  const int fd = OpenPortDevice(Link.ComPort, Link.OpenFailureLine);
  if (fd < 0 && Link.OpenFailureLine.empty()) HardwareError("Unable to open");
  if (fd < 0) HardwareError("Unable to open", {Link.OpenFailureLine});
  ApplyLineSetting(fd);
  Link.ComHandle = fd;
  Link.TxCount = 0;
  Link.RxPos = 0;
  Link.RxCount = 0;
  Link.PortOpen = true;
}

void ClosePortDevice(int fd) {
  ioctl(fd, TIOCNXCL);
  // A close waits until the driver has sent what it holds; on a stalled line that wait is long.
  tcflush(fd, TCOFLUSH);
  close(fd);
}

void ClosePort() {
  if (Link.ComHandle >= 0) ClosePortDevice(Link.ComHandle);
  Link.ComHandle = -1;
  Link.PortOpen = false;
}

void SendByte(uint8_t byte) {
  Link.TxBuffer[Link.TxCount++] = byte;
  if (Link.TxCount == StagingSize) FlushTx();
}

void SendString(const char* text) {
  for (; *text != '\0'; ++text) SendByte(static_cast<uint8_t>(*text));
}

// The staged bytes go out in as few writes as the port allows; a port that takes none of them
// for TransmitLimitMs has stalled.
void FlushTx() {
  uint32_t sent = 0;
  uint32_t progressAt = TickCount();
  while (sent < Link.TxCount) {
    const ssize_t written = write(Link.ComHandle, Link.TxBuffer + sent, Link.TxCount - sent);
    if (written < 0 && errno != EAGAIN && errno != EINTR) HardwareError("Unable to write to");
    if (written > 0) {
      sent += static_cast<uint32_t>(written);
      progressAt = TickCount();
      continue;
    }
    const uint32_t left = Remaining(progressAt, TransmitLimitMs);
    if (left == 0) HardwareError("Transmit stall on");
    WaitWritable(left);
  }
  Link.TxCount = 0;
}

// The line is watched for the whole limit, not only until the driver's queue is empty: a
// pseudo-terminal, and some drivers, report nothing queued while the far side has yet to read.
void AwaitSent() {
  const uint32_t start = TickCount();
  for (uint32_t left; (left = Remaining(start, TransmitLimitMs)) > 0;) {
    if (!ReadWithin(left)) HardwareLost();
  }
  int queued = 0;
  if (ioctl(Link.ComHandle, TIOCOUTQ, &queued) != 0) HardwareLost();
  if (queued > 0) HardwareError("Transmit stall on");
}

void ReadPort() {
  ReadOrFail(0);
}

uint8_t ReceiveByte() {
  const uint32_t start = TickCount();
  for (;;) {
    if (Link.RxPos == Link.RxCount) ReadOrFail(Remaining(start, ReceiveLimitMs));
    if (Link.RxPos < Link.RxCount) return Link.RxBuffer[Link.RxPos++];
    if (TickCount() - start >= ReceiveLimitMs) HardwareLost();
  }
}

void ResetChip() {
  Delay(10);
  Lines->SetDtr(Link.ComHandle, true);
  Delay(10);
  Lines->SetDtr(Link.ComHandle, false);
  Delay(10);
  Lines->Purge(Link.ComHandle);
  do ReadPort();
  while (Link.RxCount != 0);
  Delay(10);
  do ReadPort();
  while (Link.RxCount != 0);
}

void Delay(uint32_t ms) {
  const uint32_t start = TickCount();
  while (TickCount() - start < ms) {
  }
}

uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

void HardwareError(const std::string& message, const std::vector<std::string>& details) {
  std::string text = message + " " + PortName() + ".";
  for (const std::string& line : details) text += "\n" + line;
  Abort(text);
}

void HardwareLost() {
  HardwareError("Hardware lost on");
}

}  // namespace loader
