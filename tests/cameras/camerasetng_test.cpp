// Speaker following and the camera system's start and stop, over the
// simulated VISCA chain and BBV controller; then end to end with the engine
// and the simulated central unit.
#include "cameras/camerasetng.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/confcont.h"
#include "platform/runtime/strings.h"
#include "sim/bbvcontroller.h"
#include "sim/simlink.h"
#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"
#include "tests/engine/confcont_fixture.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
using F = TCameraSettingForm;

// Drives the camera form through a conference's channel events, opened, active and closed, and
// checks what the simulated devices received and which state each camera is left in. A unit leads
// to a seat position, and the position to a row of the preset tables that names cameras and where
// they aim. VISCA cameras move as soon as a channel opens and have countdowns; the BBV controller
// acts when the speaker is active. Time is counted in ticks of a tenth of a second given by hand,
// and an expired countdown takes effect only when it is served. The last fixture lets a
// hand-driven engine produce the events.
constexpr int VISCAPort = 2, BBVPort = 3;
// Units and the positions of their seats.
constexpr unsigned Anna = 0x001001, Bo = 0x001002, Cia = 0x001003, Dan = 0x001004;

// Neutral pan is 1000 + camera, vote 2000 + camera, seat position p 100 * p + camera.
sim::CameraPosition At(int pan, int camera) {
  // The tilt is the negated camera number and the zoom is 0, as AddVISCA stores them, so no two
  // cameras share a target: At(500, 2) is pan 502, tilt -2.
  return {std::int16_t(pan + camera), std::int16_t(-camera), 0};
}
sim::CameraPosition Neutral(int camera) { return At(1000, camera); }

// The form is declared last and so destroyed first, before the tables and the chain it works with.
class Following : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(chain.Start()) << chain.Error();
    settings.NamePort(VISCAPort, chain.SlavePath());
    tables.AddVISCA(0, {1, 2, 3, 4, 5}, 1000);
    // Position 0 is neutral and -1 is the vote. Cameras 3 to 5 are left out of the vote on
    // purpose, so that a test can see them stay where they are.
    tables.AddVISCA(-1, {1, 2}, 2000);
    tables.AddVISCA(5, {2, 5}, 500);
    tables.AddVISCA(6, {2}, 600);
    tables.AddVISCA(7, {1}, 700);
    form.DataModule = &tables.dm;
    // No timer runs, so countdowns move only when a test calls Ticks, and seconds of following
    // pass without waiting.
    form.UseFollowTimer = false;
    form.Pause = nullptr;
    form.ShowFailure = [this](const String& text) { failures.push_back(text); };
    F::Settings s;
    s.Brand = "VISCA";
    s.Type = GenericVISCATypeName;
    s.ComPort = VISCAPort;
    form.SetSettings(s);
    form.AddSeatPreset(Anna, 5);
    form.AddSeatPreset(Bo, 6);
    form.AddSeatPreset(Cia, 7);
    // No row has position 99, so Dan has a seat but no camera can be found for him.
    form.AddSeatPreset(Dan, 99);
  }
  void Start() {
    int before[6];
    // Move counts go on across restarts. On a second start the cameras may already be at neutral,
    // and then only a rise in the count proves that new commands arrived.
    for (int k = 1; k <= 5; ++k) before[k] = chain.Moves(k);
    form.StartCameraSystem();
    ASSERT_TRUE(form.SystemRunning());
    for (int k = 1; k <= 5; ++k) ASSERT_TRUE(Reaches(k, Neutral(k))) << k;
    // Drive and zoom both done, so later move counts start from here.
    for (int k = 1; k <= 5; ++k)
      ASSERT_TRUE(testsupport::PumpUntil([&] { return chain.Moves(k) >= before[k] + 2; })) << k;
  }
  bool Reaches(int camera, sim::CameraPosition p) {
    return testsupport::PumpUntil([&] { return chain.Position(camera) == p; });
  }
  // Ticks only count down. A camera whose countdown has reached zero keeps its state until
  // ExpireCameraCountdowns is called.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) form.CameraTimerTick(nullptr);
  }
  // Tests and the chain number cameras from 1, the form's follow states from 0.
  BYTE State(int camera) { return form.FollowStateOf(camera - 1).state; }

  cameratest::Settings settings;
  sim::SimulatedVISCAChain chain{5};
  cameratest::PresetTables tables;
  std::vector<String> failures;
  TCameraSettingForm form;
};

