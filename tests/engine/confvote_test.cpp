// Votes in the engine against the simulated central unit holding N units.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/confvote_fixture.h"

namespace votetest {
namespace {

using E = EngineCallCode;

// Takes A1 from the calls in posting order, so a test can compare a whole run of progress or count
// messages with one list.
std::vector<int> FirstArgs(const std::vector<PostedCall>& calls) {
  std::vector<int> out;
  for (const PostedCall& c : calls) out.push_back(c.A1);
  return out;
}

// ---------------------------------------------------------------- enabling

TEST_F(VoteTest, EnablingWaitsUntilTheBufferIsMoreThanHalfFree) {
  // Five voters are more than the three passes of a case can enable, so the number of enable
  // commands depends on the buffer alone.
  MakeHall(5);
  // Lets the wait steps inside StopVoteEnabling run the engine; without it the test clock would
  // move on while the vote stood still.
  host.Pass = [this] { Pass(); };
  // The first figure must be more than half of the second: 10 of 20 enables nobody, 11 of 20
  // enables one voter in each of the three passes. With a second figure of 0, 1 is enough and 0 is
  // not.
  struct Case {
    WORD a, b;
    size_t enabled;  // after three passes
  } cases[] = {{10, 20, 0}, {11, 20, 3}, {0, 0, 0}, {1, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "A " << c.a << ", B " << c.b);
    link.Unit().SetBufferState(c.a, c.b);
    link.Unit().ClearLog();
    ASSERT_TRUE(vote.StartVoteEnabling(false));
    for (int i = 0; i < 3; ++i) Pass();
    // The buffer is asked about in each pass, whether or not the answer lets a voter be enabled.
    EXPECT_EQ(Sent(0x2A).size(), 3u);
    EXPECT_EQ(Sent(0x10).size(), c.enabled);
    // Stopping never waits for room that does not come.
    const DWORD before = host.Clock;
    EXPECT_TRUE(vote.StopVoteEnabling());
    EXPECT_EQ(vote.GetVoteState(), vsIdle);
    // A wait step moves the clock by 10 ms, so less than 100 means fewer than ten steps.
    EXPECT_LT(host.Clock - before, 100u);
    EXPECT_EQ(TakeLinkError(), leNone);
  }
}

TEST_F(VoteTest, OnePassEnablingEnablesEachVoterOnceAndEnds) {
  MakeHall(3);
  host.Mode = 1;  // acknowledged
  ASSERT_TRUE(vote.StartVoteEnabling(true));
  // No pass has run yet, so the start is still only a request; the passes in RunToIdle do the
  // enabling.
  EXPECT_EQ(vote.GetVoteState(), vsStart);
  ASSERT_TRUE(RunToIdle());

  std::vector<sim::LoggedFrame> enables = Sent(0x10);
  ASSERT_EQ(enables.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(enables[i].address, UnitOf(i));
    // The byte sent is the host's mode plus one: mode 1 sends 2 here, and the default mode 0
    // leaves a unit at 1. A byte of 0 is what switches voting off.
    EXPECT_EQ(enables[i].data, std::vector<BYTE>{2});
    EXPECT_EQ(link.Unit().Unit(UnitOf(i))->voteMode, 2);
  }
  // Progress counts voters from 1, so it runs 1 to 3 while the voter indices run 0 to 2.
  EXPECT_EQ(FirstArgs(host.Posts(E::VoteEnableProgress)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Tally().Result, vrComplete);
}

TEST_F(VoteTest, EnablingRunsRoundAfterRoundUntilStopped) {
  MakeHall(2);
  ASSERT_TRUE(vote.StartVoteEnabling(false));
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(vote.GetVoteState(), vsEnabling);
  // A pass enables one voter, and after the last voter the count starts again at 1, so five passes
  // over two voters stop in the middle of the third round.
  EXPECT_EQ(FirstArgs(host.Posts(E::VoteEnableProgress)), (std::vector<int>{1, 2, 1, 2, 1}));
  host.Pass = [this] { Pass(); };
  EXPECT_TRUE(vote.StopVoteEnabling());
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  // A stop is the regular end of this kind of enabling, so the result is complete even though the
  // round was cut short.
  EXPECT_EQ(Tally().Result, vrComplete);
}

TEST_F(VoteTest, AFailedEnableEndsTheEnablingIncomplete) {
  MakeHall(3);
  // Spoils one reply to the enable command. The first voter's failure ends the enabling in the
  // same pass, without trying the other two.
  link.Unit().InjectFault(0x10, sim::Fault::WrongType, 1);
  ASSERT_TRUE(vote.StartVoteEnabling(true));
  Pass();
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  EXPECT_EQ(Tally().Result, vrIncomplete);
  EXPECT_EQ(TakeLinkError(), leMessageType);
  EXPECT_TRUE(host.Posts(E::VoteEnableProgress).empty());
  // The unit took the command whose acknowledgement went wrong: it counts.
  EXPECT_EQ(link.Unit().Unit(UnitOf(0))->voteMode, 1);
  EXPECT_EQ(Tally().VoterCursor, 1u);
}

// ---------------------------------------------------------------- collecting

// Four voters, the third of them silent: Yes, No, -, Abstain.
class CollectTest : public VoteTest {
protected:
  // The base comes first: it checks the link and gives the buffer 20 of 20 free, which EnableAll
  // needs to get anyone enabled. The log and the posts are emptied last, so the tests count from
  // the start of collecting.
  void SetUp() override {
    VoteTest::SetUp();
    MakeHall(4);
    link.Unit().SetUnitSilent(UnitOf(Silent), true);
    EnableAll();
    link.Unit().PressVote(UnitOf(0), 3);
    link.Unit().PressVote(UnitOf(1), 1);
    link.Unit().PressVote(UnitOf(3), 2);
    link.Unit().ClearLog();
    host.ClearPosts();
  }
  // Passes that read nobody while the silent voter stays unresolved.
  void ExpectIdleCycling(int passes) {
    // Earlier reads stay in the log, so the count is taken before the passes and must be the same
    // after them.
    const size_t reads = Sent(0x11).size();
    for (int i = 0; i < passes; ++i) Pass();
    EXPECT_EQ(Sent(0x11).size(), reads);
    EXPECT_EQ(vote.GetVoteState(), vsCollecting);
  }
  // Changing this moves no silence in the simulated hall; a test that assigns it must switch the
  // units itself.
  int Silent = 2;
};

TEST_F(CollectTest, TheVoteTimeRunsThenTheFinalRoundReadsEveryAnsweringUnitOnce) {
  host.Seconds = 2;
  ASSERT_TRUE(vote.StartVoteCollecting());
  // Ten ticks make a second, so two passes of ten use up the two seconds. A pass runs Step before
  // its ticks, so the second Step still sees time left and the final round falls to the pass after
  // it.
  Pass(10);
  Pass(10);  // the time is up after these twenty ticks
  EXPECT_EQ(ReadsOf(UnitOf(Silent)), 1);
  EXPECT_TRUE(link.Unit().VoteTimeRunning());
  EXPECT_EQ(host.Posts(E::ShowVoteTimeLeft).size(), 1u);
  EXPECT_EQ(Tally().SecondsLeft, 0);

  const size_t readsBefore = Sent(0x11).size();
  // Without ticks, this single pass must close the vote time and read voters 0, 1 and 3. The
  // silent voter already had his one try while the time ran and is skipped.
  Pass(0);
  EXPECT_FALSE(link.Unit().VoteTimeRunning());
  EXPECT_EQ(host.Posts(E::FinalRoundStarted).size(), 1u);
  EXPECT_TRUE(Tally().FinalReading);
  std::vector<sim::LoggedFrame> reads = Sent(0x11);
  ASSERT_EQ(reads.size(), readsBefore + 3);
  EXPECT_EQ(reads[readsBefore].address, UnitOf(0));
  EXPECT_EQ(reads[readsBefore + 1].address, UnitOf(1));
  EXPECT_EQ(reads[readsBefore + 2].address, UnitOf(3));

  // The time command opens the vote and closes it before the final reads.
  std::vector<BYTE> codes = SentCodes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), 0x30);
  const auto end = std::find(codes.begin(), codes.end(), 0x31);
  ASSERT_NE(end, codes.end());
  EXPECT_EQ(std::count(end, codes.end(), 0x11), 3);

