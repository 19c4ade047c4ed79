#include "loader/serial_link.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace loader {

int32_t ComPort = 1;
bool PortOpen = false;
bool ReportErrors = true;

bool LineControl::SetDtr(int fd, bool on) {
  int lines = TIOCM_DTR;
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0;
}

void LineControl::Purge(int fd) {
  tcflush(fd, TCIOFLUSH);
}

namespace {

int ComHandle = -1;
uint8_t TxBuffer[StagingSize];
uint32_t TxCount = 0;
uint8_t RxBuffer[StagingSize];
uint32_t RxPos = 0;
uint32_t RxCount = 0;

LoaderHost* Host = nullptr;
LineControl SystemLineControl;
LineControl* Lines = &SystemLineControl;

constexpr const char* UsbSerialPrefixes[] = {"ttyUSB", "ttyACM"};

// Closes the port, shows text when errors are reported, and ends the running command.
[[noreturn]] void Abort(const std::string& text) {
  if (PortOpen) ClosePort();
  if (ReportErrors && Host != nullptr) {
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

// The second line of the open error when the device exists but the user may not use it.
std::string PermissionRemedy(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) == 0) {
    if (const group* owner = getgrgid(info.st_gid); owner != nullptr) {
      return "Add your user to the group " + std::string(owner->gr_name) + " to use " + device +
             ".";
    }
  }
  return "Give your user read and write access to " + device + ".";
}

[[noreturn]] void OpenFailure(const std::string& device, int error) {
  const std::string text = "Unable to open " + PortName() + ".";
  if (error == EACCES || error == EPERM) Abort(text + "\r" + PermissionRemedy(device));
  Abort(text);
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
  // The driver raises DTR and RTS on open; only ResetChip drives DTR.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace

void SetLoaderHost(LoaderHost* host) {
  Host = host;
}

LoaderHost* CurrentLoaderHost() {
  return Host;
}

void SetLineControl(LineControl* control) {
  Lines = control != nullptr ? control : &SystemLineControl;
}

std::string PortName() {
  return "COM" + std::to_string(ComPort);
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

void OpenPort() {
  PortOpen = false;
  const std::string device = DevicePath(ComPort);
  if (device.empty()) OpenFailure(device, ENOENT);
  // Non-blocking only while opening, so that a missing carrier cannot hold the open; writes
  // then block until the driver has taken every byte, and VMIN/VTIME keep reads from waiting.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) OpenFailure(device, errno);
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    OpenFailure(device, ENOTTY);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ApplyLineSetting(fd);
  ComHandle = fd;
  TxCount = 0;
  RxPos = 0;
  RxCount = 0;
  PortOpen = true;
}

void ClosePort() {
  if (ComHandle >= 0) {
    ioctl(ComHandle, TIOCNXCL);
    close(ComHandle);
  }
  ComHandle = -1;
  PortOpen = false;
}

void SendByte(uint8_t byte) {
  TxBuffer[TxCount++] = byte;
  if (TxCount == StagingSize) FlushTx();
}

void SendString(const char* text) {
  for (; *text != '\0'; ++text) SendByte(static_cast<uint8_t>(*text));
}

void FlushTx() {
  const ssize_t written = write(ComHandle, TxBuffer, TxCount);
  if (written < 0) HardwareError("Unable to write to");
  if (static_cast<uint32_t>(written) < TxCount) HardwareError("Transmit stall on");
  TxCount = 0;
}

void ReadPort() {
  RxPos = 0;
  RxCount = 0;
  const ssize_t count = read(ComHandle, RxBuffer, StagingSize);
  if (count < 0 && errno != EAGAIN && errno != EINTR) HardwareError("Unable to read from");
  RxCount = count > 0 ? static_cast<uint32_t>(count) : 0;
}

uint8_t ReceiveByte() {
  const uint32_t start = TickCount();
  for (;;) {
    if (RxPos == RxCount) ReadPort();
    if (RxPos < RxCount) return RxBuffer[RxPos++];
    if (TickCount() - start >= ReceiveLimitMs) HardwareLost();
  }
}

void ResetChip() {
  Delay(10);
  Lines->SetDtr(ComHandle, true);
  Delay(10);
  Lines->SetDtr(ComHandle, false);
  Delay(10);
  Lines->Purge(ComHandle);
  do ReadPort();
  while (RxCount != 0);
  Delay(10);
  do ReadPort();
  while (RxCount != 0);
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

void HardwareError(const std::string& message) {
  Abort(message + " " + PortName() + ".");
}

void HardwareLost() {
  HardwareError("Hardware lost on");
}

}  // namespace loader
