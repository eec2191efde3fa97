// The engine driven one pass at a time under a test clock, talking to the
// simulated central unit over a pseudo-terminal.
#include "engine/confcont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/regstri.h"
#include "sim/simlink.h"
#include "tests/engine/confcont_fixture.h"
#include "tests/support/framelog.h"
#include "tests/support/testsupport.h"

namespace {

using enginetest::Names;
using Code = EngineCallCode;

constexpr DWORD Anna = 0x001001, Bo = 0x001002, Cia = 0x001003, Dan = 0x001004;
// These three get no seat in the fixture, so lists name them by role or number. Stranger is
// hexadecimal: 0x004660 is 18016, shown as 00018016.
constexpr DWORD Chairman = 0x000777, Priority = 0x000888, Stranger = 0x004660;

// Runs the engine on the test's own thread. Each Pass moves a counter that serves as the engine's
// clock and then runs one engine pass, while the simulated central unit at the other end of the
// link answers and logs the commands. Tests push requests into the unit or call the engine, run
// passes, and then compare the unit's log with the posts the host recorded. Engine time is
// therefore exact, but replies still travel in real time.
class Engine : public ::testing::Test {
protected:
  // The central unit acknowledges the units' commands from its own address.
  virtual bool AcknowledgeFromCentralUnit() const { return false; }

  void SetUp() override {
    // A fatal failure here ends SetUp and keeps the test body from running, so nothing below works
    // with a link that never came up.
    ASSERT_TRUE(link.Ready()) << link.Error();
    cu().SetAcknowledgeFromCentralUnit(AcknowledgeFromCentralUnit());
    for (DWORD unit : {Anna, Bo, Cia, Dan, Chairman, Priority, Stranger})
      cu().AddUnit({unit, 200, true, false, 0, 0});
    // Test time runs faster than the unit's clock: a channel opens at once.
    cu().SetChannelOpenDelay(std::chrono::milliseconds(0));
    // Times are in tenths of a second. 600 gives a minute, longer than the runs in these tests, so
    // a speaker times out only where a test replaces the seat with a shorter time.
    seats.Add(Anna, {"Anna Berg", "Kommunen", "Ledamot", 1, 600, 300});
    seats.Add(Bo, {"Bo Ek", "Regionen", "Ordförande i nämnden", 2, 600, 300});
    seats.Add(Cia, {"Cia Lind", "", "", 3, 600, 300});
    seats.Add(Dan, {"Dan Ström", "", "", 4, 600, 300});
    Make();
  }

  void Make() {
    // The old engine must be gone before the new one is built. Assigning alone would construct the
    // new one first and leave two engines on one link for a moment.
    engine.reset();
    engine = std::make_unique<ConferenceController>(host, seats, link.Link());
    engine->DriveByHand();
    // The clock is read through the fixture on every call, so changing now is enough to move the
    // engine's time.
    engine->SetClock([this] { return now; });
    // Calls that wait for the engine, such as a reset, run on the same thread that must drive it.
    // Without this step the wait would never see a pass; with it, each step of the wait also costs
    // 10 ms of test time.
    engine->SetWaitStep([this] { Pass(); });
  }

  sim::SimulatedCentralUnit& cu() { return link.Unit(); }

  void Pass(DWORD ms = 10) {
    // Time moves before the pass, so whatever falls due at the new time is handled in this very
    // pass.
    now += ms;
    engine->RunPass();
  }
  // Passes 10 ms apart for `ms` of test time.
  void Run(DWORD ms) {
    // Rounds up to whole passes: 600 gives 60 passes, while 25 would give 3.
    for (DWORD t = 0; t < ms; t += 10) Pass();
  }
  // Control on and the first poll, status and pushes done; log and posts cleared.
  void Start() {
    engine->EnableControl();
    // Long enough for the settings push, which starts 400 ms after control is switched on.
    // Clearing afterwards lets a test count frames and posts from zero.
    Run(600);
    cu().ClearLog();
    host.Clear();
  }
  // Passes until the next request poll has been answered.
  void RunToPoll() {
    size_t polls = cu().Received(0x29).size();
    // Stops after at most 40 passes, 400 ms of test time, and reports nothing if no poll came; the
    // caller's own checks have to notice. One pass may poll several times, so the log can hold
    // more than one new poll on return.
    for (int i = 0; i < 40 && cu().Received(0x29).size() == polls; ++i) Pass();
  }

  // Owner changes of the platform (channel 4) posted so far.
  std::vector<EngineCall> PlatformChanges() {
    std::vector<EngineCall> out;
    for (const EngineCall& c : host.Calls(Code::ChannelSpeakerChanged))
      if (c.A1 == 4) out.push_back(c);
    return out;
  }

  std::vector<DWORD> AddressesOf(BYTE command) { return framelog::Addresses(cu(), command); }

  // Members are destroyed in reverse order, so the engine goes first, before the link, host, seats
  // and clock it was built on. Keep it declared last.
  sim::SimulatedLink link;
  enginetest::Recorder host;
  enginetest::Seats seats;
  DWORD now = 100000;
  std::unique_ptr<ConferenceController> engine;
};

// The same channels and requests whether the central unit acknowledges a
// unit's command from the unit's address or from its own.
class EngineAcks : public Engine, public ::testing::WithParamInterface<bool> {
protected:
  bool AcknowledgeFromCentralUnit() const override { return GetParam(); }
};
// Tests written for EngineAcks run twice, once for each way of acknowledging; tests written for
// Engine run only with the unit's own address.
INSTANTIATE_TEST_SUITE_P(Acks, EngineAcks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FromTheCentralUnit" : "FromTheUnit";
                         });