TEST_F(Following, TheStartEnumeratesTheChainAndParksEveryCamera) {
  EXPECT_TRUE(form.FollowSuspended());
  Start();
  EXPECT_TRUE(chain.Enumerated());
  EXPECT_FALSE(form.FollowSuspended());
  // The five stored rows, neutral and vote included; seats do not count.
  EXPECT_EQ(form.PresetCount(), 5u);
  EXPECT_TRUE(failures.empty());
  form.StopCameraSystem();
  EXPECT_FALSE(form.SystemRunning());
  EXPECT_TRUE(form.FollowSuspended());
}

TEST_F(Following, ASpeakerGetsTheFirstFreeCameraProgrammedForTheSeat) {
  Start();
  form.SpeakerChannelOpened(1, Bo);  // position 6: camera 2 only
  // Becoming active takes the camera from moving to on speaker, which protects it from the next
  // speaker.
  form.SpeakerChannelActive(1, int(Bo));
  EXPECT_EQ(State(2), F::fsOnSpeaker);
  ASSERT_TRUE(Reaches(2, At(600, 2)));

  form.SpeakerChannelOpened(2, Anna);  // position 5: cameras 2 and 5, 2 is busy
  camera_follow_state five = form.FollowStateOf(4);
  EXPECT_EQ(five.state, F::fsMoving);
  // Forty ticks are the four seconds a speaker has to become active before the camera is given up.
  EXPECT_EQ(five.countdown, 40);
  EXPECT_EQ(five.channel, 2);
  EXPECT_TRUE(Reaches(5, At(500, 5)));
  EXPECT_EQ(chain.Position(2), At(600, 2)) << "a camera on a speaker is not taken from him";

  // Cameras 1 and 3 are free but not programmed for Anna's position, so an unchanged sum shows
  // that no unsuitable camera was sent in place of a busy one.
  const int moves = chain.Moves(1) + chain.Moves(3);
  form.SpeakerChannelOpened(3, Dan);  // a position that is not stored
  form.SpeakerChannelOpened(3, 0x0BAD);  // a unit without a seat
  form.SpeakerChannelOpened(3, Anna);  // both cameras of the seat are taken
  EXPECT_EQ(State(1), F::fsIdle);
  EXPECT_EQ(State(3), F::fsIdle);
  EXPECT_EQ(chain.Moves(1) + chain.Moves(3), moves);
}

TEST_F(Following, ASpeakerWhoNeverBecomesActiveLetsTheCameraGoHomeAfterFourSeconds) {
  Start();
  form.SpeakerChannelOpened(1, Cia);
  ASSERT_TRUE(Reaches(1, At(700, 1)));
  // One tick short of the 40, so serving the countdowns must change nothing yet.
  Ticks(39);
  form.ExpireCameraCountdowns();
  EXPECT_EQ(State(1), F::fsMoving);
  Ticks(1);
  EXPECT_TRUE(form.CountdownExpired());
  form.ExpireCameraCountdowns();
  EXPECT_EQ(State(1), F::fsIdle);
  EXPECT_TRUE(Reaches(1, Neutral(1)));
}

