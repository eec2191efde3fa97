#pragma once
// The layer's clock for tests.
#include "platform/runtime/system.h"

// A test clock for the layer's time: while one exists, Now and GetTickCount
// answer from it, on every thread, instead of from the system's clocks. It
// stands still until the test moves it; the tick count moves with the date.
// One at a time; the window timers have theirs (TTimerTestClock).
class TSystemTestClock {
public:
  explicit TSystemTestClock(TDateTime start);
  ~TSystemTestClock();
  TSystemTestClock(const TSystemTestClock&) = delete;
  TSystemTestClock& operator=(const TSystemTestClock&) = delete;

  // Sets the local date-time Now answers; the tick count moves as far.
  void Set(TDateTime now);
  void Advance(DWORD milliseconds);
};
