// The engine on its own thread against the simulated central unit over a
// pseudo-terminal, with the call queue carrying its posts into the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "engine/confcont.h"
#include "engine/vclsynch.h"
#include "sim/simlink.h"
#include "tests/support/framelog.h"
#include "tests/engine/confcont_fixture.h"

namespace {

using Code = EngineCallCode;
using namespace std::chrono_literals;

// The test's thread is the main thread: it runs the queued calls while it waits.
class EngineThread : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    CallQueueThread = &queue;
    queue.Resume();
    engine = std::make_unique<ConferenceController>(host, seats, link.Link());
  }
  void TearDown() override {
    if (engine) {
      engine->DisableControl();
      engine->Terminate();
      engine->WaitFor();
      engine.reset();
    }
    queue.Terminate();
    queue.WaitFor();
    CallQueueThread = nullptr;
  }

  // Waits on the main thread, running its queued calls, for `ms`.
  void Wait(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) SleepRunningQueuedCalls(10);
  }

  // The units the engine reported as asking, in order.
  std::vector<DWORD> Reported() {
    std::vector<DWORD> out;
    for (const EngineCall& c : host.Calls(Code::UnitReportReceived)) out.push_back(DWORD(c.A1));
    return out;
  }
  // The units the engine opened a microphone for, in order.
  std::vector<DWORD> Opened() { return framelog::Addresses(link.Unit(), 0x08); }
  void WaitUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) SleepRunningQueuedCalls(10);
  }

  // Milliseconds between successive frames of one command sent to the unit.
  std::vector<long> Intervals(BYTE command) {
    std::vector<long> out;
    std::vector<sim::LoggedFrame> frames = link.Unit().Received(command);
    for (size_t i = 1; i < frames.size(); ++i)
      out.push_back(long(std::chrono::duration_cast<std::chrono::milliseconds>(
                             frames[i].time - frames[i - 1].time)
                             .count()));
    return out;
  }

  sim::SimulatedLink link;
  VCLSynchThread queue;
  enginetest::Recorder host;
  enginetest::Seats seats;
  std::unique_ptr<ConferenceController> engine;
};

TEST_F(EngineThread, PollsKeepTheirCadenceWhileRunningAndTheLineIsQuietWhileDisabled) {
  engine->SetNumberOfConcSpeakers(2);  // a setting changed before control is on
  engine->Resume();
  Wait(400);
  EXPECT_TRUE(link.Unit().Log().empty()) << "no traffic before control is on";

  engine->EnableControl();
  Wait(10000);
  ASSERT_TRUE(engine->DisableControl());

  std::vector<sim::LoggedFrame> sent;
  for (const sim::LoggedFrame& f : link.Unit().Log())
    if (f.direction == sim::LoggedFrame::ToUnit) sent.push_back(f);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, 0x01);
  EXPECT_EQ(sent[0].data, (std::vector<BYTE>{0x00, 0x01}));
  EXPECT_EQ(sent[1].type, 0x09);
  EXPECT_EQ(sent[1].address, 0u);

  std::vector<long> polls = Intervals(0x29), status = Intervals(0x27);
  EXPECT_GE(polls.size(), 40u);
  EXPECT_GE(status.size(), 17u);
  // Never sooner than the cadence; late now and then on a loaded machine, but
  // typically on time (a slower cadence moves the median).
  auto median = [](std::vector<long> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  for (long ms : polls) EXPECT_GE(ms, 200);
  for (long ms : status) EXPECT_GE(ms, 500);
  EXPECT_LE(median(polls), 260);
  EXPECT_LE(median(status), 560);

  link.Unit().ClearLog();
  Wait(1000);
  EXPECT_TRUE(link.Unit().Log().empty()) << "no traffic once disabled";
}

TEST_F(EngineThread, ASilentCentralUnitHangsNoWaitOfTheMainThread) {
  engine->Resume();
  engine->EnableControl();
  Wait(400);
  link.Unit().HoldInput(true);
  Wait(300);  // the loop is inside a reply wait now

  auto timed = [](auto&& call) {
    const DWORD start = GetTickCount();
    bool result = call();
    return std::make_pair(result, GetTickCount() - start);
  };
  DWORD unit = 1;
  BYTE kind = 1;
  auto [queried, queryMs] = timed([&] { return engine->QueryChannel(0, unit, kind); });
  EXPECT_TRUE(queried);
  EXPECT_EQ(unit, 0u);
  EXPECT_LT(queryMs, 4500u);

  auto [stopped, stopMs] = timed([&] { return engine->DisableControl(); });
  EXPECT_TRUE(stopped);
  EXPECT_LT(stopMs, 5000u);
  EXPECT_FALSE(engine->Running());
}

