// The VISCA driver against the simulated chain over a pseudo-terminal, with
// the driver's deadlines on a test clock.
#include "cameras/VISCA_cameracontrol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "sim/viscachain.h"
#include "tests/cameras/camera_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;
using namespace std::chrono_literals;

constexpr int Port = 5;

class VISCABus : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(chain.Start()) << chain.Error();
    settings.NamePort(Port, chain.SlavePath());
    bus.SetClock([this] { return now.load(); });
    bus.SetNotifier(notes.Sink());
    bus.Resume();
    bus.SetPortNumber(Port);
  }

  void Open() { ASSERT_TRUE(bus.OpenPort(true, false)); }
  void Enumerate() {
    Open();
    ASSERT_TRUE(bus.InitializeBus());
    chain.ClearLog();
    notes.Clear();
  }
  // Returns once the driver thread has run a whole pass after the call: a
  // reset of the unused seventh camera is served at the start of a pass,
  // after what came before it on the line.
  void Barrier() {
    bus.ResetCamera(6);
    bus.ResetCamera(6);
  }
  bool WaitForNote(int kind, std::size_t count = 1) {
    return testsupport::PumpUntil([&] { return notes.Of(kind).size() >= count; });
  }

  cameratest::Settings settings;
  sim::SimulatedVISCAChain chain{3};
  std::atomic<DWORD> now{50000};
  cameratest::Notifications notes;
  viscacamcont bus{true};
};

TEST_F(VISCABus, EnumeratesThreeCamerasAndNotifiesTheMainThread) {
  EXPECT_FALSE(bus.InitializeBus()) << "the port is not open yet";
  Open();
  ASSERT_TRUE(bus.InitializeBus());
  EXPECT_EQ(bus.CameraCount(), 3);
  for (int camera = 1; camera <= 7; ++camera) EXPECT_EQ(bus.CameraPresent(camera), camera <= 3) << camera;
  EXPECT_EQ(chain.Received(), (std::vector<Bytes>{{0x88, 0x01, 0x00, 0x01, 0xFF}, {0x88, 0x30, 0x01, 0xFF}}));
  EXPECT_EQ(chain.Sent().back(), (Bytes{0x88, 0x30, 0x04, 0xFF}));
  std::vector<camera_notification> all = notes.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(std::make_pair(all[0].Kind, all[0].Data), std::make_pair(1, 0));
  EXPECT_EQ(std::make_pair(all[1].Kind, all[1].Data), std::make_pair(0, 0));
}

