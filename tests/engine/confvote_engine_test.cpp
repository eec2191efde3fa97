// The vote inside the conference engine: the engine's own loop, clock and
// posts, the seat snapshot's present voters, and the simulated central unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "database/SeatSnapshot.h"
#include "engine/confcont.h"
#include "sim/simlink.h"
#include "tests/support/framelog.h"
#include "tests/engine/confcont_fixture.h"

namespace {

using Code = EngineCallCode;

// The vote window's side of the main window, over a seat snapshot the test
// publishes.
class Hall : public VoteWindow {
public:
  void Seat(int number, DWORD unit, float weight, bool present) {
    seatinfo s;
    s.DelegateID = number;
    s.SeatNumber = number;
    s.DelegateUnitID = static_cast<std::int32_t>(unit);
    s.VoteWeight = weight;
    s.PresentAndVoting = present;
    seats_.push_back(s);
  }
  void Publish() { Store.Publish(seats_); }
  std::vector<seatinfo>& Seats() { return seats_; }

  bool EmphasizeManualVoteResult() const override { return false; }
  bool TakeTallyRefreshDue() override { return false; }
  void SetVoteRowText(int row, const String& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    rows_[row] = text;
  }
  VoterRollPtr PinVoters() override { return PinPresentVoters(Store); }
  void SetWholeVoteWeights(bool whole) override { Store.WholeVoteWeights = whole; }

  String Row(int row) {
    std::lock_guard<std::mutex> hold(lock_);
    return rows_.count(row) ? rows_[row] : String();
  }

  SeatInfoStore Store;

private:
  std::vector<seatinfo> seats_;
  std::mutex lock_;
  std::map<int, String> rows_;
};

constexpr DWORD A = 0x2001, B = 0x2002, C = 0x2003, Away = 0x2004, Late = 0x2005;

class EngineVote : public ::testing::Test {
protected:
  // The central unit acknowledges the units' commands from its own address.
  virtual bool AcknowledgeFromCentralUnit() const { return false; }

  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().SetAcknowledgeFromCentralUnit(AcknowledgeFromCentralUnit());
    link.Unit().AddUnits(5, A);
    link.Unit().SetBufferState(20, 20);
    // Seat 2 has a voter who is away, so present voter i is not vote row i.
    hall.Seat(1, A, 1.5f, true);
    hall.Seat(2, Away, 1, false);
    hall.Seat(3, B, 2, true);
    hall.Seat(4, C, 1.5f, true);
    hall.Publish();
    engine = std::make_unique<ConferenceController>(host, seats, link.Link());
    engine->DriveByHand();
    engine->SetClock([this] { return now; });
    engine->SetWaitStep([this] { Pass(); });
    engine->SetVoteWindow(&hall);
  }
  void TearDown() override { engine.reset(); }

  void Pass(DWORD ms = 10) {
    now += ms;
    engine->RunPass();
  }
  void Run(DWORD ms) {
    for (DWORD t = 0; t < ms; t += 10) Pass();
  }
  bool RunToIdle(int passes = 500) {
    for (int i = 0; i < passes && engine->GetVoteState() != vsIdle; ++i) Pass();
    return engine->GetVoteState() == vsIdle;
  }
  std::vector<DWORD> AddressesOf(BYTE command) { return framelog::Addresses(link.Unit(), command); }
  std::vector<int> Progress() {
    std::vector<int> out;
    for (const EngineCall& c : host.Calls(Code::VoteEnableProgress)) out.push_back(c.A1);
    return out;
  }
  vote_tally Tally() {
    vote_tally t;
    engine->GetVoteTally(t);
    return t;
  }
  // The enabling reached each present voter's unit, in seat order, and was told whole.
  void ExpectEveryVoterEnabled() {
    EXPECT_EQ(AddressesOf(0x10), (std::vector<DWORD>{A, B, C}));
    EXPECT_EQ(Progress(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Tally().Result, vrComplete);
  }
  // The votes the tests' tallies expect: A 3, B 1, C 2.
  void PressTheVotes() {
    link.Unit().PressVote(A, 3);
    link.Unit().PressVote(B, 1);
    link.Unit().PressVote(C, 2);
  }

  sim::SimulatedLink link;
  enginetest::Recorder host;
  enginetest::Seats seats;
  Hall hall;
  std::unique_ptr<ConferenceController> engine;
  DWORD now = 1000;
};

// The same votes whether the central unit acknowledges a unit's command from
// the unit's address or from its own.
class EngineVoteAcks : public EngineVote, public ::testing::WithParamInterface<bool> {
protected:
  bool AcknowledgeFromCentralUnit() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Acks, EngineVoteAcks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FromTheCentralUnit" : "FromTheUnit";
                         });

