/*
 * Checks the life of a TThread from its suspended creation through Resume and Terminate to
 * WaitFor. Counter loops until it is told to stop, while Thrower leaves Execute by an exception
 * that the thread object keeps for others to rethrow.
 */
#include "platform/runtime/thread.h"

#include <gtest/gtest.h>

#include "platform/runtime/system.h"

namespace {
struct Counter : TThread {
  // Stops and joins here because Execute uses passes, which is destroyed before the base class
  // destructor runs.
  ~Counter() override {
    Terminate();
    WaitFor();
  }
  std::atomic<int> passes{0};
  void Execute() override {
    while (!Terminated()) {
      passes.fetch_add(1);
      Sleep(1);
    }
  }
};
}  // namespace

TEST(Thread, CreatedSuspendedRunsAfterResumeAndStopsOnTerminate) {
  Counter t;
  Sleep(20);
  EXPECT_TRUE(t.Suspended());
  EXPECT_EQ(t.passes.load(), 0);
  t.Resume();
  while (t.passes.load() < 3) Sleep(1);
  t.Terminate();
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
}

TEST(Thread, DestroyingARunningThreadJoinsIt) {
  auto* t = new Counter;
  t->Resume();
  delete t;  // must neither hang nor leave the thread running
  SUCCEED();
}

namespace {
struct Thrower : TThread {
  ~Thrower() override { WaitFor(); }
  void Execute() override {
    WaitFor();  // a thread waiting for itself must not hang
    throw Exception("port gone");
  }
};
}  // namespace

TEST(Thread, AnExceptionInExecuteEndsTheThreadOnlyAndIsKept) {
  Thrower t;
  // Null until Execute has thrown, so a null value after WaitFor means a normal end.
  EXPECT_EQ(t.FatalException(), nullptr);
  t.Resume();
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
  ASSERT_NE(t.FatalException(), nullptr);
  try {
    std::rethrow_exception(t.FatalException());
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "port gone");
  }
}

TEST(Thread, SeveralThreadsMayWaitForOneAtOnce) {
  Counter t;
  t.Resume();
  std::thread a([&] { t.WaitFor(); });
  std::thread b([&] { t.WaitFor(); });
  while (t.passes.load() < 2) Sleep(1);
  t.Terminate();
  a.join();
  b.join();
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
}
