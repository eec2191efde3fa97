// A whole vote with the engine on its own thread and the window's calls on
// the test's thread, as in the program; run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/engine/confvote_fixture.h"

namespace votetest {
namespace {

using namespace std::chrono_literals;
using E = EngineCallCode;

// The engine's passes run on engine_ while the test's thread makes the window's calls. Wait steps
// only sleep here: a hook that ran Pass, as in the single-threaded tests, would put two threads
// into the engine's loop.
class VoteThreadTest : public VoteTest {
protected:
  void StartEngine() {
    host.Pass = [] { std::this_thread::sleep_for(2ms); };
    engine_ = std::thread([this] {
      while (!stop_) {
        vote.Step();
        vote.ServeRequests();
        vote.Tick();
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  // The loop uses vote and host, so the thread must be joined before they are destroyed. The
  // joinable check covers a test that ended before StartEngine.
  void TearDown() override {
    stop_ = true;
    if (engine_.joinable()) engine_.join();
  }
  // Measures real time, since host.Clock moves only in wait steps. A stuck engine gives false at
  // the limit instead of hanging the test.
  template <class F>
  bool Until(F done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      vote_tally t;
      vote.GetVoteTally(t);  // the window reads the tally while the engine counts
      host.TallyDue = true;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  std::atomic<bool> stop_{false};
  std::thread engine_;
};

TEST_F(VoteThreadTest, AWholeVoteWithTheEngineOnItsOwnThread) {
  MakeHall(6);
  const int silent = 4;
  link.Unit().SetUnitSilent(UnitOf(silent), true);
  StartEngine();

  ASSERT_TRUE(vote.StartVoteEnabling(false));
  // Eight progress posts for six voters mean that the second round has begun.
  ASSERT_TRUE(Until([&] { return host.Posts(E::VoteEnableProgress).size() >= 8; }));
  EXPECT_TRUE(vote.StopVoteEnabling());
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  for (int i = 0; i < 6; ++i) link.Unit().PressVote(UnitOf(i), BYTE(1 + i % 3));

  host.Seconds = 1;
  ASSERT_TRUE(vote.StartVoteCollecting());
  // A rebuilt snapshot does not reach the running vote.
  host.SetHall(Hall(2, {}, 0x3000));
  ASSERT_TRUE(Until([&] { return !host.Posts(E::BadVoteReadingAdded).empty(); }));
  EXPECT_TRUE(vote.StopVoteTime());
  ASSERT_TRUE(Until([&] { return !host.Posts(E::FinalRoundStarted).empty(); }));
  // The silent voter's bad reading holds the vote open, so these requests reach a running round.
  ASSERT_TRUE(vote.RereadVote(0));
  ASSERT_TRUE(Until([&] { return !host.Posts(E::ShowBadReadingCount).empty(); }));
  ASSERT_TRUE(vote.SetVoteManually(silent, 2));
  ASSERT_TRUE(Until([&] { return !host.Posts(E::RefreshBadReadings).empty(); }));
  ASSERT_TRUE(Until([&] { return ReadsOf(UnitOf(0)) >= 2; }));
  EXPECT_TRUE(vote.AcceptBadReadings());
  ASSERT_TRUE(Until([&] { return !host.Posts(E::VoteRoundEnded).empty(); }));

  vote_tally t;
  vote.GetVoteTally(t);
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.Voted, 6);
  // Voter 1 pressed 2, and the manual 2 for the silent voter makes the second abstention.
  EXPECT_EQ(t.Abstain, 2u);
  EXPECT_EQ(host.Row(silent), "Avstår");

  host.Seconds = 30;
  // Otherwise the first round's end message would satisfy the wait after the abort at once.
  host.ClearPosts();
  ASSERT_TRUE(vote.StartVoteCollecting());
  EXPECT_TRUE(vote.AbortVote());
  ASSERT_TRUE(Until([&] { return !host.Posts(E::VoteRoundEnded).empty(); }));
  vote.GetVoteTally(t);
  EXPECT_EQ(t.Result, vrAborted);

  ASSERT_TRUE(vote.EndVoteMode());
  EXPECT_TRUE(vote.WaitVoteIdle());
  EXPECT_EQ(link.Unit().Received(0x10).back().address, 0u);
  EXPECT_EQ(TakeLinkError(), leNone);
}

}  // namespace
}  // namespace votetest