TEST_P(EngineVoteAcks, TheLoopRunsTheVoteWhileControlIsOnAndTheWindowOpen) {
  EXPECT_FALSE(engine->StartVoteEnabling(true)) << "the vote window is closed";
  host.VoteOpen = true;
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  Run(300);
  EXPECT_TRUE(AddressesOf(0x2A).empty()) << "control is off";
  EXPECT_EQ(engine->GetVoteState(), vsStart);

  engine->EnableControl();
  ASSERT_TRUE(RunToIdle());
  ExpectEveryVoterEnabled();

  PressTheVotes();
  ASSERT_TRUE(engine->SetVoteTime(2));
  ASSERT_TRUE(engine->StartVoteCollecting());
  Pass();
  EXPECT_TRUE(link.Unit().VoteTimeRunning());

  // Closing the window holds the vote where it is.
  host.VoteOpen = false;
  const size_t reads = AddressesOf(0x11).size();
  Run(300);
  EXPECT_EQ(AddressesOf(0x11).size(), reads);
  EXPECT_EQ(engine->GetVoteState(), vsCollecting);
  host.VoteOpen = true;

  // The engine's 100 ms steps count the vote's seconds.
  Run(750);
  EXPECT_EQ(Tally().SecondsLeft, 1);
  Run(800);
  EXPECT_EQ(Tally().SecondsLeft, 1);
  EXPECT_TRUE(host.Calls(Code::FinalRoundStarted).empty());
  Run(200);
  EXPECT_EQ(Tally().SecondsLeft, 0);
  ASSERT_TRUE(RunToIdle());
  EXPECT_FALSE(link.Unit().VoteTimeRunning());
  EXPECT_EQ(host.Calls(Code::FinalRoundStarted).size(), 1u);
  ASSERT_EQ(host.Calls(Code::VoteRoundEnded).size(), 1u);

  vote_tally t = Tally();
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.Voted, 3);
  EXPECT_FLOAT_EQ(t.YesWeight, 1.5f);
  EXPECT_FLOAT_EQ(t.NoWeight, 2);
  EXPECT_FLOAT_EQ(t.TotalWeight, 5);
  EXPECT_TRUE(hall.Store.WholeVoteWeights);
  // Rows are the voters' rows: the away voter's row 1 is left alone.
  EXPECT_EQ(hall.Row(0), "Ja");
  EXPECT_EQ(hall.Row(1), "");
  EXPECT_EQ(hall.Row(2), "Nej");
  EXPECT_EQ(hall.Row(3), "Avstår");
  // The snapshot carries the votes for the displays and the stored result.
  SeatSnapshotPtr snapshot = hall.Store.SeatInfo();
  EXPECT_EQ(snapshot->Seat(0).VoteCode, 3);
  EXPECT_EQ(snapshot->Seat(2).VoteCode, 1);

  // Requests are served with control off as well.
  ASSERT_TRUE(engine->DisableControl());
  host.Clear();
  ASSERT_TRUE(engine->SetVoteManually(2, 3));
  Pass();
  EXPECT_EQ(hall.Row(3), "Ja");
  EXPECT_EQ(host.Calls(Code::RefreshBadReadings).size(), 1u);
}