TEST_F(VISCABus, CommandsGoOutInTheirByteLayouts) {
  Enumerate();
  struct Row {
    const char* what;
    std::function<bool()> call;
    Bytes bytes;
  };
  const Row rows[] = {
      {"pan/tilt drive, absolute, to -1 / 0x0123", [&] { return bus.PanTiltDrive(2, true, 9, 7, -1, 0x0123); },
       {0x82, 0x01, 0x06, 0x02, 0x09, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x00, 0x01, 0x02, 0x03, 0xFF}},
      {"zoom direct to 0x4000", [&] { return bus.ZoomDirect(1, 0x4000); },
       {0x81, 0x01, 0x04, 0x47, 0x04, 0x00, 0x00, 0x00, 0xFF}},
      {"pan/tilt drive, relative", [&] { return bus.PanTiltDrive(3, false, 18, 14, 0x7FFF, -32768); },
       {0x83, 0x01, 0x06, 0x03, 0x12, 0x0E, 0x07, 0x0F, 0x0F, 0x0F, 0x08, 0x00, 0x00, 0x00, 0xFF}},
      {"home", [&] { return bus.Home(3); }, {0x83, 0x01, 0x06, 0x04, 0xFF}},
      {"zoom inquiry", [&] { return bus.InquireZoom(1); }, {0x81, 0x09, 0x04, 0x47, 0xFF}},
      {"pan/tilt inquiry", [&] { return bus.InquirePanTilt(2); }, {0x82, 0x09, 0x06, 0x12, 0xFF}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    chain.ClearLog();
    ASSERT_TRUE(row.call());
    ASSERT_TRUE(chain.WaitForReceived(1, 20s));
    EXPECT_EQ(chain.Received().at(0), row.bytes);
  }
  EXPECT_TRUE(testsupport::PumpUntil([&] { return chain.Position(2) == sim::CameraPosition{-1, 0x0123, 0}; }));
  EXPECT_EQ(chain.Position(1).Zoom, 0x4000);
}

TEST_F(VISCABus, RefusesWhatCannotGoOut) {
  Bytes home{0x81, 0x01, 0x06, 0x04, 0xFF};
  EXPECT_FALSE(bus.Home(1)) << "port closed";
  Enumerate();
  EXPECT_FALSE(bus.Home(0));
  EXPECT_FALSE(bus.Home(4)) << "above the count";
  EXPECT_FALSE(bus.Home(8));
  Bytes tooLong(17, 0x00);
  EXPECT_FALSE(bus.QueueCommand(1, tooLong.data(), 17, visca::kHome));
  EXPECT_TRUE(bus.QueueCommand(1, home.data(), 5, visca::kHome));
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  Barrier();
  EXPECT_EQ(chain.Received().size(), 1u);
  ASSERT_TRUE(bus.OpenPort(false, false));
  EXPECT_FALSE(bus.Home(1)) << "port closed again";
}

TEST_F(VISCABus, AFullBufferIsRetriedAfterOneSecond) {
  Enumerate();
  chain.InjectError(1, visca::eBufferFull);
  ASSERT_TRUE(bus.ZoomDirect(1, 0x1234));
  ASSERT_TRUE(chain.WaitForSent(1, 20s));
  Barrier();
  now += 999;
  Barrier();
  EXPECT_EQ(chain.Received().size(), 1u) << "sent again too soon";
  now += 1;
  ASSERT_TRUE(chain.WaitForReceived(2, 20s));
  EXPECT_EQ(chain.Received()[1], chain.Received()[0]);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return chain.Position(1).Zoom == 0x1234; }));
  EXPECT_TRUE(notes.Of(8).empty());
}

TEST_F(VISCABus, ErrorsDropTheFrontCommandAndSayWhy) {
  Enumerate();
  struct Row {
    BYTE error;
    int data;  // posted with the command's kind
  };
  for (Row row : {Row{visca::eLength, 3}, Row{visca::eSyntax, 4}, Row{visca::eNotExecutable, 5}}) {
    SCOPED_TRACE(int(row.error));
    notes.Clear();
    chain.ClearLog();
    chain.InjectError(2, row.error);
    ASSERT_TRUE(bus.PanTiltDrive(2, true, 1, 1, 10, 20));
    ASSERT_TRUE(WaitForNote(visca::kPanTiltDrive));
    EXPECT_EQ(notes.Of(visca::kPanTiltDrive)[0].Data, row.data);
    EXPECT_EQ(notes.Of(visca::kPanTiltDrive)[0].Camera, 2);
    // The next command goes out: the dropped one no longer holds the camera.
    ASSERT_TRUE(bus.Home(2));
    ASSERT_TRUE(chain.WaitForReceived(2, 20s));
    EXPECT_EQ(chain.Received()[1], (Bytes{0x82, 0x01, 0x06, 0x04, 0xFF}));
  }
}

TEST_F(VISCABus, ACameraThatNeverAnswersIsDroppedUntilTheNextEnumeration) {
  Enumerate();
  chain.SetCameraSilent(2, true);
  ASSERT_TRUE(bus.Home(2));
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  now += viscacamcont::AcknowledgeTimeoutMs - 1;
  Barrier();
  EXPECT_TRUE(bus.CameraPresent(2));
  now += 1;
  Barrier();
  EXPECT_FALSE(bus.CameraPresent(2));
  EXPECT_FALSE(bus.Home(2));
  EXPECT_TRUE(bus.CameraPresent(1));
  EXPECT_TRUE(bus.Home(1)) << "the others go on";

  chain.SetCameraSilent(2, false);
  ASSERT_TRUE(bus.InitializeBus());
  EXPECT_TRUE(bus.CameraPresent(2));
  EXPECT_TRUE(bus.Home(2));
}

