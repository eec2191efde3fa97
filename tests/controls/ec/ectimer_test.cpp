/*
 * Drives a pool of interval triggers that share one system timer. All tests but the last use a
 * subclass whose clock is a plain number and whose timer start and stop are just recorded. Its run
 * method moves that number from tick to tick and calls the pool's notification itself, so firing
 * times are exact and no test waits. The last test goes through the real timer and the message
 * loop. The shared period follows the enabled triggers and is 0 when there are none.
 */
#include "controls/ec/ectimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/ec/ecexcpt.h"
#include "platform/visual/forms.h"
#include "../../support/testsupport.h"

namespace {

// A pool on a test clock whose system timer is only recorded.
class TestPool : public TEcTimerPool {
public:
  TestPool() : TEcTimerPool(nullptr) { Clock = [this] { return now; }; }
  // The pool is emptied here, while the overrides of this class still apply; once the base
  // destructor runs, a virtual call no longer reaches them.
  ~TestPool() override { RemoveAll(); }
  DWORD now = 1000;
  bool running = false;
  DWORD timerPeriod = 0;
  int starts = 0;
  bool refuse = false;
  // Clock time of the next tick; it means something only while running is true.
  DWORD nextTick = 0;
  // Advances the clock, ticking as a system timer started at its own time would.
  void Run(DWORD ms) {
    const DWORD end = now + ms;
    while (running && nextTick <= end) {
      // The clock stands at the tick's own time during the notification, so handlers see 1110 and
      // not the end of the run. nextTick moves on before the call because a notification may
      // restart the timer, which sets nextTick afresh; adding the period afterwards would push
      // that new time one period too far.
      now = nextTick;
      nextTick += timerPeriod;
      DoTriggerNotification();
    }
    now = end;
  }

protected:
  bool StartSystemTimer(DWORD PeriodMs) override {
    // A refusal leaves the recorded state untouched, and the pool answers it with
    // ENoTimersAvailable.
    if (refuse) return false;
    running = true;
    timerPeriod = PeriodMs;
    nextTick = now + PeriodMs;
    ++starts;
    return true;
  }
  void StopSystemTimer() override { running = false; }
};

// One firing: the handler's arguments plus the test clock at that moment.
struct Fired {
  int handle;
  DWORD interval;
  std::int32_t elapsed;
  DWORD at;
};

TEST(EcTimerPool, PeriodRules) {
  const struct {
    std::vector<DWORD> intervals;
    DWORD period;
  } cases[] = {
      {{10}, 55},          // raised to the floor
      {{100, 250}, 55},    // 250 mod 100 = 50, then the floor
      {{110, 220}, 110},   // divides both
      {{300, 500}, 100},   // 500 mod 300 = 200, 300 mod 200 = 100
      {{1000}, 1000},
      {{}, 0},
  };
  for (const auto& c : cases) {
    TestPool pool;
    for (DWORD i : c.intervals) pool.Add(nullptr, i);
    EXPECT_EQ(pool.Period(), c.period) << c.intervals.size();
    EXPECT_EQ(pool.running, c.period != 0);
  }
}

TEST(EcTimerPool, AddStoresTheFloorAndSortsByInterval) {
  TestPool pool;
  const int a = pool.Add(nullptr, 500);
  const int b = pool.Add(nullptr, 10);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(pool.GetTriggerInterval(b), 55u);
  pool.SetTriggerInterval(b, 20);  // stored as given
  EXPECT_EQ(pool.GetTriggerInterval(b), 20u);
  pool.Remove(a);
  EXPECT_EQ(pool.Add(nullptr, 100), 2);  // one above the largest handle in the pool
  pool.Remove(77);                       // unknown: ignored
  EXPECT_EQ(pool.GetTriggerCount(), 2);
}

TEST(EcTimerPool, TriggersFireOnTheTestClock) {
  TestPool pool;
  std::vector<Fired> fired;
  pool.OnAllTriggers = [&](TObject*, int h, DWORD i, std::int32_t e) { fired.push_back({h, i, e, pool.now}); };
  const int fast = pool.Add(nullptr, 110);
  const int slow = pool.Add(nullptr, 220);
  EXPECT_EQ(pool.Period(), 110u);
  // From 1000 to 1440 the 110 trigger fires at 1110, 1220, 1330 and 1440 and the 220 trigger at
  // 1220 and 1440, six firings in all. At a shared tick the shorter interval comes first, so index
  // 2 and index 5 are the slow one.
  pool.Run(440);
  ASSERT_EQ(fired.size(), 6u);
  EXPECT_EQ(fired[0].handle, fast);
  EXPECT_EQ(fired[0].at, 1110u);
  EXPECT_EQ(fired[2].handle, slow);  // the 220 fires with the second 110
  EXPECT_EQ(fired[2].at, 1220u);
  EXPECT_EQ(fired[5].elapsed, 440);  // summed at each firing
  EXPECT_EQ(pool.GetElapsedTriggerTime(slow), 440);
  EXPECT_EQ(pool.GetElapsedTriggerTimeSec(slow), 0);
  pool.Run(1000);
  EXPECT_EQ(pool.GetElapsedTriggerTimeSec(slow), 1);
  pool.ResetElapsedTime(slow);
  // The clock moves without a tick, so the 5 must come from reading the clock in the call, counted
  // from the reset and not from the last firing.
  pool.now += 5;
  EXPECT_EQ(pool.GetElapsedTriggerTime(slow), 5);
}

TEST(EcTimerPool, FiresUpTo27MsEarly) {
  TestPool pool;
  int count = 0;
  pool.Add([&](TObject*, int, DWORD, std::int32_t) { ++count; }, 100);
  // Moving the clock by hand and notifying directly gives a time between ticks: at 72 ms there are
  // 28 left and nothing fires, one millisecond later it does.
  pool.now += 72;
  pool.DoTriggerNotification();
  EXPECT_EQ(count, 0);
  pool.now += 1;  // 73 = 100 - 27
  pool.DoTriggerNotification();
  EXPECT_EQ(count, 1);
}

TEST(EcTimerPool, OneTimeTriggerFiresOnceAndIsGone) {
  TestPool pool;
  std::vector<Fired> fired;
  const int h = pool.AddOneTime([&](TObject*, int hh, DWORD i, std::int32_t e) { fired.push_back({hh, i, e, pool.now}); }, 500);
  // The run covers four intervals of 500, so a trigger that repeated would leave more than one
  // entry. After the single firing the pool is empty and its timer stopped, and the rest of the
  // run just advances the clock.
  pool.Run(2000);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].handle, h);
  EXPECT_EQ(fired[0].interval, 500u);
  EXPECT_EQ(fired[0].elapsed, 500);
  EXPECT_EQ(pool.GetTriggerCount(), 0);
  EXPECT_FALSE(pool.running);
  try {
    pool.GetTriggerEnabled(h);
    FAIL();
  } catch (const EInvalidTriggerHandle& e) {
    EXPECT_STREQ(e.what(), "Tidshändelsen finns inte (ogiltigt handtag)");
  }
  // The unary plus turns each lambda into a plain function pointer; without it the list would hold
  // different closure types and could not be deduced. Handle 9 was never given out by this pool.
  for (auto call : {+[](TEcTimerPool& p) { p.SetTriggerEnabled(9, true); },
                    +[](TEcTimerPool& p) { p.GetTriggerInterval(9); },
                    +[](TEcTimerPool& p) { p.SetTriggerInterval(9, 100); },
                    +[](TEcTimerPool& p) { p.ResetElapsedTime(9); },
                    +[](TEcTimerPool& p) { p.GetElapsedTriggerTime(9); },
                    +[](TEcTimerPool& p) { p.SetOnTrigger(9, nullptr); }})
    EXPECT_THROW(call(pool), EInvalidTriggerHandle);
}