TEST_P(EngineVoteAcks, AVoteKeepsItsVotersWhileTheSeatingIsRebuilt) {
  host.VoteOpen = true;
  engine->EnableControl();
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  ASSERT_TRUE(RunToIdle());
  for (DWORD unit : {A, B, C, Late}) link.Unit().PressVote(unit, 3);
  ASSERT_TRUE(engine->SetVoteTime(30));
  ASSERT_TRUE(engine->StartVoteCollecting());
  Pass();

  // Seat 3 gets another unit and a latecomer sits down, mid-vote.
  hall.Seats()[2].DelegateUnitID = static_cast<std::int32_t>(Late);
  hall.Seat(5, Late, 1, true);
  hall.Publish();
  Run(200);
  ASSERT_TRUE(engine->StopVoteTime());
  ASSERT_TRUE(RunToIdle());

  for (DWORD address : AddressesOf(0x11)) EXPECT_NE(address, Late);
  vote_tally t = Tally();
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.Voted, 3);
  EXPECT_FLOAT_EQ(t.TotalWeight, 5);
  // The votes read through the vote's own snapshot show in the new one.
  SeatSnapshotPtr snapshot = hall.Store.SeatInfo();
  ASSERT_EQ(snapshot->Seats.size(), 5u);
  EXPECT_EQ(snapshot->Seat(2).VoteCode, 3);
  EXPECT_TRUE(snapshot->Seat(2).FinalRead);
  EXPECT_EQ(snapshot->Seat(4).VoteCode, 0);

  // The next opening of the vote window clears the seats and takes the hall
  // as it is then.
  engine->ResetVote();
  ASSERT_TRUE(engine->ClearVotes());
  EXPECT_EQ(hall.Store.SeatInfo()->Seat(2).VoteCode, 0);
  EXPECT_FALSE(hall.Store.SeatInfo()->Seat(2).FinalRead);
  link.Unit().ClearLog();
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  ASSERT_TRUE(RunToIdle());
  EXPECT_EQ(AddressesOf(0x10), (std::vector<DWORD>{A, Late, C, Late}));
}

TEST_F(EngineVote, StoppingTheEngineDoesNotWaitForAPassOfSilentUnits) {
  host.VoteOpen = true;
  engine->EnableControl();
  Run(600);
  // Each silent unit costs a whole reply time-out: three of them outlast the
  // stop's wait.
  for (DWORD unit : {A, B, C}) link.Unit().SetUnitSilent(unit, true);
  ASSERT_TRUE(engine->SetVoteTime(0));
  ASSERT_TRUE(engine->StartVoteCollecting());
  const DWORD start = GetTickCount();
  EXPECT_TRUE(engine->DisableControl());
  EXPECT_LT(GetTickCount() - start, 1500u);
  EXPECT_TRUE(AddressesOf(0x11).empty());
  EXPECT_EQ(engine->GetVoteState(), vsCollecting);
}