  // The silent voter is a bad reading, posted once, and nobody is read again.
  EXPECT_EQ(host.Posts(E::BadVoteReadingAdded), (std::vector<PostedCall>{{E::BadVoteReadingAdded, Silent, 1}}));
  ExpectIdleCycling(5);
  EXPECT_TRUE(host.Posts(E::VoteRoundEnded).empty());

  // Accepted: one more cycle, then the end.
  host.Pass = [this] { Pass(0); };
  ASSERT_TRUE(vote.AcceptBadReadings());
  ASSERT_TRUE(RunToIdle(10));
  EXPECT_EQ(host.Posts(E::VoteRoundEnded).size(), 1u);
  vote_tally t = Tally();
  EXPECT_EQ(t.Result, vrComplete);
  // Accepting does not clear the bad reading. It stays counted and its voter goes under NotVoted,
  // so 3 voted and 1 not voted make up the four.
  EXPECT_EQ(t.BadReadings, 1);
  EXPECT_EQ(t.Voted, 3);
  EXPECT_EQ(t.Yes, 1u);
  EXPECT_EQ(t.No, 1u);
  EXPECT_EQ(t.Abstain, 1u);
  EXPECT_EQ(t.NotVoted, 1);
  EXPECT_EQ(host.Row(0), "Ja");
  EXPECT_EQ(host.Row(1), "Nej");
  EXPECT_EQ(host.Row(3), "Avstår");
}

// With no time to run, neither time command is sent and collecting goes straight to the final
// round. The silent voter is made to answer, so nothing holds the vote open; the votes 3, 1, 3, 2
// give two Yes.
TEST_F(CollectTest, AVoteTimeOfZeroReadsEveryVoterOnceInTheFinalRound) {
  link.Unit().SetUnitSilent(UnitOf(Silent), false);
  link.Unit().PressVote(UnitOf(Silent), 3);
  host.Seconds = 0;
  ASSERT_TRUE(vote.StartVoteCollecting());
  ASSERT_TRUE(RunToIdle());
  EXPECT_TRUE(Sent(0x30).empty());
  EXPECT_TRUE(Sent(0x31).empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadsOf(UnitOf(i)), 1) << "voter " << i;
  EXPECT_EQ(host.Posts(E::FinalRoundStarted).size(), 1u);
  EXPECT_TRUE(host.Posts(E::ShowVoteTimeLeft).empty());
  EXPECT_EQ(Tally().Result, vrComplete);
  EXPECT_EQ(Tally().Yes, 2u);
}

TEST_F(CollectTest, AManualVoteCountsAndShowsButTheVoteEndsOnlyWhenAccepted) {
  host.Seconds = 0;
  host.Emphasize = true;
  ASSERT_TRUE(vote.StartVoteCollecting());
  Pass();
  ASSERT_EQ(Tally().BadReadings, 1);
  EXPECT_EQ(host.Row(Silent), "Har ej röstat");

  // A manual vote waits as a request for the next pass, so a second one is refused until the first
  // has been taken up.
  ASSERT_TRUE(vote.SetVoteManually(Silent, 3));
  EXPECT_FALSE(vote.SetVoteManually(Silent, 3)) << "one manual vote at a time";
  Pass();
  EXPECT_EQ(host.Row(Silent), "JA");
  EXPECT_EQ(host.Posts(E::RefreshBadReadings).size(), 1u);
  ExpectIdleCycling(5);
  // Yes is voter 0 plus the manual vote. The bad reading stays counted all the same, and the vote
  // goes on collecting until it is accepted.
  EXPECT_EQ(Tally().Yes, 2u);
  EXPECT_EQ(Tally().BadReadings, 1);

  host.Pass = [this] { Pass(0); };
  ASSERT_TRUE(vote.AcceptBadReadings());
  ASSERT_TRUE(RunToIdle(10));
  EXPECT_EQ(Tally().Result, vrComplete);
  // The one read is the failed one: the manual vote stands and the unit is not asked again in the
  // closing cycle.
  EXPECT_EQ(ReadsOf(UnitOf(Silent)), 1);
  EXPECT_FALSE(vote.SetVoteManually(0, 4)) << "no such vote";
}

TEST_F(CollectTest, AReReadBehindTheCursorIsReadBeforeTheVoteEnds) {
  // Moves the silence from voter 2 to voter 0, the first in the round, so that the cursor can get
  // past the voter to be read again.
  Silent = 0;
  link.Unit().SetUnitSilent(UnitOf(2), false);
  link.Unit().PressVote(UnitOf(2), 3);
  link.Unit().SetUnitSilent(UnitOf(Silent), true);
  host.Seconds = 0;
  ASSERT_TRUE(vote.StartVoteCollecting());
  Pass();
  ASSERT_EQ(Tally().BadReadings, 1);
  // The cursor must stand past the re-read voter when the count drops to 0.
  while (Tally().VoterCursor == 0) Pass();

  link.Unit().SetUnitSilent(UnitOf(Silent), false);
  link.Unit().PressVote(UnitOf(Silent), 1);
  // The re-read takes the voter out of the bad count before he is read, so the count is 0 while a
  // read is still owed. Ending on the count alone would lose his No, which with voter 1's makes
  // two.
  ASSERT_TRUE(vote.RereadVote(Silent));
  ASSERT_TRUE(RunToIdle(10));
  EXPECT_EQ(ReadsOf(UnitOf(Silent)), 2);
  EXPECT_EQ(Tally().Result, vrComplete);
  EXPECT_EQ(Tally().BadReadings, 0);
  EXPECT_EQ(Tally().No, 2u);
  EXPECT_EQ(FirstArgs(host.Posts(E::ShowBadReadingCount)), (std::vector<int>{0}));
}

TEST_F(CollectTest, ReReadingASeatThatReadWellLeavesTheBadCountAlone) {
  host.Seconds = 0;
  ASSERT_TRUE(vote.StartVoteCollecting());
  Pass();
  ASSERT_EQ(Tally().BadReadings, 1);

  // ServeRequests runs here without Step, so requests are taken up while no unit is read. Voter 0
  // was not bad, so the count stays 1; the silent voter brings it to 0; asking for him again
  // leaves it at 0, not below.
  ASSERT_TRUE(vote.RereadVote(0));  // read well
  vote.ServeRequests();
  ASSERT_TRUE(vote.RereadVote(Silent));
  EXPECT_FALSE(vote.RereadVote(Silent)) << "still pending";
  vote.ServeRequests();
  ASSERT_TRUE(vote.RereadVote(Silent));  // not a bad reading any more
  vote.ServeRequests();
  EXPECT_EQ(FirstArgs(host.Posts(E::ShowBadReadingCount)), (std::vector<int>{1, 0, 0}));

  // Read again, still silent: a bad reading once more, and counted once.
  Pass();
  EXPECT_EQ(Tally().BadReadings, 1);
  EXPECT_EQ(ReadsOf(UnitOf(0)), 2);
}

TEST_F(CollectTest, AbortEndsTheVoteWithResultThree) {
  // The 60 seconds are far from over when the abort comes, so a wait of under 100 ms cannot be the
  // vote time running out.
  host.Seconds = 60;
  EXPECT_FALSE(vote.AbortVote()) << "nothing to abort";
  ASSERT_TRUE(vote.StartVoteCollecting());
  Pass();
  host.Pass = [this] { Pass(); };
  const DWORD before = host.Clock;
  EXPECT_TRUE(vote.AbortVote());
  EXPECT_LT(host.Clock - before, 100u);
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  EXPECT_EQ(Tally().Result, vrAborted);
  EXPECT_EQ(TakeLinkError(), leNone);
  EXPECT_FALSE(vote.AbortVote());

  // The end names its round, so the main thread can tell a late one from
  // the end of the vote started after it.
  EXPECT_EQ(host.Posts(E::VoteRoundEnded),
            (std::vector<PostedCall>{{E::VoteRoundEnded, vote.VoteRound(), vrAborted}}));
  // The number moves on at a start, not at an end: until the next start it still names the aborted
  // round.
  const std::int32_t aborted = vote.VoteRound();
  ASSERT_TRUE(vote.StartVoteCollecting());
  EXPECT_EQ(vote.VoteRound(), aborted + 1);
}

TEST_F(CollectTest, AFailedVoteTimeCommandEndsTheVoteIncompleteAndSaysSo) {
  // The two commands fail at opposite ends of the vote time, 0x30 when it opens and 0x31 when it
  // closes; both must lead to the same result, one end message and a link error.
  for (BYTE command : {BYTE(0x30), BYTE(0x31)}) {
    SCOPED_TRACE(int(command));
    host.ClearPosts();
    host.Seconds = 1;
    link.Unit().InjectFault(command, sim::Fault::WrongType, 1);
    ASSERT_TRUE(vote.StartVoteCollecting());
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(Tally().Result, vrIncomplete);
    EXPECT_EQ(host.Posts(E::VoteRoundEnded).size(), 1u);
    EXPECT_EQ(TakeLinkError(), leMessageType);
    // Drops the first round's commands, so the counts below cover the second round, where both are
    // sent. A single 0x31 there means that a failed close is not tried again.
    if (command == 0x30) link.Unit().ClearLog();
  }
  EXPECT_EQ(Sent(0x30).size(), 1u);
  EXPECT_EQ(Sent(0x31).size(), 1u);
}

// The keys give 1, 2 or 3, and 0 means no vote. Other codes are stored as 0 and reported like a
// unit that did not answer, while the other three votes still count.
TEST_F(CollectTest, AVoteByteNoKeyGivesIsABadReading) {
  host.Seconds = 0;
  for (BYTE code : {BYTE(4), BYTE(7), BYTE(0xFF)}) {
    SCOPED_TRACE(int(code));
    host.ClearPosts();
    link.Unit().SetUnitSilent(UnitOf(Silent), false);
    link.Unit().PressVote(UnitOf(Silent), code);
    ASSERT_TRUE(vote.StartVoteCollecting());
    Pass();
    vote_tally t = Tally();
    EXPECT_EQ(t.BadReadings, 1);
    EXPECT_EQ(t.Voted, 3);
    EXPECT_EQ(vote.Voters()->Vote(Silent).VoteCode, 0);
    EXPECT_EQ(host.Row(Silent), "Har ej röstat");
    EXPECT_EQ(host.Posts(E::BadVoteReadingAdded).size(), 1u);
    host.Pass = [this] { Pass(); };
    // The bad reading would keep the vote collecting, so the abort ends it before the next code is
    // tried.
    ASSERT_TRUE(vote.AbortVote());
  }
}

// The seconds left are the vote time less the full tens of ticks, and not below 0: 3 s after 19
// ticks gives 3 - 1 = 2, 120 s after 1199 ticks gives 120 - 119 = 1, and 3 s after 45 ticks gives
// 0.
TEST_F(VoteTest, TheVoteClockCountsRealSeconds) {
  // Step is not called here, so the empty hall does not end the vote and the clock can be watched
  // by itself.
  host.SetHall(Hall(0));
  struct Case {
    int seconds, ticks, left;
  } cases[] = {{3, 1, 3}, {3, 9, 3}, {3, 10, 2}, {3, 19, 2}, {3, 20, 1}, {3, 30, 0}, {3, 45, 0},
               {120, 1199, 1}, {120, 1200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.ticks << " ticks");
    host.Seconds = WORD(c.seconds);
    ASSERT_TRUE(vote.StartVoteCollecting());
    // The first tick takes up the start and counts.
    for (int i = 0; i < c.ticks; ++i) vote.Tick();
    vote_tally t;
    vote.GetVoteTally(t);
    EXPECT_EQ(t.SecondsLeft, c.left);
    ASSERT_TRUE(vote.StopVoteTime());
    vote.Tick();
    vote.GetVoteTally(t);
    EXPECT_EQ(t.SecondsLeft, 0);
  }
}

// ---------------------------------------------------------------- tally and texts

TEST_F(VoteTest, WeightsAreSummedAndAWholeTotalIsMarked) {
  // The mark depends on the total, not on its parts: 1.5 + 2 + 1.5 = 5 is whole although Yes is
  // 1.5, while 1.5 + 2 = 3.5 is not. The last voter casts no vote, yet his weight of 2 stays in
  // the total.
  struct Case {
    std::vector<float> weights;
    std::vector<BYTE> votes;
    float yes, no, abstain, total;
    bool whole;
  } cases[] = {
      {{1.5f, 2, 1.5f}, {3, 1, 2}, 1.5f, 2, 1.5f, 5, true},
      {{1.5f, 2, 1.5f}, {3, 3, 3}, 5, 0, 0, 5, true},
      {{1.5f, 2}, {3, 0}, 1.5f, 0, 0, 3.5f, false},
  };
  host.Seconds = 0;
  int first = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case from unit " << first);
    const int n = int(c.weights.size());
    // The cases use units of their own, from 0x1100, 0x1200 and 0x1300, so no key pressed in an
    // earlier case can be read in a later one.
    link.Unit().AddUnits(n, FirstUnit + 0x100 * DWORD(first + 1));
    std::vector<ListVoterRoll::Voter> voters;
    for (int i = 0; i < n; ++i) voters.push_back({FirstUnit + 0x100 * DWORD(first + 1) + DWORD(i), c.weights[i], i});
    host.SetHall(std::make_shared<ListVoterRoll>(voters));
    // Must come before EnableAll: without the reset the vote would go on with the voters of the
    // case before.
    vote.ResetVote();
    EnableAll();
    for (int i = 0; i < n; ++i) link.Unit().PressVote(voters[i].Unit, c.votes[i]);
    ASSERT_TRUE(vote.StartVoteCollecting());
    ASSERT_TRUE(RunToIdle());
    vote_tally t = Tally();
    EXPECT_FLOAT_EQ(t.YesWeight, c.yes);
    EXPECT_FLOAT_EQ(t.NoWeight, c.no);
    EXPECT_FLOAT_EQ(t.AbstainWeight, c.abstain);
    EXPECT_FLOAT_EQ(t.TotalWeight, c.total);
    EXPECT_EQ(host.Whole.load(), c.whole);
    ++first;
  }
  EXPECT_EQ(VotePercent(2, 5), 40);
  // The fraction is cut off, not rounded: 1.5 of 3.5 is 42.86 and gives 42. A total of zero gives
  // 0 instead of a division.
  EXPECT_EQ(VotePercent(1.5f, 3.5f), 42);
  EXPECT_EQ(VotePercent(0, 0), 0);
}

