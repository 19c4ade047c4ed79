// gorsalc sim --serve in a process of its own, as the chip behind a COM port, and reads from a
// descriptor with a time limit.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace cli_test {

constexpr std::chrono::milliseconds Patience{3000};

// Bytes from fd until count have come, it ends, or the time runs out.
inline std::string ReadBytes(int fd, size_t count) {
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + Patience;
  while (bytes.size() < count && std::chrono::steady_clock::now() < end) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 20) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) bytes.append(chunk, static_cast<size_t>(got));
    if (got == 0) break;
  }
  return bytes;
}

// Bytes from fd until they hold text, it ends, or the time runs out.
inline std::string ReadUntil(int fd, const std::string& text) {
  std::string bytes;
  while (bytes.find(text) == std::string::npos) {
    const std::string more = ReadBytes(fd, 1);
    if (more.empty()) break;
    bytes += more;
  }
  return bytes;
}

// The exit status of child once it has ended, 128 + the signal that ended it, or -1 when it does
// not end in time.
inline int AwaitExit(pid_t child) {
  const auto end = std::chrono::steady_clock::now() + Patience;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10'000);
  }
  return -1;
}

class ChipServer {
 public:
  ChipServer() = default;
  ~ChipServer() {
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  ChipServer(const ChipServer&) = delete;
  ChipServer& operator=(const ChipServer&) = delete;

  // Starts gorsalc sim --serve and returns the path it prints.
  std::string Start() {
    int out[2];
    if (pipe(out) != 0) return "";
    server_ = fork();
    if (server_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(GORSALC_PATH, GORSALC_PATH, "sim", "--serve", "--hardware", "F", nullptr);
      _exit(127);
    }
    close(out[1]);
    const std::string line = ReadUntil(out[0], "\n");
    close(out[0]);
    return line.substr(0, line.find('\n'));
  }

  // The exit status of the server after signal, -1 when it does not end in time.
  int Stop(int signal) {
    kill(server_, signal);
    const int status = AwaitExit(server_);
    if (status >= 0) server_ = 0;
    return status;
  }

 private:
  pid_t server_ = 0;
};

}  // namespace cli_test