TEST_F(Engine, SettersCheckTheirBoundsAndStoreOnlyWithoutValidateOnly) {
  using C = ConferenceController;
  struct Setting {
    const char* name;
    // The last argument is validate-only. Setters with just a value and that flag are stored as
    // plain member pointers; list control has one more argument and needs the lambda.
    std::function<bool(C&, unsigned, bool)> set;
    std::function<unsigned(C&)> get;
    unsigned highest;   // the highest value taken; one more is refused
    bool changesSettings;  // the next running pass closes channels and cancels requests
  };
  const Setting settings[] = {
      {"list control", [](C& c, unsigned v, bool o) { return c.SetSpeakerListControl(v, true, o); },
       [](C& c) { BYTE m; bool p; c.GetSpeakerListControl(m, p); return unsigned(m); }, 1, true},
      {"chairman mode", &C::SetChairmanMode, [](C& c) { return unsigned(c.GetChairmanMode()); }, 2, true},
      {"chairman unit", &C::SetChairmanUnit, [](C& c) { return unsigned(c.GetChairmanUnit()); }, 0xFFFFFF, true},
      {"priority unit", &C::SetPriorityUnit, [](C& c) { return unsigned(c.GetPriorityUnit()); }, 0xFFFFFF, true},
      {"vote mode", &C::SetVoteMode, [](C& c) { return unsigned(c.GetVoteMode()); }, 1, true},
      {"vote type", &C::SetVoteType, [](C& c) { return unsigned(c.GetVoteType()); }, 1, false},
      {"speaker list size", &C::SetSpeakerListSize, [](C& c) { return unsigned(c.GetSpeakerListSize()); }, 511, false},
      {"reply list size", &C::SetReplyListSize, [](C& c) { return unsigned(c.GetReplyListSize()); }, 63, false},
      {"forewarning", &C::SetSpeakerTimeForewarning, [](C& c) { return c.GetSpeakerTimeForewarning(); }, 6553, false},
      {"reply function", &C::SetReplyFunction, [](C& c) { return unsigned(c.GetReplyFunction()); }, 1, true},
      {"channels", &C::SetNumberOfConcSpeakers, [](C& c) { return unsigned(c.GetNumberOfConcSpeakers()); }, 2, true},
      {"vote time", &C::SetVoteTime, [](C& c) { return unsigned(c.GetVoteTime()); }, 1800, false},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    // A fresh engine for each setting, so a change left behind by the previous one cannot cause
    // the close and cancel that are counted below.
    Make();
    const unsigned before = s.get(*engine);
    EXPECT_FALSE(s.set(*engine, s.highest + 1, true));
    EXPECT_FALSE(s.set(*engine, s.highest + 1, false));
    EXPECT_TRUE(s.set(*engine, s.highest, true));
    EXPECT_EQ(s.get(*engine), before) << "validate-only stores nothing";
    cu().ClearLog();
    // Control goes on only after the refused and the checked calls. Had one of them marked the
    // settings as changed, this pass would send 01.
    engine->EnableControl();
    Pass();
    EXPECT_TRUE(cu().Received(0x01).empty()) << "refused and checked values change nothing";
    EXPECT_TRUE(s.set(*engine, s.highest, false));
    EXPECT_EQ(s.get(*engine), s.highest);
    Pass();
    EXPECT_EQ(cu().Received(0x01).size(), s.changesSettings ? 1u : 0u);
    // One 01 to close and one 09 to cancel, both in the single pass after the change. A setting
    // that doesn't disturb running speakers sends neither.
    EXPECT_EQ(cu().Received(0x09).size(), s.changesSettings ? 1u : 0u);
  }
}

TEST_F(Engine, ForewarningIsKeptInTenthsAndStatusPanelsNameTheModes) {
  EXPECT_TRUE(engine->SetSpeakerTimeForewarning(30));
  EXPECT_EQ(engine->GetSpeakerTimeForewarning(), 30u);
  // Kept in tenths, 7000 seconds would be 70000, above the 65535 that 16 bits hold. The highest
  // value taken, 6553, gives 65530.
  EXPECT_FALSE(engine->SetSpeakerTimeForewarning(7000)) << "would wrap in 16 bits of tenths";
  EXPECT_EQ(engine->GetSpeakerTimeForewarning(), 30u);
  engine->SetSpeakerListControl(1, false);
  EXPECT_EQ(host.Panel(0), "Manuell lista");
  engine->SetChairmanMode(2);
  EXPECT_EQ(host.Panel(1), "Egen kanal");
  engine->SetSpeakerListControl(0, false, true);
  EXPECT_EQ(host.Panel(0), "Manuell lista") << "validate-only writes no panel";
}

TEST_F(Engine, ASuspendedEngineTakesNoRequestAndWaitsForNothing) {
  ConferenceController idle(host, seats, link.Link());  // never resumed
  // Real time, not the fixture's clock: the point is that none of these calls blocks, and this
  // controller was never given a test clock.
  const DWORD start = GetTickCount();
  DWORD unit = 0;
  BYTE kind = 0, levels[4];
  EXPECT_FALSE(idle.QueryChannel(0, unit, kind));
  EXPECT_FALSE(idle.ResetConference());
  EXPECT_FALSE(idle.SpeakerListRangeAction(SpeakerList::roTop));
  EXPECT_FALSE(idle.ReadChannelLevels(levels));
  EXPECT_FALSE(idle.RequestTalk(1, false));
  EXPECT_TRUE(idle.DisableControl()) << "not running: nothing to stop";
  idle.EnableControl();
  EXPECT_TRUE(idle.DisableControl()) << "suspended: returns at once";
  EXPECT_LT(GetTickCount() - start, 50u);
  // The fixture's own engine shares this link but has had no pass, so a frame in the log could
  // only come from the idle one.
  EXPECT_TRUE(cu().Log().empty());
}

TEST_F(Engine, FirstPassAfterASettingChangeClosesChannelsAndCancelsRequests) {
  engine->SetChairmanUnit(Chairman);
  engine->EnableControl();
  Pass();
  std::vector<sim::LoggedFrame> closes = cu().Received(0x01);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].address, 0u);
  // Address 0 with a first byte of 0 closes everything. A single speaker is closed at his own
  // address, with 1, 1 for channel 1.
  EXPECT_EQ(closes[0].data, (std::vector<BYTE>{0x00, 0x01}));
  EXPECT_EQ(AddressesOf(0x09), std::vector<DWORD>{0});
  // The close and cancel have this pass to themselves; the request poll and the status query
  // follow in later ones.
  EXPECT_TRUE(cu().Received(0x29).empty());
  EXPECT_TRUE(cu().Received(0x27).empty());
}