// VoteTextOf works on the roll passed in, so no vote has to run. Capitals need both a manual vote
// and the emphasis setting, and they cover Å and Ö too; type 1 gives one text whatever the code.
TEST_F(VoteTest, VoteTexts) {
  auto roll = Hall(1);
  struct Case {
    BYTE type, code;
    bool manual, emphasize;
    const char* text;
  } cases[] = {
      {0, 0, false, false, "Har ej röstat"}, {0, 1, false, false, "Nej"},
      {0, 2, false, true, "Avstår"},         {0, 3, false, true, "Ja"},
      {0, 3, true, false, "Ja"},             {0, 3, true, true, "JA"},
      {0, 2, true, true, "AVSTÅR"},          {0, 0, true, true, "HAR EJ RÖSTAT"},
      {1, 3, false, false, "Sluten"},        {1, 0, true, true, "Sluten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.Type = c.type;
    host.Emphasize = c.emphasize;
    roll->SetVote(0, {c.code, c.manual, c.manual, false});
    EXPECT_EQ(vote.VoteTextOf(*roll, 0), c.text);
  }
}

TEST_F(VoteTest, AClosedVoteShowsEveryVoteAsClosed) {
  MakeHall(3);
  host.Type = 1;
  EnableAll();
  link.Unit().PressVote(UnitOf(0), 3);
  link.Unit().PressVote(UnitOf(1), 1);
  // Voter 2 has pressed nothing, but his unit answers, so that is no bad reading and the vote ends
  // without being accepted. His row looks like the others, and the tally still counts the real
  // votes.
  ASSERT_TRUE(vote.StartVoteCollecting());
  ASSERT_TRUE(RunToIdle());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host.Row(i), "Sluten") << "row " << i;
  EXPECT_EQ(Tally().Yes, 1u);
}

