#include "engine/channels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The engine thread runs the state machine while the main thread's timer counts
// down and its settings write the chairman and the count.
TEST(ChannelsThreads, CountdownAndSettingsRunBesideTheStateMachine) {
  microphone_channels mc;
  channels_init(mc);
  ASSERT_TRUE(channels_request(mc, 101, 500, 100));
  std::atomic<bool> done{false};
  bool warned = false, expired = false;
  std::thread engine([&] {
    while (!expired) {
      channels_tick(mc);
      if (channels_take_open(mc, 1)) channels_block(mc, 1);
      warned = channels_take_warning(mc, 1) || warned;
      expired = channels_take_expired(mc, 1);
      std::this_thread::yield();
    }
    done = true;
  });
  std::uint32_t chairman = 0;
  while (!done) {
    channels_countdown(mc);
    mc.ChairmanUnit = ++chairman % 2 ? 900 : 0;
    channels_set_count(mc, 3);
    std::this_thread::yield();
  }
  engine.join();
  EXPECT_TRUE(warned);
  EXPECT_EQ(mc.Channel[0].TimeLeft, 0);
}
