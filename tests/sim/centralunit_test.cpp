// The simulated central unit, driven through the program's own link over its
// pseudo-terminal.
#include "sim/centralunit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#if defined(__SANITIZE_ADDRESS__)
// The address checker's own count of live heap bytes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "sim/simlink.h"

namespace {

using Bytes = std::vector<BYTE>;
using namespace std::chrono_literals;
using sim::Fault;

constexpr DWORD UnitA = 0x1234, UnitB = 0x2000, Nobody = 0x7777;

// Polls until done() holds; false after 20 s, a limit nothing waits out when
// the condition comes.
template <class F>
bool Until(F done) {
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}
constexpr BYTE Ack = cuframe::AckType;

class CentralUnitTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(link.Ready()) << link.Error();
    unit().AddUnit({UnitA, 200});
    unit().AddUnit({UnitB, 150});
  }
  sim::SimulatedCentralUnit& unit() { return link.Unit(); }

  // The reply's data, or nullopt when the request failed.
  std::optional<Bytes> Ask(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                           DWORD timeoutMs = 1000, DWORD* from = nullptr) {
    receive_package p{};
    if (!link.Request(address, payload, expected, &p, timeoutMs)) return std::nullopt;
    if (from) *from = p.address;
    return Bytes(p.data, p.data + p.count);
  }

  sim::SimulatedLink link;
};

TEST_F(CentralUnitTest, AnswersEveryCommandOfTheSet) {
  unit().SetSerialNumber(12345);
  unit().SetBufferState(11, 20);
  struct Row {
    DWORD address;
    std::initializer_list<BYTE> payload;
    BYTE reply;
    Bytes data;
  } rows[] = {
      {0, {0x28, 0x01, 0x01}, Ack, {}},
      {0, {0x05}, 0x05, {0x00, 0xCE, 0, 0, 0x00, 0x7C, 0x00, 0x30, 0x39}},
      {0, {0x16}, 0x16, {12, 24, 0, 12, 24, 0}},
      {0, {0x18}, 0x18, {50, 0, 100}},
      {0, {0x1C}, 0x1C, {10, 0, 31}},
      {0, {0x4D}, 0x4D, {10, 0, 31}},
      {0, {0x20}, 0x20, {10, 0, 31}},
      {0, {0x22}, 0x22, {10, 0, 31}},
      {0, {0x2B}, 0x2B, {160, 177, 200, 128}},
      {0, {0x2C}, 0x2C, {160, 177, 200, 128}},
      {0, {0x2D}, 0x2D, {5, 30, 0}},
      {0, {0x32}, 0x32, {1}},
      {0, {0x4C}, 0x4C, {3, 5}},
      {0, {0x48}, 0x48, {0, 0, 0, 0}},
      {0, {0x17, 5, 6}, Ack, {}},
      {0, {0x16}, 0x16, {5, 24, 0, 6, 24, 0}},
      {0, {0x19, 40}, Ack, {}},
      {0, {0x18}, 0x18, {40, 0, 100}},
      {0, {0x1D, 1}, Ack, {}},
      {0, {0x4E, 2}, Ack, {}},
      {0, {0x4D}, 0x4D, {2, 0, 31}},
      {0, {0x21, 3}, Ack, {}},
      {0, {0x23, 4}, Ack, {}},
      {0, {0x22}, 0x22, {4, 0, 31}},
      {0, {0x4B, 1, 2}, Ack, {}},
      {0, {0x4C}, 0x4C, {1, 2}},
      {0, {0x0B, 150, 170, 1}, Ack, {}},
      {0, {0x2B}, 0x2B, {150, 170, 200, 128}},
      {0, {0x0C, 151, 171, 0}, Ack, {}},
      {0, {0x0E, 7, 1}, Ack, {}},
      {0, {0x2D}, 0x2D, {7, 30, 0}},
      {0, {0x09}, Ack, {}},
      {UnitA, {0x09}, Ack, {}},
      {0, {0x10, 0x00}, Ack, {}},
      {UnitA, {0x10, 0x01}, Ack, {}},
      {UnitA, {0x11}, 0x11, {0}},
      {0, {0x2A}, 0x2A, {0, 11, 0, 20}},
      {0, {0x27}, 0x27, {0, 0, 0, 0, 0, 0, 0}},
      {0, {0x29}, 0x29, {0, 0}},
      {UnitA, {0x08, 1, 0}, Ack, {}},
      {UnitA, {0x01, 1, 1}, Ack, {}},
      {0, {0x01, 0x00, 0x01}, Ack, {}},
      {0, {0x30}, Ack, {}},
      {0, {0x31}, Ack, {}},
      {UnitA, {0x49, 0x00}, Ack, {}},
      {0, {0x26}, Ack, {}},
      {0, {0x28, 0x00}, Ack, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "command " << std::hex << int(*row.payload.begin()));
    std::optional<Bytes> data = Ask(row.address, row.payload, row.reply);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, row.data);
  }
  EXPECT_FALSE(unit().Controlled());
  EXPECT_TRUE(unit().UnitsSwitchedOff());
  EXPECT_EQ(unit().PowerOffFlag(), 1);
  EXPECT_EQ(unit().StoreByte(0x0B), 1);
  EXPECT_EQ(unit().StoreByte(0x0C), 0);
  EXPECT_EQ(unit().Channel(1).endFlag, 1);
}