TEST_P(EngineVoteAcks, ALateVoteReadCostsOneReadingAndNoVoteIsLost) {
  host.VoteOpen = true;
  engine->EnableControl();
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  ASSERT_TRUE(RunToIdle());
  PressTheVotes();
  link.Unit().InjectFault(0x11, sim::Fault::LateReply);
  ASSERT_TRUE(engine->SetVoteTime(2));
  ASSERT_TRUE(engine->StartVoteCollecting());
  Pass();  // A's read waits out its time; B and C are read after it
  ASSERT_EQ(host.Calls(Code::BadVoteReadingAdded).size(), 1u);
  EXPECT_EQ(host.Calls(Code::BadVoteReadingAdded)[0].A1, 0);
  // A's vote arrives late, while nothing waits for it; the next read (B's)
  // must get B's own vote.
  for (int i = 0; i < 500 && link.Link().ReceiveQueued() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GT(link.Link().ReceiveQueued(), 0);
  const size_t reads = AddressesOf(0x11).size();
  Run(60);
  // The reads that follow get their own units' votes, not the reply before.
  EXPECT_EQ(hall.Row(2), "Nej");
  EXPECT_EQ(hall.Row(3), "Avstår");
  Run(2440);  // more reads while the time runs, then the final round
  EXPECT_GT(AddressesOf(0x11).size(), reads + 2);
  EXPECT_EQ(host.Calls(Code::BadVoteReadingAdded).size(), 1u) << "only A's reading failed";
  EXPECT_EQ(engine->GetVoteState(), vsCollecting) << "A's bad reading holds the end";
  ASSERT_TRUE(engine->RereadVote(0));
  ASSERT_TRUE(RunToIdle());
  const vote_tally t = Tally();
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.BadReadings, 0);
  EXPECT_EQ(t.Voted, 3);
  EXPECT_FLOAT_EQ(t.YesWeight, 1.5f);
  EXPECT_FLOAT_EQ(t.NoWeight, 2);
  EXPECT_FLOAT_EQ(t.AbstainWeight, 1.5f);
  EXPECT_EQ(hall.Row(0), "Ja");
  EXPECT_EQ(hall.Row(2), "Nej");
  EXPECT_EQ(hall.Row(3), "Avstår");
}

// The operator re-reads a unit in the final reading. The unit's earlier read
// went unanswered in its wait, and the delegate has changed his key since
// (Yes to No); the central unit answers that read late, inside its 2 s of
// lateness: just ahead of the re-read's own reply, or just after it (the
// re-read answered first). Either way the key the delegate holds is stored,
// not the one in the late reply: the re-read goes out once the late key is
// owed no more.
TEST_F(EngineVote, AReReadStoresTheKeyPressedSinceNotTheEarlierReadsLateReply) {
  host.VoteOpen = true;
  engine->EnableControl();
  for (const bool after : {false, true}) {
    SCOPED_TRACE(after ? "the re-read answered first" : "the late key first");
    if (after) {
      engine->ResetVote();
      ASSERT_TRUE(engine->ClearVotes());
      host.Clear();
    }
    ASSERT_TRUE(engine->StartVoteEnabling(true));
    ASSERT_TRUE(RunToIdle());
    PressTheVotes();
    // Held until the re-read comes, or at the latest a second before the
    // late key is owed no more (2 s past the read's 2 s wait).
    sim::SimulatedCentralUnit::AimedLateReply late;
    late.command = late.before = 0x11;
    late.unit = A;
    late.after = after;
    late.within = std::chrono::milliseconds(3000);
    link.Unit().HoldReply(late);
    // No vote time: the final reading at once, so the re-read comes just
    // after A's read waited out its time.
    ASSERT_TRUE(engine->SetVoteTime(0));
    ASSERT_TRUE(engine->StartVoteCollecting());
    Pass();  // A's read waits out its time; B and C are read
    EXPECT_FALSE(host.Calls(Code::FinalRoundStarted).empty());
    ASSERT_EQ(host.Calls(Code::BadVoteReadingAdded).size(), 1u);
    EXPECT_EQ(engine->GetVoteState(), vsCollecting) << "A's bad reading holds the end";
    link.Unit().PressVote(A, 1);  // the delegate changes his mind
    ASSERT_TRUE(engine->RereadVote(0));
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(hall.Row(0), "Nej");
    const vote_tally t = Tally();
    EXPECT_EQ(t.Result, vrComplete);
    EXPECT_EQ(t.BadReadings, 0);
    EXPECT_FLOAT_EQ(t.YesWeight, 0);
    EXPECT_FLOAT_EQ(t.NoWeight, 3.5f);
    EXPECT_EQ(hall.Store.SeatInfo()->Seat(0).VoteCode, 1);
  }
}

