// The BBV TX1500 driver against the simulated controller over a pseudo-terminal.
#include "cameras/BBVTX1500_cameracontrol.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "sim/bbvcontroller.h"
#include "tests/cameras/camera_fixture.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Points port 6 in the settings at a simulated controller's terminal, opens the driver on it and
// compares the text lines that arrive with the expected ones. A camera is steered by a pair of
// lines: "@3,5" selects camera 5 and "@8,12" recalls its preset 12, preset 1 being the rest
// position. Options, line settings and presets are given while the driver is closed; Open and
// Close then rest the cameras of the table. Lines arrive some time after the call, so tests wait
// for a count before comparing, and clear the log between phases.
constexpr int Port = 6;

class BBVController : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(controller.Start()) << controller.Error();
    settings.NamePort(Port, controller.SlavePath());
    bbv.Resume();
    // Speed 4, bits 1, stop 0 and parity 0 ask for 9600 baud, 8 data bits, one stop bit and no
    // parity; the last 0 leaves DTR off.
    bbv.SetPortSettings(Port, 4, 1, 0, 0, 0);
  }
  // A new driver has both options set, and Open answers 3 until they are 0, so this comes before
  // any Open that is to succeed.
  void Ready() {
    ASSERT_TRUE(bbv.SetOption1(0));
    ASSERT_TRUE(bbv.SetOption2(0));
  }
  void OpenWith(std::initializer_list<std::array<int, 3>> rows) {
    Ready();
    for (const auto& r : rows) ASSERT_TRUE(bbv.AddPreset(unsigned(r[0]), r[1], r[2]));
    ASSERT_EQ(bbv.Open(), 1);
  }

  cameratest::Settings settings;
  sim::SimulatedBBVController controller;
  // Declared last, so it is destroyed first, while the terminal and the settings it uses still
  // exist.
  bbvtx1500camcom bbv{true};
};

TEST_F(BBVController, EveryCameraOfTheTableRestsOnOpenAndAgainOnClose) {
  OpenWith({{10, 96, 5}, {11, 3, 7}, {12, 3, 9}});
  // Three rows name two cameras, so four lines are due: camera 3 is rested once although two
  // positions use it, and it comes before 96 because the order is by camera number, not by row.
  const Texts rest{"@3,3", "@8,1", "@3,96", "@8,1"};
  ASSERT_TRUE(controller.WaitForLines(4, 20s));
  EXPECT_EQ(controller.Texts(), rest);
  controller.ClearLines();
  bbv.Close();
  EXPECT_FALSE(bbv.IsOpen());
  // Close lets the release lines out before it stops the port; the
  // controller reads them when it gets to it.
  controller.WaitForLines(rest.size(), 20s);
  EXPECT_EQ(controller.Texts(), rest);
  EXPECT_EQ(controller.PresetOf(96), 1);
}

TEST_F(BBVController, EveryOneOfNinetySixCamerasGetsItsRestLines) {
  Ready();
  Texts rest;
  for (int camera = 1; camera <= bbvtx1500camcom::MaxCamera; ++camera) {
    ASSERT_TRUE(bbv.AddPreset(unsigned(100 + camera), camera, 2));
    rest.push_back("@3," + std::to_string(camera));
    rest.push_back("@8,1");
  }
  ASSERT_EQ(bbv.Open(), 1);
  ASSERT_TRUE(controller.WaitForLines(rest.size(), 10s)) << controller.Texts().size() << " lines came";
  EXPECT_EQ(controller.Texts(), rest) << "more than the ring holds, and none lost";
  controller.ClearLines();
  bbv.Close();
  controller.WaitForLines(rest.size(), 10s);
  EXPECT_EQ(controller.Texts(), rest) << "on close as well";
}

TEST_F(BBVController, RecallSelectsTheCameraThenItsPresetOrTheRestPreset) {
  OpenWith({{40, 5, 12}});
  ASSERT_TRUE(controller.WaitForLines(2, 20s));
  controller.ClearLines();
  EXPECT_EQ(bbv.RecallPosition(40, false), 5);
  // The flag picks the rest preset instead of the stored one: "@8,1" here, "@8,12" above. The
  // result is the camera's number, or 0 when the position is unknown.
  EXPECT_EQ(bbv.RecallPosition(40, true), 5);
  EXPECT_EQ(bbv.RecallPosition(41, false), 0) << "no entry: nothing is sent";
  ASSERT_TRUE(controller.WaitForLines(4, 20s));
  EXPECT_EQ(controller.Texts(), (Texts{"@3,5", "@8,12", "@3,5", "@8,1"}));
}