TEST_F(Following, AFreedChannelSendsItsCameraHomeAfterTheSetTime) {
  // With 3 seconds the camera lingers for 30 ticks: 29 leave it there and the next frees it. With
  // 0 the close itself sends it home, without a tick or a call to serve countdowns.
  for (int seconds : {3, 0}) {
    SCOPED_TRACE(seconds);
    F::Settings s = form.GetSettings();
    s.ToNeutralSeconds = seconds;
    form.SetSettings(s);
    Start();
    form.SpeakerChannelOpened(2, Cia);
    form.SpeakerChannelActive(2, int(Cia));
    ASSERT_TRUE(Reaches(1, At(700, 1)));
    form.SpeakerChannelClosed(2);
    if (seconds > 0) {
      EXPECT_EQ(State(1), F::fsLingering);
      Ticks(seconds * 10 - 1);
      form.ExpireCameraCountdowns();
      EXPECT_EQ(State(1), F::fsLingering);
      Ticks(1);
      form.ExpireCameraCountdowns();
    }
    EXPECT_EQ(State(1), F::fsIdle);
    EXPECT_TRUE(Reaches(1, Neutral(1)));
    form.StopCameraSystem();
  }
}

TEST_F(Following, ALingeringCameraTurnsToTheNextSpeakerAndStaysThere) {
  Start();
  form.SpeakerChannelOpened(1, Bo);
  form.SpeakerChannelActive(1, int(Bo));
  form.SpeakerChannelClosed(1);
  Ticks(10);
  form.SpeakerChannelOpened(3, Anna);  // camera 2 is lingering: it may be taken
  form.SpeakerChannelActive(3, int(Anna));
  // Camera 5 is free and also programmed for the seat, yet the lingering camera 2 is taken because
  // it comes first.
  ASSERT_TRUE(Reaches(2, At(500, 2)));
  EXPECT_EQ(State(2), F::fsOnSpeaker);
  EXPECT_EQ(State(5), F::fsIdle);
  // Six seconds of ticks must not matter: a camera on an active speaker has no countdown, and what
  // was left of its lingering may not send it home.
  Ticks(60);
  form.ExpireCameraCountdowns();
  EXPECT_EQ(State(2), F::fsOnSpeaker);
  EXPECT_EQ(chain.Position(2), At(500, 2));
}

TEST_F(Following, VoteAndNeutralPositions) {
  Start();
  form.SpeakerChannelOpened(1, Anna);
  form.SuspendSpeakerFollowing();
  // Camera 2 was on its way to Anna; suspending drops that claim at once, without waiting for the
  // channel to close.
  EXPECT_EQ(State(2), F::fsIdle);
  form.AllCamerasToVotePosition();
  EXPECT_TRUE(Reaches(1, At(2000, 1)));
  EXPECT_TRUE(Reaches(2, At(2000, 2)));
  for (int k = 3; k <= 5; ++k) EXPECT_TRUE(Reaches(k, Neutral(k))) << "not programmed for the vote: " << k;
  const int moves = chain.Moves(2);
  form.SpeakerChannelOpened(1, Bo);
  EXPECT_EQ(State(2), F::fsIdle) << "suspended";
  form.AllCamerasToNeutral();
  form.ResumeSpeakerFollowing();
  EXPECT_TRUE(Reaches(2, Neutral(2)));
  EXPECT_GT(chain.Moves(2), moves);
}

TEST_F(Following, WithoutANeutralPositionExpiredCamerasOnlyBecomeFree) {
  // Locating puts the table on the neutral row, which the Delete below then removes. Start is not
  // used in this test because it waits for neutral positions that are never reached.
  ASSERT_TRUE(tables.dm.LocateVISCAPosition(0, false));
  tables.dm.VISCAPresetTable->Delete();
  form.StartCameraSystem();
  ASSERT_TRUE(form.SystemRunning());
  form.SpeakerChannelOpened(1, Cia);
  ASSERT_TRUE(Reaches(1, At(700, 1)));
  // The count is exactly 2 because the start, having no neutral row, moved nothing.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return chain.Moves(1) == 2; })) << "drive and zoom";
  const int moves = chain.Moves(1);
  Ticks(40);
  form.ExpireCameraCountdowns();
  EXPECT_EQ(State(1), F::fsIdle);
  form.AllCamerasToNeutral();
  form.ResetCameraStates();
  chain.ClearLog();
  // Bo's camera 2 gives the chain two commands to wait for, so a stray command queued earlier for
  // camera 1 has time to show.
  form.SpeakerChannelOpened(2, Bo);
  ASSERT_TRUE(chain.WaitForReceived(2, 20s));
  EXPECT_EQ(chain.Moves(1), moves) << "camera 1 never moved again";
}

