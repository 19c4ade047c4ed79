/*
 * Decodes a .BMP picture held in memory into one byte per pixel, 1 for pure black and 0 for any
 * other colour, top row first. The headers are read into a Layout, the Layout is checked, and then
 * the palette and rows are decoded with it. Each stage returns an empty string or the reason for
 * refusing the picture, and the first reason stops the rest. The order matters, because the
 * decoding arithmetic relies on the limits the check has enforced.
 */
#include "romtools/bmp_picture.h"

#include <cstdlib>

namespace romtools {

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;  // 16-bit sizes and 3-byte palette entries
constexpr uint32_t InfoHeaderSize = 40;
// The info header and its later versions, which begin the same way.
constexpr uint32_t InfoHeaderSizes[] = {40, 52, 56, 108, 124};
constexpr uint32_t Uncompressed = 0;
constexpr uint32_t Bitfields = 3;  // uncompressed, with colour masks: 32 bits per pixel only
constexpr uint32_t MasksSize = 12;
constexpr uint32_t SupportedBits[] = {1, 4, 8, 24, 32};
constexpr int32_t SizeLimit = 32768;  // pixels in either direction
constexpr uint32_t RgbMask = 0x00FFFFFF;

constexpr const char* NotBmp = "not a .BMP picture";
constexpr const char* Truncated = "the .BMP picture is truncated";
constexpr const char* Compressed = "compressed .BMP pictures are not supported";

// What the headers say: the picture's size, its pixel format and where palette and pixels lie.
struct Layout {
  int32_t Width;
  int32_t Height;  // negative: stored top-down
  uint32_t Bits;
  uint32_t Compression;
  uint32_t PaletteAt;
  uint32_t PaletteEntrySize;
  uint32_t PaletteCount;  // as the header gives it; 0: the full palette
  uint32_t PixelsAt;
};

// A view of the file's bytes that reads little-endian numbers. It keeps a reference, so the vector
// must outlive it. U16, U32 and At check no bounds: call Has for the range first.
class Bytes {
 public:
  explicit Bytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // The 64-bit parameters keep the sum of two 32-bit header values from wrapping round to a small
  // number.
  bool Has(uint64_t at, uint64_t count) const { return at + count <= bytes_.size(); }
  uint32_t U16(size_t at) const { return bytes_[at] | bytes_[at + 1] << 8; }
  // For example, the bytes 36 04 00 00 (hex) give 0x0436, which is 1,078.
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  const uint8_t* At(size_t at) const { return bytes_.data() + at; }

