#include "romtools/rom_image.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace romtools {

namespace {

using loader::RamImage;

// The object file read last.
std::vector<uint8_t> ObjScratch;

files::FileResult TooLarge(const std::string& name) {
  return {false, name + " is larger than 1,048,576 bytes."};
}

}  // namespace

void InstallBackground() {
  std::memset(RamImage, 0, loader::RamImageSize);
}

// The size is looked at before the read as well, so that a huge file is never read whole.
files::FileResult InstallObj(const std::string& name, uint32_t offset) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  if (!error && size > ObjScratchSize) return TooLarge(name);
  files::FileResult read = files::ReadWholeFile(name, ObjScratch);
  if (!read.Ok) return read;
  if (ObjScratch.size() > ObjScratchSize) return TooLarge(name);
  for (size_t at = offset; at < ObjScratch.size(); ++at) RamImage[at] = ObjScratch[at];
  return read;
}

files::FileResult ComposeROM(const std::string& booterObject, const std::string& romPath) {
  InstallBackground();
  files::FileResult installed = InstallObj(booterObject, 0);
  if (!installed.Ok) return installed;
  return files::WriteWholeFile(romPath, RamImage + RomStart, RomSize);
}

}  // namespace romtools