TEST_F(Following, StartsThatDoNothingOrFail) {
  // No system selected: nothing at all.
  F::Settings none;
  // Settings without a brand mean no camera system: the start returns without touching the chain
  // and without reporting a failure.
  form.SetSettings(none);
  form.StartCameraSystem();
  EXPECT_FALSE(form.SystemRunning());
  EXPECT_TRUE(chain.Received().empty());
  EXPECT_TRUE(failures.empty());

  // A port with no device behind it: the failure is shown.
  F::Settings visca;
  visca.Brand = "VISCA";
  visca.Type = GenericVISCATypeName;
  // No device was named for port 9 in the settings, so opening it fails.
  visca.ComPort = 9;
  form.SetSettings(visca);
  form.StartCameraSystem();
  EXPECT_FALSE(form.SystemRunning());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], LoadStr(2750));
  EXPECT_EQ(failures[0], "Kamerasystemet kunde inte starta, kontrollera inställningarna");

  // An empty preset table: started, and no camera ever moves.
  tables.dm.VISCAPresetTable->EmptyTable();
  visca.ComPort = VISCAPort;
  form.SetSettings(visca);
  form.StartCameraSystem();
  EXPECT_TRUE(form.SystemRunning());
  EXPECT_EQ(form.PresetCount(), 0u);
  form.SpeakerChannelOpened(1, Anna);
  form.AllCamerasToVotePosition();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(chain.Moves(k), 0);
  // Still the one failure from port 9: an empty table is not an error.
  EXPECT_EQ(failures.size(), 1u);
}

TEST_F(Following, AStopAskedForDuringTheStartComesAfterIt) {
  int pauses = 0;
  // The start waits with the main thread's queued calls running; one of them
  // ends the conference.
  form.Pause = [&](DWORD) {
    // The stop is asked for in the first of the start's two pauses. Taking effect there would pull
    // the system down under a start still at work, so it is kept until the start has finished.
    if (pauses++ == 0) form.StopCameraSystem();
  };
  form.StartCameraSystem();
  EXPECT_EQ(pauses, 2) << "the stop ran once the start was done";
  EXPECT_FALSE(form.SystemRunning());
  EXPECT_TRUE(form.FollowSuspended());
  form.Pause = nullptr;
  // A later start must succeed, which shows that the postponed stop was used up and not left
  // pending.
  Start();
}

