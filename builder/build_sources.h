// The sources a build has loaded, and the writing of its outputs, none of which may replace one
// of them: a source named X.obj or X.TXT, or one that an output's name reaches through a link,
// would otherwise be lost to the build's own results.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_io.h"

namespace builder {

// Forgets the sources of the build before.
void ForgetSources();
// Notes that the build has loaded the source at path.
void RememberSource(const std::string& path);
// Writes count bytes to path, replacing the file, unless path reaches a source of the build
// running or of the last one.
files::FileResult WriteOutput(const std::string& path, const uint8_t* bytes, size_t count);

}  // namespace builder
