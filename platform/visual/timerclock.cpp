/*
 * Keeps the list of registered timers and a switch that puts them on simulated time.
 * TTimerTestClock sets and clears the switch and has each timer refresh itself; Advance then steps
 * from one due moment to the next and runs the ticks.
 */
#include "platform/visual/timerclock.h"

#include <algorithm>
#include <vector>

#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"

namespace {
std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}
bool g_active = false;

bool Registered(TTimer* t) {
  const auto& v = Timers();
  return std::find(v.begin(), v.end(), t) != v.end();
}
}  // namespace

namespace timerclock {
bool Active() { return g_active; }
void Add(TTimer* Timer) { Timers().push_back(Timer); }
void Remove(TTimer* Timer) {
  auto& v = Timers();
  v.erase(std::remove(v.begin(), v.end(), Timer), v.end());
}
}  // namespace timerclock

TTimerTestClock::TTimerTestClock() {
  g_active = true;
  for (TTimer* t : Timers()) t->UpdateTimer();
}

TTimerTestClock::~TTimerTestClock() {
  g_active = false;
  for (TTimer* t : std::vector<TTimer*>(Timers())) t->UpdateTimer();
}

void TTimerTestClock::Advance(unsigned Milliseconds) {
  unsigned left = Milliseconds;
  while (left > 0) {
    // The step to the next timer due, or to the end.
    unsigned step = left;
    // With intervals 100 and 250, Advance(300) steps 100, 100, 50, 50: the first timer ticks at
    // 100, 200 and 300, the second at 250.
    for (TTimer* t : Timers())
      if (t->Enabled() && t->Interval() > 0) step = std::min(step, t->Interval() - t->testElapsed_);
    left -= step;
    std::vector<TTimer*> due;
    for (TTimer* t : Timers()) {
      if (!t->Enabled() || t->Interval() == 0) continue;
      t->testElapsed_ += step;
      if (t->testElapsed_ >= t->Interval()) {
        t->testElapsed_ = 0;
        due.push_back(t);
      }
    }
    // A tick may free or stop another timer due at the same moment.
    for (TTimer* t : due) {
      // Registered compares the pointer without following it, so it must come before Enabled.
      if (!Registered(t) || !t->Enabled()) continue;
      try {
        t->Timer();
      } catch (...) {
        Application->HandleException(t);
      }
    }
  }
}