 private:
  const std::vector<uint8_t>& bytes_;
};

bool IsInfoHeader(uint32_t size) {
  for (uint32_t known : InfoHeaderSizes) {
    if (size == known) return true;
  }
  return false;
}

bool IsSupportedBits(uint32_t bits) {
  for (uint32_t supported : SupportedBits) {
    if (bits == supported) return true;
  }
  return false;
}

// Reads the headers into layout; the reason when they are not those of a picture read here.
std::string ReadHeaders(const Bytes& bytes, Layout& layout) {
  // The 18 bytes are the file header and the header size that follows it, which is read next.
  if (!bytes.Has(0, FileHeaderSize + 4) || *bytes.At(0) != 'B' || *bytes.At(1) != 'M') {
    return NotBmp;
  }
  const uint32_t headerSize = bytes.U32(FileHeaderSize);
  const bool core = headerSize == CoreHeaderSize;
  if (!core && !IsInfoHeader(headerSize)) {
    return "a .BMP header of " + std::to_string(headerSize) + " bytes is not supported";
  }
  // This one check covers the field reads below: the furthest ends 36 bytes into an info header of
  // at least 40, or 12 bytes into a core header of 12.
  if (!bytes.Has(FileHeaderSize, headerSize)) return Truncated;
  const uint32_t at = FileHeaderSize + 4;
  // A core header's sizes are unsigned 16-bit values, so such a picture is never negative in
  // height and is read as bottom-up.
  layout.Width = static_cast<int32_t>(core ? bytes.U16(at) : bytes.U32(at));
  layout.Height = static_cast<int32_t>(core ? bytes.U16(at + 2) : bytes.U32(at + 4));
  const uint32_t planes = bytes.U16(core ? at + 4 : at + 8);
  layout.Bits = bytes.U16(core ? at + 6 : at + 10);
  layout.Compression = core ? Uncompressed : bytes.U32(at + 12);
  layout.PaletteCount = core ? 0 : bytes.U32(at + 28);
  layout.PaletteEntrySize = core ? 3 : 4;
  layout.PaletteAt = FileHeaderSize + headerSize;
  // A bare info header is followed by the colour masks, the later headers hold them.
  const bool masksFollow = layout.Compression == Bitfields && headerSize == InfoHeaderSize;
  // With masks after a bare info header the palette position becomes 14 + 40 + 12 = 66.
  if (masksFollow) layout.PaletteAt += MasksSize;
  layout.PixelsAt = bytes.U32(10);
  return planes == 1 ? std::string() : NotBmp;
}

std::string CheckLayout(const Bytes& bytes, const Layout& layout) {
  if (!IsSupportedBits(layout.Bits)) {
    return std::to_string(layout.Bits) + " bits per pixel are not supported";
  }
  const bool masks = layout.Compression == Bitfields && layout.Bits == 32;
  if (layout.Compression != Uncompressed && !masks) return Compressed;
  // The masks start at byte 54 in either case. Later headers already include them in their checked
  // size; after a 40-byte header they still need this check.
  if (masks && !bytes.Has(FileHeaderSize + InfoHeaderSize, MasksSize)) return Truncated;
  // Widening comes before abs because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const int64_t height = std::abs(static_cast<int64_t>(layout.Height));
  if (layout.Width <= 0 || height == 0 || layout.Width > SizeLimit || height > SizeLimit) {
    return "a picture of " + std::to_string(layout.Width) + " x " + std::to_string(height) +
           " pixels is not supported";
  }
  return {};
}

// Whether each palette entry is black; the palette holds at most 2^bits entries.
std::string ReadPalette(const Bytes& bytes, const Layout& layout, std::vector<uint8_t>& black) {
  const uint32_t full = 1u << layout.Bits;
  // A count of 0 or one above the maximum means the full palette: with 4 bits per pixel, 300
  // becomes 16, while 10 stays 10.
  const uint32_t count =
      layout.PaletteCount == 0 || layout.PaletteCount > full ? full : layout.PaletteCount;
  if (!bytes.Has(layout.PaletteAt, static_cast<uint64_t>(count) * layout.PaletteEntrySize)) {
    return Truncated;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes.At(layout.PaletteAt + i * layout.PaletteEntrySize);
    // A fourth byte in the entry is not a colour and is left out of the test.
    black.push_back((entry[0] | entry[1] | entry[2]) == 0);
  }
  return {};
}

// The leftmost pixel sits in the highest bits. With 4 bits, the byte 0xA3 gives 10 for x = 0 and 3
// for x = 1; with 1 bit, x = 10 is bit 5 of row[1].
uint32_t PaletteIndex(const uint8_t* row, int32_t x, uint32_t bits) {
  if (bits == 8) return row[x];
  if (bits == 4) return row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0x0F;
  return row[x / 8] >> (7 - x % 8) & 1;
}

// Decodes one row; false when a palette index lies outside the palette.
bool DecodeRow(const uint8_t* row, const Layout& layout, uint32_t colourMask,
               const std::vector<uint8_t>& palette, uint8_t* black) {
  for (int32_t x = 0; x < layout.Width; ++x) {
    if (layout.Bits == 24) {
      black[x] = (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) == 0;
    } else if (layout.Bits == 32) {
      const uint8_t* p = row + 4 * x;
      // The last byte is cast before its shift, since 128 or more shifted by 24 does not fit a
      // signed int.
      const uint32_t value = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
      black[x] = (value & colourMask) == 0;
    } else {
      const uint32_t index = PaletteIndex(row, x, layout.Bits);
      // A palette may hold fewer than 2^bits entries, so a pixel can name an entry that does not
      // exist.
      if (index >= palette.size()) return false;
      black[x] = palette[index];
    }
  }
  return true;
}

// The bits of a 32-bit pixel that count as colour. Joining the three masks is enough, because a
// pixel is black exactly when all its colour bits are zero; bits outside the masks, such as alpha,
// have no say.
uint32_t ColourMask(const Bytes& bytes, const Layout& layout) {
  if (layout.Compression != Bitfields) return RgbMask;
  const uint32_t at = FileHeaderSize + InfoHeaderSize;
  return bytes.U32(at) | bytes.U32(at + 4) | bytes.U32(at + 8);
}

std::string DecodePixels(const Bytes& bytes, const Layout& layout, BmpPicture& picture) {
  std::vector<uint8_t> palette;
  // Pictures of 24 and 32 bits keep an empty palette, which DecodeRow does not consult for them.
  if (layout.Bits <= 8) {
    std::string error = ReadPalette(bytes, layout, palette);
    if (!error.empty()) return error;
  }
  const int32_t height = std::abs(layout.Height);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
  // 32 * 4 gives 16 bytes for 15 bytes of colour.
  const uint64_t stride = (static_cast<uint64_t>(layout.Width) * layout.Bits + 31) / 32 * 4;
  // Checked before the picture is allocated, so a short file with large sizes in its header is
  // refused first. The product needs 64 bits: 32,768 x 32,768 pixels of 32 bits take 2^32 bytes.
  if (!bytes.Has(layout.PixelsAt, stride * height)) return Truncated;
  const uint32_t colourMask = ColourMask(bytes, layout);
  picture.Width = layout.Width;
  picture.Height = height;
  picture.Black.assign(static_cast<size_t>(layout.Width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with a height of 3, row 0 of the result comes from
    // stored row 2.
    const int32_t stored = layout.Height < 0 ? y : height - 1 - y;
    const uint8_t* row = bytes.At(layout.PixelsAt + stride * stored);
    if (!DecodeRow(row, layout, colourMask, palette,
                   &picture.Black[static_cast<size_t>(y) * layout.Width])) {
      return "a pixel's colour index lies outside the .BMP picture's palette";
    }
  }
  return {};
}

}  // namespace

// Returns an empty string on success. On failure the picture is left empty, even when some rows
// had been decoded before the error.
std::string DecodeBmp(const std::vector<uint8_t>& data, BmpPicture& picture) {
  picture = {};
  const Bytes bytes(data);
  Layout layout{};
  std::string error = ReadHeaders(bytes, layout);
  if (error.empty()) error = CheckLayout(bytes, layout);
  if (error.empty()) error = DecodePixels(bytes, layout, picture);
  if (!error.empty()) picture = {};
  return error;
}

// If the file cannot be read, picture keeps its former contents; if it cannot be decoded, picture
// is emptied and the reason is prefixed with the path.
files::FileResult ReadBmpPicture(const std::string& path, BmpPicture& picture) {
  std::vector<uint8_t> bytes;
  files::FileResult read = files::ReadWholeFile(path, bytes);
  if (!read.Ok) return read;
  const std::string error = DecodeBmp(bytes, picture);
  if (!error.empty()) return {false, path + ": " + error};
  return read;
}

}  // namespace romtools
