// A variable set for the lifetime of a scope: the hosts the layers above are given (the window,
// the command line, a test) are set this way, so that the one before is back when the scope ends,
// also when an exception passes.
#pragma once

namespace files {

template <typename T>
class ScopedAssignment {
 public:
  ScopedAssignment(T& variable, T value) : variable_(variable), previous_(variable) {
    variable = value;
  }
  ~ScopedAssignment() { variable_ = previous_; }
  ScopedAssignment(const ScopedAssignment&) = delete;
  ScopedAssignment& operator=(const ScopedAssignment&) = delete;

 private:
  T& variable_;
  T previous_;
};

}  // namespace files