// Every request is reported and entered in the battery table; only these pass.
TEST_P(EngineAcks, RequestsAreAcceptedOrRefusedByTheMatrix) {
  struct Case {
    const char* what;
    BYTE state;
    // The lock and the size are applied to both lists, so one row of the table works for either
    // kind of request. Full means a size of 1 with Bo already in the list.
    bool voteOpen, locked, replyFunctionOff, full;
    DWORD unit;
    BYTE kind;  // 0 speak, 1 reply
    bool accepted;
    // A null pointer means that no list is posted at all. Posted and accepted are separate: with a
    // full list the asking unit is refused, yet a list showing only Bo is expected.
    const char* shownAs;  // the last row of the posted list
  };
  // Of the states tried, only 1 takes requests. An open vote window refuses even the priority
  // unit. A locked list lets the chairman and the priority unit through, but a full list and a
  // switched-off reply function refuse the chairman like anyone else.
  const Case cases[] = {
      {"running, speak", 1, false, false, false, false, Anna, 0, true, "Anna Berg"},
      {"running, reply", 1, false, false, false, false, Anna, 1, true, "Anna Berg"},
      {"idle", 0, false, false, false, false, Anna, 0, false, nullptr},
      {"idle, chairman", 0, false, false, false, false, Chairman, 0, false, nullptr},
      {"stopped", 3, false, false, false, false, Anna, 0, false, nullptr},
      {"stopped, reply", 3, false, false, false, false, Anna, 1, false, nullptr},
      {"vote window open", 1, true, false, false, false, Anna, 0, false, nullptr},
      {"vote window open, priority", 1, true, false, false, false, Priority, 0, false, nullptr},
      {"list locked", 1, false, true, false, false, Anna, 0, false, nullptr},
      {"list locked, reply", 1, false, true, false, false, Anna, 1, false, nullptr},
      {"list locked, chairman", 1, false, true, false, false, Chairman, 0, true, "Ordförande"},
      {"list locked, priority", 1, false, true, false, false, Priority, 0, true, "Prioriterad enhet"},
      {"list locked, priority reply", 1, false, true, false, false, Priority, 1, true, "Prioriterad enhet"},
      {"no replies", 1, false, false, true, false, Anna, 1, false, nullptr},
      {"no replies, chairman", 1, false, false, true, false, Chairman, 1, false, nullptr},
      {"no replies, speak", 1, false, false, true, false, Anna, 0, true, "Anna Berg"},
      {"list full", 1, false, false, false, true, Anna, 0, false, "Bo Ek"},
      {"list full, reply", 1, false, false, false, true, Anna, 1, false, "Bo Ek"},
      {"list full, chairman", 1, false, false, false, true, Chairman, 0, false, "Bo Ek"},
      {"unit without a seat", 1, false, false, false, false, Stranger, 0, true, "00018016"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    engine->SetSpeakerListControl(1, false);  // manual: nobody is given the floor
    engine->SetChairmanUnit(Chairman);
    engine->SetPriorityUnit(Priority);
    engine->SetReplyFunction(c.replyFunctionOff ? 1 : 0);
    engine->SetSpeakerListSize(c.full ? 1 : 10);
    engine->SetReplyListSize(c.full ? 1 : 10);
    engine->SetSpeakerListLock(c.locked);
    engine->SetReplyListLock(c.locked);
    host.State = c.state;
    host.VoteOpen = c.voteOpen;
    Start();
    // Comes after Start, because the settings changed above make the first pass cancel all
    // requests.
    if (c.full) (c.kind ? engine->AddReply(Bo) : engine->AddSpeaker(Bo));

    cu().PushRequest(c.unit, c.kind, 150);
    RunToPoll();

    const bool listPosted = c.shownAs != nullptr;
    std::vector<EngineCall> posts =
        host.Calls(c.kind ? Code::ReplyListAdded : Code::SpeakerListAdded);
    ASSERT_EQ(posts.size(), listPosted ? 1u : 0u);
    if (listPosted) {
      ASSERT_FALSE(Names(posts[0]).empty());
      EXPECT_EQ(Names(posts[0]).back(), c.shownAs);
      EXPECT_EQ(posts[0].A1, int(posts[0].Rows->size()));
    }
    // A refused unit is sent a 09 at its own address, while an accepted one gets none.
    EXPECT_EQ(AddressesOf(0x09), c.accepted ? std::vector<DWORD>{} : std::vector<DWORD>{c.unit});
    // The first poll brings the request. After an accepted one the engine polls again in the same
    // pass and finds nothing, which makes two; after a refusal it stops at one.
    EXPECT_EQ(cu().Received(0x29).size(), c.accepted ? 2u : 1u) << "an accepted request polls again";
    std::vector<EngineCall> reports = host.Calls(Code::UnitReportReceived);
    // The report and the battery row are due whatever the outcome, so a refused unit's level of
    // 150 still reaches the table.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(DWORD(reports[0].A1), c.unit);
    EXPECT_EQ(reports[0].A2, 150);
    EXPECT_EQ(host.Calls(Code::BatteryRowChanged).size(), 1u);
    EXPECT_EQ(link.Link().TakeErrorCode(), 0);
  }
}

TEST_P(EngineAcks, ABurstOfRequestsIsDrainedByBackToBackPolls) {
  engine->SetSpeakerListControl(1, false);
  Start();
  for (DWORD i = 0; i < 20; ++i) {
    cu().AddUnit({0x2000 + i, 200, true, false, 0, 0});
    // Levels run from 180 to 199, so the step from "Låg" to "Bra" falls inside the burst: unit
    // 0x2006 has 186 and unit 0x2007 has 187.
    cu().PushRequest(0x2000 + i, 0, BYTE(180 + i));
  }
  RunToPoll();
  // Twenty polls that each bring one request, and a last one that finds the buffer empty and ends
  // the burst.
  EXPECT_EQ(cu().Received(0x29).size(), 21u);
  EXPECT_EQ(cu().RequestsWaiting(), 0);
  EXPECT_TRUE(cu().Received(0x09).empty());
  EXPECT_EQ(link.Link().TakeErrorCode(), 0);
  EXPECT_EQ(engine->CountSpeakers(), 20);
  // Each post carries the list as it stood when it was made.
  std::vector<EngineCall> posts = host.Calls(Code::SpeakerListAdded);
  ASSERT_EQ(posts.size(), 20u);
  for (size_t i = 0; i < posts.size(); ++i) EXPECT_EQ(posts[i].Rows->size(), i + 1);
  // Twenty units and the dummy row.
  EXPECT_EQ(engine->BatteryRowCount(), 21);
  battery_status row;
  ASSERT_TRUE(engine->GetBatteryRow(20, row));
  // Row 20 holds the twentieth unit, 0x2000 + 19 = 0x2013, with level 199.
  EXPECT_EQ(row.unit, 0x2013u);
  EXPECT_STREQ(row.leveltext, "Bra");
  // Row 7 holds unit 0x2006, whose level of 186 is the highest that still reads low.
  ASSERT_TRUE(engine->GetBatteryRow(7, row));
  EXPECT_STREQ(row.leveltext, "Låg");
}

// Waits (bounded) until a frame nobody asked for lies in the link's ring.
bool StaleFrameArrives(sim::SimulatedLink& link) {
  // Waits in real time, at most five seconds, since the link stores frames on its own thread and
  // the test clock has no hold on it.
  for (int i = 0; i < 500 && link.Link().ReceiveQueued() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return link.Link().ReceiveQueued() > 0;
}

TEST_F(Engine, ALateReplyCostsOneExchangeAndNoRequestIsLost) {
  Start();
  host.State = 0;  // no conference: every request is answered with 09
  // Armed after Start, so the fault strikes the next poll and not one of the opening ones.
  cu().InjectFault(0x29, sim::Fault::LateReply);
  RunToPoll();
  EXPECT_EQ(link.Link().TakeErrorCode(), 6) << "the poll's wait ran out";
  // The late reply lands while nothing waits for it; the next command must
  // not take it for its own.
  ASSERT_TRUE(StaleFrameArrives(link));
  const DWORD units[] = {Anna, Bo, Cia, Dan};
  for (DWORD unit : units) cu().PushRequest(unit, 0, 200);
  // Stops as soon as four refusals are logged, or after 300 passes, three seconds of test time.
  for (int i = 0; i < 300 && cu().Received(0x09).size() < 4; ++i) Pass();
  Run(1000);  // more polls and status queries, each with its own reply
  EXPECT_EQ(link.Link().TakeErrorCode(), 0) << "no exchange after the late one failed";
  // Each unit once and in the order asked: a reply taken for the wrong command would show here as
  // a missing, repeated or shifted address.
  EXPECT_EQ(AddressesOf(0x09), (std::vector<DWORD>(std::begin(units), std::end(units))));
  EXPECT_EQ(cu().RequestsWaiting(), 0);
  std::vector<DWORD> reported;
  for (const EngineCall& c : host.Calls(Code::UnitReportReceived)) reported.push_back(DWORD(c.A1));
  EXPECT_EQ(reported, (std::vector<DWORD>(std::begin(units), std::end(units))));
  EXPECT_GE(cu().Received(0x27).size(), 2u);
}

// The central unit takes a request off its buffer when it answers a poll with
// it, and sends it no more. A poll reply that comes after its wait, in
// whichever wait it lands or while none waits, still brings its request to
// the list.
enum class LateLanding { StatusWait, StatusWaitPastItsAllowance, NextPollsWait, NothingWaits };
struct LatePollCase {
  // Also becomes the last part of the test's name, so it must be unique and made only of
  // characters googletest accepts in a name.
  const char* what;
  LateLanding landing;
};
class LatePollReply : public Engine, public ::testing::WithParamInterface<LatePollCase> {};
INSTANTIATE_TEST_SUITE_P(Landings, LatePollReply,
                         ::testing::Values(LatePollCase{"StatusWait", LateLanding::StatusWait},
                                           LatePollCase{"StatusWaitPastItsAllowance",
                                                        LateLanding::StatusWaitPastItsAllowance},
                                           LatePollCase{"NextPollsWait", LateLanding::NextPollsWait},
                                           LatePollCase{"NothingWaits", LateLanding::NothingWaits}),
                         [](const ::testing::TestParamInfo<LatePollCase>& info) { return info.param.what; });

TEST_P(LatePollReply, ItsRequestIsListed) {
  const LateLanding landing = GetParam().landing;
  engine->SetSpeakerListControl(1, false);  // manual: nobody is given the floor
  // The fault and the held reply are set up after Start; earlier they would be spent on the polls
  // that Start itself makes.
  Start();
  // Anna's request is in the poll reply that comes late; in the next poll's
  // wait, Bo's is in that poll's own reply, skipped as the late one's.
  std::vector<DWORD> expected = {Anna};
  switch (landing) {
    case LateLanding::StatusWait:
      // The reply to a poll is held back until the status query goes out, so it lands while the
      // engine is waiting for the answer to 27.
      cu().HoldReply(0x29, 0x27);
      break;
    case LateLanding::StatusWaitPastItsAllowance:
      // With no allowance left, the link can't count the frame as an expected late one, and the
      // request must be kept all the same.
      link.Link().SetLateReplyAllowance(std::chrono::milliseconds(0));
      cu().HoldReply(0x29, 0x27);
      break;
    case LateLanding::NextPollsWait:
      // Held until the next poll, the late reply answers a command of its own type and can't be
      // told apart by type. Bo's request then comes in that poll's own reply, so both must be
      // listed, Anna first.
      cu().HoldReply(0x29, 0x29);
      expected.push_back(Bo);
      break;
    case LateLanding::NothingWaits:
      cu().InjectFault(0x29, sim::Fault::LateReply);
      break;
  }
  for (DWORD unit : expected) cu().PushRequest(unit, 0, 200);
  RunToPoll();
  // Shows that the poll really failed. Without this, a reply that came in time would pass the rest
  // of the test.
  EXPECT_EQ(link.Link().TakeErrorCode(), 6) << "the poll's wait ran out";
  if (landing == LateLanding::NothingWaits) {
    // The frame must lie in the ring before the next pass; otherwise it could land in some
    // command's wait and test another case.
    ASSERT_TRUE(StaleFrameArrives(link));
  }
  for (int i = 0; i < 300 && engine->CountSpeakers() < int(expected.size()); ++i) Pass();
  // The link's own log is attached to any failure below, as it tells in which wait the late reply
  // landed.
  std::string log;
  for (const std::string& line : link.Link().Log()) log += line + "\n";
  SCOPED_TRACE(log);
  ASSERT_EQ(engine->CountSpeakers(), int(expected.size()));
  const std::vector<EngineCall> posts = host.Calls(Code::SpeakerListAdded);
  ASSERT_FALSE(posts.empty());
  std::vector<String> names;
  for (DWORD unit : expected) names.push_back(unit == Anna ? "Anna Berg" : "Bo Ek");
  // The last post carries the whole list, so it shows the order as well as the names.
  EXPECT_EQ(Names(posts.back()), names);
  EXPECT_TRUE(AddressesOf(0x09).empty()) << "no request refused";
  EXPECT_EQ(cu().RequestsWaiting(), 0);
}

// A request kept from a late poll reply dies with every other request when
// the engine cancels them all (here: a setting changed). The late reply
// lands in the wait of the cancel's first command.
TEST_F(Engine, ALateRequestIsCancelledWithAllTheOthers) {
  engine->SetSpeakerListControl(1, false);
  Start();
  // Released by the 01 that the changed setting causes. The link then keeps Anna's request while
  // the engine is already cancelling everything.
  cu().HoldReply(0x29, 0x01);
  cu().PushRequest(Anna, 0, 200);
  RunToPoll();
  // Made only after the poll has timed out, so the late reply is still owed when the cancel
  // starts.
  engine->SetChairmanUnit(Chairman);
  Run(1000);
  std::string log;
  for (const std::string& line : link.Link().Log()) log += line + "\n";
  SCOPED_TRACE(log);
  // Proves that the late request was read and kept. Without it, the empty list below could simply
  // mean that the frame never came.
  EXPECT_NE(log.find("kept the request in 29 from 001001"), std::string::npos);
  // One cancel at address 0 covers everyone; a second one at Anna's address would mean that her
  // request had outlived it.
  EXPECT_EQ(AddressesOf(0x09), std::vector<DWORD>{0});
  EXPECT_EQ(engine->CountSpeakers(), 0);
  EXPECT_TRUE(host.Calls(Code::SpeakerListAdded).empty());
}

TEST_P(EngineAcks, AutomaticListFillsFreeChannelsAndFollowsTheCentralUnit) {
  // The value is one less than the number of channels: 1 gives two.
  engine->SetNumberOfConcSpeakers(1);  // two channels
  Start();
  for (DWORD unit : {Anna, Bo, Cia}) cu().PushRequest(unit, 0, 200);
  RunToPoll();
  // Both free channels are given in the pass that took the requests.
  std::vector<sim::LoggedFrame> opens = cu().Received(0x08);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].address, Anna);
  // The first byte is the channel, counted from 1, so Anna gets channel 1 and Bo channel 2.
  EXPECT_EQ(opens[0].data, (std::vector<BYTE>{1, 0}));
  EXPECT_EQ(opens[1].address, Bo);
  EXPECT_EQ(opens[1].data, (std::vector<BYTE>{2, 0}));
  // A unit that is given a channel leaves the list at once, before the central unit confirms it,
  // so only Cia still waits.
  EXPECT_EQ(engine->CountSpeakers(), 1);
  EXPECT_EQ(Names(host.Calls(Code::SpeakerListReduced).back()),
            std::vector<String>{"Cia Lind"});

  // The next status shows both busy: the new owners are posted.
  Run(600);
  // Sending the open command posts no owner. The post waits until a status shows the channel busy,
  // so the window shows what the central unit has done and not what it was asked to do.
  std::vector<EngineCall> changes = host.Calls(Code::ChannelSpeakerChanged);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].A1, 1);
  EXPECT_EQ(DWORD(changes[0].A2), Anna);
  EXPECT_EQ(changes[1].A1, 2);
  EXPECT_EQ(DWORD(changes[1].A2), Bo);
  EXPECT_EQ(cu().Received(0x08).size(), 2u) << "the third waits";
  DWORD unit = 0;
  BYTE kind = 9;
  // QueryChannel and FreeChannel count from 0, posts and frames from 1: index 1 here is the
  // channel posted as 2. The kind starts at 9 so that the 0 below must have been written.
  ASSERT_TRUE(engine->QueryChannel(1, unit, kind));
  EXPECT_EQ(unit, Bo);
  EXPECT_EQ(kind, 0);

  // The operator frees channel 1: it is closed, and Cia gets it once free.
  host.Clear();
  ASSERT_TRUE(engine->FreeChannel(0));
  // Time for the close, a status that shows the channel free, the open for Cia and a status that
  // shows her on it.
  Run(1600);
  std::vector<sim::LoggedFrame> closes = cu().Received(0x01);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].address, Anna);
  EXPECT_EQ(closes[0].data, (std::vector<BYTE>{1, 1}));
  ASSERT_EQ(cu().Received(0x08).size(), 3u);
  EXPECT_EQ(cu().Received(0x08)[2].address, Cia);
  // Freed and given again within one pass, the channel shows its new speaker.
  changes = host.Calls(Code::ChannelSpeakerChanged);
  ASSERT_FALSE(changes.empty());
  // Only the last post is checked, as a post showing the channel empty may or may not come in
  // between.
  EXPECT_EQ(changes.back().A1, 1);
  EXPECT_EQ(DWORD(changes.back().A2), Cia);
  ASSERT_TRUE(engine->QueryChannel(0, unit, kind));
  EXPECT_EQ(unit, Cia);
  EXPECT_FALSE(engine->FreeChannel(2)) << "nobody holds channel 3";
  // Index 3 is refused here as well; the platform, posted as channel 4, is freed through
  // FreePlatform.
  EXPECT_FALSE(engine->FreeChannel(3));
}

