#pragma once
// A hand-driven clock for the timers (TTimer) under test.
//
// While a TTestClock exists, every timer that is enabled or re-armed runs on
// it and not on the event loop: Advance moves time on and fires the due
// timers in time order (equal times in the order they were armed), each as
// the event loop would fire it, with an exception handed to the
// application's handler. A timer re-armed from its own tick (a new interval)
// counts from that tick. Main thread only; one clock at a time. Timers still
// armed when the clock goes stay silent until they are armed again.
#include <functional>

namespace timerclock {

class TTestClock {
public:
  TTestClock();
  ~TTestClock();
  TTestClock(const TTestClock&) = delete;
  TTestClock& operator=(const TTestClock&) = delete;

  // Milliseconds since the clock was made.
  unsigned long long Now() const;
  // Moves time on by Ms, firing every timer that falls due on the way.
  void Advance(unsigned Ms);
};

// For the timers themselves: whether a test clock runs them, and arming and
// disarming on it (Key identifies the timer).
bool Installed();
void Arm(const void* Key, unsigned IntervalMs, std::function<void()> Fire);
void Disarm(const void* Key);

}  // namespace timerclock
