#pragma once
// A test clock for the window timers: while one exists, every TTimer runs on
// it instead of the real clock, and Advance delivers, in time order, the ticks
// that so many milliseconds would have brought. Main thread only.
class TTimer;

class TTimerTestClock {
public:
  TTimerTestClock();
  ~TTimerTestClock();
  TTimerTestClock(const TTimerTestClock&) = delete;
  TTimerTestClock& operator=(const TTimerTestClock&) = delete;

  void Advance(unsigned Milliseconds);
};

namespace timerclock {
// The timers' side: whether a test clock runs them, and their registration.
bool Active();
void Add(TTimer* Timer);
void Remove(TTimer* Timer);
}  // namespace timerclock
