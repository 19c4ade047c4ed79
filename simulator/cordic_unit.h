// A cog's view of the CORDIC pipeline: when it may issue the next operation, and the results in
// flight and waiting, which GETQX and GETQY each read in issue order.
#pragma once

#include <cstdint>

namespace simulator {

class CordicUnit {
 public:
  // Clears everything (a cog start).
  void Reset();
  // The clock at which an operation asked for at clock may enter the pipeline, one every
  // interval clocks.
  uint64_t IssueClock(uint64_t clock, uint32_t interval) const;
  // Enters an operation issued at issued, whose result x, y is ready at ready. When more results
  // wait than the unit holds, the oldest is lost.
  void Issue(uint64_t issued, uint64_t ready, uint32_t x, uint32_t y);
  // GETQX / GETQY: the oldest result that instruction has not read yet, and the clock it is
  // ready at; false when there is none (then value is the last one read).
  bool TakeX(uint32_t& value, uint64_t& ready);
  bool TakeY(uint32_t& value, uint64_t& ready);
  // Whether any result waits for GETQX or GETQY.
  bool Empty() const { return nextX_ == issued_ && nextY_ == issued_; }

 private:
  static constexpr uint32_t Held = 16;
  struct Result {
    uint64_t Ready;
    uint32_t X;
    uint32_t Y;
  };
  bool Take(uint64_t& next, bool x, uint32_t& value, uint64_t& ready);

  Result results_[Held] = {};
  uint64_t issued_ = 0;  // operations issued; result n lives in results_[n % Held]
  uint64_t nextX_ = 0;
  uint64_t nextY_ = 0;
  uint64_t lastIssue_ = 0;
  bool anyIssued_ = false;
  uint32_t lastX_ = 0;
  uint32_t lastY_ = 0;
};

}  // namespace simulator