// Every group of a unit record flagged to be sent, as after a session start.
void FlagEveryGroup(central_unit_information& i, WORD firmware) {
  i.CUFirmware = firmware;
  // Every group gets numbers of its own, so a value sent with the wrong command shows up in the
  // comparison.
  i.EQ.LowInUse = 3, i.EQ.HighInUse = 4;
  i.Volume.InUse = 16;
  // The one group left disabled. Its push carries the limit, 90, and not the value in use, 20,
  // whereas the enabled groups send their value in use.
  i.LineIn.InUse = 20, i.LineIn.Limit2 = 90, i.LineIn.Enabled = false;
  i.LineInToLineOut.InUse = 21, i.LineInToLineOut.Enabled = true;
  i.TeleIn.InUse = 22, i.TeleIn.Enabled = true;
  i.LineInToTeleOut.InUse = 23, i.LineInToTeleOut.Enabled = true;
  i.Loudspeaker.BaseInUse = 160, i.Loudspeaker.TopInUse = 177;
  i.Headphones.BaseInUse = 150, i.Headphones.TopInUse = 170, i.Headphones.Store = 1;
  i.LooseTalk.InUse = 5;
  i.RoomType.InUse = 2;
  i.MicComp.TwoInUse = 6, i.MicComp.ThreeInUse = 7;
  for (std::atomic<bool>* flag :
       {&i.EQ.ToSend, &i.Volume.ToSend, &i.LineIn.ToSend, &i.LineInToLineOut.ToSend,
        &i.TeleIn.ToSend, &i.LineInToTeleOut.ToSend, &i.Loudspeaker.ToSend,
        &i.Headphones.ToSend, &i.LooseTalk.ToSend, &i.MicComp.ToSend})
    *flag = true;
  // The session flags the room type only for firmware that has no compensation.
  i.RoomType.ToSend = firmware < NewCommandsFirmware;
  // Overrides the true set in the loop, so either the room type or the compensation is flagged,
  // never both. That is why each expected sequence ends in just one of 33 and 4B.
  i.MicComp.ToSend = firmware >= NewCommandsFirmware;
}

