// A chip on the far side of a pseudo-terminal: COMn is pointed at the terminal's device, and a
// thread records what the host sends and answers the check command.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace loader::testing {

// Points GORSAL_COM1 to GORSAL_COM9 at no device for its lifetime, so that only the ports a
// test attaches exist; the variables are removed again afterwards.
class IsolatedComPorts {
 public:
  IsolatedComPorts();
  ~IsolatedComPorts();
  IsolatedComPorts(const IsolatedComPorts&) = delete;
  IsolatedComPorts& operator=(const IsolatedComPorts&) = delete;
};

class SimulatedChip {
 public:
  static constexpr char CheckCommand[] = "> Kest_Chk 0 0 0 0 ";

  SimulatedChip();
  // Stops answering and points the attached port at no device again.
  ~SimulatedChip();
  SimulatedChip(const SimulatedChip&) = delete;
  SimulatedChip& operator=(const SimulatedChip&) = delete;

  // Makes COMn this chip's terminal and starts listening.
  void Attach(int comPort);
  // Answers every check command with the 14-byte version reply for version.
  void ReplyVersion(char version);
  // Answers every check command with these bytes instead.
  void Reply(std::string bytes);
  // Never answers (the default).
  void Silence();
  // Closes the chip's side once this many bytes have been received, leaving the rest unread, as
  // an unplugged chip.
  void VanishAfter(size_t bytes);
  // Stops reading what the host sends, so that the terminal's buffers fill up.
  void StopReading();
  // Writes bytes to the host at once, unasked.
  void Send(const std::string& bytes);

  // Every byte the host has sent so far, across opens of the port.
  std::string Received() const;
  // Waits until at least count bytes have been received; false when the time runs out.
  bool WaitForReceived(size_t count, std::chrono::milliseconds limit) const;
  // Waits until the chip's side has closed after VanishAfter; false when the time runs out.
  bool WaitForVanished(std::chrono::milliseconds limit) const;
  const std::string& DevicePath() const { return devicePath_; }

 private:
  void Listen();
  size_t Room(size_t limit) const;
  void Take(const char* bytes, size_t count);
  void CloseMaster();

  int master_ = -1;
  std::string devicePath_;
  int comPort_ = 0;
  std::thread listener_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{true};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::optional<std::string> reply_;
  std::optional<size_t> vanishAfter_;
  bool vanished_ = false;
};

// The version reply the chip sends for version.
std::string VersionReply(char version);

}  // namespace loader::testing
