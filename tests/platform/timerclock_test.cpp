// Timers on a hand-driven clock: order, re-arming from a tick, disarming,
// and an exception in a tick reaching the application's handler.
#include "platform/timerclock.h"

#include <string>
#include <vector>

#include "platform/extctrls.h"
#include "tests/platform/winharness.h"

namespace {

class TimerClockTest : public winharness::WindowTest {
protected:
  TTimer* Make(const char* name, unsigned interval) {
    auto* t = new TTimer(&owner);
    t->SetInterval(interval);
    std::string n = name;
    t->OnTimer = [this, n](TObject*) { log.push_back(n + "@" + std::to_string(clock.Now())); };
    return t;
  }
  timerclock::TTestClock clock;
  TComponent owner{nullptr};
  std::vector<std::string> log;
};

TEST_F(TimerClockTest, DueTimersFireInTimeOrderAndEqualTimesInArmingOrder) {
  Make("a", 300);
  Make("b", 200);
  clock.Advance(599);
  EXPECT_EQ(log, (std::vector<std::string>{"b@200", "a@300", "b@400"}));
  clock.Advance(1);
  // a was re-armed at 300, before b at 400: a goes first at 600.
  EXPECT_EQ(log, (std::vector<std::string>{"b@200", "a@300", "b@400", "a@600", "b@600"}));
  EXPECT_EQ(clock.Now(), 600u);
}

TEST_F(TimerClockTest, ANewIntervalSetInATickCountsFromThatTick) {
  TTimer* t = Make("t", 400);
  t->OnTimer = [&](TObject*) {
    log.push_back(std::to_string(clock.Now()));
    t->SetInterval(100);
  };
  clock.Advance(650);
  EXPECT_EQ(log, (std::vector<std::string>{"400", "500", "600"}));
}

TEST_F(TimerClockTest, DisabledOrFreedTimersStaySilent) {
  TTimer* off = Make("off", 100);
  off->SetEnabled(false);
  TTimer* once = Make("once", 100);
  once->OnTimer = [&](TObject*) {
    log.push_back("once");
    delete once;  // a timer may free itself from its own tick
  };
  TTimer* zero = Make("zero", 100);
  zero->SetInterval(0);
  clock.Advance(1000);
  EXPECT_EQ(log, std::vector<std::string>{"once"});
  off->SetEnabled(true);
  clock.Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"once", "off@1100"}));
}

TEST_F(TimerClockTest, AnExceptionInATickGoesToTheApplicationAndTimeGoesOn) {
  TTimer* t = Make("t", 100);
  int ticks = 0;
  t->OnTimer = [&](TObject*) {
    if (++ticks == 1) throw Exception("tick failed");
  };
  clock.Advance(300);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(exceptions, std::vector<std::string>{"tick failed"});
}

}  // namespace
