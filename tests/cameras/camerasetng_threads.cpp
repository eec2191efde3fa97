// The engine side reports channel events while the main thread rebuilds the
// seat presets, ticks the follow timer and stops and starts the camera
// system: every shared record is behind the form's lock, and a driver is
// never used after the stop has taken it down.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cameras/camerasetng.h"
#include "sim/bbvcontroller.h"
#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"

namespace {

constexpr int Port = 4;

class FollowingThreads : public ::testing::Test {
protected:
  void SetUp() override {
    form.DataModule = &tables.dm;
    form.UseFollowTimer = false;
    form.Pause = nullptr;
    form.ShowFailure = [](const String& text) { ADD_FAILURE() << text; };
  }

  // Channel events from another thread while the main thread works on the form.
  void Race(int rounds) {
    std::atomic<bool> done{false};
    std::atomic<int> events{0};
    std::thread engineSide([&] {
      for (unsigned i = 0; !done; ++i) {
        const int channel = int(i % 3) + 1;
        const unsigned unit = 100 + i % 4;
        form.SpeakerChannelOpened(channel, unit);
        form.SpeakerChannelActive(channel, int(unit));
        form.ExpireCameraCountdowns();
        form.SpeakerChannelClosed(channel);
        form.ExpireCameraCountdowns();
        ++events;
      }
    });
    for (int round = 0; round < rounds; ++round) {
      form.StartCameraSystem();
      EXPECT_TRUE(form.SystemRunning());
      const int seen = events;
      for (int i = 0; i < 200 && events < seen + 5; ++i) {
        form.ClearSeatPresets();
        for (unsigned unit = 100; unit < 104; ++unit) form.AddSeatPreset(unit, int(unit % 2) + 5);
        form.CameraTimerTick(nullptr);
        Sleep(1);
      }
      form.SuspendSpeakerFollowing();
      form.AllCamerasToVotePosition();
      form.AllCamerasToNeutral();
      form.ResumeSpeakerFollowing();
      form.StopCameraSystem();
      EXPECT_FALSE(form.SystemRunning());
    }
    done = true;
    engineSide.join();
    EXPECT_GT(events, rounds);
  }

  cameratest::Settings settings;
  cameratest::PresetTables tables;
  TCameraSettingForm form;
};

TEST_F(FollowingThreads, VISCAFollowingSurvivesRebuildsAndStops) {
  sim::SimulatedVISCAChain chain{3};
  ASSERT_TRUE(chain.Start()) << chain.Error();
  settings.NamePort(Port, chain.SlavePath());
  tables.AddVISCA(0, {1, 2, 3}, 1000);
  tables.AddVISCA(-1, {1}, 2000);
  tables.AddVISCA(5, {1, 2}, 500);
  tables.AddVISCA(6, {2, 3}, 600);
  TCameraSettingForm::Settings s;
  s.Brand = "VISCA";
  s.Type = GenericVISCATypeName;
  s.ComPort = Port;
  s.ToNeutralSeconds = 0;
  form.SetSettings(s);
  Race(3);
}

TEST_F(FollowingThreads, BBVFollowingSurvivesRebuildsAndStops) {
  sim::SimulatedBBVController controller;
  ASSERT_TRUE(controller.Start()) << controller.Error();
  settings.NamePort(Port, controller.SlavePath());
  tables.AddBBV(5, 1, 10);
  tables.AddBBV(6, 2, 11);
  TCameraSettingForm::Settings s;
  s.Brand = "BBV";
  s.Type = "Tx1500";
  s.ComPort = Port;
  form.SetSettings(s);
  Race(3);
}

}  // namespace
