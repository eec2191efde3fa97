/*
 * Checks how calls cross from worker threads to the main thread and what happens when such a call
 * throws. The test body is the main thread, so a posted or awaited call runs when the body pumps
 * events, not by itself. The order of joining and pumping therefore matters in these tests.
 * Lambdas share the locals by reference, with atomics where two threads touch the same value.
 */
#include "platform/runtime/mainthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

#include "platform/runtime/system.h"
#include "tests/support/testsupport.h"

using testsupport::PumpUntil;

TEST(MainThread, PostedCallsRunOnTheMainThreadInOrder) {
  EXPECT_TRUE(IsMainThread());
  std::vector<int> ran;
  std::atomic<bool> onMain{true};
  std::thread worker([&] {
    EXPECT_FALSE(IsMainThread());
    for (int i = 0; i < 100; ++i)
      PostToMainThread([&, i] {
        if (!IsMainThread()) onMain = false;
        ran.push_back(i);
      });
  });
  // Posting does not wait for the call to run, so the worker can be joined before any event is
  // pumped.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return ran.size() == 100; }));
  EXPECT_TRUE(onMain);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

TEST(MainThread, RunInMainThreadWaitsForTheCall) {
  int value = 0;
  std::atomic<int> result{-1};
  std::thread worker([&] { result = RunInMainThread([&] { value = 42; }, nullptr) ? 1 : 0; });
  // The worker is blocked until the main thread runs its call, so joining before pumping would
  // deadlock.
  ASSERT_TRUE(PumpUntil([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(value, 42);

  // From the main thread itself it runs at once.
  EXPECT_TRUE(RunInMainThread([&] { value = 7; }, nullptr));
  EXPECT_EQ(value, 7);
}

TEST(MainThread, AbandonedCallNeverRuns) {
  std::atomic<bool> stop{false};
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  std::thread worker([&] {
    result = RunInMainThread([&] { ran = true; }, [&] { return stop.load(); }) ? 1 : 0;
  });
  // Gives the worker time to queue its call and start waiting before it is told to stop.
  Sleep(20);
  stop = true;
  worker.join();  // returns although the main thread ran no events
  EXPECT_EQ(result, 0);
  for (int i = 0; i < 5; ++i) ProcessPendingEvents();
  EXPECT_FALSE(ran);
}

TEST(MainThread, AThrowingCallIsReportedAndTheLoopAndItsWaiterGoOn) {
  std::vector<String> reported;
  SetMainThreadExceptionHandler([&] {
    try {
      // The bare throw needs an active exception, so the handler has to be called from inside a
      // catch block.
      throw;
    } catch (const Exception& e) {
      reported.push_back(e.Message());
    } catch (const std::exception& e) {
      reported.push_back(e.what());
    }
  });
  std::vector<int> ran;
  std::thread poster([&] {
    PostToMainThread([] { throw Exception("first"); });
    PostToMainThread([&] { ran.push_back(1); });
  });
  poster.join();
  ASSERT_TRUE(PumpUntil([&] { return !ran.empty(); }));
  std::atomic<int> waited{-1};
  std::thread waiter([&] { waited = RunInMainThread([] { throw std::runtime_error("second"); }, nullptr) ? 1 : 0; });
  ASSERT_TRUE(PumpUntil([&] { return waited != -1; }));
  waiter.join();

  MainThreadTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    // Only the first tick throws, so a second tick shows that the timer outlived the exception.
    if (++ticks == 1) throw Exception("third");
  };
  timer.SetInterval(1);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }));
  timer.SetEnabled(false);
  SetMainThreadExceptionHandler(nullptr);

  // A call that threw still counts as run for its waiter.
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(reported, (std::vector<String>{"first", "second", "third"}));
}