using Frames = std::vector<std::vector<BYTE>>;

// The commands sent to the central unit, type byte first.
Frames SentToUnit(sim::SimulatedCentralUnit& cu) {
  Frames out;
  for (const sim::LoggedFrame& f : cu.Log()) {
    // Polls and status queries recur by the clock and would make the comparison depend on timing,
    // so they are left out along with everything sent to a single unit.
    if (f.direction != sim::LoggedFrame::ToUnit || f.address != 0 || f.type == 0x29 ||
        f.type == 0x27)
      continue;
    std::vector<BYTE> frame{f.type};
    frame.insert(frame.end(), f.data.begin(), f.data.end());
    out.push_back(frame);
  }
  return out;
}

TEST_F(Engine, FlaggedSettingsArePushedInTheirOrderWithTheFirmwaresCommands) {
  struct Case {
    WORD firmware;
    Frames expected;
  };
  // The groups for loudspeaker, headphones and loose talk go first, then the rest. Firmware 206
  // takes 4E where 205 takes 1F, and ends with 4B instead of 33.
  const Case cases[] = {
      {206,
       {{0x0B, 160, 177, 0}, {0x0C, 150, 170, 1}, {0x0E, 5, 0},  // 400 ms
        {0x17, 3, 4}, {0x19, 16}, {0x1D, 90}, {0x4E, 21}, {0x21, 22}, {0x23, 23}, {0x4B, 6, 7}}},
      {205,
       {{0x0B, 160, 177, 0}, {0x0C, 150, 170, 1}, {0x0E, 5, 0},
        {0x17, 3, 4}, {0x19, 16}, {0x1D, 90}, {0x1F, 21}, {0x21, 22}, {0x23, 23}, {0x33, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firmware);
    central_unit_information info;
    // Filled before the engine is built on it. The engine works on this very record: it clears the
    // flags here, and the test reads them back.
    FlagEveryGroup(info, c.firmware);
    // The simulated unit must report the same firmware as the record, since the choice of commands
    // depends on it.
    cu().SetFirmware(c.firmware, 124);
    engine.reset();
    engine = std::make_unique<ConferenceController>(host, seats, link.Link(), info);
    engine->DriveByHand();
    engine->SetClock([this] { return now; });
    cu().ClearLog();
    engine->EnableControl();
    Run(380);
    // No setting was changed, so no close or cancel at address 0 may show up here either.
    EXPECT_TRUE(SentToUnit(cu()).empty()) << "nothing before 400 ms";
    Run(600);
    EXPECT_EQ(SentToUnit(cu()), c.expected);
    // A group's flag is cleared once it has been sent, and that is what keeps the next second
    // quiet.
    EXPECT_FALSE(info.EQ.ToSend);
    EXPECT_FALSE(info.Loudspeaker.ToSend);
    cu().ClearLog();
    Run(1000);
    EXPECT_TRUE(SentToUnit(cu()).empty()) << "sent groups stay sent";
  }
}

TEST_F(Engine, AFailedPushIsRetriedAndALaterDelegateChangeGoesOutAtOnce) {
  struct Case {
    const char* what;
    sim::Fault fault;
    bool restFollows;  // the groups after the failed one go out in the same push
  };
  const Case cases[] = {
      {"refused", sim::Fault::WrongType, true},
      // A unit's vote nothing owes comes first: the line answers all the same.
      {"answered wrongly", sim::Fault::LateUnitReply, true},
      {"unanswered", sim::Fault::DropReply, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    central_unit_information info;
    FlagEveryGroup(info, 206);
    engine.reset();
    engine = std::make_unique<ConferenceController>(host, seats, link.Link(), info);
    engine->DriveByHand();
    engine->SetClock([this] { return now; });
    cu().ClearLog();
    // Strikes the volume command once. 17 goes before it and 1D after it, so the counts below tell
    // whether the push went on past the failure.
    cu().InjectFault(0x19, c.fault);
    engine->EnableControl();
    Run(560);
    // A late acknowledgement may answer the command after its own: the
    // engine is then done with a frame the unit is still to read.
    if (c.restFollows) {
      EXPECT_TRUE(cu().WaitForCommand(0x4B, 1, std::chrono::seconds(10)));
    }
    EXPECT_EQ(cu().Received(0x17).size(), 1u);
    EXPECT_EQ(cu().Received(0x19).size(), 1u);
    // A wrong answer still shows that somebody is there, so the push goes on. With no answer at
    // all it stops, and the remaining groups wait for the next push.
    EXPECT_EQ(cu().Received(0x1D).size(), c.restFollows ? 1u : 0u);
    EXPECT_EQ(cu().Received(0x4B).size(), c.restFollows ? 1u : 0u);
    EXPECT_TRUE(info.Volume.ToSend) << "the failed group stays marked";
    // All three faults end in the same code, and taking it clears it, so the check after the retry
    // starts from nothing.
    EXPECT_EQ(link.Link().TakeErrorCode(), 6);
    Run(500);
    EXPECT_TRUE(cu().WaitForCommand(0x4B, 1, std::chrono::seconds(10)));
    // Groups that got through are not sent again. 19 is the only command sent twice; 1D and 4B
    // reach a total of one whether they went out in the first push or in the retry.
    EXPECT_EQ(cu().Received(0x17).size(), 1u);
    EXPECT_EQ(cu().Received(0x19).size(), 2u);
    EXPECT_EQ(cu().Received(0x1D).size(), 1u);
    EXPECT_EQ(cu().Received(0x4B).size(), 1u);
    EXPECT_FALSE(info.Volume.ToSend);
    EXPECT_EQ(link.Link().TakeErrorCode(), 0);

    Run(1000);  // two seconds of control
    cu().ClearLog();
    // Only one number changes, but the whole group is sent: 120 goes out with the old 177 and 0.
    info.Loudspeaker.BaseInUse = 120;
    info.Loudspeaker.ToSend = true;
    // A single pass of 10 ms has to be enough; the change must not wait for the next periodic
    // push.
    Pass();
    EXPECT_TRUE(cu().WaitForCommand(0x0B, 1, std::chrono::seconds(10)));
    EXPECT_EQ(SentToUnit(cu()), (Frames{{0x0B, 120, 177, 0}}));
  }
}

TEST_F(Engine, CameraCallsArePostedOnlyWhileCamerasFollow) {
  Start();
  cu().PushRequest(Anna, 0, 200);
  RunToPoll();
  Run(600);
  EXPECT_TRUE(host.Calls(Code::CameraSpeakerChannelOpened).empty());
  EXPECT_TRUE(host.Calls(Code::CameraSpeakerChannelActive).empty());
  EXPECT_TRUE(host.Calls(Code::CameraExpireCountdowns).empty());

  // Switched on while Anna is already speaking. Only Bo's channel may be reported afterwards, so
  // her earlier opening is not made up for.
  engine->CameraFollowing = true;
  cu().PushRequest(Bo, 0, 200);
  RunToPoll();
  Run(600);
  std::vector<EngineCall> opened = host.Calls(Code::CameraSpeakerChannelOpened);
  ASSERT_EQ(opened.size(), 1u);
  // Channel 2, since Anna still holds channel 1.
  EXPECT_EQ(opened[0].A1, 2);
  EXPECT_EQ(DWORD(opened[0].A2), Bo);
  std::vector<EngineCall> active = host.Calls(Code::CameraSpeakerChannelActive);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(DWORD(active[0].A2), Bo);
  // Once per 100 ms step (about 60 passes ran), not once per pass.
  const size_t expiries = host.Calls(Code::CameraExpireCountdowns).size();
  // Reaching the poll takes up to 400 ms and the run 600 ms, so between 6 and 10 steps fit; the
  // lower limit leaves one to spare.
  EXPECT_GE(expiries, 5u);
  EXPECT_LE(expiries, 10u);

  host.Clear();
  // Index 1 is Bo's channel, posted below as 2.
  ASSERT_TRUE(engine->FreeChannel(1));
  Run(600);
  std::vector<EngineCall> closed = host.Calls(Code::CameraSpeakerChannelClosed);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].A1, 2);
}

TEST_P(EngineAcks, AChannelTheCentralUnitNeverOpensIsFreedAfterTwoSeconds) {
  // A negative delay makes the unit accept the open command but never show the channel as open, in
  // place of the zero delay set in SetUp.
  cu().SetChannelOpenDelay(std::chrono::milliseconds(-1));
  Start();
  cu().PushRequest(Anna, 0, 200);
  RunToPoll();
  ASSERT_EQ(cu().Received(0x08).size(), 1u);
  Run(1800);
  // Still inside the two seconds: Anna was given the channel but never posted as its speaker,
  // because no status confirmed her.
  EXPECT_TRUE(host.Calls(Code::ChannelSpeakerChanged).empty());
  Run(500);
  std::vector<EngineCall> changes = host.Calls(Code::ChannelSpeakerChanged);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].A1, 1);
  // An owner of 0 means that nobody holds the channel.
  EXPECT_EQ(changes[0].A2, 0);
  cu().PushRequest(Bo, 0, 200);
  RunToPoll();
  ASSERT_EQ(cu().Received(0x08).size(), 2u);
  EXPECT_EQ(cu().Received(0x08)[1].data[0], 1) << "channel 1 is free again";
}

