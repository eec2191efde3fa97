#include "engine/vclsynch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/testsupport.h"

using testsupport::PumpUntil;

namespace {

// Stands in for the main window: records what ran, in order, and where.
struct Target {
  std::vector<int> ran;  // main thread only
  std::atomic<bool> offMainThread{false};
  void Call(std::int32_t a1, std::int32_t a2) {
    if (!IsMainThread()) offMainThread = true;
    ran.push_back(a1 * 10000 + a2);
  }
  void Rows(std::int32_t a1, std::int32_t, const SynchData& data) {
    ran.push_back(a1 + *static_cast<const int*>(data.get()));
  }
};

// A queue that is never resumed: the test drains it on the main thread itself.
struct QueueHere {
  VCLSynchThread queue;
  Target target;
  bool Post(int a1, int a2 = 0) {
    return queue.PostCall(a1, a2, SynchMethod<&Target::Call>(&target));
  }
};

std::vector<int> Sequence(int from, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back((from + i) * 10000);
  return v;
}

}  // namespace

TEST(CallQueue, HoldsAtMost1023CallsAndRunsThemInPostingOrder) {
  QueueHere q;
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(q.Post(i)) << i;
  EXPECT_FALSE(q.Post(1023));
  q.queue.RunQueued();
  EXPECT_EQ(q.target.ran, Sequence(0, 1023));

  // Round the ring once more, across its end.
  q.target.ran.clear();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 700; ++i) ASSERT_TRUE(q.Post(round * 1000 + i));
    q.queue.RunQueued();
  }
  std::vector<int> expected;
  for (int round = 0; round < 3; ++round) {
    std::vector<int> part = Sequence(round * 1000, 700);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(q.target.ran, expected);
}

TEST(CallQueue, TicksRunAfterTheBatchOncePerTick) {
  QueueHere q;
  q.queue.OnTick = [&] { q.target.ran.push_back(-1); };
  q.Post(1);
  q.queue.TickTimerTimer();
  q.Post(2);
  q.queue.TickTimerTimer();
  q.queue.RunQueued();
  EXPECT_EQ(q.target.ran, (std::vector<int>{10000, 20000, -1, -1}));

  q.queue.OnTick = nullptr;  // no handler: the tick is consumed
  q.queue.TickTimerTimer();
  q.queue.RunQueued();
  EXPECT_FALSE(q.queue.Pending());
}

TEST(CallQueue, CarriesDataWithTheCall) {
  QueueHere q;
  ASSERT_TRUE(q.queue.PostCall(5, 0, SynchMethod<&Target::Rows>(&q.target),
                               std::make_shared<const int>(40)));
  std::weak_ptr<const void> held;
  {
    auto data = std::make_shared<const int>(1);
    held = data;
    ASSERT_TRUE(q.queue.PostCall(1, 0, SynchMethod<&Target::Rows>(&q.target), data));
  }
  q.queue.RunQueued();
  EXPECT_EQ(q.target.ran, (std::vector<int>{45, 2}));
  EXPECT_TRUE(held.expired()) << "a call's data is let go once it has run";
}

TEST(CallQueue, PostAfterTerminateIsDroppedWithoutBlocking) {
  QueueHere q;
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(q.Post(i));
  q.queue.Terminate();
  std::atomic<bool> returned{false};
  std::thread poster([&] {
    // A full queue that nobody drains any more must not hold the poster.
    EXPECT_TRUE(q.queue.PostCallWaiting(7, 7, SynchMethod<&Target::Call>(&q.target), nullptr));
    returned = true;
  });
  poster.join();
  EXPECT_TRUE(returned);
  q.queue.RunQueued();
  EXPECT_EQ(q.target.ran, Sequence(0, 1023)) << "the dropped call never runs";
}

TEST(CallQueue, WaitingPosterGivesUpWhenAsked) {
  QueueHere q;
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(q.Post(i));
  std::atomic<bool> stop{false};
  std::atomic<int> result{-1};
  std::thread poster([&] {
    result = q.queue.PostCallWaiting(1, 1, SynchMethod<&Target::Call>(&q.target),
                                     [&] { return stop.load(); });
  });
  Sleep(30);
  EXPECT_EQ(result, -1) << "still waiting for room";
  stop = true;
  poster.join();
  EXPECT_EQ(result, 0);
}

TEST(CallQueue, RunningThreadHasTheMainThreadRunEveryCall) {
  Target target;
  VCLSynchThread queue;
  int ticks = 0;
  queue.OnTick = [&] { ++ticks; };
  queue.Resume();
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i)
        queue.PostCallWaiting(t, i, SynchMethod<&Target::Call>(&target), nullptr);
    });
  queue.TickTimerTimer();
  // The posters wait for room while the main thread runs its loop.
  ASSERT_TRUE(PumpUntil([&] { return target.ran.size() == 1500 && ticks == 1; }));
  for (std::thread& p : posters) p.join();
  EXPECT_FALSE(target.offMainThread);
  // Each poster's calls ran in its own posting order.
  std::vector<int> last(3, -1);
  for (int v : target.ran) {
    const int t = v / 10000, i = v % 10000;
    EXPECT_EQ(i, last[t] + 1);
    last[t] = i;
  }
}

TEST(CallQueue, TickTimerCountsTicksOnTheMainThread) {
  Target target;
  VCLSynchThread queue;
  std::atomic<int> ticks{0};
  queue.OnTick = [&] { ++ticks; };
  queue.TickTimer()->SetInterval(5);
  queue.TickTimer()->SetEnabled(true);
  queue.Resume();
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  queue.TickTimer()->SetEnabled(false);
}

TEST(CallQueue, StoppingWhileTheThreadWaitsForTheMainThreadDoesNotDeadlock) {
  Target target;
  auto queue = std::make_unique<VCLSynchThread>();
  queue->Resume();
  queue->PostCall(1, 0, SynchMethod<&Target::Call>(&target));
  Sleep(50);  // the thread now waits for a main thread that runs no events
  queue->Terminate();
  queue->WaitFor();
  queue.reset();
  // The abandoned request reaches the main thread after the queue is gone.
  for (int i = 0; i < 5; ++i) ProcessPendingEvents();
  EXPECT_TRUE(target.ran.empty());
}

// An engine thread waiting for room in a full queue, and a main thread waiting
// for that engine: the main thread's wait runs the queue, so both get on.
TEST(CallQueue, MainThreadWaitRunsTheQueue) {
  Target target;
  VCLSynchThread queue;  // not resumed: only the main thread's wait drains it
  CallQueueThread = &queue;
  std::atomic<bool> engineDone{false};
  std::thread engine([&] {
    for (int i = 0; i < 3000; ++i)
      queue.PostCallWaiting(0, i, SynchMethod<&Target::Call>(&target), nullptr);
    engineDone = true;
  });
  const DWORD start = GetTickCount();
  while (!engineDone && GetTickCount() - start < 10000) SleepRunningQueuedCalls(1);
  engine.join();
  queue.RunQueued();
  CallQueueThread = nullptr;
  EXPECT_TRUE(engineDone);
  ASSERT_EQ(target.ran.size(), 3000u);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(target.ran[i], i);
}