TEST_F(Following, OnlyTheCameraBeingProgrammedStoresItsAnswer) {
  cameratest::Notifications notes;
  // The test has a driver of its own and lends it to the form as the setup bus, since the camera
  // system itself is not started here.
  viscacamcont bus(true);
  bus.SetNotifier(notes.Sink());
  bus.Resume();
  bus.SetPortNumber(VISCAPort);
  ASSERT_TRUE(bus.OpenPort(true, false));
  form.SetupVISCABus = &bus;
  chain.SetPosition(1, {11, 12, 13});
  chain.SetPosition(2, {21, 22, 23});
  // Counts the notifications already passed on, so that each reaches the form once, in order,
  // however often the wait looks at the list.
  std::size_t handled = 0;
  // The main thread runs the notifications in posting order.
  auto runUntil = [&](const std::function<bool()>& until) {
    return testsupport::PumpUntil([&] {
      std::vector<camera_notification> all = notes.All();
      for (; handled < all.size(); ++handled) form.CameraNotify(all[handled]);
      return until();
    });
  };
  ASSERT_TRUE(bus.InitializeBus());
  ASSERT_TRUE(runUntil([&] {
    // Five answers of each kind may have been recorded before the form has seen them; comparing
    // with the handled count makes sure it has.
    return notes.Of(visca::kZoomInquiry).size() == 5 && notes.Of(visca::kPanTiltInquiry).size() == 5 &&
           handled == notes.All().size();
  })) << "the count asks every camera for its position";
  EXPECT_EQ(form.CameraPositions[0].tilt, 12);
  EXPECT_EQ(form.CameraPositions[1].pan, 21);
  EXPECT_EQ(form.CameraPositions[1].zoom, 23);

  // Makes position 6 the current row, the one the P button writes to. Camera 2 is stored there
  // with pan 602 and camera 3 is not programmed.
  ASSERT_TRUE(tables.dm.LocateVISCAPosition(6, false));
  chain.SetPosition(3, {31, 32, 33});
  ASSERT_TRUE(bus.InquireZoom(3));
  // The form holds zoom 33 for camera 3 before P is pressed.
  ASSERT_TRUE(runUntil([&] { return form.CameraPositions[2].zoom == 33; }));
  chain.SetPosition(2, {-5, 6, 700});
  // The chain reads both questions at once: camera 2 answers while the P
  // of camera 3 waits for its own answer.
  chain.HoldInput(true);
  ASSERT_TRUE(bus.InquirePanTilt(2));
  // Button index 2 belongs to camera 3. ProgrammingCamera stays at 3 until that camera's answer is
  // stored, and then returns to 0.
  form.VISCACamProg1ButtonClick(form.VISCACamProgButtons[2]);
  EXPECT_EQ(form.ProgrammingCamera, 3);
  chain.HoldInput(false);
  ASSERT_TRUE(runUntil([&] { return form.ProgrammingCamera == 0; }));
  // The answer of camera 2 updates the form's known position, but the stored row keeps 602.
  EXPECT_EQ(form.CameraPositions[1].pan, -5);
  WORD zoom = 0;
  std::int16_t pan = 0, tilt = 0;
  tables.dm.ReadVISCAPreset(2, zoom, pan, tilt);
  EXPECT_EQ(pan, 602) << "another camera's answer stores nothing";
  tables.dm.ReadVISCAPreset(3, zoom, pan, tilt);
  EXPECT_EQ(std::vector<int>({pan, tilt, zoom}), std::vector<int>({31, 32, 33}));
  EXPECT_EQ(tables.dm.VISCAPresetTable->FieldByName("VISCACamThreeProgrammed")->AsInteger(), 1);
  EXPECT_EQ(tables.dm.VISCAPresetTable->FieldByName("VISCAPosition")->AsInteger(), 6);
  // The form outlives this local driver, so it has to let go of the pointer before the driver is
  // closed and destroyed.
  form.SetupVISCABus = nullptr;
  bus.OpenPort(false, false);
}

class BBVFollowing : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(controller.Start()) << controller.Error();
    settings.NamePort(BBVPort, controller.SlavePath());
    tables.AddBBV(5, 4, 12);
    // Positions 5 and 6 share camera 4 with different presets, which lets two speakers compete for
    // one camera.
    tables.AddBBV(6, 4, 13);
    tables.AddBBV(7, 9, 20);
    tables.AddBBV(8, 0, 20);  // out of range: skipped
    form.DataModule = &tables.dm;
    form.ShowFailure = [](const String& text) { ADD_FAILURE() << text; };
    F::Settings s;
    s.Brand = "BBV";
    s.Type = "Tx1500";
    s.ComPort = BBVPort;
    form.SetSettings(s);
    form.AddSeatPreset(Anna, 5);
    form.AddSeatPreset(Bo, 6);
    form.AddSeatPreset(Cia, 7);
    form.AddSeatPreset(Dan, 99);
    form.StartCameraSystem();
    EXPECT_TRUE(form.SystemRunning());
    // Cameras 4 and 9 are rested once each by the start. Waiting for those four lines before
    // clearing keeps them out of the counts in the tests.
    EXPECT_TRUE(controller.WaitForLines(4, 20s));
    EXPECT_EQ(controller.Texts(), (Texts{"@3,4", "@8,1", "@3,9", "@8,1"}));
    controller.ClearLines();
  }
  // Waits for `n` lines and takes them.
  Texts Take(std::size_t n) {
    EXPECT_TRUE(controller.WaitForLines(n, 20s));
    Texts t = controller.Texts();
    // Clearing makes the next call count from zero, so a line sent too many turns up at the front
    // of the next batch.
    controller.ClearLines();
    return t;
  }

  cameratest::Settings settings;
  sim::SimulatedBBVController controller;
  cameratest::PresetTables tables;
  TCameraSettingForm form;
};

