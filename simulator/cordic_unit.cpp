/*
 * Keeps the latest sixteen results in a ring indexed by a running issue count; the X and Y halves
 * are read through separate cursors, so either can run ahead of the other.
 */
#include "simulator/cordic_unit.h"

#include <algorithm>

namespace simulator {

void CordicUnit::Reset() {
  *this = CordicUnit();
}

uint64_t CordicUnit::IssueClock(uint64_t clock, uint32_t interval) const {
  if (!anyIssued_) return clock;
  return std::max(clock, lastIssue_ + interval);
}

void CordicUnit::Issue(uint64_t issued, uint64_t ready, uint32_t x, uint32_t y) {
  results_[issued_ % Held] = {ready, x, y};
  ++issued_;
  // A cursor more than 16 results behind moves to the oldest one still stored: the 17th issue
  // overwrites slot 0, so a cursor at 0 becomes 17 - 16 = 1.
  nextX_ = std::max(nextX_, issued_ - std::min<uint64_t>(issued_, Held));
  nextY_ = std::max(nextY_, issued_ - std::min<uint64_t>(issued_, Held));
  lastIssue_ = issued;
  anyIssued_ = true;
}

bool CordicUnit::Take(uint64_t& next, bool x, uint32_t& value, uint64_t& ready) {
  uint32_t& last = x ? lastX_ : lastY_;
  if (next == issued_) {
    value = last;
    return false;
  }
  const Result& result = results_[next % Held];
  ++next;
  last = x ? result.X : result.Y;
  value = last;
  ready = result.Ready;
  return true;
}

bool CordicUnit::TakeX(uint32_t& value, uint64_t& ready) {
  return Take(nextX_, true, value, ready);
}

bool CordicUnit::TakeY(uint32_t& value, uint64_t& ready) {
  return Take(nextY_, false, value, ready);
}

}  // namespace simulator