TEST_F(EngineThread, AFullCallQueueDoesNotDeadlockAWaitingRequest) {
  engine->SetSpeakerListControl(1, false);
  engine->Resume();
  engine->EnableControl();
  Wait(700);
  // The main thread is busy elsewhere and the queue fills up ...
  struct Sink {
    void Call(std::int32_t, std::int32_t) {}
  } sink;
  int queued = 0;
  while (queue.PostCall(0, 0, SynchMethod<&Sink::Call>(&sink))) ++queued;
  EXPECT_EQ(queued, 1023);
  // ... so the engine blocks in its post of the next request ...
  link.Unit().AddUnit({0x1001, 200, true, false, 0, 0});
  link.Unit().PushRequest(0x1001, 0, 200);
  // A poll seen in the log may have gone out before the request was there;
  // an empty request queue means a poll has carried it to the engine.
  const DWORD start = GetTickCount();
  while (link.Unit().RequestsWaiting() != 0 && GetTickCount() - start < 2000) Sleep(5);
  ASSERT_EQ(link.Unit().RequestsWaiting(), 0);
  Sleep(100);
  // ... and a request of the main thread still gets served.
  EXPECT_TRUE(engine->ResetConference());
  // The wait ends when the loop has served the reset; the posts of that pass
  // are queued by then and run at the main thread's next drain, which may
  // come after the wait's last step.
  queue.RunQueued();
  std::vector<EngineCall> posts = host.Calls(Code::SpeakerListAdded);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(enginetest::Names(posts[0]), std::vector<String>{"00004097"});
  EXPECT_EQ(host.Calls(Code::SpeakerListReduced).size(), 1u);
  EXPECT_EQ(host.OffMainThread(), 0) << "every post ran on the main thread";
}

TEST_F(EngineThread, ACorruptReplyCostsOnlyItselfNotTheRepliesAfterIt) {
  // This unit's request reply, its checksum spoilt, holds a false start:
  // 01 09 01 20 30 29 00 C8, where 01 20 would pass for a start and a length.
  constexpr DWORD Garbled = 0x012030;
  const std::vector<DWORD> after = {0x1001, 0x1002, 0x1003};
  link.Unit().PushRequest(Garbled, 0, 200);
  for (DWORD unit : after) link.Unit().PushRequest(unit, 0, 200);
  link.Unit().InjectFault(0x29, sim::Fault::BadChecksum);
  engine->Resume();
  engine->EnableControl();
  const DWORD start = GetTickCount();
  WaitUntil([&] { return Reported().size() >= after.size(); }, 8000);
  const DWORD took = GetTickCount() - start;
  EXPECT_EQ(Reported(), after) << "every good reply after the corrupt one is read";
  // The corrupt reply costs its own request's wait, no more.
  EXPECT_LT(took, 4000u);
}

TEST_F(EngineThread, AUnitThatAsksAgainWhileItSpeaksWaitsForItsNextTurn) {
  constexpr DWORD A = 0x1001, B = 0x1002;
  link.Unit().AddUnits(2, A);
  link.Unit().SetChannelOpenDelay(20ms);
  link.Unit().PushRequest(A, 0, 200);
  engine->Resume();
  engine->EnableControl();
  WaitUntil([&] { return link.Unit().Channel(1).busy; }, 10000);
  ASSERT_EQ(link.Unit().Channel(1).unit, A);

  link.Unit().PushRequest(A, 0, 200);  // as a central unit may report it
  link.Unit().PushRequest(B, 0, 200);
  WaitUntil([&] { return Opened().size() >= 2; }, 10000);
  Wait(600);  // status polls come and go
  EXPECT_EQ(Opened(), (std::vector<DWORD>{A, B})) << "one unit never speaks on two channels";
  std::vector<EngineCall> lists = host.Calls(Code::SpeakerListAdded);
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(enginetest::Names(lists.back()).front(), "00004097") << "listed for a new turn";

  link.Unit().SwitchOffMicrophone(1);
  WaitUntil([&] { return Opened().size() >= 3; }, 10000);
  EXPECT_EQ(Opened(), (std::vector<DWORD>{A, B, A})) << "its turn comes once it has stopped speaking";
}

TEST_F(EngineThread, TheDemoHallMovesTheFloorOn) {
  link.Unit().AddUnits(5, 0x2001);
  link.Unit().SetChannelOpenDelay(20ms);
  link.Unit().SetDemoPace({50ms, 40, 300ms, 600ms});
  link.Unit().SetDemo(true, 7);
  engine->Resume();
  engine->EnableControl();
  Wait(6000);
  link.Unit().SetDemo(false);
  // Speeches ended and others began, and nobody had two channels at once.
  std::map<int, DWORD> speaking;
  int began = 0;
  for (const EngineCall& c : host.Calls(Code::ChannelSpeakerChanged)) {
    if (c.A1 < 1 || c.A1 > 3) continue;
    if (c.A2 != 0) {
      ++began;
      for (const auto& [channel, unit] : speaking)
        EXPECT_FALSE(channel != c.A1 && unit == DWORD(c.A2)) << "unit " << c.A2 << " on two channels";
    }
    speaking[c.A1] = DWORD(c.A2);
  }
  EXPECT_GE(began, 6) << "the floor moved on";
}

}  // namespace
