// The documents a language client has open, kept as it sends them, and the conversion between
// byte offsets and the client's positions (a line, and a character counted in UTF-16 code units
// of the UTF-8 text).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct TextPosition {
  uint32_t Line;
  uint32_t Character;
};

// The byte offset of position in text, whose lines end with CR LF, LF or CR; a position past the
// end of its line is taken as the line's end, one past the last line as the text's end.
size_t OffsetOfPosition(const std::string& text, TextPosition position);
TextPosition PositionOfOffset(const std::string& text, size_t offset);

// The path a file: URI names, or nothing for another scheme.
std::optional<std::string> PathOfUri(const std::string& uri);
std::string UriOfPath(const std::string& path);

struct OpenDocument {
  std::string Text;
  int Version = 0;
};

class DocumentStore {
 public:
  // Opens path's document, or replaces the whole text of the one open.
  void Open(const std::string& path, std::string text, int version);
  void Close(const std::string& path);
  // Replaces the range [start, end) of the text.
  void ReplaceRange(const std::string& path, TextPosition start, TextPosition end,
                    const std::string& text, int version);
  const OpenDocument* Find(const std::string& path) const;
  std::vector<std::string> Paths() const;

 private:
  std::map<std::string, OpenDocument> documents_;
};

}  // namespace cli
