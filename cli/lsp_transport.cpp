/*
 * Carries JSON messages over two file descriptors, each message led by a header that gives its
 * length in bytes. Read first looks for a frame among the bytes already buffered; failing that, it
 * waits for input once, appends one chunk and looks again. A long message can therefore take
 * several calls that return Waiting, and bytes beyond a frame stay buffered for the next call.
 */
#include "cli/lsp_transport.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace cli {

namespace {

constexpr const char* HeaderEnd = "\r\n\r\n";
constexpr size_t ChunkSize = 65536;
// A body longer than this is taken as a broken header rather than waited for.
constexpr long LongestBody = 1L << 30;

// The value of the Content-Length header among headers, or -1 when it is missing or not a number.
long ContentLength(const std::string& headers) {
  const std::string name = "content-length:";
  size_t lineStart = 0;
  while (lineStart < headers.size()) {
    size_t lineEnd = headers.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = headers.size();
    std::string line = headers.substr(lineStart, lineEnd - lineStart);
    std::string lower = line;
    // Header names match in any letter case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind(name, 0) == 0) {
      std::string value = line.substr(name.size());
      size_t first = value.find_first_not_of(" \t");
      if (first == std::string::npos) return -1;
      value = value.substr(first);
      size_t used = 0;
      long length = -1;
      try {
        length = std::stol(value, &used);
      } catch (const std::exception&) {
        return -1;
      }
      // Only blanks may follow the number: "12 " is taken, as used is 2 and the last other
      // character is at 1, while "12x" is refused.
      bool whole = used == value.find_last_not_of(" \t") + 1;
      return whole && length >= 0 && length <= LongestBody ? length : -1;
    }
    lineStart = lineEnd + 2;
  }
  return -1;
}

}  // namespace

FrameResult LspTransport::TakeFrame(std::string& body) {
  size_t end = buffer_.find(HeaderEnd);
  if (end == std::string::npos) return FrameResult::Waiting;
  long length = ContentLength(buffer_.substr(0, end));
  size_t bodyStart = end + 4;
  if (length < 0) {
    // The body's length is unknown, so only the header goes and reading resumes right after it.
    buffer_.erase(0, bodyStart);
    return FrameResult::BadHeader;
  }
  // The header stays buffered until its whole body is there.
  if (buffer_.size() - bodyStart < static_cast<size_t>(length)) return FrameResult::Waiting;
  body = buffer_.substr(bodyStart, static_cast<size_t>(length));
  buffer_.erase(0, bodyStart + static_cast<size_t>(length));
  return FrameResult::Message;
}

FrameResult LspTransport::Read(std::string& body, int timeoutMs) {
  // Before poll, which knows nothing of buffered bytes and could wait while a complete message
  // lies here.
  FrameResult taken = TakeFrame(body);
  if (taken != FrameResult::Waiting) return taken;
  if (closed_) return FrameResult::Closed;
  pollfd wanted{in_, POLLIN, 0};
  int ready = poll(&wanted, 1, timeoutMs);
  if (ready < 0 && errno == EINTR) return FrameResult::Waiting;
  if (ready <= 0) return ready == 0 ? FrameResult::Waiting : FrameResult::Closed;
  char chunk[ChunkSize];
  ssize_t count = read(in_, chunk, sizeof chunk);
  if (count < 0 && errno == EINTR) return FrameResult::Waiting;
  if (count <= 0) {
    closed_ = true;
    return FrameResult::Closed;
  }
  buffer_.append(chunk, static_cast<size_t>(count));
  return TakeFrame(body);
}

void LspTransport::Write(const nlohmann::json& message) {
  // Invalid UTF-8, which a source text may hold, is replaced; by default dump would throw.
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t written = 0;
  while (written < frame.size()) {
    // write may take only part of the frame.
    ssize_t count = write(out_, frame.data() + written, frame.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += static_cast<size_t>(count);
  }
}

}  // namespace cli
