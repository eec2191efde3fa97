// A vote run by the engine's own thread while the test's thread acts as the
// vote window, rebuilds the seating and reads the tally; run under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "database/SeatSnapshot.h"
#include "engine/confcont.h"
#include "engine/cusession.h"
#include "sim/simlink.h"
#include "tests/engine/confcont_fixture.h"

namespace {

using namespace std::chrono_literals;
using Code = EngineCallCode;

class Hall : public VoteWindow {
public:
  bool EmphasizeManualVoteResult() const override { return true; }
  bool TakeTallyRefreshDue() override { return Due.exchange(false); }
  void SetVoteRowText(int, const String&) override { ++RowTexts; }
  VoterRollPtr PinVoters() override { return PinPresentVoters(Store); }
  void SetWholeVoteWeights(bool whole) override { Store.WholeVoteWeights = whole; }

  SeatInfoStore Store;
  std::atomic<bool> Due{false};
  std::atomic<int> RowTexts{0};
};

constexpr DWORD First = 0x3001;
constexpr int Voters = 6;

std::vector<seatinfo> Seating(int count) {
  std::vector<seatinfo> seats(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    seatinfo& s = seats[static_cast<std::size_t>(i)];
    s.SeatNumber = i + 1;
    s.DelegateUnitID = static_cast<std::int32_t>(First) + i;
    s.VoteWeight = 1;
    s.PresentAndVoting = true;
  }
  return seats;
}

template <class F>
bool Until(F done, Hall& hall, ConferenceController& engine) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    vote_tally t;
    engine.GetVoteTally(t);  // the window reads while the engine counts
    hall.Due = true;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(EngineVoteThread, AWholeVoteOnTheEnginesThread) {
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  link.Unit().AddUnits(Voters + 1, First);
  link.Unit().SetBufferState(20, 20);
  Hall hall;
  hall.Store.Publish(Seating(Voters));
  enginetest::Recorder host;
  enginetest::Seats seats;
  host.VoteOpen = true;
  ConferenceController engine(host, seats, link.Link());
  engine.SetVoteWindow(&hall);
  engine.Resume();
  engine.EnableControl();
  auto posted = [&](Code code, size_t n = 1) { return [&, code, n] { return host.Calls(code).size() >= n; }; };

  ASSERT_TRUE(engine.StartVoteEnabling(false));
  ASSERT_TRUE(Until(posted(Code::VoteEnableProgress, Voters + 2), hall, engine));
  EXPECT_TRUE(engine.StopVoteEnabling());
  EXPECT_EQ(engine.GetVoteState(), vsIdle);
  for (int i = 0; i < Voters; ++i) link.Unit().PressVote(First + DWORD(i), BYTE(1 + i % 3));

  ASSERT_TRUE(engine.SetVoteTime(1));
  ASSERT_TRUE(engine.StartVoteCollecting());
  // The seating is rebuilt and a manual vote set while the votes are read.
  hall.Store.Publish(Seating(Voters + 1));
  ASSERT_TRUE(Until([&] { return link.Unit().Received(0x11).size() >= Voters; }, hall, engine));
  ASSERT_TRUE(Until([&] { return engine.SetVoteManually(0, 2); }, hall, engine));
  ASSERT_TRUE(Until(posted(Code::RefreshBadReadings), hall, engine));
  ASSERT_TRUE(Until(posted(Code::VoteRoundEnded), hall, engine));

  vote_tally t;
  engine.GetVoteTally(t);
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.Voted, Voters);
  EXPECT_EQ(t.BadReadings, 0);
  EXPECT_GT(hall.RowTexts.load(), Voters);
  for (const sim::LoggedFrame& f : link.Unit().Received(0x11)) EXPECT_LT(f.address, First + Voters);

  host.Clear();
  ASSERT_TRUE(engine.SetVoteTime(30));
  ASSERT_TRUE(engine.StartVoteCollecting());
  EXPECT_TRUE(engine.AbortVote());
  ASSERT_TRUE(Until(posted(Code::VoteRoundEnded), hall, engine));
  engine.GetVoteTally(t);
  EXPECT_EQ(t.Result, vrAborted);

  ASSERT_TRUE(engine.EndVoteMode());
  EXPECT_TRUE(engine.WaitVoteIdle());
  EXPECT_EQ(link.Unit().Received(0x10).back().address, 0u);
  EXPECT_EQ(link.Link().TakeErrorCode(), leNone);
  EXPECT_TRUE(engine.DisableControl());
  engine.Terminate();
  engine.WaitFor();
}

