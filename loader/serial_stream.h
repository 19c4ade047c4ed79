// A program's own serial traffic on a COM port once a download has ended: the port named and
// opened as the link names and opens it, but at the program's baud rate and read and written as
// a stream of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace loader {

// A COM port opened for a program's own serial traffic after a download: raw 8N1 at any baud
// (termios2 BOTHER where the rate has no Bxxx constant), non-blocking, never holding the caller.
class SerialStream {
 public:
  SerialStream() = default;
  ~SerialStream();  // closes
  SerialStream(const SerialStream&) = delete;
  SerialStream& operator=(const SerialStream&) = delete;

  // COMn named as the download link names it (GORSAL_COMn, else the n-th USB serial device);
  // false with a message naming the port and the reason.
  bool Open(int32_t comPort, uint32_t baud, std::string& error);
  void Close();
  bool IsOpen() const;
  int Handle() const;  // the file descriptor, for poll or QSocketNotifier; -1 closed
  // What has arrived, up to size bytes, without waiting: the count (0: nothing yet), or -1
  // when the device is gone (hang-up, EIO, removed): the stream is closed then.
  long Read(uint8_t* buffer, size_t size);
  // All of data, waiting at most loader::TransmitLimitMs for progress; false with a message.
  // A device that has gone closes the stream, as Read does.
  bool Write(const uint8_t* data, size_t size, std::string& error);

 private:
  int32_t port_ = 0;
  int fd_ = -1;
};

}  // namespace loader
