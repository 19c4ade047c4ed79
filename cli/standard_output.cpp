#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/exit_status.h"

namespace cli {

namespace {

bool Reported = false;

void ReportFailure(int error) {
  if (Reported) return;
  Reported = true;
  std::fprintf(stderr, "gorsalc: cannot write standard output: %s\n", std::strerror(error));
}

}  // namespace

bool WriteStandardOutput(const uint8_t* data, size_t size) {
  if (std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0) return true;
  ReportFailure(errno);
  return false;
}

int FinishStandardOutput(int status) {
  int error = std::fflush(stdout) == 0 ? 0 : errno;
  // A write that failed earlier left its error flag but not its reason.
  if (error == 0 && std::ferror(stdout)) error = EIO;
  if (error == 0) return status;
  ReportFailure(error);
  return status == ExitSuccess ? ExitFailure : status;
}

}  // namespace cli
