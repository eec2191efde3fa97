// Timers on the test clock: a new interval set from a tick, a tick that
// frees another timer due at the same moment, and an exception in a tick.
#include "platform/visual/timerclock.h"

#include <string>
#include <vector>

#include "platform/visual/extctrls.h"
#include "tests/platform/winharness.h"

namespace {

class TimerClockTest : public winharness::WindowTest {
protected:
  TTimerTestClock clock;
  TComponent owner{nullptr};
  unsigned now = 0;
  // Moves the clock on a millisecond at a time so a tick can note when it came.
  void Advance(unsigned ms) {
    for (unsigned i = 0; i < ms; ++i) {
      ++now;
      clock.Advance(1);
    }
  }
};

TEST_F(TimerClockTest, ANewIntervalSetInATickCountsFromThatTick) {
  auto* t = new TTimer(&owner);
  t->SetInterval(400);
  std::vector<unsigned> at;
  t->OnTimer = [&](TObject*) {
    at.push_back(now);
    t->SetInterval(100);
  };
  Advance(650);
  EXPECT_EQ(at, (std::vector<unsigned>{400, 500, 600}));
}

TEST_F(TimerClockTest, ATickMayFreeAnotherTimerDueAtTheSameMoment) {
  auto* first = new TTimer(&owner);
  auto* second = new TTimer(&owner);
  first->SetInterval(100);
  second->SetInterval(100);
  std::vector<std::string> log;
  first->OnTimer = [&](TObject*) {
    log.push_back("first");
    delete second;
    second = nullptr;
  };
  second->OnTimer = [&](TObject*) { log.push_back("second"); };  // due with first, freed by it
  clock.Advance(300);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "first"}));
}

TEST_F(TimerClockTest, AnExceptionInATickGoesToTheApplicationAndTimeGoesOn) {
  auto* t = new TTimer(&owner);
  t->SetInterval(100);
  int ticks = 0;
  t->OnTimer = [&](TObject*) {
    if (++ticks == 1) throw Exception("tick failed");
  };
  clock.Advance(300);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(exceptions, std::vector<std::string>{"tick failed"});
}

}  // namespace
