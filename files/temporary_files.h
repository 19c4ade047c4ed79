// The temporary files of safe writes. Their names are short and of one length,
// ".gorsal-XXXXXX.tmp", so that a target of any legal name can be written beside them. A writer
// holds an exclusive lock on its temporary file while it writes; the system drops the lock however
// the writer ends, even when it is killed.
#pragma once

#include <string>

namespace files {

// A new name for a temporary file: ".gorsal-", six random letters and digits, ".tmp".
std::string TemporaryName();
bool IsTemporaryName(const std::string& name);

// Removes the temporary files left behind in the open folder by writers that are gone: those that
// no writer holds locked and that have not changed for five minutes. The age covers the moment
// between a file's creation and its lock, and file systems without locks.
void RemoveStaleTemporaries(int folder);

}  // namespace files