TEST_F(Engine, ExpiryInterruptsOrReportsAndTheWarningIsPostedToTheMainThread) {
  for (bool interrupt : {true, false}) {
    SCOPED_TRACE(interrupt ? "interrupt" : "report");
    Make();
    // Replaces Anna's seat. 30 tenths are three seconds, and the forewarning of one second puts
    // the warning at two.
    seats.Add(Anna, {"Anna Berg", "", "", 1, 30, 0});  // three seconds
    engine->SetSpeakerTimeForewarning(1);
    engine->SetUseSpeakerTimeWarning(true);
    engine->SetInterruptSpeakerAutomatically(interrupt);
    Start();
    cu().PushRequest(Anna, 0, 200);
    RunToPoll();
    Run(1500);
    // After 1.5 seconds the warning isn't due yet. By 3 seconds it must have come, and by 4.5 the
    // time has run out as well, with some room for the delay until the channel counts as open.
    EXPECT_TRUE(host.Calls(Code::SoundSpeakingTimeWarning).empty());
    Run(1500);
    EXPECT_EQ(host.Calls(Code::SoundSpeakingTimeWarning).size(), 1u);
    Run(1500);
    if (interrupt) {
      std::vector<sim::LoggedFrame> closes = cu().Received(0x01);
      ASSERT_EQ(closes.size(), 1u);
      EXPECT_EQ(closes[0].address, Anna);
      EXPECT_EQ(closes[0].data, (std::vector<BYTE>{1, 1}));
      EXPECT_TRUE(host.Calls(Code::ShowSpeakerTimedOut).empty());
    } else {
      // Without interruption the speaker keeps the floor: the engine only posts the channel number
      // and leaves the decision to the operator.
      EXPECT_TRUE(cu().Received(0x01).empty());
      std::vector<EngineCall> timeouts = host.Calls(Code::ShowSpeakerTimedOut);
      ASSERT_EQ(timeouts.size(), 1u);
      EXPECT_EQ(timeouts[0].A1, 1);
    }
    EXPECT_EQ(host.Calls(Code::SoundSpeakingTimeWarning).size(), 1u) << "warned once";
  }
}

