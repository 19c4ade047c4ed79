/*
 * Gives BuildHost its non-trivial defaults, the path of the running program and a save that goes
 * through the check against the build's sources.
 */
#include "builder/build_host.h"

#include <unistd.h>

#include <climits>

#include "builder/build_sources.h"

namespace builder {

std::string RunningProgramPath() {
  char path[PATH_MAX];
  // readlink stores no NUL, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string BuildHost::ProgramPath() const {
  return RunningProgramPath();
}

files::FileResult BuildHost::SaveFile(const std::string& path, const uint8_t* bytes,
                                      uint32_t count) {
  return WriteOutput(path, bytes, count);
}

}  // namespace builder
