// Two callers hand commands to one driver while the main thread enumerates
// the chain again and finally closes the port: the hand-over is serialised,
// resets are served by the driver thread, and no caller is left waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cameras/VISCA_cameracontrol.h"
#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"

namespace {

TEST(VISCABusThreads, CallersMeetReenumerationAndClose) {
  cameratest::Settings settings;
  sim::SimulatedVISCAChain chain{2};
  ASSERT_TRUE(chain.Start()) << chain.Error();
  settings.NamePort(7, chain.SlavePath());
  cameratest::Notifications notes;
  viscacamcont bus(true);
  bus.SetNotifier(notes.Sink());
  bus.Resume();
  bus.SetPortNumber(7);
  ASSERT_TRUE(bus.OpenPort(true, false));
  ASSERT_TRUE(bus.InitializeBus());

  std::atomic<bool> done{false};
  std::atomic<int> queued{0};
  auto caller = [&](int camera) {
    for (int i = 0; !done; ++i) {
      if (bus.PanTiltDrive(camera, true, 5, 5, std::int16_t(i), std::int16_t(-i))) ++queued;
      bus.InquireZoom(camera);
    }
  };
  std::thread one(caller, 1), two(caller, 2);
  for (int round = 0; round < 3; ++round) {
    const int before = queued;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return queued > before + 3; }));
    EXPECT_TRUE(bus.InitializeBus());
  }
  ASSERT_TRUE(bus.OpenPort(false, false));
  done = true;
  one.join();
  two.join();
  EXPECT_FALSE(bus.Home(1));
  EXPECT_GT(notes.Of(0).size(), 3u);
}

}  // namespace
