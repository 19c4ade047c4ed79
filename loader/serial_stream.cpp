#include "loader/serial_stream.h"

// The kernel's termios2 carries any baud rate; glibc's <termios.h> would clash with it.
#include <asm/termbits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "loader/serial_link.h"

namespace loader {

namespace {

struct BaudConstant {
  uint32_t Baud;
  unsigned Constant;
};

constexpr BaudConstant BaudConstants[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The Bxxx constant of baud, or BOTHER with the rate in c_ispeed and c_ospeed.
unsigned SpeedBits(uint32_t baud) {
  for (const BaudConstant& known : BaudConstants) {
    if (known.Baud == baud) return known.Constant;
  }
  return BOTHER;
}

// Raw 8N1 at baud, receiver on, no modem or flow control, reads returning at once.
bool ApplyStreamSetting(int fd, uint32_t baud) {
  termios2 setting{};
  if (ioctl(fd, TCGETS2, &setting) != 0) return false;
  setting.c_iflag = 0;
  setting.c_oflag = 0;
  setting.c_lflag = 0;
  setting.c_cflag = CS8 | CREAD | CLOCAL | SpeedBits(baud);
  setting.c_ispeed = baud;
  setting.c_ospeed = baud;
  setting.c_cc[VMIN] = 0;
  setting.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &setting) == 0;
}

// Errors of a read or write that mean the device has hung up or gone.
bool DeviceGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE || error == EBADF;
}

// Poll events that mean the line has hung up or the device has gone.
constexpr short LineGoneEvents = POLLHUP | POLLERR | POLLNVAL;

short Events(int fd, short wanted, uint32_t ms) {
  pollfd watch{fd, wanted, 0};
  return poll(&watch, 1, static_cast<int>(ms)) > 0 ? watch.revents : 0;
}

}  // namespace

SerialStream::~SerialStream() {
  Close();
}

bool SerialStream::Open(int32_t comPort, uint32_t baud, std::string& error) {
  Close();
  std::string failure;
  const int fd = OpenPortDevice(comPort, failure);
  if (fd < 0) {
    error = "Unable to open " + PortName(comPort) + ".";
    if (!failure.empty()) error += "\n" + failure;
    return false;
  }
  if (baud == 0 || !ApplyStreamSetting(fd, baud)) {
    close(fd);
    error = "Unable to set " + PortName(comPort) + " to " + std::to_string(baud) + " baud.";
    return false;
  }
  DropModemLines(fd);
  port_ = comPort;
  fd_ = fd;
  return true;
}

void SerialStream::Close() {
  if (fd_ < 0) return;
  ClosePortDevice(fd_);
  fd_ = -1;
}

bool SerialStream::IsOpen() const {
  return fd_ >= 0;
}

int SerialStream::Handle() const {
  return fd_;
}

// A read of nothing from a line that polls hung up, like a failed read, means the device has gone;
// bytes that arrived before a hang-up are still delivered first.
long SerialStream::Read(uint8_t* buffer, size_t size) {
  if (fd_ < 0) return -1;
  const ssize_t count = read(fd_, buffer, size);
  if (count > 0) return count;
  const bool gone = count < 0 ? errno != EAGAIN && errno != EINTR
                              : (Events(fd_, POLLIN, 0) & LineGoneEvents) != 0;
  if (!gone) return 0;
  Close();
  return -1;
}

bool SerialStream::Write(const uint8_t* data, size_t size, std::string& error) {
  if (fd_ < 0) {
    error = "Unable to write to a closed port.";
    return false;
  }
  size_t sent = 0;
  uint32_t progressAt = TickCount();
  while (sent < size) {
    const ssize_t written = write(fd_, data + sent, size - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
      progressAt = TickCount();
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      const bool gone = DeviceGone(errno);
      error = (gone ? "Hardware lost on " : "Unable to write to ") + PortName(port_) + ".";
      if (gone) Close();
      return false;
    }
    const uint32_t elapsed = TickCount() - progressAt;
    if (elapsed >= TransmitLimitMs) {
      error = "Transmit stall on " + PortName(port_) + ".";
      return false;
    }
    Events(fd_, POLLOUT, TransmitLimitMs - elapsed);
  }
  return true;
}

}  // namespace loader