// The vote time's 30 goes unacknowledged, so the vote fails, and its
// acknowledgement comes late, in the wait of the first 10 of the enabling
// the operator starts again, after buffer reads the central unit answered:
// every unit is enabled all the same.
TEST_P(EngineVoteAcks, TheVoteTimesLateAcknowledgementFailsNoCommandOfTheNextEnabling) {
  host.VoteOpen = true;
  engine->EnableControl();
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  ASSERT_TRUE(RunToIdle());
  link.Unit().HoldReply(0x30, 0x10);
  ASSERT_TRUE(engine->SetVoteTime(5));
  ASSERT_TRUE(engine->StartVoteCollecting());
  ASSERT_TRUE(RunToIdle());
  EXPECT_EQ(Tally().Result, vrIncomplete) << "the 30 went unacknowledged";
  EXPECT_EQ(link.Link().TakeErrorCode(), 6);
  link.Unit().ClearLog();
  host.Clear();
  ASSERT_TRUE(engine->StartVoteEnabling(true));
  ASSERT_TRUE(RunToIdle());
  ExpectEveryVoterEnabled();
  for (DWORD unit : {A, B, C}) EXPECT_EQ(link.Unit().Unit(unit)->voteMode, 1) << std::hex << unit;
  Run(500);
  EXPECT_EQ(link.Link().TakeErrorCode(), leNone) << "no command failed";
}

// A unit's reply that comes late (its own wait ran out) lands in the wait for
// an enabling's 10, the vote time's 30 or its 31, a vote as well as an
// acknowledgement: the command's own acknowledgement still counts, and the
// vote runs to its end with every unit enabled and every vote read.
TEST_F(EngineVote, ALateUnitReplyInTheEnablingsOrTheVoteTimesWaitIsSkipped) {
  const struct {
    BYTE command;
    sim::Fault fault;
    int after;  // replies to the command that pass first
  } cases[] = {
      {0x10, sim::Fault::LateUnitReply, 1}, {0x10, sim::Fault::LateUnitAck, 1},
      {0x30, sim::Fault::LateUnitReply, 0}, {0x30, sim::Fault::LateUnitAck, 0},
      {0x31, sim::Fault::LateUnitReply, 0}, {0x31, sim::Fault::LateUnitAck, 0},
  };
  // Between two passes, as a pass ends on a wait that ran out: the reply of
  // a unit of the hall without a seat is owed to a request of its kind, and
  // it is late when it comes. (A voter's own key read within 2 s of such a
  // wait would wait until the late key is owed no more.)
  constexpr DWORD Outsider = A - 1;  // the first unit of the hall: its replies are the late ones
  link.Unit().AddUnit({Outsider, 200});
  auto owe = [&](sim::Fault fault) {
    const std::vector<BYTE> asked = fault == sim::Fault::LateUnitAck ? std::vector<BYTE>{0x09} : std::vector<BYTE>{0x11};
    link.Unit().InjectFault(asked[0], sim::Fault::DropReply);
    receive_package none{};
    ASSERT_EQ(link.Link().Request(Outsider, asked.data(), int(asked.size()), fault == sim::Fault::LateUnitAck ? 0x02 : 0x11,
                                  none, 100),
              sercomm::rrSilent);
  };
  host.VoteOpen = true;
  engine->EnableControl();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.command) << (c.fault == sim::Fault::LateUnitAck ? " ack" : " vote"));
    link.Unit().ClearLog();
    link.Link().ClearLog();
    host.Clear();
    owe(c.fault);
    link.Unit().InjectFault(c.command, c.fault, 1, c.after);
    ASSERT_TRUE(engine->StartVoteEnabling(true));
    ASSERT_TRUE(RunToIdle());
    ExpectEveryVoterEnabled();

    PressTheVotes();
    ASSERT_TRUE(engine->SetVoteTime(1));
    owe(c.fault);
    ASSERT_TRUE(engine->StartVoteCollecting());
    Run(900);
    owe(c.fault);
    Run(300);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(link.Unit().Received(0x30).size(), 1u);
    EXPECT_EQ(link.Unit().Received(0x31).size(), 1u);
    EXPECT_FALSE(link.Unit().VoteTimeRunning());
    const vote_tally t = Tally();
    EXPECT_EQ(t.Result, vrComplete);
    EXPECT_EQ(t.Voted, 3);
    EXPECT_EQ(t.BadReadings, 0);
    EXPECT_EQ(link.Link().TakeErrorCode(), leNone);
    const std::vector<std::string> lines = link.Link().Log();
    const std::string skipped = c.fault == sim::Fault::LateUnitAck ? "skipped 02 from 002000" : "skipped 11 from 002000";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(skipped) != std::string::npos; }));
  }
}