TEST_F(BBVFollowing, AnActiveSpeakerIsRecalledAndAFreedChannelRests) {
  // Had opening the channel sent a recall too, its extra pair would appear in the second Take in
  // place of the rest lines.
  form.SpeakerChannelOpened(3, Cia);  // nothing for a controller
  form.SpeakerChannelActive(3, int(Cia));
  EXPECT_EQ(Take(2), (Texts{"@3,9", "@8,20"}));
  EXPECT_EQ(form.BBVChannelSlot(3).camera, 9);
  EXPECT_EQ(form.BBVChannelSlot(1).camera, 0);
  form.SpeakerChannelClosed(1);  // a channel aimed at nothing sends nothing
  form.SpeakerChannelClosed(3);
  EXPECT_EQ(Take(2), (Texts{"@3,9", "@8,1"}));
  EXPECT_EQ(form.BBVChannelSlot(3).position, 0);
}

TEST_F(BBVFollowing, TheLaterSpeakerTakesASharedCamera) {
  form.SpeakerChannelActive(1, int(Anna));
  form.SpeakerChannelActive(2, int(Bo));
  EXPECT_EQ(Take(4), (Texts{"@3,4", "@8,12", "@3,4", "@8,13"}));
  // Taking camera 4 for channel 2 empties the slot of channel 1. Otherwise closing channel 1 would
  // rest the camera while Bo is still speaking.
  EXPECT_EQ(form.BBVChannelSlot(1).position, 0);
  form.SpeakerChannelClosed(1);
  form.SpeakerChannelClosed(2);
  EXPECT_EQ(Take(2), (Texts{"@3,4", "@8,1"})) << "freeing channel 1 sent nothing";
}

TEST_F(BBVFollowing, ASpeakerWithoutAPositionLeavesTheSlotAsItWas) {
  form.SpeakerChannelActive(1, int(Anna));
  Take(2);
  form.SpeakerChannelActive(1, int(Dan));  // position 99 is not in the table
  // The failed lookup keeps the slot at position 5 and camera 4, so closing the channel still
  // knows which camera to rest.
  EXPECT_EQ(form.BBVChannelSlot(1).position, 5);
  EXPECT_EQ(form.BBVChannelSlot(1).camera, 4);
  form.SpeakerChannelClosed(1);
  EXPECT_EQ(Take(2), (Texts{"@3,4", "@8,1"}));
}

TEST_F(BBVFollowing, TheStopRestsEveryCamera) {
  form.SpeakerChannelActive(1, int(Anna));
  Take(2);
  form.StopCameraSystem();
  EXPECT_FALSE(form.SystemRunning());
  EXPECT_EQ(controller.Texts(), (Texts{"@3,4", "@8,1", "@3,9", "@8,1"}));
  // After the stop neither a new speaker nor the close of a channel that was in use may send
  // anything.
  form.SpeakerChannelActive(2, int(Bo));
  form.SpeakerChannelClosed(1);
  EXPECT_EQ(controller.Texts().size(), 4u) << "nothing after the stop";
}

// ---- End to end: the engine's posts reach the form as the main window
// passes them on.

