/*
 * Keeps a list of pin states in clock order and answers queries from it. Hold and PinsChanged
 * merge driven with held levels and store the result through Add, which keeps the clocks strictly
 * rising; Edges and Columns find their first entry by IndexAt's binary search and walk on from
 * there. The list is never empty, which back() and index 0 rely on.
 */
#include "windows/simulator_trace.h"

#include <algorithm>

void TPinRecord::Clear(uint64_t held) {
  held_ = held;
  changes_.assign(1, {0, held, 0});
}

void TPinRecord::Hold(uint64_t clock, uint64_t held) {
  const Change& last = changes_.back();
  held_ = held;
  // Driven bits keep their level and the rest take the new held: Levels 0b11, Driven 0b01 and held
  // 0b00 give 0b01.
  Add({clock, (last.Levels & last.Driven) | (held & ~last.Driven), last.Driven});
}

void TPinRecord::PinsChanged(uint64_t clock, uint64_t levels, uint64_t driven) {
  Add({clock, levels | (held_ & ~driven), driven});
  if (next_ != nullptr) next_->PinsChanged(clock, levels, driven);
}

void TPinRecord::Add(const Change& change) {
  Change& last = changes_.back();
  // A further change at the same clock replaces the last one, so no two entries share a clock.
  if (change.Clock <= last.Clock) {
    last = {last.Clock, change.Levels, change.Driven};
    return;
  }
  if (change.Levels == last.Levels && change.Driven == last.Driven) return;
  if (changes_.size() >= MaxChanges) {
    changes_.erase(changes_.begin(), changes_.begin() + MaxChanges / 2);
  }
  changes_.push_back(change);
}

size_t TPinRecord::IndexAt(uint64_t clock) const {
  const auto after =
      std::upper_bound(changes_.begin(), changes_.end(), clock,
                       [](uint64_t c, const Change& change) { return c < change.Clock; });
  // A clock before the first entry, possible once old ones are dropped, gets index 0.
  return after == changes_.begin() ? 0 : static_cast<size_t>(after - changes_.begin()) - 1;
}

std::vector<uint64_t> TPinRecord::Edges(uint32_t pin, uint64_t from, uint64_t to) const {
  std::vector<uint64_t> edges;
  size_t i = IndexAt(from);
  bool level = (changes_[i].Levels >> pin & 1) != 0;
  for (++i; i < changes_.size() && changes_[i].Clock <= to; ++i) {
    const bool now = (changes_[i].Levels >> pin & 1) != 0;
    if (now != level) edges.push_back(changes_[i].Clock);
    level = now;
  }
  return edges;
}

std::vector<uint8_t> TPinRecord::Columns(uint32_t pin, uint64_t start, double clocksPerPixel,
                                         int width) const {
  std::vector<uint8_t> columns(static_cast<size_t>(std::max(width, 0)));
  const auto levelBit = [pin](const Change& change) -> uint8_t {
    return (change.Levels >> pin & 1) != 0 ? 2 : 1;
  };
  size_t i = IndexAt(start);
  for (size_t x = 0; x < columns.size(); ++x) {
    const double end = static_cast<double>(start) + static_cast<double>(x + 1) * clocksPerPixel;
    uint8_t seen = levelBit(changes_[i]);
    // i carries over between columns, so the list is walked once. With 4 clocks a pixel from 0 and
    // a rise at 5, the columns are 1, 3, 2.
    while (i + 1 < changes_.size() && static_cast<double>(changes_[i + 1].Clock) < end) {
      seen |= levelBit(changes_[++i]);
    }
    columns[x] = seen;
  }
  return columns;
}