TEST_F(CentralUnitTest, FirmwareDecidesWhichLineOutputAndRoomCommandsExist) {
  struct Row {
    WORD firmware;
    BYTE command;
    BYTE reply;
    bool answered;
  } rows[] = {
      {205, 0x1E, 0x1E, true},  {205, 0x1F, Ack, true},   {205, 0x33, Ack, true},
      {205, 0x4D, 0x4D, false}, {205, 0x4E, Ack, false},  {205, 0x4C, 0x4C, false},
      {205, 0x4B, Ack, false},  {206, 0x1E, 0x1E, false}, {206, 0x1F, Ack, false},
      {206, 0x33, Ack, false},  {206, 0x4D, 0x4D, true},  {206, 0x4B, Ack, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.firmware << " command " << std::hex << int(row.command));
    unit().SetFirmware(row.firmware, 124);
    EXPECT_EQ(Ask(0, {row.command, 1, 1}, row.reply, 250).has_value(), row.answered);
  }
}

TEST_F(CentralUnitTest, VersionsReplyCarriesTheConfiguredFirmware) {
  for (auto [cu, du] : {std::pair<WORD, WORD>{199, 124}, {200, 124}, {205, 124}, {206, 130}}) {
    unit().SetFirmware(cu, du);
    std::optional<Bytes> d = Ask(0, {0x05}, 0x05);
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)[0] * 256 + (*d)[1], cu);
    EXPECT_EQ((*d)[4] * 256 + (*d)[5], du);
  }
}

TEST_F(CentralUnitTest, RequestPollServesTheFifoInOrder) {
  unit().PushRequest(UnitA, 0, 200);
  unit().PushRequest(UnitB, 1, 150);
  unit().PushRequest(UnitA, 0, 199);
  DWORD from = 99;
  EXPECT_EQ(Ask(0, {0x29}, 0x29, 1000, &from), (Bytes{0, 200}));
  EXPECT_EQ(from, UnitA);
  ASSERT_TRUE(Ask(UnitA, {0x09}, Ack));  // cancels that unit's waiting request
  EXPECT_EQ(Ask(0, {0x29}, 0x29, 1000, &from), (Bytes{1, 150}));
  EXPECT_EQ(from, UnitB);
  EXPECT_TRUE(Ask(0, {0x29}, 0x29, 1000, &from));
  EXPECT_EQ(from, 0u);
  unit().PushRequest(UnitB, 0, 100);
  ASSERT_TRUE(Ask(0, {0x09}, Ack));
  EXPECT_EQ(unit().RequestsWaiting(), 0);
}

