// Language-server messages on a pair of file descriptors: JSON bodies behind a Content-Length
// header, as JSON-RPC over standard input and output is framed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace cli {

enum class FrameResult { Message, BadHeader, Waiting, Closed };

class LspTransport {
 public:
  LspTransport(int in, int out) : in_(in), out_(out) {}

  // Takes the next message's body from what has arrived, waiting at most timeoutMs (-1: without
  // limit) for more bytes. Waiting: no whole message has arrived in that time; BadHeader: a
  // header without a valid Content-Length, which has been skipped.
  FrameResult Read(std::string& body, int timeoutMs);
  void Write(const nlohmann::json& message);

 private:
  FrameResult TakeFrame(std::string& body);

  int in_;
  int out_;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace cli