// ---------------------------------------------------------------- hall and window

TEST_F(VoteTest, NobodyPresentEndsEnablingAndCollectingAtOnce) {
  host.SetHall(Hall(0));
  host.Seconds = 30;
  // Enabling round after round has no end of its own, so it is the empty hall that must end it,
  // with a progress of 0.
  ASSERT_TRUE(vote.StartVoteEnabling(false));
  Pass();
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  EXPECT_EQ(FirstArgs(host.Posts(E::VoteEnableProgress)), (std::vector<int>{0}));

  ASSERT_TRUE(vote.StartVoteCollecting());
  Pass();
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  vote_tally t = Tally();
  EXPECT_EQ(t.Result, vrComplete);
  EXPECT_EQ(t.TotalWeight, 0);
  EXPECT_EQ(VotePercent(t.YesWeight, t.TotalWeight), 0);
  EXPECT_EQ(host.Posts(E::VoteRoundEnded).size(), 1u);
  // The log covers both halves of the test: neither the buffer question nor the vote time command
  // goes out for an empty hall.
  EXPECT_TRUE(SentCodes().empty());
}

TEST_F(VoteTest, AVoteKeepsTheVotersItStartedWith) {
  MakeHall(3);
  ASSERT_TRUE(vote.StartVoteEnabling(true));
  // One pass enables the first voter only, so the hall changes while two voters are still to be
  // enabled.
  Pass();
  // The snapshot is rebuilt with other units while the vote runs.
  link.Unit().AddUnits(3, 0x2000);
  host.SetHall(Hall(3, {}, 0x2000));
  ASSERT_TRUE(RunToIdle());
  ASSERT_TRUE(vote.StartVoteCollecting());
  ASSERT_TRUE(RunToIdle());
  for (const sim::LoggedFrame& f : link.Unit().Log()) {
    // Address 0 is left out because it names no single unit; voting off, for one, is sent there.
    if (f.direction == sim::LoggedFrame::ToUnit && f.address != 0) {
      EXPECT_LT(f.address, 0x2000u) << "command " << int(f.type);
    }
  }
  EXPECT_EQ(Sent(0x11).size(), 3u);

  // A new opening of the window takes the hall as it is then.
  vote.ResetVote();
  EnableAll();
  EXPECT_EQ(Sent(0x10).back().address, 0x2002u);
}

