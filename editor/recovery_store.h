// The recovery copies: while the text has unsaved edits, the window copies it now and then to a
// file in the user's data folder, so that a crash or a kill loses little. Each running program
// has a copy of its own, named at random, beside a lock file it holds locked while the copy
// exists; a copy whose lock no one holds was left by a program that is gone, and the next start
// offers to restore it.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_host.h"
#include "files/file_io.h"

namespace editor {

// Milliseconds between two copies of a text with unsaved edits.
constexpr int32_t RecoveryInterval = 30000;

class RecoveryStore {
 public:
  // folder: where the copies lie, with a trailing "/"; made on the first copy.
  explicit RecoveryStore(std::string folder);
  // A normal exit: the copy goes.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  // Writes the text shown to this program's copy, replacing the last one whole.
  files::FileResult Write();
  // Removes this program's copy and gives up its lock.
  void Remove();
  // The path of this program's copy; empty while it has none.
  const std::string& CopyPath() const { return copy_; }

  // Offers the copies of programs that are gone, newest first, until one is taken: Yes restores
  // it (the text then has this program's copy), No removes it. Copies after the one taken are
  // kept for a later start.
  void OfferLeftCopies(EditorHost& host);

 private:
  files::FileResult TakeLock();

  std::string folder_;
  std::string copy_;
  std::string lockPath_;
  int lock_ = -1;
};

}  // namespace editor
