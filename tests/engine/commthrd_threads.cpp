// The link's two sides at full speed: its thread storing frames while a
// caller takes and clears them, and the status window taking the error code
// while the engine talks. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/commthrd.h"
#include "sim/simlink.h"

namespace {

using namespace std::chrono_literals;

// Frames whose data repeats their address, so a torn slot shows.
std::vector<BYTE> PatternFrame(DWORD n) {
  std::vector<BYTE> payload = {0x29};
  for (int i = 0; i < 12; ++i) payload.push_back(BYTE(n + DWORD(i)));
  return cuframe::Encode(n & 0xFFFFFF, payload.data(), payload.size());
}

TEST(LinkThreads, FramesStayWholeWhileTheReaderTakesAndClears) {
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  std::atomic<bool> sent{false};
  std::thread unitSide([&] {
    for (DWORD n = 1; n <= 3000; ++n) {
      link.Unit().SendRaw(PatternFrame(n));
      if (n % 20 == 0) std::this_thread::sleep_for(1ms);
    }
    sent = true;
  });
  int taken = 0, torn = 0;
  DWORD last = 0;
  receive_package p{};
  for (;;) {
    bool allSent = sent.load();
    if (!link.Link().ReceivePacket(p, 200, 0x29)) {
      if (allSent) break;
      continue;
    }
    ++taken;
    if (p.count != 12) ++torn;
    for (int i = 0; i < p.count; ++i)
      if (p.data[i] != BYTE(p.address + DWORD(i))) ++torn;
    if (p.address <= last) ++torn;  // frames leave in the order they came
    last = p.address;
    if (taken % 7 == 0) link.Link().ClearReceiveQueue();
  }
  unitSide.join();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(taken, 100);
}

TEST(LinkThreads, StatusReaderTakesErrorsWhileTheEngineTalks) {
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  link.Unit().InjectFault(0x29, sim::Fault::BadChecksum, -1);
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  std::thread status([&] {
    while (!done.load()) {
      if (link.Link().TakeErrorCode() == leChecksum) ++seen;
      std::this_thread::sleep_for(1ms);
    }
  });
  int failed = 0;
  for (int i = 0; i < 20; ++i) {
    if (!link.Request(0, {0x29}, 0x29, nullptr, 50)) {
      ++failed;
      link.Link().SetErrorCode(leMessageType);
      link.Link().ClearReceiveQueue();
    }
  }
  done = true;
  status.join();
  EXPECT_EQ(failed, 20);
  EXPECT_GT(seen.load(), 0);
}

TEST(LinkThreads, OwnerStartsStopsAndJoinsRepeatedly) {
  for (int round = 0; round < 10; ++round) {
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    EXPECT_TRUE(link.Request(0, {0x05}, 0x05));
    link.Link().SetActive(false);
    link.Link().Suspend();
    link.Link().Resume();
    link.Link().SetActive(true);
    EXPECT_TRUE(link.Request(0, {0x29}, 0x29));
  }
}

}  // namespace