TEST_F(CentralUnitTest, ChannelGoesBusyAfterItsDelayAndFreeOnClose) {
  unit().SetChannelOpenDelay(300ms);
  unit().AddUnit({Nobody, 200, false});
  ASSERT_TRUE(Ask(UnitA, {0x08, 2, 1}, Ack));
  ASSERT_TRUE(Ask(Nobody, {0x08, 3, 0}, Ack));
  EXPECT_EQ(Ask(0, {0x27}, 0x27)->at(1), 0) << "busy at once";
  std::this_thread::sleep_for(450ms);
  Bytes status = *Ask(0, {0x27}, 0x27);
  EXPECT_NE(status[1], 0);
  EXPECT_EQ(status[2], 0) << "an absent unit never takes its channel";
  EXPECT_EQ(unit().Channel(2).unit, UnitA);
  EXPECT_EQ(unit().Channel(2).priority, 1);
  ASSERT_TRUE(Ask(UnitA, {0x01, 2, 1}, Ack));
  EXPECT_EQ(Ask(0, {0x27}, 0x27)->at(1), 0);

  ASSERT_TRUE(Ask(UnitB, {0x08, 1, 0}, Ack));
  std::this_thread::sleep_for(450ms);
  EXPECT_NE(Ask(0, {0x27}, 0x27)->at(0), 0);
  unit().SwitchOffMicrophone(1);
  EXPECT_EQ(Ask(0, {0x27}, 0x27)->at(0), 0) << "the speaker's own switch frees the channel";
}

TEST_F(CentralUnitTest, VotesCountOnlyWhileEnabled) {
  unit().PressVote(UnitA, 3);
  ASSERT_TRUE(Ask(UnitA, {0x10, 0x02}, Ack));
  EXPECT_EQ(unit().Unit(UnitA)->voteMode, 2);
  EXPECT_EQ(Ask(UnitA, {0x11}, 0x11), Bytes{0});
  unit().PressVote(UnitA, 3);
  DWORD from = 0;
  EXPECT_EQ(Ask(UnitA, {0x11}, 0x11, 1000, &from), Bytes{3});
  EXPECT_EQ(from, UnitA);
  ASSERT_TRUE(Ask(0, {0x10, 0x00}, Ack));
  EXPECT_EQ(Ask(UnitA, {0x11}, 0x11), Bytes{0});
  unit().SetUnitSilent(UnitB, true);
  EXPECT_FALSE(Ask(UnitB, {0x11}, 0x11, 200)) << "a silent unit answers nothing";
}

TEST_F(CentralUnitTest, UnitTestReportComesLaterAsARequest) {
  unit().SetUnitTestDelay(50ms);
  unit().SetUnitBattery(UnitB, 123);
  ASSERT_TRUE(Ask(UnitB, {0x49, 0x00}, Ack));
  std::this_thread::sleep_for(150ms);
  DWORD from = 0;
  EXPECT_EQ(Ask(0, {0x29}, 0x29, 1000, &from), (Bytes{0, 123}));
  EXPECT_EQ(from, UnitB);
}

TEST_F(CentralUnitTest, EveryShortReplyFailsItsRequest) {
  unit().PushRequest(UnitA, 0, 200);
  unit().PushRequest(UnitA, 0, 200);
  struct Row {
    DWORD address;
    BYTE command;
  } rows[] = {{0, 0x05}, {0, 0x16}, {0, 0x18}, {0, 0x1C}, {0, 0x4D}, {0, 0x20}, {0, 0x22},
              {0, 0x2B}, {0, 0x2C}, {0, 0x2D}, {0, 0x32}, {0, 0x4C}, {0, 0x27}, {0, 0x29},
              {0, 0x2A}, {UnitA, 0x11}, {0, 0x48}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "command " << std::hex << int(row.command));
    unit().InjectFault(row.command, Fault::ShortReply);
    EXPECT_FALSE(Ask(row.address, {row.command}, row.command));
    EXPECT_TRUE(Ask(row.address, {row.command}, row.command)) << "the fault lasts one reply";
  }
}