// No pass runs here, so the refusals come from the calls themselves and not from the engine.
TEST_F(VoteTest, NothingHappensWhileTheWindowIsClosed) {
  MakeHall(2);
  host.WindowOpen = false;
  EXPECT_FALSE(vote.StartVoteEnabling(true));
  EXPECT_FALSE(vote.StartVoteCollecting());
  EXPECT_FALSE(vote.EndVoteMode());
  EXPECT_FALSE(vote.SetVoteManually(0, 3));
  EXPECT_FALSE(vote.RereadVote(0));
  EXPECT_FALSE(vote.AcceptBadReadings());
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
}

TEST_F(VoteTest, EndVoteModeSwitchesVotingOffAndRetriesUntilAcknowledged) {
  ASSERT_TRUE(vote.EndVoteMode());
  host.Pass = [this] { Pass(); };
  EXPECT_TRUE(vote.WaitVoteIdle());
  ASSERT_EQ(Sent(0x10).size(), 1u);
  // Voting off is one command to address 0 rather than one for each voter, so it works here with
  // no hall set.
  EXPECT_EQ(Sent(0x10)[0].address, 0u);
  EXPECT_EQ(Sent(0x10)[0].data, std::vector<BYTE>{0});

  link.Unit().ClearLog();
  // Three spoiled replies and then a good one make four commands. The link error of the failed
  // tries remains although the last one succeeded.
  link.Unit().InjectFault(0x10, sim::Fault::WrongType, 3);
  ASSERT_TRUE(vote.EndVoteMode());
  EXPECT_TRUE(vote.WaitVoteIdle());
  EXPECT_EQ(Sent(0x10).size(), 4u);
  EXPECT_EQ(TakeLinkError(), leMessageType);
}