// Two methods with the same signature, so that a handler can differ by method or by object alone.
struct Owner {
  int fired = 0;
  void Tick(TObject*, int, DWORD, std::int32_t) { ++fired; }
  void Other(TObject*, int, DWORD, std::int32_t) {}
};

TEST(EcTimerPool, OneShotReplacesTheSameHandler) {
  TestPool pool;
  Owner a, b;
  pool.AddOneShot(TTriggerEvent::Method(&a, &Owner::Tick), 300);
  // The match is on the method and ignores the object: this call replaces the trigger of a, so b
  // alone is ticked. A different method on a is a separate trigger.
  pool.AddOneShot(TTriggerEvent::Method(&b, &Owner::Tick), 300);  // same code, other object
  EXPECT_EQ(pool.GetTriggerCount(), 1);
  pool.AddOneShot(TTriggerEvent::Method(&a, &Owner::Other), 300);
  EXPECT_EQ(pool.GetTriggerCount(), 2);
  pool.Run(300);
  EXPECT_EQ(a.fired, 0);
  EXPECT_EQ(b.fired, 1);
  EXPECT_EQ(pool.GetTriggerCount(), 0);
}

TEST(EcTimerPool, DisablingStopsTheTimerAndEnablingRestartsTheWait) {
  TestPool pool;
  int count = 0;
  const int h = pool.Add([&](TObject*, int, DWORD, std::int32_t) { ++count; }, 1000);
  pool.Run(900);
  pool.SetTriggerEnabled(h, false);
  EXPECT_FALSE(pool.running);
  EXPECT_EQ(pool.Period(), 0u);
  // With the timer stopped this only moves the clock. The 900 ms waited before and these 5000 ms
  // do not count towards the new wait, otherwise the next 900 would fire it.
  pool.Run(5000);
  pool.SetTriggerEnabled(h, true);
  EXPECT_TRUE(pool.running);
  pool.Run(900);
  EXPECT_EQ(count, 0);  // waiting from the moment it was enabled
  pool.Run(100);
  EXPECT_EQ(count, 1);
}