TEST_F(CentralUnitTest, FaultsReachTheLinkAsTheyWould) {
  struct Row {
    Fault fault;
    bool succeeds;
    BYTE error;
  } rows[] = {
      {Fault::DropReply, false, leNone},  {Fault::WrongType, false, leNone},
      {Fault::BadChecksum, false, leChecksum}, {Fault::BadLength, false, leLength},
      {Fault::Noise, true, leNone},       {Fault::ShortReply, false, leNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.fault));
    unit().InjectFault(0x05, row.fault);
    EXPECT_EQ(Ask(0, {0x05}, 0x05, 300).has_value(), row.succeeds);
    EXPECT_EQ(link.Link().TakeErrorCode(), row.error);
    link.Link().ClearReceiveQueue();
    EXPECT_TRUE(Ask(0, {0x05}, 0x05));
  }
}

TEST_F(CentralUnitTest, TruncatedReplyCostsOnlyItself) {
  unit().InjectFault(0x18, Fault::Truncated);
  EXPECT_FALSE(Ask(0, {0x18}, 0x18, 300));
  // The cut frame is dropped as the next request goes out, and that request's reply is read.
  EXPECT_EQ(Ask(0, {0x18}, 0x18, 300), Bytes({50, 0, 100}));
  EXPECT_EQ(link.Link().TakeErrorCode(), leNone);
}

TEST_F(CentralUnitTest, FloodFillsTheReceiveRing) {
  unit().InjectFault(0x29, Fault::Flood);
  EXPECT_TRUE(Ask(0, {0x29}, 0x29));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(link.Link().TakeErrorCode(), leBuffer);
  link.Link().ClearReceiveQueue();
  EXPECT_TRUE(Ask(0, {0x05}, 0x05));
}