// The window ends the vote mode (it closes, or the program ends) while the
// engine waits on a unit that never answers: the engine asks nobody else
// after that exchange, and its next pass switches voting off.
TEST_F(VoteTest, EndingTheVoteModeWaitsOnTheExchangeUnderWayOnly) {
  // With eight silent units, a vote that carried on after the exchange would have plenty more to
  // ask, and this would show in the log.
  MakeHall(8);
  for (int i = 0; i < 8; ++i) link.Unit().SetUnitSilent(UnitOf(i), true);
  const struct {
    const char* what;
    BYTE endDuring;  // the command whose reply is awaited when the end comes
    std::function<void()> start;
  } cases[] = {
      {"collecting, a read timing out", 0x11, [this] { ASSERT_TRUE(vote.StartVoteCollecting()); }},
      {"enabling, the buffer asked", 0x2A, [this] { ASSERT_TRUE(vote.StartVoteEnabling(false)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vote.ResetVote();
    host.Seconds = 60;
    c.start();
    link.Unit().ClearLog();
    bool ended = false;
    // The host calls this between sending a frame and waiting for its reply, so EndVoteMode
    // arrives while Step is still inside the exchange. Once it has been accepted, ended keeps a
    // later frame from asking again.
    host.WhileWaiting = [&](DWORD, BYTE command) {
      if (command == c.endDuring && !ended) ended = vote.EndVoteMode();
    };
    Pass();
    // The hook refers to locals of this loop turn, so it must be gone before the turn is over.
    host.WhileWaiting = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_EQ(vote.GetVoteState(), vsEnding);
    Pass();
    EXPECT_EQ(vote.GetVoteState(), vsIdle);
    // The exchange under way, nothing to a unit after it, then voting off.
    std::vector<BYTE> codes = SentCodes();
    ASSERT_FALSE(codes.empty());
    const auto at = std::find(codes.begin(), codes.end(), c.endDuring);
    ASSERT_NE(at, codes.end());
    // The comparison starts at the awaited command because others may come before it, as the vote
    // time command does before the first read.
    EXPECT_EQ(std::vector<BYTE>(at, codes.end()), (std::vector<BYTE>{c.endDuring, 0x10}));
    ASSERT_FALSE(Sent(0x10).empty());
    EXPECT_EQ(Sent(0x10).back().address, 0u);
    EXPECT_EQ(Sent(0x10).back().data, std::vector<BYTE>{0});
    TakeLinkError();
  }
}

// Every main-thread wait ends within its bound, however the engine fares.
TEST_F(VoteTest, EveryWaitIsBounded) {
  MakeHall(3);
  // With host.Pass empty a wait step only adds 10 ms to the test clock, as if the engine hung. The
  // waits thus run to their bound in almost no real time.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<bool()> wait;
  } cases[] = {
      {"stop enabling, engine not running the vote",
       [&] { link.Unit().SetBufferState(0, 20); vote.StartVoteEnabling(false); Pass(); host.Pass = nullptr; },
       [&] { return vote.StopVoteEnabling(); }},
      {"abort collecting, engine not running the vote",
       [&] { host.Pass = nullptr; vote.StartVoteCollecting(); },
       [&] { return vote.AbortVote(); }},
      {"abort enabling, engine not running the vote",
       [&] { host.Pass = nullptr; vote.StartVoteEnabling(false); },
       [&] { return vote.AbortVote(); }},
      {"end vote mode, voting off never acknowledged",
       [&] { link.Unit().InjectFault(0x10, sim::Fault::WrongType, -1); host.Pass = [this] { Pass(); }; vote.EndVoteMode(); },
       [&] { return !vote.WaitVoteIdle(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vote.ResetVote();
    c.prepare();
    // An idle vote would end the wait at once, and the case would say nothing about the bound.
    ASSERT_NE(vote.GetVoteState(), vsIdle);
    const DWORD before = host.Clock;
    // StopVoteEnabling and AbortVote return true even when the bound runs out, while WaitVoteIdle
    // returns false; hence the negation in its case.
    EXPECT_TRUE(c.wait());
    EXPECT_GE(host.Clock - before, ConferenceVote::WaitBoundMs);
    EXPECT_LT(host.Clock - before, ConferenceVote::WaitBoundMs + 100);
    EXPECT_EQ(vote.GetVoteState(), vsIdle);
    // In the first three cases no reply was spoiled, so the error comes from the wait giving up.
    EXPECT_EQ(TakeLinkError(), leMessageType);
    link.Unit().ClearFaults();
  }
}

TEST_F(VoteTest, AbortDuringEnablingDoesNotWaitForTheBuffer) {
  MakeHall(3);
  link.Unit().SetBufferState(0, 20);
  ASSERT_TRUE(vote.StartVoteEnabling(false));
  Pass();
  host.Pass = [this] { Pass(); };
  const DWORD before = host.Clock;
  EXPECT_TRUE(vote.AbortVote());
  EXPECT_LT(host.Clock - before, 100u);
  EXPECT_EQ(vote.GetVoteState(), vsIdle);
  EXPECT_EQ(TakeLinkError(), leNone);
  // The round-ended message belongs to collecting; an aborted enabling posts none.
  EXPECT_TRUE(host.Posts(E::VoteRoundEnded).empty());
}

}  // namespace
}  // namespace votetest