// The engine on its thread with the vote window open, as a hall for the
// tests below.
class VoteOnTheLine : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    host.VoteOpen = true;
    engine.SetVoteWindow(&hall);
  }
  void TearDown() override {
    engine.AbortVote();
    engine.EndVoteMode();
    engine.WaitVoteIdle();
    engine.DisableControl();
    engine.Terminate();
    engine.WaitFor();
  }
  void Run(int voters) {
    hall.Store.Publish(Seating(voters));
    engine.Resume();
    engine.EnableControl();
  }
  std::vector<sim::LoggedFrame> Sent(BYTE command) { return link.Unit().Received(command); }

  sim::SimulatedLink link;
  Hall hall;
  enginetest::Recorder host;
  enginetest::Seats seats;
  ConferenceController engine{host, seats, link.Link()};
};

TEST_F(VoteOnTheLine, AVoteStartedWhileTheLoopWaitsOnTheLineGetsItsWholeTime) {
  link.Unit().AddUnits(2, First);
  Run(2);
  ASSERT_TRUE(Until([&] { return Sent(0x29).size() >= 2; }, hall, engine));
  // The next request poll goes unanswered: the loop waits out its reply time.
  link.Unit().InjectFault(0x29, sim::Fault::DropReply);
  auto waiting = [&] {
    std::vector<sim::LoggedFrame> log = link.Unit().Log();
    return !log.empty() && log.back().direction == sim::LoggedFrame::ToUnit && log.back().type == 0x29 &&
           std::chrono::steady_clock::now() - log.back().time > 100ms;
  };
  ASSERT_TRUE(Until(waiting, hall, engine));
  ASSERT_TRUE(engine.SetVoteTime(2));
  ASSERT_TRUE(engine.StartVoteCollecting());
  ASSERT_TRUE(Until([&] { return !host.Calls(Code::VoteRoundEnded).empty(); }, hall, engine));

  ASSERT_EQ(Sent(0x30).size(), 1u) << "the vote time ran";
  ASSERT_EQ(Sent(0x31).size(), 1u);
  const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Sent(0x31)[0].time - Sent(0x30)[0].time);
  // Counted from the call, the vote would lose what is left of the 2 s wait
  // (most of it); the bounds leave room for a loaded machine's late stamps.
  EXPECT_GE(ran.count(), 1600) << "the wait before the start is no part of the vote's time";
  EXPECT_LE(ran.count(), 3000);
}

TEST_F(VoteOnTheLine, AnotherUnitsLateReplyCostsNoReading) {
  // The first voter answers after the reply time; his answer comes while the
  // second voter's, slower than usual, is awaited.
  link.Unit().AddUnit({First, 200, true, false, 1, 3, 2100});
  link.Unit().AddUnit({First + 1, 200, true, false, 1, 1, 300});
  ASSERT_TRUE(engine.SetVoteTime(0));  // one final reading
  Run(2);
  ASSERT_TRUE(engine.StartVoteCollecting());
  auto second = [&] {
    VoterRollPtr roll = engine.Voters();
    if (!roll) return SeatVote{};
    return roll->Vote(1);
  };
  ASSERT_TRUE(Until([&] { return second().VoteCode != 0 || second().BadReading; }, hall, engine));
  EXPECT_EQ(second().VoteCode, 1) << "the second voter's own reply counts";
  EXPECT_FALSE(second().BadReading);
  vote_tally t;
  engine.GetVoteTally(t);
  EXPECT_EQ(t.BadReadings, 1) << "only the late voter is a bad reading";
}

using Bytes = std::vector<BYTE>;

// The program's goodbye as the unit gets it (units left on, no restore).
const std::vector<Bytes> Goodbye = {{0x01, 0x00, 0x01}, {0x09}, {0x10, 0x00}, {0x28, 0x00}};

Bytes PayloadOf(const sim::LoggedFrame& f) {
  Bytes p{f.type};
  p.insert(p.end(), f.data.begin(), f.data.end());
  return p;
}

// A hall under control with the vote window open, its engine on its own
// thread, as the program has them when it is asked to end.
struct EndingHall {
  EndingHall() {
    link.Unit().AddUnits(Voters, First);
    link.Unit().SetBufferState(20, 20);
    session.SetPause([](DWORD) {});
    hall.Store.Publish(Seating(Voters));
    host.VoteOpen = true;
    engine.SetVoteWindow(&hall);
  }
  bool Start() {
    if (!link.Ready() || session.Start(true) != CentralUnitSession::Controlled) return false;
    engine.Resume();
    engine.EnableControl();
    return true;
  }
  // As the main window stops the engine once its windows are closed.
  void StopEngine() {
    EXPECT_TRUE(engine.DisableControl());
    engine.Terminate();
    engine.WaitFor();
  }