TEST_F(CentralUnitTest, LateReplyMissesItsWaitAndSpoilsTheNextRequest) {
  unit().InjectFault(0x05, Fault::LateReply);
  unit().ClearLog();
  EXPECT_FALSE(Ask(0, {0x05}, 0x05, 2000));
  // Wait for the late reply to be on the line rather than guessing its time:
  // a loaded machine may hold the unit's timer back.
  auto lateReplySent = [&] {
    for (const sim::LoggedFrame& f : unit().Log())
      if (f.direction == sim::LoggedFrame::FromUnit && f.type == 0x05) return true;
    return false;
  };
  for (int i = 0; i < 300 && !lateReplySent(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(lateReplySent());
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(Ask(0, {0x28, 0x01, 0x00}, Ack)) << "the late 05 is taken as this reply";
}

TEST_F(CentralUnitTest, LineDropEndsTheLine) {
  unit().InjectFault(0x28, Fault::LineDrop);
  EXPECT_FALSE(Ask(0, {0x28, 0x01, 0x01}, Ack, 500));
  EXPECT_TRUE(link.Link().LineDropped());
  EXPECT_FALSE(Ask(0, {0x05}, 0x05, 100));
}

TEST_F(CentralUnitTest, DemoSpeakersEndTheirSpeechesAndNeverAskWhileTheySpeak) {
  unit().SetUnitPresent(UnitB, false);
  unit().SetChannelOpenDelay(10ms);
  ASSERT_TRUE(Ask(UnitA, {0x08, 1, 0}, Ack));
  std::this_thread::sleep_for(100ms);
  ASSERT_NE(Ask(0, {0x27}, 0x27)->at(0), 0);
  // Everyone present asks at every look, and a speech lasts 800 ms.
  unit().SetDemoPace({20ms, 100, 800ms, 800ms});
  unit().SetDemo(true);
  const auto speechEnds = std::chrono::steady_clock::now() + 800ms;
  DWORD from = 99;
  while (std::chrono::steady_clock::now() < speechEnds - 150ms) {
    ASSERT_TRUE(Ask(0, {0x29}, 0x29, 1000, &from));
    EXPECT_EQ(from, 0u) << "a unit that has the floor asks for nothing";
    std::this_thread::sleep_for(30ms);
  }
  bool free = false, asked = false;
  for (int i = 0; i < 100 && !(free && asked); ++i) {
    std::this_thread::sleep_for(30ms);
    if (!free) free = Ask(0, {0x27}, 0x27)->at(0) == 0;
    if (free && Ask(0, {0x29}, 0x29, 1000, &from) && from == UnitA) asked = true;
  }
  EXPECT_TRUE(free) << "the speaker switched his microphone off";
  EXPECT_TRUE(asked) << "and may ask again once he no longer speaks";
  unit().SetDemo(false);
}

// A demo unit's press now and then costs its next read; the enabling rounds
// while the hall waits for the start enable it anew, and that read goes with
// the press it belonged to.
TEST_F(CentralUnitTest, ADemoUnitsLostReadGoesWithANewEnabling) {
  sim::DemoPace pace;
  pace.step = 10ms;
  pace.requestPercent = 0;
  pace.badReadingPercent = 100;
  unit().SetDemoPace(pace);
  auto pressed = [this] {
    unit().SetDemo(true);
    bool done = false;
    for (int i = 0; i < 500 && !done; ++i) {
      std::this_thread::sleep_for(5ms);
      done = unit().Unit(UnitA)->vote != 0;
    }
    unit().SetDemo(false);
    return done;
  };
  ASSERT_TRUE(Ask(UnitA, {0x10, 0x01}, Ack));
  ASSERT_TRUE(pressed());
  const BYTE vote = unit().Unit(UnitA)->vote;
  EXPECT_FALSE(Ask(UnitA, {0x11}, 0x11, 300)) << "the read after the press is lost";
  EXPECT_EQ(Ask(UnitA, {0x11}, 0x11), Bytes{vote});

  ASSERT_TRUE(Ask(UnitA, {0x10, 0x01}, Ack));
  ASSERT_TRUE(pressed());
  ASSERT_TRUE(Ask(UnitA, {0x10, 0x01}, Ack));  // the next round
  EXPECT_EQ(Ask(UnitA, {0x11}, 0x11, 300), Bytes{0}) << "enabled anew: nothing pressed, nothing lost";
}

TEST_F(CentralUnitTest, LogHoldsBothDirectionsInOrder) {
  unit().ClearLog();
  ASSERT_TRUE(Ask(0, {0x05}, 0x05));
  std::vector<sim::LoggedFrame> log = unit().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].direction, sim::LoggedFrame::ToUnit);
  EXPECT_EQ(log[0].bytes, (Bytes{0x01, 0x07, 0, 0, 0, 0x05, 0xF2}));
  EXPECT_EQ(log[1].direction, sim::LoggedFrame::FromUnit);
  EXPECT_TRUE(log[1].valid);
  EXPECT_EQ(log[1].type, 0x05);
  EXPECT_EQ(log[1].data.size(), 9u);
  EXPECT_LE(log[0].time, log[1].time);
}

TEST(CentralUnitPacing, BytesTakeTheirTimeAt9600Baud) {
  sim::SimulatedLink link({.pacing = true});
  ASSERT_TRUE(link.Ready()) << link.Error();
  link.Unit().SetTurnaround(std::chrono::microseconds(5000));
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.Request(0, {0x05}, 0x05));
  auto took = std::chrono::steady_clock::now() - start;
  // 7 bytes out and 16 back, plus the unit's turnaround.
  auto wire = 23 * sim::ByteTime9600 + 5ms;
  EXPECT_GE(took, wire);
  std::vector<sim::LoggedFrame> log = link.Unit().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_GE(log[1].time - log[0].time, 16 * sim::ByteTime9600 + 5ms);
}

// Bytes the process holds on its heap.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The far end of the line, opened raw as a program's port would be.
class RawLine {
public:
  explicit RawLine(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~RawLine() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Sends all of it, waiting for room.
  void Send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += std::size_t(n);
        continue;
      }
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
  // Waits for a frame of this type, dropping everything before it.
  bool AwaitFrame(BYTE type, std::chrono::milliseconds limit) {
    cuframe::Parser parser;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      BYTE buffer[4096];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i)
        for (const cuframe::Parser::Event& e : parser.Feed(buffer[i]))
          if (e.result == cuframe::Parser::prFrame && e.frame.type == type) return true;
    }
    return false;
  }