TEST_F(VISCABus, ASilentChainFailsEnumerationWithinItsBoundWithoutHoldingTheCaller) {
  chain.SetSilent(true);
  int steps = 0;
  // The caller's wait steps are where the main thread runs its queued calls;
  // here each also moves the driver's clock on.
  bus.SetWaitStep([&](bool pump) {
    if (pump) ++steps;
    now += 100;
    Sleep(1);
  });
  Open();
  const DWORD start = now;
  EXPECT_FALSE(bus.InitializeBus());
  EXPECT_GE(now - start, viscacamcont::BusTimeoutMs);
  // Each wait step moves the clock whether or not the driver ran a pass: a
  // loaded machine lets it run further past the deadline.
  EXPECT_LT(now - start, 2 * viscacamcont::BusTimeoutMs);
  EXPECT_GT(steps, 20) << "the wait ran the caller's queued calls";
  EXPECT_EQ(bus.CameraCount(), 0);
  ASSERT_TRUE(WaitForNote(0));
  EXPECT_EQ(notes.Of(0)[0].Data, 1);
  EXPECT_FALSE(bus.Home(1));
  EXPECT_EQ(chain.Received().size(), 1u) << "no address set after the IF_Clear went unanswered";
}

TEST_F(VISCABus, EachInquiryAnswerCarriesItsCameraAndData) {
  Enumerate();
  chain.SetPosition(1, {0x0102, 0x0304, 0x1111});
  chain.SetPosition(2, {-2, 5, 0x2222});
  ASSERT_TRUE(bus.InquireZoom(1));
  ASSERT_TRUE(bus.InquireZoom(2));
  ASSERT_TRUE(bus.InquirePanTilt(2));
  ASSERT_TRUE(WaitForNote(visca::kZoomInquiry, 2));
  ASSERT_TRUE(WaitForNote(visca::kPanTiltInquiry, 1));
  std::vector<camera_notification> zoom = notes.Of(visca::kZoomInquiry);
  EXPECT_EQ(zoom[0].Camera, 1);
  EXPECT_EQ(zoom[0].Reply, (Bytes{1, 1, 1, 1}));
  EXPECT_EQ(zoom[1].Camera, 2);
  EXPECT_EQ(zoom[1].Reply, (Bytes{2, 2, 2, 2}));
  camera_notification pt = notes.Of(visca::kPanTiltInquiry)[0];
  EXPECT_EQ(pt.Camera, 2);
  EXPECT_EQ(pt.Reply, (Bytes{0xF, 0xF, 0xF, 0xE, 0, 0, 0, 5}));
}

TEST_F(VISCABus, NumbersFromTheWireAreKeptInRange) {
  Enumerate();
  // Noise, a completion for a socket that does not exist, a reply cut short
  // and a data answer longer than a message: none reaches a camera.
  chain.SendRaw({0x12, 0x34, 0x90, 0x59, 0xFF, 0xA0, 0xFF});
  Bytes longAnswer{0x90, 0x50};
  longAnswer.insert(longAnswer.end(), 17, 0x01);
  longAnswer.push_back(0xFF);
  ASSERT_TRUE(bus.InquireZoom(1));
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  Barrier();
  chain.SendRaw(longAnswer);
  Barrier();
  EXPECT_TRUE(notes.Of(4).empty());
  EXPECT_TRUE(notes.Of(visca::kZoomInquiry).size() <= 1u);
  for (const camera_notification& n : notes.Of(visca::kZoomInquiry)) EXPECT_EQ(n.Reply.size(), 4u);
  // An address set announcing nine cameras counts the seven there can be.
  chain.SendRaw({0x88, 0x30, 0x0A, 0xFF});
  ASSERT_TRUE(WaitForNote(0));
  EXPECT_EQ(bus.CameraCount(), 7);
}

}  // namespace
