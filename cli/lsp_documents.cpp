/*
 * Converts between byte offsets and the client's positions, and between file: URIs and paths, and
 * keeps the text of each open document under its path. Both position conversions walk the text
 * from its start with the same helpers for line ends and sequence lengths, so they agree on where
 * a line breaks and how wide a character is. An edit's range is turned into byte offsets of the
 * text as it stands before the new text is spliced in.
 */
#include "cli/lsp_documents.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "loader/codecs.h"

namespace cli {

namespace {

// The bytes of the UTF-8 sequence led by lead, 1 for a byte that leads none.
size_t SequenceLength(uint8_t lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The UTF-16 code units of the sequence: two for one beyond the basic plane.
uint32_t Utf16Units(size_t sequenceLength) {
  return sequenceLength == 4 ? 2 : 1;
}

// The length of the line end at offset, 0 when there is none. CR LF is one line end of two bytes;
// offset must lie inside text.
size_t LineEndLength(const std::string& text, size_t offset) {
  if (text[offset] == '\n') return 1;
  if (text[offset] != '\r') return 0;
  return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
}

bool KeptInUri(unsigned char c) {
  return std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
}

}  // namespace

size_t OffsetOfPosition(const std::string& text, TextPosition position) {
  size_t offset = 0;
  for (uint32_t line = 0; line < position.Line; line++) {
    while (offset < text.size() && LineEndLength(text, offset) == 0) offset++;
    if (offset == text.size()) return offset;
    offset += LineEndLength(text, offset);
  }
  uint32_t units = 0;
  // A position between the two units of a 4-byte character lands after it: for Character 1, units
  // goes from 0 to 2 and offset moves by 4.
  while (offset < text.size() && LineEndLength(text, offset) == 0 && units < position.Character) {
    size_t length = SequenceLength(static_cast<uint8_t>(text[offset]));
    units += Utf16Units(length);
    offset += length;
  }
  // A sequence cut short by the end of the text can carry offset past it.
  return std::min(offset, text.size());
}

TextPosition PositionOfOffset(const std::string& text, size_t offset) {
  TextPosition position{0, 0};
  size_t at = 0;
  offset = std::min(offset, text.size());
  while (at < offset) {
    if (size_t end = LineEndLength(text, at); end != 0) {
      at += end;
      position = {position.Line + 1, 0};
      continue;
    }
    size_t length = SequenceLength(static_cast<uint8_t>(text[at]));
    position.Character += Utf16Units(length);
    at += length;
  }
  return position;
}

std::optional<std::string> PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.rfind(scheme, 0) != 0) return std::nullopt;
  std::string path;
  for (size_t i = scheme.size(); i < uri.size(); i++) {
    // A '%' without two hex digits after it is kept as it stands; "%20" gives 2 * 16 + 0 = 32, a
    // space.
    if (uri[i] == '%' && i + 2 < uri.size() && loader::HexDigit(uri[i + 1]) >= 0 &&
        loader::HexDigit(uri[i + 2]) >= 0) {
      path += static_cast<char>(loader::HexDigit(uri[i + 1]) * 16 + loader::HexDigit(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

std::string UriOfPath(const std::string& path) {
  std::string uri = "file://";
  // Unsigned, so that a byte above 0x7F prints as two hex digits.
  for (unsigned char c : path) {
    if (KeptInUri(c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

void DocumentStore::Open(const std::string& path, std::string text, int version) {
  documents_[path] = {std::move(text), version};
}

void DocumentStore::Close(const std::string& path) {
  documents_.erase(path);
}

void DocumentStore::ReplaceRange(const std::string& path, TextPosition start, TextPosition end,
                                 const std::string& text, int version) {
  OpenDocument& document = documents_[path];
  size_t from = OffsetOfPosition(document.Text, start);
  // An end before start makes the range empty, so that to - from cannot wrap around.
  size_t to = std::max(from, OffsetOfPosition(document.Text, end));
  document.Text.replace(from, to - from, text);
  document.Version = version;
}

const OpenDocument* DocumentStore::Find(const std::string& path) const {
  auto found = documents_.find(path);
  return found == documents_.end() ? nullptr : &found->second;
}

std::vector<std::string> DocumentStore::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, document] : documents_) paths.push_back(path);
  return paths;
}

}  // namespace cli
