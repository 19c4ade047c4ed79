/*
 * Keeps the identities of the loaded sources in one list for the whole process and checks each
 * output against it before writing.
 */
#include "builder/build_sources.h"

#include <algorithm>
#include <vector>

namespace builder {

namespace {

constexpr const char* SourceReason = ": it is a source of the build";

std::vector<files::FileIdentity> Sources;

bool IsSource(const std::string& path) {
  std::optional<files::FileIdentity> identity = files::IdentityOf(path);
  // Identities are compared, not path texts, so two spellings of one file match. A path without an
  // identity counts as no source.
  return identity && std::find(Sources.begin(), Sources.end(), *identity) != Sources.end();
}

}  // namespace

void ForgetSources() {
  Sources.clear();
}

void RememberSource(const std::string& path) {
  std::optional<files::FileIdentity> identity = files::IdentityOf(path);
  if (identity && !IsSource(path)) Sources.push_back(*identity);
}

files::FileResult WriteOutput(const std::string& path, const uint8_t* bytes, size_t count) {
  if (IsSource(path)) return {false, path + SourceReason};
  return files::WriteWholeFile(path, bytes, count);
}

}  // namespace builder
