/*
 * Packs files end to end in a fixed area of the interface block and records where each one starts
 * and how long it is. ObjFileArea and DatFileArea choose the area, and LoadFiles fills it.
 */
#include "builder/file_loading.h"

#include <algorithm>

#include "compiler/core/compiler_interface.h"
#include "files/file_io.h"

namespace builder {

using compiler::Interface;

FileArea ObjFileArea() {
  return {Interface.ObjFileData, Interface.ObjFileOffset, Interface.ObjFileLength,
          "Obj files exceed 64k"};
}

FileArea DatFileArea() {
  return {Interface.DatFileData, Interface.DatFileOffset, Interface.DatFileLength,
          "DAT files exceed 64k"};
}

std::string LoadFiles(const FileArea& area, const std::vector<std::string>& paths) {
  uint32_t total = 0;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < paths.size(); i++) {
    // total never passes ObjLimit, so this cannot wrap. Files of 10 and 20 bytes get offsets 0 and
    // 10 and leave ObjLimit - 30.
    const uint32_t room = compiler::ObjLimit - total;
    if (!files::ReadFileStart(paths[i], data, room).Ok) return "Failure reading file " + paths[i];
    if (data.size() > room) return area.LimitMessage;
    std::copy(data.begin(), data.end(), area.Data + total);
    area.Offset[i] = total;
    area.Length[i] = static_cast<uint32_t>(data.size());
    total += area.Length[i];
  }
  return {};
}

}  // namespace builder
