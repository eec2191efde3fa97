#include "engine/channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kChair = 900;
constexpr std::uint32_t kPrio = 800;

using Log = std::vector<std::string>;

// The channel manager with a CU around it that does what the engine's
// commands ask: 08 opens the microphone (unless the unit is deaf), 01 closes it.
// Every event the engine would act on is written to the log.
struct Hall {
  microphone_channels mc;
  std::set<std::uint32_t> deaf;
  bool interruptAutomatically = false;
  Log log;

  Hall(int count, int mode) {
    channels_init(mc);
    EXPECT_TRUE(channels_set_count(mc, count));
    EXPECT_TRUE(channels_set_mode(mc, mode));
    mc.ChairmanUnit = kChair;
    mc.PriorityUnit = kPrio;
  }

  void step() {
    channels_tick(mc);
    for (int n = 1; n <= 3; ++n) {
      const std::string ch = std::to_string(n);
      if (std::uint32_t u = channels_take_open(mc, n)) {
        log.push_back("open " + ch + " " + std::to_string(u));
        if (!deaf.count(u)) channels_block(mc, n);
      }
      bool end = false;
      if (std::uint32_t u = channels_take_close(mc, n, end)) {
        log.push_back("close " + ch + " " + std::to_string(u) + (end ? " end" : ""));
        channels_unblock(mc, n);
      }
      std::uint32_t u = 0;
      if (channels_take_speaker_change(mc, n, u))
        log.push_back("change " + ch + " " + std::to_string(u));
      if (channels_take_warning(mc, n)) log.push_back("warn " + ch);
      if (channels_take_expired(mc, n)) {
        log.push_back("expire " + ch);
        if (interruptAutomatically) channels_close(mc, n);
      }
    }
  }
  void steps(int k) {
    for (int i = 0; i < k; ++i) step();
  }
  // k times 100 ms, with the engine's ticks between the timer steps.
  void elapse(int k) {
    for (int i = 0; i < k; ++i) {
      channels_countdown(mc);
      step();
    }
  }
  void request(std::uint32_t unit, std::uint16_t limit = 0, std::uint16_t warn = 0) {
    EXPECT_TRUE(channels_request(mc, unit, limit, warn)) << "unit " << unit;
  }
  void switchOff(int n) { channels_unblock(mc, n); }
  Log take() {
    Log l;
    l.swap(log);
    return l;
  }
  std::uint32_t on(int n) {
    bool ordinary = false, chairman = false;
    return channels_query(mc, n, ordinary, chairman);
  }
  std::vector<int> ring() {
    std::vector<int> order;
    for (int k = 0; k < 3; ++k)
      if (int c = mc.Ring[(mc.RingWrite + k) % 3]) order.push_back(c);
    return order;
  }
};

// Speakers 101 and 102 open on 1 and 2, 101 leaves, 103 and 104 take 1 and 3:
// channel 2 is now the oldest in the ring.
void fillWithChannel2Oldest(Hall& h) {
  h.request(101);
  h.request(102);
  h.steps(4);
  h.switchOff(1);
  h.steps(2);
  h.request(103);
  h.request(104);
  h.steps(4);
  h.take();
  ASSERT_EQ(h.ring(), (std::vector<int>{2, 1, 3}));
}