TEST_P(EngineAcks, AnInterruptedSpeakerIsClosedEveryTwoSecondsUntilTheChannelIsFree) {
  // Ten tenths: one second of speaking time.
  seats.Add(Anna, {"Anna Berg", "", "", 1, 10, 0});
  // The unit acknowledges the close but keeps the channel open, so the next status still shows it
  // busy and the engine has to ask again.
  cu().SetIgnoreUnitClose(true);
  Start();
  cu().PushRequest(Anna, 0, 200);
  RunToPoll();
  // Runs up to the first close so that the intervals below are measured from it, whenever it came.
  for (int i = 0; i < 400 && cu().Received(0x01).empty(); ++i) Pass();
  ASSERT_EQ(cu().Received(0x01).size(), 1u);
  Run(1800);
  // 1.8 seconds after the first close no second one may have gone out; at 2.2 seconds there must
  // be exactly one more, and at 4.2 a third.
  EXPECT_EQ(cu().Received(0x01).size(), 1u);
  Run(400);
  EXPECT_EQ(cu().Received(0x01).size(), 2u);
  Run(2000);
  EXPECT_EQ(cu().Received(0x01).size(), 3u);
  for (const sim::LoggedFrame& close : cu().Received(0x01)) {
    EXPECT_EQ(close.address, Anna);
    EXPECT_EQ(close.data, (std::vector<BYTE>{1, 1}));
  }
  cu().SetIgnoreUnitClose(false);
  // Now the next repeat takes effect. The three quiet seconds after it are longer than one
  // interval, so a repeat that went on would be seen.
  Run(2200);
  EXPECT_EQ(cu().Received(0x01).size(), 4u);
  Run(3000);
  EXPECT_EQ(cu().Received(0x01).size(), 4u) << "no close once the channel is free";
  std::vector<EngineCall> changes = host.Calls(Code::ChannelSpeakerChanged);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().A2, 0);
}

TEST_P(EngineAcks, ManualListGivesTheFloorOnRequestAndThePlatformOnlyWhenFree) {
  engine->SetSpeakerListControl(1, false);
  Start();
  for (DWORD unit : {Anna, Bo, Cia}) cu().PushRequest(unit, 0, 200);
  RunToPoll();
  EXPECT_TRUE(cu().Received(0x08).empty()) << "a manual list waits for the operator";

  // The row counts from 1, and the flag chooses the platform in place of a channel. Row 2 is Bo.
  ASSERT_TRUE(engine->RequestTalk(2, false));
  EXPECT_FALSE(engine->RequestTalk(1, false)) << "one request at a time";
  // RequestTalk only notes the wish; the pass carries it out, and then a new one can be made.
  Pass();
  ASSERT_EQ(AddressesOf(0x08), std::vector<DWORD>{Bo});
  EXPECT_EQ(Names(host.Calls(Code::SpeakerListReduced).back()),
            (std::vector<String>{"Anna Berg", "Cia Lind"}));

  host.Clear();
  // Anna is on row 1 again. The platform has no microphone channel to open, so no 08 follows, only
  // a cancel at her address.
  ASSERT_TRUE(engine->RequestTalk(1, true));
  Pass();
  std::vector<EngineCall> changes = PlatformChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].A1, 4);
  EXPECT_EQ(DWORD(changes[0].A2), Anna);
  EXPECT_EQ(AddressesOf(0x09), std::vector<DWORD>{Anna}) << "the platform cancels the request light";

  host.Clear();
  ASSERT_TRUE(engine->RequestTalk(1, true));
  Pass();
  // Cia is refused because Anna holds the platform. The post gives the operator his buttons back;
  // without it they would stay off after a request that led to nothing.
  EXPECT_EQ(host.Calls(Code::EnableSpeakerTalkButtons).size(), 1u);
  EXPECT_EQ(engine->CountSpeakers(), 1) << "the refused speaker keeps his place";

  host.Clear();
  EXPECT_TRUE(engine->FreePlatform());
  EXPECT_FALSE(engine->FreePlatform());
  Pass();
  changes = PlatformChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].A2, 0);
}

