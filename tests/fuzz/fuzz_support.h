// Shared by the fuzz targets: a failed check ends the run as a finding, and the unused part of
// one of the interface block's file areas is made unreadable, so that a read past a loaded file
// is caught as well as a read past the whole area.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "compiler/core/compiler_interface.h"

namespace fuzz {

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Poisons area[used .. ObjLimit) while it lives.
class UnusedAreaGuard {
 public:
  UnusedAreaGuard(uint8_t* area, uint32_t used) : area_(area) {
    ASAN_POISON_MEMORY_REGION(area_ + used, compiler::ObjLimit - used);
  }
  ~UnusedAreaGuard() { ASAN_UNPOISON_MEMORY_REGION(area_, compiler::ObjLimit); }
  UnusedAreaGuard(const UnusedAreaGuard&) = delete;
  UnusedAreaGuard& operator=(const UnusedAreaGuard&) = delete;

 private:
  uint8_t* area_;
};

}  // namespace fuzz