// A vote on a line of its own (each case hangs up its own), the engine
// driven pass by pass on its own clock; a wait for a vote step is a pass,
// counted.
struct OwnLineVote {
  OwnLineVote(const EngineSeats& seats, VoteWindow& hall) : engine(calls, seats, line.Link()) {
    line.Unit().AddUnits(5, A);
    line.Unit().SetBufferState(20, 20);
    calls.VoteOpen = true;
    engine.DriveByHand();
    engine.SetClock([this] { return clock; });
    engine.SetWaitStep([this] {
      ++waitSteps;
      Pass();
    });
    engine.SetVoteWindow(&hall);
    engine.EnableControl();
  }
  void Pass() {
    clock += 10;
    engine.RunPass();
  }
  sim::SimulatedLink line;
  enginetest::Recorder calls;
  DWORD clock = 1000;
  int waitSteps = 0;
  ConferenceController engine;
};

// The central unit's line is hung up while the vote works on it: whatever
// the vote was doing ends at once, a vote as failed with the lost line as
// its cause; no unit's read on the dead line counts as a bad reading, and no
// link error of an unanswered command is offered for it. Afterwards nothing
// waits on the engine, which no longer controls: a new enabling ends on its
// first pass, and the closing's voting-off leaves without a wait step.
TEST_F(EngineVote, ALostLineEndsTheVoteAtOnceAndNothingWaitsForItAfterwards) {
  const struct {
    const char* when;
    BYTE command;  // the unit hangs up instead of answering this
    int after;     // answers to it that pass first
    bool collecting;
  } cases[] = {
      {"enabling, the buffer read", 0x2A, 1, false},
      {"enabling, a unit", 0x10, 1, false},
      {"the vote time's start", 0x30, 0, true},
      {"collecting the keys", 0x11, 2, true},
      {"the end of the vote time", 0x31, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    OwnLineVote v(seats, hall);
    ASSERT_TRUE(v.line.Ready()) << v.line.Error();
    sim::SimulatedLink& line = v.line;
    enginetest::Recorder& calls = v.calls;
    ConferenceController& e = v.engine;
    int& waitSteps = v.waitSteps;
    const auto pass = [&] { v.Pass(); };
    const auto runToIdle = [&] {
      for (int i = 0; i < 600 && e.GetVoteState() != vsIdle; ++i) pass();
      return e.GetVoteState() == vsIdle;
    };
    const auto tally = [&] {
      vote_tally t;
      e.GetVoteTally(t);
      return t;
    };

    if (!c.collecting) line.Unit().InjectFault(c.command, sim::Fault::LineDrop, 1, c.after);
    ASSERT_TRUE(e.StartVoteEnabling(true));
    if (c.collecting) {
      ASSERT_TRUE(runToIdle());
      ASSERT_EQ(tally().Result, vrComplete) << "every unit enabled";
      for (DWORD unit : {A, B, C}) line.Unit().PressVote(unit, 3);
      line.Unit().InjectFault(c.command, sim::Fault::LineDrop, 1, c.after);
      ASSERT_TRUE(e.SetVoteTime(c.command == 0x31 ? 1 : 30));
      ASSERT_TRUE(e.StartVoteCollecting());
    }
    EXPECT_TRUE(runToIdle()) << "state " << int(e.GetVoteState()) << ", seconds left " << tally().SecondsLeft;
    EXPECT_TRUE(line.Link().LineDropped());
    const vote_tally t = tally();
    EXPECT_EQ(t.Result, vrIncomplete);
    EXPECT_TRUE(t.EndedByLostLine);
    EXPECT_EQ(t.BadReadings, 0);
    EXPECT_TRUE(calls.Calls(Code::BadVoteReadingAdded).empty());
    const std::vector<EngineCall> ends = calls.Calls(Code::VoteRoundEnded);
    ASSERT_EQ(ends.size(), c.collecting ? 1u : 0u);
    if (c.collecting) {
      EXPECT_EQ(ends[0].A2, vrIncomplete);
    }
    EXPECT_NE(line.Link().TakeErrorCode(), leMessageType) << "the line is gone, no reply was wrong";

    // The main window stops the engine on the lost line.
    ASSERT_TRUE(e.DisableControl());
    ASSERT_TRUE(e.StartVoteEnabling(false));
    pass();
    EXPECT_EQ(e.GetVoteState(), vsIdle) << "an enabling on the lost line ends at once";
    EXPECT_TRUE(tally().EndedByLostLine);
    waitSteps = 0;
    ASSERT_TRUE(e.EndVoteMode());
    EXPECT_TRUE(e.WaitVoteIdle());
    EXPECT_EQ(waitSteps, 0) << "voting off is not waited for";
    EXPECT_EQ(e.GetVoteState(), vsEnding) << "the main thread leaves the state to the engine";
    pass();
    EXPECT_EQ(e.GetVoteState(), vsIdle);
  }
}

// The line goes while the keys are collected, and the operator aborts the
// vote. Whether the engine sees the line go before the abort comes or the
// main thread asks the abort on the line already gone, the engine alone ends
// the vote, as failed on the lost line, with one end posted; the abort waits
// on nothing.
TEST_F(EngineVote, AVoteOnALostLineEndsTheSameWhicheverSideSeesTheLineFirst) {
  for (const bool abortFirst : {false, true}) {
    SCOPED_TRACE(abortFirst ? "the abort first" : "the engine first");
    OwnLineVote v(seats, hall);
    ASSERT_TRUE(v.line.Ready()) << v.line.Error();
    sim::SimulatedLink& line = v.line;
    enginetest::Recorder& calls = v.calls;
    ConferenceController& e = v.engine;
    int& waitSteps = v.waitSteps;
    const auto pass = [&] { v.Pass(); };
    ASSERT_TRUE(e.StartVoteEnabling(true));
    for (int i = 0; i < 600 && e.GetVoteState() != vsIdle; ++i) pass();
    ASSERT_EQ(e.GetVoteState(), vsIdle) << "enabling";
    ASSERT_TRUE(e.SetVoteTime(30));
    ASSERT_TRUE(e.StartVoteCollecting());
    for (int i = 0; i < 20; ++i) pass();
    ASSERT_EQ(e.GetVoteState(), vsCollecting);
    line.Unit().DropLine();
    for (int i = 0; i < 2000 && !line.Link().LineDropped(); ++i) Sleep(1);
    ASSERT_TRUE(line.Link().LineDropped());
    if (abortFirst) {
      EXPECT_TRUE(e.AbortVote());
      EXPECT_EQ(waitSteps, 0) << "the abort waits on nothing";
      EXPECT_EQ(e.GetVoteState(), vsCollecting) << "the main thread leaves the end to the engine";
      pass();
    } else {
      pass();
      EXPECT_FALSE(e.AbortVote()) << "nothing left to abort";
    }
    EXPECT_EQ(e.GetVoteState(), vsIdle);
    vote_tally t;
    e.GetVoteTally(t);
    EXPECT_EQ(t.Result, vrIncomplete);
    EXPECT_TRUE(t.EndedByLostLine);
    const std::vector<EngineCall> ends = calls.Calls(Code::VoteRoundEnded);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].A1, e.VoteRound());
    EXPECT_EQ(ends[0].A2, vrIncomplete);
  }
}

}  // namespace