class CameraHost : public enginetest::Recorder {
public:
  // Not owned, and null until the fixture sets it; engine calls made before then are only
  // recorded.
  TCameraSettingForm* Form = nullptr;
  void RunEngineCall(const EngineCall& call) override {
    enginetest::Recorder::RunEngineCall(call);
    if (Form) Form->RunEngineCall(call);
  }
};

class Conference : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    for (DWORD unit : {Anna, Bo, Cia}) link.Unit().AddUnit({unit, 200, true, false, 0, 0});
    link.Unit().SetChannelOpenDelay(0ms);
    seats.Add(Anna, {"Anna Berg", "", "", 1, 600, 300});
    seats.Add(Bo, {"Bo Ek", "", "", 2, 600, 300});
    seats.Add(Cia, {"Cia Lind", "", "", 3, 600, 300});
    engine = std::make_unique<ConferenceController>(host, seats, link.Link());
    engine->DriveByHand();
    engine->SetClock([this] { return now; });
    // Passes run only when the test asks for them, so a wait inside the engine has to run them
    // itself or neither the clock nor the work would advance.
    engine->SetWaitStep([this] { Pass(); });
    host.Form = &form;
    form.Engine = engine.get();
    form.DataModule = &tables.dm;
    form.UseFollowTimer = false;
    form.Pause = nullptr;
    form.ShowFailure = [](const String& text) { ADD_FAILURE() << text; };
  }
  // The clock moves before the pass, so the pass sees the new time; Run(600) is therefore 60
  // passes.
  void Pass(DWORD ms = 10) {
    now += ms;
    engine->RunPass();
  }
  void Run(DWORD ms) {
    for (DWORD t = 0; t < ms; t += 10) Pass();
  }
  void Speak(DWORD unit) {
    // The count is taken before the request is pushed, so that the loop ends on a new 0x29 message
    // and not an old one. It gives up after 40 passes, and the 300 ms after it let the channel
    // open and the posts reach the form.
    size_t polls = link.Unit().Received(0x29).size();
    link.Unit().PushRequest(unit, 0, 200);
    for (int i = 0; i < 40 && link.Unit().Received(0x29).size() == polls; ++i) Pass();
    Run(300);
  }

  cameratest::Settings settings;
  sim::SimulatedLink link;
  CameraHost host;
  enginetest::Seats seats;
  cameratest::PresetTables tables;
  DWORD now = 100000;
  std::unique_ptr<ConferenceController> engine;
  TCameraSettingForm form;  // goes before the engine it calls
};

