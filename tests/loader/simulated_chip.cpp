#include "tests/loader/simulated_chip.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace loader::testing {

namespace {

std::string PortVariable(int comPort) {
  return "GORSAL_COM" + std::to_string(comPort);
}

}  // namespace

IsolatedComPorts::IsolatedComPorts() {
  for (int port = 1; port <= 9; ++port) setenv(PortVariable(port).c_str(), "", 1);
}

IsolatedComPorts::~IsolatedComPorts() {
  for (int port = 1; port <= 9; ++port) unsetenv(PortVariable(port).c_str());
}

std::string VersionReply(char version) {
  return std::string("\r\nKest_Ver ") + version + "\r\n";
}

SimulatedChip::SimulatedChip() {
  // Close-on-exec, so that a host program started meanwhile cannot keep the chip's side open.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  devicePath_ = ptsname(master_);
  // Raw from the start, so that bytes sent before the host opens the port are not echoed.
  termios setting{};
  tcgetattr(master_, &setting);
  cfmakeraw(&setting);
  tcsetattr(master_, TCSANOW, &setting);
}

SimulatedChip::~SimulatedChip() {
  stop_ = true;
  if (listener_.joinable()) listener_.join();
  CloseMaster();
  if (comPort_ != 0) setenv(PortVariable(comPort_).c_str(), "", 1);
}

void SimulatedChip::Attach(int comPort) {
  comPort_ = comPort;
  setenv(PortVariable(comPort).c_str(), devicePath_.c_str(), 1);
  if (!listener_.joinable()) listener_ = std::thread(&SimulatedChip::Listen, this);
}

void SimulatedChip::ReplyVersion(char version) {
  Reply(VersionReply(version));
}

void SimulatedChip::Reply(std::string bytes) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(bytes);
}

void SimulatedChip::Silence() {
  std::lock_guard lock(mutex_);
  reply_.reset();
}

void SimulatedChip::VanishAfter(size_t bytes) {
  std::lock_guard lock(mutex_);
  vanishAfter_ = bytes;
}

void SimulatedChip::StopReading() {
  reading_ = false;
}

void SimulatedChip::Send(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  if (master_ >= 0) (void)!write(master_, bytes.data(), bytes.size());
}

std::string SimulatedChip::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool SimulatedChip::WaitForReceived(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

bool SimulatedChip::WaitForVanished(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return vanished_; });
}

void SimulatedChip::Listen() {
  char bytes[4096];
  while (!stop_) {
    if (master_ < 0 || !reading_) {
      usleep(1000);
      continue;
    }
    pollfd watch{master_, POLLIN, 0};
    if (poll(&watch, 1, 5) <= 0) continue;
    const ssize_t count =
        (watch.revents & POLLIN) != 0 ? read(master_, bytes, Room(sizeof bytes)) : -1;
    if (count > 0) {
      Take(bytes, static_cast<size_t>(count));
    } else {
      // The host has the port closed: the terminal reports a hang-up until it opens it again.
      usleep(1000);
    }
  }
}

// How many bytes the chip reads next, at most limit: none past the point where it vanishes, so
// that what the host sent beyond it stays unread, as on a cable pulled out.
size_t SimulatedChip::Room(size_t limit) const {
  std::lock_guard lock(mutex_);
  if (!vanishAfter_) return limit;
  return std::min(limit, *vanishAfter_ - std::min(*vanishAfter_, received_.size()));
}

// Records bytes, answers each check command completed by them, and vanishes when due.
void SimulatedChip::Take(const char* bytes, size_t count) {
  std::lock_guard lock(mutex_);
  const size_t commandLength = sizeof CheckCommand - 1;
  const size_t before = received_.size();
  received_.append(bytes, count);
  size_t from = before >= commandLength ? before - commandLength + 1 : 0;
  for (size_t at; (at = received_.find(CheckCommand, from)) != std::string::npos;) {
    if (reply_) (void)!write(master_, reply_->data(), reply_->size());
    from = at + commandLength;
  }
  if (vanishAfter_ && received_.size() >= *vanishAfter_) {
    close(master_);
    master_ = -1;
    vanished_ = true;
  }
  changed_.notify_all();
}

void SimulatedChip::CloseMaster() {
  std::lock_guard lock(mutex_);
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace loader::testing