TEST(Channels, RequestsFillOnlyTheChannelsOrdinarySpeakersMayUse) {
  struct Row {
    int count, mode;
    std::vector<int> channels;  // channel each of 101, 102, ... gets; 0 refused
  };
  const Row rows[] = {
      {1, 0, {1, 0}},    {2, 0, {1, 2, 0}}, {3, 0, {1, 2, 3, 0}},
      {3, 1, {1, 2, 3, 0}},
      {2, 2, {1, 0}},  // channel 3 is the chairman's, channel 2 unused
      {3, 2, {1, 2, 0}}, {1, 2, {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("count " + std::to_string(r.count) + " mode " + std::to_string(r.mode));
    Hall h(r.count, r.mode);
    std::uint32_t unit = 101;
    for (int expected : r.channels) {
      EXPECT_EQ(channels_request(h.mc, unit, 0, 0), expected != 0);
      if (expected) {
        EXPECT_EQ(h.mc.Channel[expected - 1].Unit, unit);
      }
      ++unit;
    }
    h.steps(3);
    for (int n = 1; n <= 3; ++n) {
      const bool used = std::count(r.channels.begin(), r.channels.end(), n) > 0;
      EXPECT_EQ(h.on(n) != 0, used) << "channel " << n;
    }
  }
}

TEST(Channels, OpeningFollowsTheCuAndReportsEachStep) {
  Hall h(3, 0);
  h.request(101, 50, 10);
  h.step();
  EXPECT_EQ(h.take(), (Log{"open 1 101"}));
  EXPECT_EQ(h.mc.Channel[0].State, 1) << "opening until the CU reports it busy";
  h.steps(3);
  EXPECT_EQ(h.take(), (Log{"change 1 101"}));
  EXPECT_EQ(h.on(1), 101u);
  EXPECT_EQ(h.mc.Channel[0].TimeLeft, 50);
  EXPECT_EQ(h.ring(), (std::vector<int>{1}));

  h.switchOff(1);
  h.step();
  EXPECT_EQ(h.take(), (Log{"change 1 0"}));
  EXPECT_EQ(h.mc.Channel[0].Unit, 0u);
  EXPECT_TRUE(h.ring().empty());
}

// Each row runs one privileged scenario from the start and checks the log.
struct Scenario {
  const char* name;
  int count, mode;
  std::function<void(Hall&)> run;
};

TEST(Channels, ChairmanAndPriorityTakeChannels) {
  const Scenario rows[] = {
      {"own channel: chairman on 3, ordinary on 1", 2, 2,
       [](Hall& h) {
         h.request(101);
         h.request(kChair);
         EXPECT_FALSE(channels_request(h.mc, 102, 0, 0));
         h.steps(3);
         EXPECT_EQ(h.take(), (Log{"open 1 101", "open 3 900", "change 1 101", "change 3 900"}));
         bool ordinary = true, chairman = false;
         EXPECT_EQ(channels_query(h.mc, 3, ordinary, chairman), kChair);
         EXPECT_TRUE(chairman);
         EXPECT_FALSE(ordinary);
         EXPECT_EQ(h.ring(), (std::vector<int>{1})) << "the chairman never enters the ring";
       }},
      {"free channel: chairman takes it without a takeover", 3, 0,
       [](Hall& h) {
         h.request(101);
         h.steps(3);
         h.take();
         h.request(kChair);
         h.steps(3);
         EXPECT_EQ(h.take(), (Log{"open 2 900", "change 2 900"}));
       }},
      {"steal: oldest speaker is dropped for the chairman", 2, 0,
       [](Hall& h) {
         h.request(101);
         h.steps(3);
         h.request(102);
         h.steps(3);
         h.take();
         h.request(kChair);
         h.steps(4);
         EXPECT_EQ(h.take(), (Log{"close 1 101", "change 1 0", "open 1 900", "change 1 900"}));
         h.switchOff(1);
         h.steps(3);
         EXPECT_EQ(h.take(), (Log{"change 1 0"})) << "the stolen speaker does not return";
         EXPECT_EQ(h.ring(), (std::vector<int>{2}));
       }},
      {"borrow: oldest speaker returns to his channel and keeps his place", 3, 1,
       [](Hall& h) {
         fillWithChannel2Oldest(h);
         h.request(kChair);
         h.steps(4);
         EXPECT_EQ(h.take(), (Log{"close 2 102 end", "change 2 0", "open 2 900", "change 2 900"}));
         h.elapse(50);
         h.switchOff(2);
         h.steps(4);
         EXPECT_EQ(h.take(), (Log{"change 2 0", "open 2 102", "change 2 102"}));
         EXPECT_EQ(h.ring(), (std::vector<int>{2, 1, 3}));
         EXPECT_EQ(channels_first_waiting(h.mc), 2);
       }},
      {"priority: takes a free channel first", 2, 2,
       [](Hall& h) {
         h.request(kPrio);
         h.steps(3);
         EXPECT_EQ(h.take(), (Log{"open 1 800", "change 1 800"}));
         EXPECT_TRUE(channels_has_priority_unit(h.mc, 1));
         bool ordinary = true, chairman = true;
         EXPECT_EQ(channels_query(h.mc, 1, ordinary, chairman), kPrio);
         EXPECT_FALSE(ordinary);
         EXPECT_FALSE(chairman);
       }},
      {"priority: steals the oldest channel even in borrow mode", 3, 1,
       [](Hall& h) {
         fillWithChannel2Oldest(h);
         h.request(kPrio);
         h.steps(4);
         EXPECT_EQ(h.take(), (Log{"close 2 102", "change 2 0", "open 2 800", "change 2 800"}));
         h.switchOff(2);
         h.steps(3);
         EXPECT_EQ(h.take(), (Log{"change 2 0"}));
       }},
  };
  for (const Scenario& s : rows) {
    SCOPED_TRACE(s.name);
    Hall h(s.count, s.mode);
    s.run(h);
  }
}

TEST(Channels, ForewarningAndExpiryFireOnce) {
  struct Row {
    std::uint16_t limit, threshold;
    int warnAt, expireAt;  // tick after which the event fires, -1 never
  };
  const Row rows[] = {
      {100, 30, 71, 100},  // warned with 29 left
      {50, 0, -1, 50},
      {0, 30, -1, -1},
      {20, 30, 0, 20},  // threshold above the limit: warned at once
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("limit " + std::to_string(r.limit) + " threshold " + std::to_string(r.threshold));
    Hall h(3, 0);
    h.request(101, r.limit, r.threshold);
    h.steps(3);
    h.step();  // a first pass while active, before any time has gone
    Log expected{"open 1 101", "change 1 101"};
    if (r.warnAt == 0) expected.push_back("warn 1");
    EXPECT_EQ(h.take(), expected);
    for (int t = 1; t <= 150; ++t) {
      h.elapse(1);
      Log want;
      if (t == r.warnAt) want.push_back("warn 1");
      if (t == r.expireAt) want.push_back("expire 1");
      ASSERT_EQ(h.take(), want) << "tick " << t;
    }
    EXPECT_EQ(h.on(1), 101u) << "without automatic interruption the speaker stays";
  }
}

TEST(Channels, ExpiryWithInterruptionClosesTheChannel) {
  Hall h(3, 0);
  h.interruptAutomatically = true;
  h.request(101, 10, 0);
  h.steps(3);
  h.take();
  h.elapse(12);
  EXPECT_EQ(h.take(), (Log{"expire 1", "close 1 101", "change 1 0"}));
}

TEST(Channels, OpeningTimeOutFreesTheChannel) {
  struct Row {
    const char* name;
    std::uint32_t unit;
    int mode;
  };
  // The privileged rows would be reopened every time-out without end if the
  // unit stayed on the channel.
  const Row rows[] = {{"ordinary", 101, 0}, {"chairman", kChair, 0}, {"priority", kPrio, 0},
                      {"chairman on his own channel", kChair, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Hall h(3, r.mode);
    h.deaf.insert(r.unit);
    h.request(r.unit);
    h.step();
    const int n = r.mode == 2 && r.unit == kChair ? 3 : 1;
    const std::string ch = std::to_string(n);
    EXPECT_EQ(h.take(), (Log{"open " + ch + " " + std::to_string(r.unit)}));
    h.elapse(19);
    EXPECT_TRUE(h.take().empty());
    h.elapse(1);
    EXPECT_EQ(h.take(), (Log{"change " + ch + " 0"}));
    h.elapse(100);
    EXPECT_TRUE(h.take().empty()) << "nothing is reopened";
    EXPECT_EQ(h.mc.Channel[n - 1].Unit, 0u);
    EXPECT_EQ(h.mc.ChairmanChannel + h.mc.PriorityChannel, 0);
    EXPECT_TRUE(h.ring().empty());
    h.deaf.clear();
    h.request(r.unit);  // a new request is served normally
    h.steps(3);
    EXPECT_EQ(h.take(), (Log{"open " + ch + " " + std::to_string(r.unit),
                             "change " + ch + " " + std::to_string(r.unit)}));
  }
}

TEST(Channels, OpenTimeoutSetting) {
  struct Row {
    std::uint32_t ticks;
    bool accepted;
    int effective;
  };
  const Row rows[] = {{9, false, 20}, {0, false, 20}, {10, true, 10}, {35, true, 35}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ticks);
    Hall h(3, 0);
    EXPECT_EQ(channels_set_open_timeout(h.mc, r.ticks), r.accepted);
    h.deaf.insert(101);
    h.request(101);
    h.step();
    h.take();
    h.elapse(r.effective - 1);
    EXPECT_TRUE(h.take().empty());
    h.elapse(1);
    EXPECT_EQ(h.take(), (Log{"change 1 0"}));
  }
}

TEST(Channels, OrderRing) {
  struct Row {
    std::vector<int> ops;   // +n queues channel n, -n unqueues it
    std::vector<int> left;  // oldest first
  };
  const Row rows[] = {
      {{+1, +2, +3, -3}, {1, 2}},  // the newest
      {{+1, +2, +3, -1}, {2, 3}},
      {{+1, +2, +3, -2}, {1, 3}},
      {{+3, +1, -1}, {3}},
      {{+3, +1, -2}, {3, 1}},  // not in the ring
      {{+1, +2, +3, -3, +3}, {1, 2, 3}},
      {{+1, +2, +3, -1, +1}, {2, 3, 1}},
      {{+1, +2, +3, -2, +2, -1, +1}, {3, 2, 1}},
      {{+1, -1, +2, -2, +3, -3}, {}},
  };
  for (const Row& r : rows) {
    Hall h(3, 0);
    for (int op : r.ops) {
      if (op > 0)
        channels_queue(h.mc, op);
      else
        channels_unqueue(h.mc, -op);
    }
    EXPECT_EQ(h.ring(), r.left) << ::testing::PrintToString(r.ops);
    EXPECT_EQ(channels_first_waiting(h.mc), r.left.empty() ? 0 : r.left.front());
  }
}

TEST(Channels, InvalidChannelNumbersAreRefused) {
  Hall h(3, 0);
  for (int n : {0, 4, -1}) {
    EXPECT_FALSE(channels_close(h.mc, n));
    EXPECT_FALSE(channels_is_blocked(h.mc, n));
    EXPECT_FALSE(channels_has_priority_unit(h.mc, n));
    channels_block(h.mc, n);
    channels_reset(h.mc, n);
    bool end = true;
    EXPECT_EQ(channels_take_close(h.mc, n, end), 0u);
  }
  EXPECT_FALSE(channels_set_count(h.mc, 0));
  EXPECT_FALSE(channels_set_count(h.mc, 4));
  EXPECT_FALSE(channels_set_mode(h.mc, 3));
  EXPECT_EQ(h.mc.Count, 3);
}

// Privileged and returning speakers never inherit a time limit that was meant
// for an earlier speaker on the same channel.
TEST(Channels, NoStaleTimeLimit) {
  const Scenario rows[] = {
      {"chairman steals a channel with a limit running", 1, 0,
       [](Hall& h) {
         h.request(101, 50, 10);
         h.steps(3);
         h.elapse(5);
         h.request(kChair);
         h.steps(4);
         h.take();
         ASSERT_EQ(h.on(1), kChair);
       }},
      {"priority gets a channel freed by a limited speaker", 1, 0,
       [](Hall& h) {
         h.request(101, 50, 10);
         h.steps(3);
         h.elapse(5);
         h.switchOff(1);
         h.steps(2);
         h.request(kPrio);
         h.steps(3);
         h.take();
         ASSERT_EQ(h.on(1), kPrio);
       }},
  };
  for (const Scenario& s : rows) {
    SCOPED_TRACE(s.name);
    Hall h(s.count, s.mode);
    h.interruptAutomatically = true;
    s.run(h);
    const std::uint32_t speaker = h.on(1);
    h.elapse(200);
    EXPECT_TRUE(h.take().empty()) << "no warning, expiry or close";
    EXPECT_EQ(h.on(1), speaker);
  }
}

// A speaker who lent his channel to the chairman gets it back with the time he
// had left: neither a fresh limit nor none at all.
TEST(Channels, ABorrowedSpeakerGetsHisRemainingTimeBack) {
  struct Case {
    const char* name;
    std::uint16_t limit, warn;
    int spokenBefore;  // ticks spoken before the chairman asks
    int warnAfter, expireAfter;  // ticks after his return; -1 never
  };
  const Case cases[] = {
      {"time left above the forewarning", 50, 10, 20, 21, 30},
      {"forewarning already given", 50, 10, 45, -1, 5},
      {"no limit", 0, 0, 20, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hall h(1, 1);
    h.request(101, c.limit, c.warn);
    h.steps(3);
    h.elapse(c.spokenBefore);
    h.request(kChair);
    h.steps(4);
    ASSERT_EQ(h.on(1), kChair);
    h.elapse(100);  // the chairman speaks; the lender's time stands still
    h.switchOff(1);
    h.steps(4);
    ASSERT_EQ(h.on(1), 101u);
    h.take();
    int warned = -1, expired = -1;
    for (int t = 1; t <= 200; ++t) {
      h.elapse(1);
      for (const std::string& e : h.take()) {
        if (e == "warn 1") {
          EXPECT_EQ(warned, -1) << "one forewarning";
          warned = t;
        }
        if (e == "expire 1") {
          EXPECT_EQ(expired, -1) << "one expiry";
          expired = t;
        }
      }
    }
    // Ticks counted from the first step after the return; one step of slack
    // for where the countdown stands against the state machine.
    if (c.warnAfter < 0) EXPECT_EQ(warned, -1);
    else EXPECT_NEAR(warned, c.warnAfter, 1);
    if (c.expireAfter < 0) EXPECT_EQ(expired, -1);
    else EXPECT_NEAR(expired, c.expireAfter, 1);
  }
}

// A unit the caller was told it got is never pushed off its channel by a unit
// the channel owes first: the request is refused, or goes to another channel.
TEST(Channels, RequestsNeverLoseAUnit) {
  const Scenario rows[] = {
      {"only channel owed to the borrowed speaker", 1, 1,
       [](Hall& h) {
         h.request(101);
         h.steps(3);
         h.request(kChair);
         h.steps(5);
         ASSERT_EQ(h.take(), (Log{"open 1 101", "change 1 101", "close 1 101 end", "change 1 0",
                                  "open 1 900", "change 1 900"}));
         h.switchOff(1);
         h.step();  // the chairman is off, 101 not yet back
         EXPECT_FALSE(channels_request(h.mc, 102, 0, 0));
         h.steps(3);
         EXPECT_EQ(h.on(1), 101u);
       }},
      {"only channel owed to the waiting priority unit", 1, 0,
       [](Hall& h) {
         h.request(101);
         h.steps(3);
         h.request(kPrio);
         h.steps(2);
         ASSERT_EQ(h.take(), (Log{"open 1 101", "change 1 101", "close 1 101", "change 1 0"}));
         EXPECT_FALSE(channels_request(h.mc, 103, 0, 0));
         h.steps(3);
         EXPECT_EQ(h.on(1), kPrio);
       }},
      {"two free channels while the chairman waits: one for him, one for the speaker", 2, 0,
       [](Hall& h) {
         h.request(101);
         h.request(102);
         h.steps(3);
         h.request(kChair);
         h.step();        // 101 is being taken off
         h.switchOff(2);  // 102 leaves meanwhile
         h.step();
         h.request(103);
         h.steps(3);
         EXPECT_EQ(h.on(1), kChair);
         EXPECT_EQ(h.on(2), 103u);
       }},
      {"promised channel is not given to a chairman asking before the tick", 2, 0,
       [](Hall& h) {
         h.request(101);
         h.request(kChair);
         h.steps(2);
         EXPECT_EQ(h.take(), (Log{"open 1 101", "open 2 900", "change 1 101", "change 2 900"}));
       }},
  };
  for (const Scenario& s : rows) {
    SCOPED_TRACE(s.name);
    Hall h(s.count, s.mode);
    s.run(h);
  }
}

TEST(Channels, CloseRequests) {
  Hall h(3, 0);
  h.deaf.insert(101);
  h.request(101);
  h.step();
  EXPECT_TRUE(channels_close(h.mc, 1));
  EXPECT_FALSE(channels_close(h.mc, 2));
  h.elapse(20);
  h.take();
  // The close was meant for 101, whose opening failed; the next speaker keeps the floor.
  h.request(102);
  h.steps(5);
  EXPECT_EQ(h.take(), (Log{"open 1 102", "change 1 102"}));

  EXPECT_TRUE(channels_close(h.mc, 1));
  h.step();
  EXPECT_EQ(h.take(), (Log{"close 1 102"}));
}

TEST(Channels, CloseIsRepeatedEveryTimeOutUntilTheCuFreesTheChannel) {
  Hall h(3, 0);
  h.request(101);
  h.steps(3);
  h.take();
  EXPECT_TRUE(channels_close(h.mc, 1));
  channels_tick(h.mc);
  bool end = true;
  EXPECT_EQ(channels_take_close(h.mc, 1, end), 101u);
  EXPECT_FALSE(end);
  for (int round = 0; round < 2; ++round) {
    for (int t = 0; t < 19; ++t) {
      channels_countdown(h.mc);
      channels_tick(h.mc);
      ASSERT_EQ(channels_take_close(h.mc, 1, end), 0u);
    }
    channels_countdown(h.mc);
    channels_tick(h.mc);
    EXPECT_EQ(channels_take_close(h.mc, 1, end), 101u) << "round " << round;
  }
}

TEST(Channels, ResetAfterAFailedOpen) {
  // Count 1, borrow: 101 lends his channel and the chairman's 08 is not acknowledged.
  Hall h(1, 1);
  h.request(101);
  h.steps(3);
  h.take();
  h.request(kChair);
  h.steps(2);
  EXPECT_EQ(h.take(), (Log{"close 1 101 end", "change 1 0"}));
  channels_tick(h.mc);
  ASSERT_EQ(channels_take_open(h.mc, 1), kChair);
  channels_reset(h.mc, 1);
  EXPECT_EQ(h.mc.ChairmanChannel, 0) << "channel 1 must not stay marked as the chairman's";
  EXPECT_EQ(h.mc.Channel[0].Unit, 0u);
  h.steps(3);
  EXPECT_EQ(h.take(), (Log{"open 1 101", "change 1 101"})) << "the lender is not lost";
  EXPECT_EQ(h.ring(), (std::vector<int>{1}));
  bool ordinary = false, chairman = true;
  EXPECT_EQ(channels_query(h.mc, 1, ordinary, chairman), 101u);
  EXPECT_TRUE(ordinary);
  EXPECT_FALSE(chairman);

  // An ordinary speaker's failed 08 frees the channel and its ring place.
  Hall o(3, 0);
  o.request(102);
  channels_tick(o.mc);
  ASSERT_EQ(channels_take_open(o.mc, 1), 102u);
  channels_reset(o.mc, 1);
  o.steps(5);
  EXPECT_TRUE(o.take().empty());
  EXPECT_TRUE(o.ring().empty());
}

// The engine grants the next speaker in the same pass as the last one's
// microphone goes off; when the next one's 08 then fails, the window must
// still learn that the last speaker's channel is free.
TEST(Channels, AFailedOpenKeepsTheLastSpeakersEndReported) {
  Hall h(1, 0);
  h.request(101);
  h.steps(3);
  ASSERT_EQ(h.take(), (Log{"open 1 101", "change 1 101"}));
  h.switchOff(1);
  channels_tick(h.mc);   // 101 is gone
  h.request(102);        // granted before the events are taken
  channels_tick(h.mc);
  ASSERT_EQ(channels_take_open(h.mc, 1), 102u);
  channels_reset(h.mc, 1);  // its 08 was not answered
  std::uint32_t unit = 101;
  EXPECT_TRUE(channels_take_speaker_change(h.mc, 1, unit));
  EXPECT_EQ(unit, 0u);
  h.request(101);  // the unit may speak again, and is then on one channel only
  h.steps(3);
  EXPECT_EQ(h.take(), (Log{"open 1 101", "change 1 101"}));
}

// Two speakers end at once and each asks again at once: the engine grants
// both before it reports the ends, with each one's new channel the other's
// old one. Nobody is reported on a channel before his microphone is on.
TEST(Channels, AGrantIsNotReportedBeforeTheMicrophoneOpens) {
  Hall h(2, 0);
  h.request(101);
  h.request(102);
  h.steps(3);
  ASSERT_EQ(h.take(), (Log{"open 1 101", "open 2 102", "change 1 101", "change 2 102"}));
  h.switchOff(1);
  h.switchOff(2);
  channels_tick(h.mc);
  h.request(102);  // now on channel 1, while 1 was 101's and 2 still shows 102
  h.request(101);
  h.steps(3);
  EXPECT_EQ(h.take(), (Log{"open 1 102", "change 1 0", "open 2 101", "change 2 0", "change 1 102",
                           "change 2 101"}));
}

TEST(Channels, ChairmanIsNeverTakenOffNorStealsInOwnChannelMode) {
  const Scenario rows[] = {
      {"borrowed channel held by the chairman is not stolen by priority", 1, 1,
       [](Hall& h) {
         h.request(101);
         h.steps(3);
         h.request(kChair);
         h.steps(4);
         h.take();
         h.request(kPrio);
         h.steps(10);
         EXPECT_TRUE(h.take().empty());
         EXPECT_EQ(h.on(1), kChair);
       }},
      {"own channel blocked: ordinary speakers are left alone", 2, 2,
       [](Hall& h) {
         channels_block(h.mc, 3);
         h.request(101);
         h.steps(3);
         h.take();
         h.request(kChair);
         h.steps(10);
         EXPECT_TRUE(h.take().empty());
         EXPECT_EQ(h.on(1), 101u);
       }},
  };
  for (const Scenario& s : rows) {
    SCOPED_TRACE(s.name);
    Hall h(s.count, s.mode);
    s.run(h);
  }
}

}  // namespace