TEST_F(Conference, CamerasFollowTheSpeakersOfARunningConference) {
  sim::SimulatedVISCAChain chain{3};
  ASSERT_TRUE(chain.Start()) << chain.Error();
  settings.NamePort(VISCAPort, chain.SlavePath());
  tables.AddVISCA(0, {1, 2, 3}, 1000);
  tables.AddVISCA(-1, {1, 2, 3}, 2000);
  tables.AddVISCA(5, {1, 2}, 500);
  F::Settings s;
  s.Brand = "VISCA";
  s.Type = GenericVISCATypeName;
  s.ComPort = VISCAPort;
  s.ToNeutralSeconds = 2;
  form.SetSettings(s);
  form.ClearSeatPresets();
  form.AddSeatPreset(Anna, 7);  // no such position: not followed
  form.AddSeatPreset(Bo, 5);

  form.StartCameraSystem();
  // Starting the camera system is what turns the engine's following on, and stopping it turns it
  // off again.
  ASSERT_TRUE(engine->CameraFollowing);
  auto reaches = [&](int camera, sim::CameraPosition p) {
    return testsupport::PumpUntil([&] { return chain.Position(camera) == p; });
  };
  ASSERT_TRUE(reaches(1, Neutral(1)));
  engine->EnableControl();
  Run(600);

  Speak(Anna);  // channel 1
  Speak(Bo);    // channel 2: camera 1 is the first programmed free one
  // The link and the form number channels from 1, while FreeChannel counts from 0, so
  // FreeChannel(1) below frees Bo's channel 2.
  ASSERT_EQ(link.Unit().Channel(2).unit, Bo);
  EXPECT_TRUE(reaches(1, At(500, 1)));
  EXPECT_EQ(form.FollowStateOf(0).state, F::fsOnSpeaker);
  EXPECT_EQ(form.FollowStateOf(0).channel, 2);
  EXPECT_EQ(chain.Position(2), Neutral(2));

  ASSERT_TRUE(engine->FreeChannel(1));  // channel 2
  Run(600);
  EXPECT_EQ(form.FollowStateOf(0).state, F::fsLingering);
  // Two seconds to neutral are 20 ticks; after 19 of them the camera must still be lingering on
  // Bo's seat.
  for (int tick = 0; tick < 19; ++tick) form.CameraTimerTick(nullptr);
  Run(300);
  EXPECT_EQ(form.FollowStateOf(0).state, F::fsLingering);
  EXPECT_EQ(chain.Position(1), At(500, 1));
  form.CameraTimerTick(nullptr);
  Run(200);  // the engine's next pass serves the expired countdown
  EXPECT_EQ(form.FollowStateOf(0).state, F::fsIdle);
  EXPECT_TRUE(reaches(1, Neutral(1)));

  // A vote: the main window stops the following and parks the cameras.
  engine->CameraFollowing = false;
  form.SuspendSpeakerFollowing();
  form.AllCamerasToVotePosition();
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(reaches(k, At(2000, k))) << k;
  // Following is resumed only after the cameras have been sent home, and the engine's flag comes
  // last, so that no speaker is followed before the form is ready.
  form.AllCamerasToNeutral();
  form.ResumeSpeakerFollowing();
  engine->CameraFollowing = true;
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(reaches(k, Neutral(k))) << k;

  form.StopCameraSystem();
  EXPECT_FALSE(engine->CameraFollowing);
}

TEST_F(Conference, TheControllerGetsItsLinesWithTheChosenLineSettings) {
  sim::SimulatedBBVController controller;
  ASSERT_TRUE(controller.Start()) << controller.Error();
  settings.NamePort(BBVPort, controller.SlavePath());
  tables.AddBBV(5, 4, 12);
  F::Settings s;
  s.Brand = "BBV";
  s.Type = "Tx1500";
  s.ComPort = BBVPort;
  s.SpeedIndex = 2;       // 2400
  s.WordLengthIndex = 0;  // 7 bits
  s.StopBitsIndex = 1;    // 2 stop bits
  s.ParityIndex = 1;      // even
  form.SetSettings(s);
  form.AddSeatPreset(Bo, 5);
  form.StartCameraSystem();
  ASSERT_TRUE(engine->CameraFollowing);
  ASSERT_TRUE(controller.WaitForLines(2, 20s));
  controller.ClearLines();
  engine->EnableControl();
  Run(600);

  Speak(Bo);
  ASSERT_TRUE(controller.WaitForLines(2, 20s));
  ASSERT_TRUE(engine->FreeChannel(0));
  Run(600);
  // Counted from the clear after the start: two lines for the recall and two for the rest when the
  // channel was freed.
  ASSERT_TRUE(controller.WaitForLines(4, 20s));
  std::vector<sim::SimulatedBBVController::Line> lines = controller.Lines();
  EXPECT_EQ(controller.Texts(), (Texts{"@3,4", "@8,12", "@3,4", "@8,1"}));
  for (const auto& line : lines) {
    // A line is recorded with the settings it arrived under, so this shows that the form's choices
    // reached the port and not just the driver.
    EXPECT_EQ(line.settings.BaudRate, 2400);
    EXPECT_EQ(line.settings.StopBits, 2);
  }
  form.StopCameraSystem();
  EXPECT_FALSE(engine->CameraFollowing);
}

}  // namespace
