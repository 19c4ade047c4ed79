// A scripted language client: starts `gorsalc lsp` and speaks framed JSON-RPC to it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli_test {

// Runs a program with the argument lsp as a child process and exchanges messages with it through
// pipes on its standard input and output. Sending adds the length header and writes at once;
// receiving happens only inside WaitFor, which searches kept_ and has ReadMore split new bytes
// from buffer_ into further messages. Request and Diagnostics are filters over WaitFor, so
// messages they pass over stay kept for later calls. The destructor kills the child unless
// ExitStatus has already collected it.
class LspClient {
 public:
  explicit LspClient(const std::string& program) {
    int toServer[2];
    int fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toServer[0], 0);
      dup2(fromServer[1], 1);
      close(toServer[1]);
      close(fromServer[0]);
      execl(program.c_str(), program.c_str(), "lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its copies of the child's ends: while it held the write end of
    // fromServer, read would never report end of file after the server ended.
    close(toServer[0]);
    close(fromServer[1]);
    in_ = toServer[1];
    out_ = fromServer[0];
  }
  ~LspClient() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    // Once ExitStatus has reaped the child, its pid may belong to another process, so it must not
    // be signalled.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void SendRaw(const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t count = write(in_, bytes.data() + written, bytes.size() - written);
      if (count <= 0) return;
      written += static_cast<size_t>(count);
    }
  }
  void SendBody(const std::string& body) {
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  void Notify(const std::string& method, const nlohmann::json& params) {
    SendBody(nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
  }
  // Sends a request and returns its response, keeping the notifications that come before it.
  nlohmann::json Request(const std::string& method, const nlohmann::json& params) {
    int id = ++lastId_;
    SendBody(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}
                 .dump());
    return WaitFor([id](const nlohmann::json& m) { return m.contains("id") && m["id"] == id; });
  }

  // The first message (kept or new) that wanted accepts, or null after two seconds.
  nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& wanted) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      // Searching from the front and erasing the match hands out messages in order of arrival,
      // each one once.
      for (size_t i = 0; i < kept_.size(); i++) {
        if (wanted(kept_[i])) {
          nlohmann::json found = kept_[i];
          kept_.erase(kept_.begin() + static_cast<long>(i));
          return found;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // A closed pipe makes ReadMore false, so a server that has ended gives null without waiting
      // out the deadline.
      if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count()))) return nullptr;
    }
  }
  // The next diagnostics published for uri.
  nlohmann::json Diagnostics(const std::string& uri) {
    nlohmann::json message = WaitFor([&uri](const nlohmann::json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" &&
             m["params"]["uri"] == uri;
    });
    // Null means that no message came, while an empty array means that the server published an
    // empty list.
    return message.is_null() ? message : message["params"]["diagnostics"];
  }

  // The exit status once the server has ended (within two seconds), or -1.
  int ExitStatus() {
    for (int i = 0; i < 200; i++) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  bool ReadMore(int timeoutMs) {
    pollfd wanted{out_, POLLIN, 0};
    if (poll(&wanted, 1, timeoutMs) <= 0) return false;
    char chunk[65536];
    ssize_t count = read(out_, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(count));
    for (;;) {
      size_t end = buffer_.find("\r\n\r\n");
      if (end == std::string::npos) break;
      // The number is taken after the first colon, so Content-Length must be the first header;
      // stoul skips the space and stops at the carriage return.
      size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1, end));
      // An incomplete body stays in buffer_ until a later read brings the rest.
      if (buffer_.size() < end + 4 + length) break;
      kept_.push_back(nlohmann::json::parse(buffer_.substr(end + 4, length)));
      buffer_.erase(0, end + 4 + length);
    }
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int lastId_ = 0;
  std::string buffer_;
  std::vector<nlohmann::json> kept_;
};

}  // namespace cli_test