TEST_F(BBVController, TheTableTakesOnlyCamerasAndPresetsTheControllerHas) {
  Ready();
  struct Row {
    int camera, preset;
    // Cameras run from 1 to 96. Presets 2, 32 and 64 are taken, while 1, which is the rest preset,
    // 33 and 65 are refused.
    bool taken;
  } rows[] = {{1, 2, true}, {96, 64, true}, {0, 5, false}, {97, 5, false},
              {5, 1, false}, {5, 33, false}, {5, 65, false}, {5, 32, true}};
  unsigned position = 1;
  for (Row r : rows) EXPECT_EQ(bbv.AddPreset(position++, r.camera, r.preset), r.taken) << r.camera << "/" << r.preset;
  EXPECT_FALSE(bbv.AddPreset(1, 7, 7)) << "a position keeps its first entry";
  ASSERT_EQ(bbv.Open(), 1);
  EXPECT_EQ(bbv.RecallPosition(1, false), 1);
  EXPECT_FALSE(bbv.AddPreset(100, 4, 4)) << "not while open";
}

TEST_F(BBVController, OpenTellsWhyItDidNot) {
  EXPECT_EQ(bbv.Open(), 3) << "both options still set";
  ASSERT_TRUE(bbv.SetOption1(0));
  EXPECT_EQ(bbv.Open(), 3) << "option 2 still set";
  EXPECT_FALSE(bbv.SetOption2(1));
  EXPECT_TRUE(bbv.SetOption1(-1));
  ASSERT_TRUE(bbv.SetOption2(0));
  // With option 2 at 0, the -1 in option 1 is the only hindrance left, and it has its own answer,
  // 4. A port that cannot be opened gives 2, which shows once the options are in order.
  EXPECT_EQ(bbv.Open(), 4);
  ASSERT_TRUE(bbv.SetOption1(0));
  bbv.SetPortSettings(Port + 1, 4, 1, 0, 0, 0);  // no device behind it
  EXPECT_EQ(bbv.Open(), 2);
  EXPECT_FALSE(bbv.IsOpen());
  EXPECT_EQ(bbv.RecallPosition(1, false), 0);
  bbv.SetPortSettings(Port, 4, 1, 0, 0, 0);
  EXPECT_EQ(bbv.Open(), 1);
  EXPECT_EQ(bbv.Open(), 1) << "already open";
}

TEST_F(BBVController, TheChosenLineSettingsAreTheOnesOnTheLine) {
  struct Row {
    int speed, bits, stop, parity, dtr;
    TLineSettings line;
  } rows[] = {{0, 1, 0, 0, 0, {600, 8, 1, TParity::None}},
              {2, 0, 1, 1, 1, {2400, 7, 2, TParity::Even}},
              {4, 1, 0, 2, 0, {9600, 8, 1, TParity::Odd}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line.BaudRate);
    bbv.SetPortSettings(Port, r.speed, r.bits, r.stop, r.parity, r.dtr);
    TLineSettings asked = bbv.LineSettings();
    EXPECT_EQ(asked.BaudRate, r.line.BaudRate);
    EXPECT_EQ(asked.DataBits, r.line.DataBits);
    EXPECT_EQ(asked.StopBits, r.line.StopBits);
    EXPECT_EQ(asked.Parity, r.line.Parity);
    EXPECT_EQ(bbv.DTROn(), r.dtr == 1);
    controller.ClearLines();
    // A position keeps its first entry, so without this the second round's row for position 1
    // would be refused.
    bbv.ClearPresets();
    OpenWith({{1, 9, 9}});
    ASSERT_TRUE(controller.WaitForLines(2, 20s));
    sim::ObservedLine seen = controller.Lines()[0].settings;
    EXPECT_EQ(seen.BaudRate, r.line.BaudRate);
    EXPECT_EQ(seen.StopBits, r.line.StopBits);
    bbv.Close();
  }
}

TEST_F(BBVController, AnswersFromTheControllerAreReadAndDropped) {
  OpenWith({{1, 2, 3}});
  controller.SendRaw(std::vector<BYTE>(300, 'x'));
  ASSERT_TRUE(controller.WaitForLines(2, 20s));
  EXPECT_EQ(bbv.RecallPosition(1, false), 2);
  ASSERT_TRUE(controller.WaitForLines(4, 20s));
  EXPECT_EQ(controller.Texts()[3], "@8,3");
}

TEST_F(BBVController, PairsFromTwoThreadsNeverInterleave) {
  OpenWith({{1, 11, 21}, {2, 12, 22}});
  ASSERT_TRUE(controller.WaitForLines(4, 20s));
  controller.ClearLines();
  constexpr int Rounds = 20;  // within the ring, which drops what does not fit
  std::thread other([&] {
    for (int i = 0; i < Rounds; ++i) bbv.RecallPosition(2, false);
  });
  for (int i = 0; i < Rounds; ++i) bbv.RecallPosition(1, false);
  other.join();
  ASSERT_TRUE(controller.WaitForLines(4 * Rounds, 20s));
  Texts lines = controller.Texts();
  // Two threads with 20 recalls of two lines make 80 lines. An even index holds a camera selection
  // and the next line must be the same caller's preset, 21 for camera 11 and 22 for camera 12; a
  // split pair would send a preset to the wrong camera.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const bool one = lines[i] == "@3,11";
    EXPECT_EQ(lines[i + 1], one ? "@8,21" : "@8,22") << i;
  }
}

}  // namespace