TEST(EcTimerPool, PeriodShortensForATriggerPartlyWaited) {
  TestPool pool;
  pool.Add(nullptr, 1000);
  pool.now += 700;
  pool.Add(nullptr, 2000);  // the first has 300 left
  // 300 left, then 1000 mod 300 = 100 gives 200, which divides both.
  EXPECT_EQ(pool.Period(), 200u);
}

TEST(EcTimerPool, RefusedTimerAndThrowingHandler) {
  TestPool pool;
  pool.refuse = true;
  try {
    pool.Add(nullptr, 100);
    FAIL();
  } catch (const ENoTimersAvailable& e) {
    EXPECT_STREQ(e.what(), "Inga timrar är lediga i systemet");
  }
  pool.refuse = false;
  int later = 0;
  std::vector<String> reported;
  // An exception from a handler ends up here instead of leaving the notification, which then goes
  // on to the next trigger.
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message()); };
  // Whatever the refused Add left behind is cleared, so only the two triggers below take part.
  pool.RemoveAll();
  pool.Add([](TObject*, int, DWORD, std::int32_t) { throw Exception("handler failed"); }, 100);
  pool.Add([&](TObject*, int, DWORD, std::int32_t) { ++later; }, 100);
  pool.Run(100);
  // Application outlives this test while the handler refers to a local vector, so it must be taken
  // off before the vector goes.
  Application->OnException = nullptr;
  EXPECT_EQ(reported, std::vector<String>{"handler failed"});
  EXPECT_EQ(later, 1);  // the other triggers still fire
}

}  // namespace

namespace {

TEST(EcTimerPoolWindow, TheSystemTimerReachesThePoolThroughItsWindow) {
  TEcTimerPool pool(nullptr);
  int fired = 0;
  // The count rises only if the sender is this very pool. Real time passes here, so the test waits
  // for the count and does not check when it fired.
  pool.AddOneTime([&](TObject* s, int, DWORD, std::int32_t) { fired += s == &pool; }, 55);
  EXPECT_EQ(pool.Period(), 55u);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return fired > 0; }));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(pool.GetTriggerCount(), 0);
  EXPECT_EQ(pool.Period(), 0u);
}

}  // namespace
