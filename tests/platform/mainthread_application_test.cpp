#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/mainthread.h"
#include "platform/visual/forms.h"
#include "tests/support/testsupport.h"

// The application is the barrier of what a queued call throws: its
// OnException hears of it, and the queue goes on.
TEST(MainThreadApplication, AThrowingQueuedCallReachesTheApplicationsOnException) {
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message()); };
  bool ranAfter = false;
  PostToMainThread([] { throw Exception("thrown in a queued call"); });
  PostToMainThread([&] { ranAfter = true; });
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ranAfter; }));
  Application->OnException = nullptr;
  EXPECT_EQ(reported, std::vector<String>{"thrown in a queued call"});
}
