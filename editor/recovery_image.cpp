/*
 * Builds the recovery copy as one string and takes such a string apart again. The header gives the
 * path's length, so the path is cut out by count and may itself contain a line end. Parsing checks
 * the lengths against the bytes that are left before it cuts.
 */
#include "editor/recovery_image.h"

#include <charconv>
#include <string_view>

#include "editor/file_modes.h"
#include "editor/text_buffer.h"

namespace editor {

namespace {

constexpr std::string_view Signature = "Gorsal recovery copy\n";

// Reads a decimal number ended by end at pos, and moves pos past the end.
std::optional<int32_t> ReadNumber(std::string_view image, size_t& pos, char end) {
  int32_t value = 0;
  const char* first = image.data() + pos;
  const char* last = image.data() + image.size();
  auto [stop, error] = std::from_chars(first, last, value);
  // The test for the image's end must come before *stop is read. An overflowing number arrives as
  // an error, while a minus sign is accepted by from_chars and so is refused here.
  if (error != std::errc() || stop == first || stop == last || *stop != end || value < 0) {
    return std::nullopt;
  }
  pos += static_cast<size_t>(stop - first) + 1;
  return value;
}

}  // namespace

std::string RecoveryImage() {
  std::string image(Signature);
  // A cursor at 12 and the path "/a/b.txt" give the line "12 8".
  image += std::to_string(Text.CursorPos) + ' ' + std::to_string(Files.FileName.size()) + '\n';
  image += Files.FileName + '\n';
  const StoredText text = TextSpans();
  for (std::span<const uint8_t> span : {text.BeforeGap, text.AfterGap}) {
    image.append(reinterpret_cast<const char*>(span.data()), span.size());
  }
  return image;
}

std::optional<RecoveredText> ParseRecoveryImage(const std::vector<uint8_t>& bytes) {
  const std::string_view image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!image.starts_with(Signature)) return std::nullopt;
  size_t pos = Signature.size();
  const std::optional<int32_t> cursor = ReadNumber(image, pos, ' ');
  // Read only if the cursor was, so the one test of pathLength below covers both numbers.
  const std::optional<int32_t> pathLength = cursor ? ReadNumber(image, pos, '\n') : std::nullopt;
  if (!pathLength || *pathLength == 0 ||
      image.size() - pos < static_cast<size_t>(*pathLength) + 1 ||
      image[pos + static_cast<size_t>(*pathLength)] != '\n') {
    return std::nullopt;
  }
  RecoveredText text{std::string(image.substr(pos, static_cast<size_t>(*pathLength))), *cursor, {}};
  pos += static_cast<size_t>(*pathLength) + 1;
  // What follows the path is all text, with no length of its own, so it is measured by what
  // remains.
  if (bytes.size() - pos > static_cast<size_t>(EditBufferSize)) return std::nullopt;
  text.Bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
  return text;
}

}  // namespace editor