private:
  int fd_ = -1;
};

// A sender far faster than 9600 baud, that never reads what comes back. The
// flood lasts 2 s per mode rather than 30: unbounded, the unit grew by some
// 190 MB a second, so 100 MB is passed within the first second.
TEST(CentralUnitFlood, AFloodedUnitStaysBoundedAndAnswersAfterwards) {
  constexpr auto FloodTime = 2s, FloodBound = 60s;
  constexpr std::size_t Limit = 100u << 20;
  for (bool paced : {true, false}) {
    SCOPED_TRACE(paced ? "paced at 9600 baud" : "unpaced");
    sim::SimulatedCentralUnit unit;
    unit.SetPacing(paced);
    ASSERT_TRUE(unit.Start()) << unit.Error();
    RawLine line(unit.SlavePath());
    ASSERT_TRUE(line.Open());

    // Polls, each answered by the unit, and broken frames between them.
    Bytes chunk;
    for (int i = 0; i < 200; ++i) {
      Bytes poll = cuframe::Encode(0, {0x29});
      chunk.insert(chunk.end(), poll.begin(), poll.end());
      if (i % 10 == 0) chunk.insert(chunk.end(), {0x01, 0x26, 0x01, 0xFF});
    }
    const std::size_t before = HeapInUse();
    std::atomic<bool> flooding{true};
    std::atomic<std::uint64_t> sent{0};
    std::thread flooder([&] {
      while (flooding.load()) {
        ssize_t n = ::write(line.Fd(), chunk.data(), chunk.size());
        if (n > 0) sent += std::uint64_t(n);
        else std::this_thread::yield();
      }
    });
    std::size_t peak = before;
    // At least FloodTime, and on a busy machine on until the unit has had to
    // drop something: the flooder may get little of the processor at first.
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t overruns = 0;
    for (auto now = start; now < start + FloodTime || (overruns == 0 && now < start + FloodBound);
         now = std::chrono::steady_clock::now()) {
      std::this_thread::sleep_for(20ms);
      peak = std::max(peak, HeapInUse());
      // The unit's loop lets other threads in while it is flooded.
      overruns = unit.InputOverruns();
    }
    flooding.store(false);
    flooder.join();
    peak = std::max(peak, HeapInUse());
    EXPECT_LT(peak - std::min(peak, before), Limit);
    std::printf("%s: %.1f MB sent, heap grew by at most %.1f MB, %llu bytes dropped\n", paced ? "paced" : "unpaced",
                double(sent.load()) / (1 << 20), double(peak - std::min(peak, before)) / (1 << 20),
                static_cast<unsigned long long>(overruns));
    // Far more than the line could carry was sent, and the unit dropped it.
    EXPECT_GT(sent.load(), std::uint64_t(10 * 960));
    EXPECT_GT(overruns, 0u);

    // What piled up meanwhile goes; once the unit has worked off its full
    // input, a request gets its answer (asked again as the engine would).
    tcflush(line.Fd(), TCIOFLUSH);
    bool answered = false;
    for (int attempt = 0; attempt < 40 && !answered; ++attempt) {
      line.Send(cuframe::Encode(0, {0x05}));
      answered = line.AwaitFrame(0x05, 500ms);
    }
    EXPECT_TRUE(answered);
  }
}