TEST_F(Engine, APendingTalkRequestDiesWithAResetOrTheVoteWindow) {
  engine->SetSpeakerListControl(1, false);
  Start();
  for (DWORD unit : {Anna, Bo}) cu().PushRequest(unit, 0, 200);
  RunToPoll();

  // Raised while control is off: it waits, and the reset drops it.
  ASSERT_TRUE(engine->DisableControl());
  ASSERT_TRUE(engine->RequestTalk(2, false));
  ASSERT_TRUE(engine->ResetConference());
  EXPECT_EQ(host.Calls(Code::EnableSpeakerTalkButtons).size(), 1u);
  // Cia and Dan fill the emptied rows. Had the old request for row 2 survived, Dan would now get
  // the floor that was meant for Bo.
  engine->EnableControl();
  for (DWORD unit : {Cia, Dan}) cu().PushRequest(unit, 0, 200);
  Run(600);
  EXPECT_TRUE(cu().Received(0x08).empty()) << "row 2 now names someone else";

  ASSERT_TRUE(engine->RequestTalk(1, false));
  host.VoteOpen = true;
  // A single pass with the vote window open must be enough to drop the request, since the window
  // is closed again before the next one.
  Pass();
  host.VoteOpen = false;
  Run(100);
  EXPECT_TRUE(cu().Received(0x08).empty());
  // The posts were not cleared in between: one for the reset and one for the vote window.
  EXPECT_EQ(host.Calls(Code::EnableSpeakerTalkButtons).size(), 2u);
}

TEST_F(Engine, ResetWhileDisabledCancelsClosesAndEmptiesTheLists) {
  engine->SetSpeakerListControl(1, false);
  // 0 allows replies, so that Bo's request of kind 1 enters the reply list and both lists have
  // something to empty.
  engine->SetReplyFunction(0);
  Start();
  cu().PushRequest(Anna, 0, 200);
  cu().PushRequest(Bo, 1, 200);
  RunToPoll();
  // Control goes off before the logs are cleared, so everything logged afterwards belongs to the
  // reset.
  ASSERT_TRUE(engine->DisableControl());
  cu().ClearLog();
  host.Clear();
  ASSERT_TRUE(engine->ResetConference());
  std::vector<sim::LoggedFrame> log = cu().Log();
  ASSERT_GE(log.size(), 2u);
  // Requests are cancelled before the channels are closed.
  EXPECT_EQ(log[0].type, 0x09);
  EXPECT_EQ(log[0].address, 0u);
  EXPECT_EQ(AddressesOf(0x01), std::vector<DWORD>{0});
  EXPECT_EQ(engine->CountSpeakers(), 0);
  EXPECT_EQ(engine->CountReplies(), 0);
  // Each list is posted once with a count of 0, so the windows empty their tables too.
  ASSERT_EQ(host.Calls(Code::SpeakerListReduced).size(), 1u);
  EXPECT_EQ(host.Calls(Code::SpeakerListReduced)[0].A1, 0);
  ASSERT_EQ(host.Calls(Code::ReplyListReduced).size(), 1u);
  EXPECT_EQ(host.Calls(Code::ReplyListReduced)[0].A1, 0);
}

TEST_P(EngineAcks, RangeDeleteCancelsEachRemovedUnitOnTheLine) {
  engine->SetSpeakerListControl(1, false);
  Start();
  for (DWORD unit : {Anna, Bo, Cia}) cu().PushRequest(unit, 0, 200);
  RunToPoll();
  cu().ClearLog();
  host.Clear();
  // The engine takes the rows from the main window's selection, not from an argument. Rows 1 and 3
  // are Anna and Cia.
  host.SpeakerSelection = {1, 3};
  cu().InjectFault(0x09, sim::Fault::WrongType);  // the first cancel is not acknowledged
  ASSERT_TRUE(engine->SpeakerListRangeAction(SpeakerList::roDelete));
  // The failed cancel for Anna must not end the operation: she is removed all the same, Cia is
  // still cancelled, and only the error code tells of the failure.
  EXPECT_EQ(AddressesOf(0x09), (std::vector<DWORD>{Anna, Cia}));
  EXPECT_EQ(link.Link().TakeErrorCode(), 6);
  std::vector<EngineCall> posts = host.Calls(Code::SpeakerListReduced);
  // One post after the whole operation, not one for each removed row.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(Names(posts[0]), std::vector<String>{"Bo Ek"});
}

TEST_F(Engine, LevelsUnitTestAndChannelStatusReachTheCaller) {
  testsupport::ScopedUserFolders folders;
  ASSERT_TRUE(OpenSettingsRegistry());
  // Written before Make, and the registry is closed right after it, so the new engine can only
  // pick the setting up while it is being built.
  SettingsRegistry->WriteInteger(regstri::BlockChannel_ + "2", 1);
  Make();
  CloseSettingsRegistry();
  // Set before Start, whose status query then brings the levels into the engine; GetChannelStatus
  // below shows what was last received.
  cu().SetChannelLevel(1, 11);
  cu().SetDataChannelLevel(44);
  Start();

  BYTE status[10];
  engine->GetChannelStatus(status);
  EXPECT_EQ(std::vector<BYTE>(status, status + 10),
            (std::vector<BYTE>{0, 0, 0, 1, 0, 1, 0, 0, 44, 0}));

  cu().ClearLog();
  ASSERT_TRUE(engine->SendUnitTestRequest(Anna, 0));
  std::vector<sim::LoggedFrame> tests = cu().Received(0x49);
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].address, Anna);
  EXPECT_EQ(tests[0].data, std::vector<BYTE>{0});

  cu().SetGroup(0x48, {1, 0, 1, 1});
  // Filled with 9, a value the unit doesn't send here, so every byte must have been written by the
  // call.
  BYTE levels[4] = {9, 9, 9, 9};
  ASSERT_TRUE(engine->ReadChannelLevels(levels));
  EXPECT_EQ(std::vector<BYTE>(levels, levels + 4), (std::vector<BYTE>{1, 0, 1, 1}));
  EXPECT_EQ(cu().Received(0x48).size(), 1u);
  cu().InjectFault(0x48, sim::Fault::WrongType);
  BYTE untouched[4] = {9, 9, 9, 9};
  // A wrong answer must leave the caller's array as it was, so it is filled with 9 again and
  // compared whole.
  EXPECT_FALSE(engine->ReadChannelLevels(untouched));
  EXPECT_EQ(std::vector<BYTE>(untouched, untouched + 4), (std::vector<BYTE>{9, 9, 9, 9}));
  EXPECT_EQ(link.Link().TakeErrorCode(), 6);

  DWORD unit = 1;
  BYTE kind = 1;
  EXPECT_FALSE(engine->QueryChannel(3, unit, kind));
}

}  // namespace