  sim::SimulatedLink link;
  central_unit_information info;
  CentralUnitSession session{link.Link(), info};
  Hall hall;
  enginetest::Recorder host;
  enginetest::Seats seats;
  ConferenceController engine{host, seats, link.Link(), info};
};

// The end asked at any moment of the enabling: from then on nothing but the
// goodbye reaches the unit, although the main window stops the engine only
// after it has closed its windows.
TEST(EngineEnd, AfterTheEndIsAskedOnlyTheGoodbyeIsOnTheLine) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    EndingHall h;
    ASSERT_TRUE(h.Start()) << h.link.Error();
    ASSERT_TRUE(h.engine.StartVoteEnabling(false));  // round after round until stopped
    ASSERT_TRUE(h.link.Unit().WaitForCommand(0x10, 2, 10s));
    std::this_thread::sleep_for(std::chrono::microseconds(1700 * round));  // another moment each round
    const auto asked = sim::Clock::now();
    h.engine.AskEnd();
    std::this_thread::sleep_for(300ms);
    h.StopEngine();
    const auto goodbye = sim::Clock::now();
    h.session.Close(1, false);

    std::vector<Bytes> after;
    for (const sim::LoggedFrame& f : h.link.Unit().Log()) {
      if (f.direction != sim::LoggedFrame::ToUnit || !f.valid) continue;
      // A frame queued just before the end was asked may still be on its way.
      if (f.time > asked + 50ms && f.time < goodbye)
        ADD_FAILURE() << "frame " << std::hex << int(f.type) << " to " << f.address << " after the end was asked";
      if (f.time >= goodbye) after.push_back(PayloadOf(f));
    }
    EXPECT_EQ(after, Goodbye);
    EXPECT_FALSE(h.link.Unit().Controlled());
  }
}

// The end cuts the wait under way short (the unit answers each command only
// a second after it, here the vote time's 30): the engine stops at once.
// The acknowledgement still owed to the cut wait cannot be told from the
// goodbye's first command's own: that command takes it, the answers move one
// command on, and the whole goodbye goes out, each command after an
// acknowledgement.
TEST(EngineEnd, TheEndCutsTheWaitUnderWayAndTheGoodbyeSkipsItsLateReply) {
  EndingHall h;
  ASSERT_TRUE(h.Start()) << h.link.Error();
  ASSERT_TRUE(h.engine.SetVoteTime(30));
  h.link.Unit().SetTurnaround(1000ms);
  ASSERT_TRUE(h.engine.StartVoteCollecting());
  ASSERT_TRUE(h.link.Unit().WaitForCommand(0x30, 1, 10s));
  std::this_thread::sleep_for(50ms);
  const auto asked = std::chrono::steady_clock::now();
  h.engine.AskEnd();
  h.StopEngine();
  // Uncut, the wait would have lasted until the reply, 950 ms on.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 700ms) << "the wait for the 30's reply was cut";
  vote_tally t;
  h.engine.GetVoteTally(t);
  EXPECT_EQ(t.Result, vrRunning) << "a cut wait fails no vote";
  EXPECT_EQ(h.link.Link().TakeErrorCode(), leNone) << "nor the line";

  h.link.Link().ClearLog();
  const auto goodbye = sim::Clock::now();
  h.session.Close(1, false);
  int acks = 0, sent = 0;
  for (const sim::LoggedFrame& f : h.link.Unit().Log()) {
    if (f.time < goodbye || !f.valid) continue;
    if (f.direction == sim::LoggedFrame::FromUnit) ++acks;
    if (f.direction == sim::LoggedFrame::ToUnit) {
      EXPECT_GE(acks, sent) << "goodbye command " << sent << " sent unacknowledged";
      ++sent;
    }
  }
  EXPECT_EQ(sent, static_cast<int>(Goodbye.size()));
  // The release is on the line; the unit takes its second to act on it.
  for (int i = 0; i < 300 && h.link.Unit().Controlled(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(h.link.Unit().Controlled());
  const std::vector<std::string> lines = h.link.Link().Log();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("took 02 from 000000, which may be the reply to 30 sent to 000000") != std::string::npos;
  }));
}

}  // namespace