// A unit's late reply goes out just ahead of the central unit's own, by a
// fault on one command.
TEST_F(CentralUnitTest, ALateUnitReplyComesJustAheadOfTheReply) {
  auto replies = [&] {
    std::vector<std::pair<DWORD, BYTE>> out;
    for (const sim::LoggedFrame& f : unit().Log())
      if (f.direction == sim::LoggedFrame::FromUnit) out.emplace_back(f.address, f.type);
    return out;
  };
  const struct {
    Fault fault;
    BYTE type;
  } kinds[] = {{Fault::LateUnitReply, 0x11}, {Fault::LateUnitAck, Ack}};
  for (const auto& k : kinds) {
    unit().ClearLog();
    unit().InjectFault(0x19, k.fault);
    // The plain wait takes the unit's frame for the reply: a vote fails it,
    // an acknowledgement passes for the central unit's.
    DWORD from = 0;
    const bool taken = Ask(0, {0x19, 40}, Ack, 300, &from).has_value();
    EXPECT_EQ(taken, k.type == Ack);
    EXPECT_EQ(from, taken ? UnitA : 0u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(replies(), (std::vector<std::pair<DWORD, BYTE>>{{UnitA, k.type}, {0, Ack}}));
    link.Link().ClearReceiveQueue();
  }
}

// A reply held back for a later command: it goes out just ahead of that
// command's own reply, and only once. With acknowledgements from the central
// unit's address, a unit's command is acknowledged from 0 as well.
TEST_F(CentralUnitTest, AHeldReplyComesJustAheadOfTheReplyToTheCommandAimedAt) {
  auto replies = [&] {
    std::vector<std::pair<DWORD, BYTE>> out;
    for (const sim::LoggedFrame& f : unit().Log())
      if (f.direction == sim::LoggedFrame::FromUnit) out.emplace_back(f.address, f.type);
    return out;
  };
  unit().PressVote(UnitA, 3);
  unit().HoldReply(0x11, 0x10, UnitA);
  EXPECT_FALSE(Ask(UnitA, {0x11}, 0x11, 300).has_value()) << "held";
  EXPECT_TRUE(Ask(0, {0x27}, 0x27).has_value());
  EXPECT_TRUE(Ask(UnitB, {0x10, 1}, Ack).has_value()) << "not the unit aimed at";
  link.Link().ClearReceiveQueue();
  unit().ClearLog();
  unit().SetAcknowledgeFromCentralUnit(true);
  Ask(UnitA, {0x10, 1}, Ack, 300);
  Ask(UnitB, {0x10, 1}, Ack, 300);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(replies(), (std::vector<std::pair<DWORD, BYTE>>{{UnitA, 0x11}, {0, Ack}, {0, Ack}}));
}

// The aimed reply's other forms: just after the reply aimed at (a little
// later), sent by its bound when the command aimed at does not come, and
// ahead of the reply aimed at when that one is late itself. Each on a line of
// its own.
TEST(CentralUnitAimedReply, ComesAfterTheReplyAimedAtByItsBoundOrAheadOfALateOne) {
  using Aimed = sim::SimulatedCentralUnit::AimedLateReply;
  struct Case {
    const char* what;
    bool after;
    std::chrono::milliseconds within, beforeReplyDelay;
    bool askAimedAt;                  // the command aimed at is sent
    std::vector<BYTE> replies;        // the unit's replies, in order
  } cases[] = {
      {"just after", true, 0ms, 0ms, true, {0x2A, 0x27}},
      {"by its bound", false, 200ms, 0ms, false, {0x27}},
      {"ahead of a late one", false, 0ms, 400ms, true, {0x27, 0x2A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    Aimed aimed;
    aimed.command = 0x27;
    aimed.before = 0x2A;
    aimed.after = c.after;
    aimed.within = c.within;
    aimed.beforeReplyDelay = c.beforeReplyDelay;
    link.Unit().HoldReply(aimed);
    // As the program asks: a reply owed to an earlier wait is skipped.
    auto ask = [&](BYTE command, DWORD timeoutMs) {
      receive_package reply{};
      return link.Link().Request(0, &command, 1, command, reply, timeoutMs) == sercomm::rrAnswered;
    };
    EXPECT_FALSE(ask(0x27, 100)) << "held";
    if (c.askAimedAt) {
      EXPECT_TRUE(ask(0x2A, 10000));
    }
    auto fromUnit = [&] {
      std::vector<BYTE> out;
      for (const sim::LoggedFrame& f : link.Unit().Log())
        if (f.direction == sim::LoggedFrame::FromUnit) out.push_back(f.type);
      return out;
    };
    EXPECT_TRUE(Until([&] { return fromUnit().size() >= c.replies.size(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fromUnit(), c.replies);
    if (c.beforeReplyDelay > 0ms) {
      const std::vector<sim::LoggedFrame> log = link.Unit().Log();
      EXPECT_GE(log.back().time - link.Unit().Received(0x2A).back().time, c.beforeReplyDelay);
      EXPECT_TRUE(ask(0x2A, 10000)) << "the next one";
    }
  }
}

// With every delegate unit's reply late, the unit's requests run out and
// their replies come in the next central-unit exchange, where the link still
// owes them: it skips each one, and every command to the central unit gets
// its own answer.
TEST_F(CentralUnitTest, LateUnitRepliesComeInTheNextExchangeWhileStillOwed) {
  unit().SetLateUnitReplies(100);
  unit().PressVote(UnitA, 3);
  sercomm& line = link.Link();
  line.ClearLog();
  struct Step {
    DWORD address;
    Bytes payload;
    BYTE expected;
  };
  // Two unit requests in a row before a central-unit command, as vote reads
  // go, and a poll, which takes a reply from any unit.
  const std::vector<Step> steps = {
      {UnitA, {0x10, 1}, Ack}, {0, {0x05}, 0x05},       {UnitA, {0x11}, 0x11}, {0, {0x19, 40}, Ack},
      {UnitA, {0x11}, 0x11},   {UnitB, {0x09}, Ack},     {0, {0x27}, 0x27},     {UnitB, {0x10, 2}, Ack},
      {0, {0x29}, 0x29},       {UnitA, {0x08, 1, 0}, Ack}, {0, {0x2A}, 0x2A},
  };
  int late = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    receive_package reply{};
    const sercomm::RequestResult result =
        line.Request(s.address, s.payload.data(), int(s.payload.size()), s.expected, reply, s.address ? 150 : 2000);
    if (s.address != 0) {
      EXPECT_EQ(result, sercomm::rrSilent) << "step " << i << ": the unit's reply comes late";
      ++late;
    } else {
      EXPECT_EQ(result, sercomm::rrAnswered) << "step " << i;
      EXPECT_EQ(reply.type, s.expected) << "step " << i;
      EXPECT_EQ(reply.address, 0u) << "step " << i;
    }
  }
  const std::vector<std::string> lines = line.Log();
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  const auto count = [&](const std::string& what) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != l.npos; });
  };
  EXPECT_EQ(count("skipped "), late) << all;
  EXPECT_EQ(count("skipped 11 from 001234, the reply to 11 sent to 001234, late"), 2) << all;
  EXPECT_EQ(count("skipped 02 from 001234, the reply to 10 sent to 001234, late"), 1) << all;
  EXPECT_EQ(count("skipped 02 from 002000, the reply to 10 sent to 002000, late"), 1) << all;
  EXPECT_EQ(count("failed on"), 0) << all;
  EXPECT_EQ(count("dropped"), 0) << all;

  // Each late reply went out after the central-unit command it lands in and
  // ahead of that command's reply.
  const std::vector<sim::LoggedFrame> log = unit().Log();
  int seen = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].direction != sim::LoggedFrame::FromUnit || log[i].address == 0 || log[i].type == 0x29) continue;
    ++seen;
    ASSERT_GT(i, 0u);
    std::size_t before = i - 1;
    while (before > 0 && log[before].direction == sim::LoggedFrame::FromUnit) --before;
    EXPECT_EQ(log[before].address, 0u) << "frame " << i;
    EXPECT_TRUE(std::any_of(log.begin() + std::ptrdiff_t(i), log.end(), [](const sim::LoggedFrame& f) {
      return f.direction == sim::LoggedFrame::FromUnit && f.address == 0;
    })) << "frame " << i;
  }
  EXPECT_EQ(seen, late);
  unit().SetLateUnitReplies(0);
}

}  // namespace
