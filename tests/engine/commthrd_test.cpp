// The serial link over a pseudo-terminal with the simulated central unit at
// the far end: the real byte path in both directions.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/commthrd.h"
#include "engine/regstri.h"
#include "sim/simlink.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<BYTE>;
using namespace std::chrono_literals;

const Bytes Sentinel = {0x01, 0x07, 0x00, 0x00, 0x00, 0x02, 0xF5};  // an ACK from the CU

Bytes Frame(DWORD address, Bytes payload) { return cuframe::Encode(address, payload.data(), payload.size()); }

// Polls until done() holds; false after 20 s, a limit nothing waits out
// when the condition comes.
template <class F>
bool Until(F done) {
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class LinkTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(link.Ready()) << link.Error(); }

  // Sends bytes from the unit followed by the sentinel and returns every
  // frame the link stored before the sentinel; afterwards the ring is empty
  // and every byte has been through the parser.
  std::vector<receive_package> Deliver(const Bytes& bytes) {
    link.Unit().SendRaw(Join({bytes, Sentinel}));
    std::vector<receive_package> frames;
    receive_package p{};
    while (link.Link().ReceivePacket(p, 1000, cuframe::AnyType)) {
      if (p.type == 0x02 && p.address == 0 && p.count == 0) return frames;
      frames.push_back(p);
    }
    ADD_FAILURE() << "the sentinel never came";
    return frames;
  }

  // The unit stops reading and the line's buffers fill up, so a request
  // waits in the link's ring until HoldInput(false).
  void FillTheLine() {
    link.Unit().HoldInput(true);
    const Bytes junk(900, 0xFF);
    // Full once the loop, woken by bytes queued, finds the line taking none.
    ASSERT_TRUE(Until([&] {
      if (link.Link().OutputHeld()) return true;
      if (link.Link().TransmitQueued() < 100)
        link.Link().QueueBytes(junk.data(), int(junk.size()));
      else
        link.Link().QueueBytes(junk.data(), 1);
      return false;
    })) << "the line never filled";
    ASSERT_GT(link.Link().TransmitQueued(), 0);
  }

  sim::SimulatedLink link;
};

TEST_F(LinkTest, ReceivedFramesAreParsedAsTheTableSays) {
  Bytes full = {0x42};
  for (int i = 1; i < 32; ++i) full.push_back(BYTE(i));
  Bytes offByOne = Frame(0, {0x29});
  offByOne.back() = BYTE(offByOne.back() + 1);
  struct Row {
    const char* what;
    Bytes bytes;
    int frames;  // 0 or 1
    DWORD address;
    BYTE type, count;
    BYTE error;
  } rows[] = {
      {"the request poll frame", {0x01, 0x07, 0x00, 0x00, 0x00, 0x29, 0xCE}, 1, 0, 0x29, 0, leNone},
      {"LEN 7 carries the type only", Frame(5, {0x02}), 1, 5, 0x02, 0, leNone},
      {"LEN 38 carries 31 data bytes", Frame(0x00ABCDEF, full), 1, 0x00ABCDEF, 0x42, 31, leNone},
      {"LEN 6 is a length error", {0x01, 0x06, 0x00, 0x00, 0x00, 0xF8}, 0, 0, 0, 0, leLength},
      {"LEN 39 is a length error", {0x01, 0x27, 0x00, 0x00, 0x00, 0x29, 0x00}, 0, 0, 0, 0, leLength},
      {"a checksum off by one", offByOne, 0, 0, 0, 0, leChecksum},
      {"noise before the start byte", Join({{0xFF, 0x00, 0x55, 0x7E}, Frame(0, {0x29, 0, 0})}), 1, 0, 0x29, 2,
       leNone},
      {"address bytes 00 12 34", Frame(0x1234, {0x11, 0x03}), 1, 4660, 0x11, 1, leNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<receive_package> got = Deliver(row.bytes);
    ASSERT_EQ(int(got.size()), row.frames);
    EXPECT_EQ(link.Link().TakeErrorCode(), row.error);
    if (row.frames == 0) continue;
    EXPECT_EQ(got[0].address, row.address);
    EXPECT_EQ(got[0].type, row.type);
    EXPECT_EQ(got[0].count, row.count);
    for (int i = 0; i < got[0].count; ++i) EXPECT_EQ(got[0].data[i], row.bytes[row.bytes.size() - 1 - got[0].count + i]);
  }
}

TEST_F(LinkTest, FirstPendingErrorWinsUntilTaken) {
  Bytes badLength = {0x01, 0x06, 0x00, 0x00, 0x00, 0xF8};
  Bytes badSum = Frame(0, {0x29});
  badSum.back() ^= 0x01;
  Deliver(Join({badLength, badSum}));
  link.Link().SetErrorCode(leMessageType);
  EXPECT_EQ(link.Link().TakeErrorCode(), leLength);
  EXPECT_EQ(link.Link().TakeErrorCode(), leNone);
  Deliver(badSum);
  EXPECT_EQ(link.Link().TakeErrorCode(), leChecksum);
  link.Link().SetErrorCode(leMessageType);
  EXPECT_EQ(link.Link().TakeErrorCode(), leMessageType);
}

TEST_F(LinkTest, FullReceiveRingKeeps31FramesAndDropsTheNext) {
  Bytes frames;
  for (DWORD a = 1; a <= 32; ++a) {
    Bytes f = Frame(a, {0x29, 0, BYTE(a)});
    frames.insert(frames.end(), f.begin(), f.end());
  }
  link.Unit().SendRaw(frames);
  BYTE error = leNone;
  for (auto until = std::chrono::steady_clock::now() + 2s; error == leNone && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(2ms);
    error = link.Link().TakeErrorCode();
  }
  EXPECT_EQ(error, leBuffer);
  receive_package p{};
  for (DWORD a = 1; a <= 31; ++a) {
    ASSERT_TRUE(link.Link().ReceivePacket(p, 10000, 0x29));
    EXPECT_EQ(p.address, a);
    EXPECT_EQ(p.data[1], a);
  }
  EXPECT_FALSE(link.Link().ReceivePacket(p, 100, cuframe::AnyType));
}

TEST_F(LinkTest, SentFramesReachTheLineIntact) {
  ASSERT_TRUE(link.Link().SendPacket(0, Bytes{0x29}.data(), 1));
  ASSERT_TRUE(link.Unit().WaitForCommand(0x29, 1, 10s));
  EXPECT_EQ(link.Unit().Received(0x29)[0].bytes, (Bytes{0x01, 0x07, 0x00, 0x00, 0x00, 0x29, 0xCE}));

  // Enough frames to wrap the transmit ring more than once; the unit ignores
  // the command, so only the frames themselves cross the line.
  std::vector<Bytes> sent;
  for (int i = 0; i < 80; ++i) {
    Bytes payload(std::size_t(1 + i % 32), BYTE(i));
    payload[0] = 0x7F;
    while (!link.Link().SendPacket(DWORD(i), payload.data(), int(payload.size()))) std::this_thread::sleep_for(1ms);
    sent.push_back(Frame(DWORD(i), payload));
  }
  ASSERT_TRUE(link.Unit().WaitForCommand(0x7F, 80, 10s));
  std::vector<sim::LoggedFrame> got = link.Unit().Received(0x7F);
  ASSERT_EQ(got.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[i].bytes, sent[i]) << "frame " << i;
}

TEST_F(LinkTest, PayloadLengthOutsideOneTo32IsRefused) {
  BYTE payload[40] = {0x7F};
  EXPECT_FALSE(link.Link().SendPacket(0, payload, 0));
  EXPECT_FALSE(link.Link().SendPacket(0, payload, 33));
  EXPECT_FALSE(link.Link().SendPacket(0, payload, 250));
  EXPECT_TRUE(link.Link().SendPacket(0, payload, 32));
  ASSERT_TRUE(link.Unit().WaitForCommand(0x7F, 1, 10s));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(link.Unit().Received(0x7F).size(), 1u);
  EXPECT_EQ(link.Link().TransmitQueued(), 0);
}

TEST_F(LinkTest, WrongTypeIsConsumedAndFails) {
  link.Unit().SendFrame(0x1234, {0x29, 0, 100});
  receive_package p{};
  EXPECT_FALSE(link.Link().ReceivePacket(p, 1000, cuframe::AckType));
  EXPECT_EQ(p.type, 0x29);
  EXPECT_FALSE(link.Link().ReceivePacket(p, 100, cuframe::AnyType));
  // An acknowledgement counts from any address.
  link.Unit().SendFrame(0x4321, {0x02});
  EXPECT_TRUE(link.Link().ReceivePacket(p, 10000, cuframe::AckType));
}

TEST_F(LinkTest, ShortReplyFailsAndLeavesNoStaleBytes) {
  // A full reply first, so stale bytes would be there to read.
  link.Unit().SendFrame(7, {0x11, 3});
  receive_package p{};
  ASSERT_TRUE(link.Link().ReceivePacket(p, 10000, 0x11));
  link.Unit().SendFrame(7, {0x11});
  EXPECT_FALSE(link.Link().ReceivePacket(p, 1000, 0x11));
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.data[0], 0);
  // A poll reply from address 0 needs no data: nobody is asking.
  link.Unit().SendFrame(0, {0x29});
  EXPECT_TRUE(link.Link().ReceivePacket(p, 10000, 0x29));
  link.Unit().SendFrame(9, {0x29, 0});
  EXPECT_FALSE(link.Link().ReceivePacket(p, 1000, 0x29));
}

TEST_F(LinkTest, ReceiveTimesOutAfterItsWait) {
  receive_package p{};
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link.Link().ReceivePacket(p, 2000, cuframe::AnyType));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 2000ms);
  EXPECT_LE(waited, 2500ms);  // a loaded machine wakes the waiter late
}

TEST_F(LinkTest, ClearReceiveQueueDropsWaitingFramesAndTheRingGoesOn) {
  Deliver({});
  link.Unit().SendRaw(Join({Frame(1, {0x02}), Frame(2, {0x02}), Frame(3, {0x02})}));
  std::this_thread::sleep_for(100ms);
  link.Link().ClearReceiveQueue();
  receive_package p{};
  EXPECT_FALSE(link.Link().ReceivePacket(p, 50, cuframe::AnyType));
  link.Unit().SendFrame(4, {0x02});
  ASSERT_TRUE(link.Link().ReceivePacket(p, 10000, cuframe::AckType));
  EXPECT_EQ(p.address, 4u);
}

TEST_F(LinkTest, TransmitRingHoldsAtMost1023Bytes) {
  // A unit that stops reading lets the line's buffers fill; then the ring.
  link.Unit().HoldInput(true);
  BYTE chunk[64] = {};
  auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(link.Link().QueueBytes(chunk, sizeof chunk));
    std::this_thread::sleep_for(1ms);
    if (link.Link().TransmitQueued() > 0) {
      std::this_thread::sleep_for(30ms);
      if (link.Link().TransmitQueued() > 0) break;
    }
  }
  int queued = link.Link().TransmitQueued();
  ASSERT_GT(queued, 0);
  ASSERT_LE(queued, 990);
  BYTE fill[1024] = {};
  ASSERT_TRUE(link.Link().QueueBytes(fill, 990 - queued));
  EXPECT_EQ(link.Link().TransmitQueued(), 990);
  EXPECT_FALSE(link.Link().QueueBytes(fill, 34));
  EXPECT_TRUE(link.Link().QueueBytes(fill, 33));
  EXPECT_EQ(link.Link().TransmitQueued(), 1023);
  EXPECT_FALSE(link.Link().QueueBytes(fill, 1));
  link.Unit().HoldInput(false);
  until = std::chrono::steady_clock::now() + 5s;
  while (link.Link().TransmitQueued() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(link.Link().TransmitQueued(), 0);
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

TEST_F(LinkTest, DroppedLineLeavesTheLinkIdle) {
  link.Unit().DropLine();
  for (int i = 0; i < 200 && !link.Link().LineDropped(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(link.Link().LineDropped());
  double before = ProcessCpuMs();
  std::this_thread::sleep_for(500ms);
  EXPECT_LT(ProcessCpuMs() - before, 100.0) << "the link spins on the hung-up line";
  BYTE poll = 0x29;
  EXPECT_FALSE(link.Link().SendPacket(0, &poll, 1));
}

TEST(LinkLifecycle, CentralUnitPortOpensTheDeviceTheSettingsName) {
  testsupport::ScopedUserFolders folders;
  ASSERT_TRUE(OpenSettingsRegistry());
  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  SettingsRegistry->WriteString("ComPort2Device", unit.SlavePath());
  SettingsRegistry->WriteString("ComPort3Device", "/nonexistent/tty");
  EXPECT_FALSE(OpenCentralUnitPort(3));
  EXPECT_FALSE(CentralUnitPort.IsOpen());
  ASSERT_TRUE(OpenCentralUnitPort(2)) << CentralUnitPort.LastError();
  EXPECT_EQ(CentralUnitPort.DeviceName(), unit.SlavePath());
  {
    sercomm link;  // on CentralUnitPort
    link.Resume();
    link.SetActive(true);
    BYTE poll = 0x29;
    receive_package p{};
    ASSERT_TRUE(link.SendPacket(0, &poll, 1));
    EXPECT_TRUE(link.ReceivePacket(p, 2000, 0x29));
    link.SetActive(false);
  }
  CloseCentralUnitPort();
  CloseSettingsRegistry();
}

TEST(LinkLifecycle, SuspendedLinkRefusesAtOnce) {
  TSerialPort port;
  sercomm link(port);
  receive_package p{};
  BYTE poll = 0x29;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link.SendPacket(0, &poll, 1));
  EXPECT_FALSE(link.ReceivePacket(p, 2000, cuframe::AnyType));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "no wait at all, but for a loaded machine's";
  link.SetActive(true);  // nothing happens while suspended
  EXPECT_FALSE(link.Active());
}

TEST(LinkLifecycle, StopSuspendReopenAndStartAgain) {
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  ASSERT_TRUE(link.Request(0, {0x29}, 0x29));
  // The port change: stop, suspend, close, reopen, resume, start.
  link.Link().SetActive(false);
  EXPECT_FALSE(link.Link().Active());
  link.Link().Suspend();
  receive_package p{};
  EXPECT_FALSE(link.Link().ReceivePacket(p, 2000, cuframe::AnyType));
  link.Port().Close();
  ASSERT_TRUE(link.Port().OpenDevice(link.Unit().SlavePath())) << link.Port().LastError();
  link.Link().Resume();
  link.Link().SetActive(true);
  EXPECT_TRUE(link.Request(0, {0x29}, 0x29));
}

// The line drops while a request is being queued, between its bytes going
// into the ring and their being counted: once the device is back and the
// link started on it (OK in the settings), every request takes its reply.
// The hook holds the queueing until the link has dropped the line.
TEST(LinkLifecycle, ALineDroppedAsARequestIsQueuedLeavesTheNextLineWhole) {
  sim::SimulatedCentralUnit again;
  sim::SimulatedLink link;
  ASSERT_TRUE(link.Ready()) << link.Error();
  sercomm& l = link.Link();
  bool held = false;
  l.SetQueueHook([&] {
    if (held) return;
    held = true;
    link.Unit().DropLine();
    while (!l.LineDropped()) std::this_thread::yield();
  });
  const Bytes poll = {0x29};
  receive_package reply{};
  EXPECT_EQ(l.Request(0, poll.data(), 1, 0x29, reply, 10000), sercomm::rrLineLost);
  ASSERT_TRUE(held);
  l.SetQueueHook(nullptr);

  ASSERT_TRUE(again.Start()) << again.Error();
  l.SetActive(false);
  l.Suspend();
  link.Port().Close();
  ASSERT_TRUE(link.Port().OpenDevice(again.SlavePath())) << link.Port().LastError();
  l.Resume();
  l.SetActive(true);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(l.Request(0, poll.data(), 1, 0x29, reply, 10000), sercomm::rrAnswered);
  }
  EXPECT_EQ(again.Received(0x29).size(), 3u) << "nothing queued for the old line went out on the new";
}

// A wait under way when the unit hangs up ends at once, by the drop and not
// by its time (made so long that a time-out cannot pass for the drop): a
// query, a command awaiting its acknowledgement, and a plain wait for the
// next frame, which has no limit at all.
TEST(LinkRequest, AWaitEndsAtOnceWhenTheLineDrops) {
  constexpr DWORD kLongMs = 60000;
  struct Row {
    const char* what;
    Bytes payload;
    BYTE expected;
    bool plain;  // SendPacket and ReceivePacket, not Request
  } rows[] = {
      {"the versions read", {0x05}, 0x05, false},
      {"a command's acknowledgement", {0x10, 0x00}, cuframe::AckType, false},
      {"the next frame", {0x2A}, cuframe::AnyType, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().InjectFault(r.payload[0], sim::Fault::LineDrop);
    receive_package reply{};
    if (r.plain) {
      ASSERT_TRUE(link.Link().SendPacket(0, r.payload.data(), int(r.payload.size())));
      EXPECT_FALSE(link.Link().ReceivePacket(reply, 0, r.expected));
    } else {
      EXPECT_EQ(link.Link().Request(0, r.payload.data(), int(r.payload.size()), r.expected, reply, kLongMs),
                sercomm::rrLineLost);
      std::string log;
      for (const std::string& line : link.Link().Log()) log += line + "\n";
      EXPECT_NE(log.find("ended by the lost line"), std::string::npos) << log;
    }
    EXPECT_TRUE(link.Link().LineDropped());
    EXPECT_TRUE(link.Unit().WaitForCommand(r.payload[0], 1, 0ms)) << "the unit had the request";
  }
}

// What the line brings into a request's wait. An acknowledgement counts from
// any address. A frame an earlier request still owes (its wait ran out: the
// unit dropped its reply) is skipped and named in the link's log where it
// can only be that one; where it can be the request's own as well it is
// taken. Any other frame that is not the request's own reply fails it at
// once, with the wrong-reply result, instead of letting it wait out its
// 2 s. Each row runs on a line of its own, so no reply owed in one row is
// owed in the next. (A unit's key read again while its earlier key is owed
// has a test of its own below.)
TEST(LinkRequest, OnlyAReplyAnEarlierRequestStillOwesIsSkipped) {
  struct Ask {
    DWORD address;
    Bytes payload;
    BYTE expected;
  };
  const Ask vote5{5, {0x11}, 0x11}, enable5{5, {0x10, 1}, cuframe::AckType}, poll{0, {0x29}, 0x29},
      status{0, {0x27}, 0x27}, voteTime{0, {0x30}, cuframe::AckType};
  const Bytes statusReply = {0x27, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<Ask> earlier;  // requests the unit leaves unanswered first
    int allowanceMs;           // how long past its deadline a reply stays owed
    Ask ask;
    std::vector<std::pair<DWORD, Bytes>> frames;  // from the unit, in order
    sercomm::RequestResult result;
    DWORD repliedBy;
    int skipped;
    int data0 = -1;  // the reply's first data byte, when it tells whose it is
  } cases[] = {
      {"a unit's late vote, then the CU's ack", {vote5}, 2000, voteTime, {{5, {0x11, 3}}, {0, {0x02}}},
       sercomm::rrAnswered, 0, 1},
      {"a unit's late ack, then the CU's ack", {enable5}, 2000, {0, {0x31}, cuframe::AckType},
       {{5, {0x02}}, {0, {0x02}}}, sercomm::rrAnswered, 0, 1},
      {"another unit's late ack, then the unit's own", {enable5}, 2000, {7, {0x10, 1}, cuframe::AckType},
       {{5, {0x02}}, {7, {0x02}}}, sercomm::rrAnswered, 7, 1},
      {"another unit's late vote, then the unit's own", {vote5}, 2000, {7, {0x11}, 0x11},
       {{5, {0x11, 1}}, {7, {0x11, 3}}}, sercomm::rrAnswered, 7, 1},
      {"a late poll reply, then the status", {poll}, 2000, status, {{9, {0x29, 0, 200}}, {0, statusReply}},
       sercomm::rrAnswered, 0, 1},
      {"the CU's late ack, then the poll's reply", {voteTime}, 2000, poll, {{0, {0x02}}, {9, {0x29, 0, 200}}},
       sercomm::rrAnswered, 9, 1},
      {"a poll reply lost before costs the next poll nothing", {poll}, 2000, poll, {{9, {0x29, 0, 200}}},
       sercomm::rrAnswered, 9, 0},
      {"the unit refuses", {}, 2000, {0, {0x17, 1, 2}, cuframe::AckType}, {{0, {0x17}}}, sercomm::rrRefused, 0, 0},
      {"the CU's ack where the poll's reply belongs", {}, 2000, poll, {{0, {0x02}}}, sercomm::rrWrong, 0, 0},
      {"the CU's ack where the status belongs", {}, 2000, status, {{0, {0x02}}}, sercomm::rrWrong, 0, 0},
      {"a unit's vote nothing owes, in the CU's wait", {}, 2000, voteTime, {{5, {0x11, 3}}, {0, {0x02}}},
       sercomm::rrWrong, 0, 0},
      {"another unit's ack nothing owes counts", {}, 2000, {7, {0x10, 1}, cuframe::AckType}, {{5, {0x02}}},
       sercomm::rrAnswered, 5, 0},
      {"the CU acknowledges a unit's command from its own address", {}, 2000, {7, {0x10, 1}, cuframe::AckType},
       {{0, {0x02}}}, sercomm::rrAnswered, 0, 0},
      {"the CU refuses a unit's command from its own address", {}, 2000, {7, {0x10, 1}, cuframe::AckType},
       {{0, {0x10}}}, sercomm::rrRefused, 0, 0},
      {"the CU's late ack answers a unit's command", {voteTime}, 2000, {7, {0x10, 1}, cuframe::AckType},
       {{0, {0x02}}}, sercomm::rrAnswered, 0, 0},
      {"a unit's late ack from the CU's address answers the CU's command", {enable5}, 2000, voteTime,
       {{0, {0x02}}}, sercomm::rrAnswered, 0, 0},
      {"the CU's late status is taken for the next one's own", {status}, 2000, status,
       {{0, {0x27, 1, 0, 0, 0, 0, 0, 0}}, {0, statusReply}}, sercomm::rrAnswered, 0, 0, 1},
      {"a vote where the unit owes an ack", {enable5}, 2000, voteTime, {{5, {0x11, 3}}, {0, {0x02}}},
       sercomm::rrWrong, 0, 0},
      {"a late vote after its allowance", {vote5}, 0, voteTime, {{5, {0x11, 3}}, {0, {0x02}}},
       sercomm::rrWrong, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    // The unit's own replies stay dropped: the frames below are all it sends.
    for (BYTE command : {0x10, 0x11, 0x17, 0x27, 0x29, 0x30, 0x31})
      link.Unit().InjectFault(command, sim::Fault::DropReply, -1);
    link.Link().SetLateReplyAllowance(std::chrono::milliseconds(c.allowanceMs));
    for (const Ask& e : c.earlier) {
      receive_package ignored{};
      ASSERT_EQ(link.Link().Request(e.address, e.payload.data(), int(e.payload.size()), e.expected, ignored, 100),
                sercomm::rrSilent);
    }
    link.Unit().ClearLog();
    link.Link().ClearLog();
    std::thread unit([&] {
      link.Unit().WaitForCommand(c.ask.payload[0], 1, 10s);
      for (const auto& [address, payload] : c.frames) link.Unit().SendFrame(address, payload);
    });
    receive_package reply{};
    const sercomm::RequestResult result = link.Link().Request(
        c.ask.address, c.ask.payload.data(), int(c.ask.payload.size()), c.ask.expected, reply, 2000);
    unit.join();
    // A wrong reply ends the wait as it comes: one that sat out the reply's
    // time would end silent.
    EXPECT_EQ(result, c.result);
    if (result != sercomm::rrWrong && result != sercomm::rrSilent) {
      EXPECT_EQ(reply.address, c.repliedBy);
      if (c.data0 >= 0) {
        EXPECT_EQ(reply.data[0], c.data0) << "taken from the late reply";
      }
    }
    const std::vector<std::string> lines = link.Link().Log();
    std::string all;
    int skipped = 0;
    for (const std::string& line : lines) {
      all += line + "\n";
      if (line.rfind("skipped ", 0) == 0) ++skipped;
    }
    EXPECT_EQ(skipped, c.skipped) << all;
  }
}

// A unit's first key read gets no reply in its wait, and the unit is read
// again (the operator's re-read) after the delegate changed his key from Yes
// to No. The central unit answers the first read late, inside its 2 s of
// lateness, in either order: (a) the re-read's reply (No) at once and the
// first read's (Yes) just after it, or (b) the first read's Yes ahead of the
// re-read's own reply, which comes only after the re-read's wait ended. The
// link cannot tell two keys of one unit apart, so the re-read goes out only
// once the first read's key is owed no more: it comes (and is dropped) or its
// time is over. No read ever takes the Yes; the cost is a wait for that unit,
// and a read whose own key comes too late is a failed one, read again. The
// same with the test's short wait and with the engine's 2000 ms.
TEST(LinkRequest, AKeyIsNeverTakenFromAFrameTheUnitsEarlierReadMayStillOwe) {
  constexpr DWORD U = 0x2001;
  constexpr BYTE Yes = 3, No = 1;
  using std::chrono::milliseconds;
  const struct {
    const char* what;
    DWORD waitMs;        // every read's reply time
    bool after;          // order (a): the held Yes just after the re-read's own reply
    milliseconds delay;  // the re-read's own reply comes this much late
    bool lost;           // the first read's reply never comes
    sercomm::RequestResult reread;
  } cases[] = {
      {"(a) the re-read's own reply first, 300 ms", 300, true, 0ms, false, sercomm::rrAnswered},
      {"(b) the late key first, the own reply after the wait, 300 ms", 300, false, 500ms, false,
       sercomm::rrSilent},
      {"the first read's key lost, 300 ms", 300, false, 0ms, true, sercomm::rrAnswered},
      {"(a) the re-read's own reply first, 2000 ms", 2000, true, 0ms, false, sercomm::rrAnswered},
      {"(b) the late key first, the own reply after the wait, 2000 ms", 2000, false, 2200ms, false,
       sercomm::rrSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().AddUnits(1, U);
    receive_package reply{};
    const Bytes enable = {0x10, 1}, read = {0x11};
    ASSERT_EQ(link.Link().Request(U, enable.data(), 2, cuframe::AckType, reply, 10000), sercomm::rrAnswered);
    link.Unit().PressVote(U, Yes);
    if (c.lost) {
      link.Unit().InjectFault(0x11, sim::Fault::DropReply);
    } else {
      // Held until the re-read comes, or at the latest a second before the
      // first read's key is owed no more (2 s past its wait): the re-read,
      // sent at once, finds it held; sent once nothing is owed, not.
      sim::SimulatedCentralUnit::AimedLateReply late;
      late.command = late.before = 0x11;
      late.unit = U;
      late.after = c.after;
      late.within = milliseconds(c.waitMs) + 1000ms;
      late.beforeReplyDelay = c.delay;
      link.Unit().HoldReply(late);
    }
    ASSERT_EQ(link.Link().Request(U, read.data(), 1, 0x11, reply, c.waitMs), sercomm::rrSilent);
    link.Unit().PressVote(U, No);
    reply = {};
    const sercomm::RequestResult reread = link.Link().Request(U, read.data(), 1, 0x11, reply, c.waitMs);
    if (reread == sercomm::rrAnswered) {
      EXPECT_EQ(reply.data[0], No) << "the key as the delegate held it before he changed it";
    }
    EXPECT_EQ(reread, c.reread);
    // The read after it takes its own key, whatever came late meanwhile.
    reply = {};
    EXPECT_EQ(link.Link().Request(U, read.data(), 1, 0x11, reply, 10000), sercomm::rrAnswered);
    EXPECT_EQ(reply.data[0], No);
    std::string log;
    for (const std::string& line : link.Link().Log()) log += line + "\n";
    SCOPED_TRACE(log);
    const std::vector<sim::LoggedFrame> reads = link.Unit().Received(0x11);
    ASSERT_EQ(reads.size(), 3u);
    if (!c.lost) {
      // The re-read went out only after the first read's key had come.
      const std::vector<sim::LoggedFrame> frames = link.Unit().Log();
      const auto yes = std::find_if(frames.begin(), frames.end(), [&](const sim::LoggedFrame& f) {
        return f.direction == sim::LoggedFrame::FromUnit && f.type == 0x11 && !f.data.empty() && f.data[0] == Yes;
      });
      ASSERT_NE(yes, frames.end());
      EXPECT_LT(yes->time, reads[1].time);
    }
  }
}

// A late reply aimed at a later request: the unit holds the reply back and
// sends it just ahead of its reply to another command, with requests it
// answers in between. The late reply is still owed when it comes, whatever
// the unit answered meanwhile: where it can only be the owed one it is
// skipped, and where a later status takes it for its own, the one reply
// still to come is skipped when it comes. A request failed by a stray frame
// still owes its own reply.
TEST(LinkRequest, ALateReplyStaysOwedUntilItComesWhateverTheUnitAnswersMeanwhile) {
  constexpr DWORD A = 0x2001, B = 0x2002;
  const BYTE ack = cuframe::AckType;
  struct Step {
    DWORD address;
    Bytes payload;
    BYTE expected;
    sercomm::RequestResult result;
    int level = -1;    // the data channel's level before a status
    int replied = -1;  // and the level its reply carries
  };
  const Step poll{0, {0x29}, 0x29, sercomm::rrAnswered}, buffer{0, {0x2A}, 0x2A, sercomm::rrAnswered};
  const struct {
    const char* what;
    BYTE held, before;  // the reply to `held` comes just ahead of the reply to `before`
    std::vector<Step> steps;
    bool wrongFirst = false;  // a unit's vote nothing owes comes in the first request's wait
    int skipped = -1;         // frames the waits skipped, when it is known
  } cases[] = {
      {"the vote time's ack, late in the restarted enabling's 10", 0x30, 0x10,
       {{0, {0x30}, ack, sercomm::rrSilent}, buffer, {A, {0x10, 1}, ack, sercomm::rrAnswered}, buffer,
        {B, {0x10, 1}, ack, sercomm::rrAnswered}, buffer}},
      // Taken for the next status's own, which the poll after skips.
      {"the status, late in the next status", 0x27, 0x27,
       {{0, {0x27}, 0x27, sercomm::rrSilent, 1}, poll, {0, {0x27}, 0x27, sercomm::rrAnswered, 2, 1}, poll, poll},
       false, 1},
      {"the status, late in a poll, is owed no more", 0x27, 0x29,
       {{0, {0x27}, 0x27, sercomm::rrSilent, 1}, poll, {0, {0x27}, 0x27, sercomm::rrAnswered, 2, 2}, poll},
       false, 1},
      {"the status failed by a wrong frame, its reply late in a poll", 0x27, 0x29,
       {{0, {0x27}, 0x27, sercomm::rrWrong}, poll, poll},
       true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().AddUnits(2, A);
    link.Unit().HoldReply(c.held, c.before);
    std::thread wrong;
    if (c.wrongFirst) {
      wrong = std::thread([&] {
        if (link.Unit().WaitForCommand(c.held, 1, 10s)) link.Unit().SendFrame(B, {0x11, 3});
      });
    }
    int step = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(::testing::Message() << "step " << step++ << ", " << std::hex << int(s.payload[0]));
      if (s.level >= 0) link.Unit().SetDataChannelLevel(BYTE(s.level));
      receive_package reply{};
      const DWORD wait = s.result == sercomm::rrSilent ? 300 : 2000;
      EXPECT_EQ(link.Link().Request(s.address, s.payload.data(), int(s.payload.size()), s.expected, reply, wait),
                s.result);
      if (s.replied >= 0) {
        EXPECT_EQ(reply.data[6], s.replied);
      }
    }
    if (wrong.joinable()) wrong.join();
    std::string all;
    int skipped = 0;  // owed replies passed over, in a wait or between two
    for (const std::string& line : link.Link().Log()) {
      all += line + "\n";
      if (line.rfind("skipped ", 0) == 0 ||
          (line.rfind("dropped ", 0) == 0 && line.find(", the reply to ") != std::string::npos))
        ++skipped;
    }
    SCOPED_TRACE(all);
    if (c.skipped >= 0) {
      EXPECT_EQ(skipped, c.skipped);
    }
    EXPECT_EQ(link.Link().ReceiveQueued(), 0);
  }
}

// A lost, corrupt or wrongly typed reply costs its own exchange and nothing
// after it: the next request of its kind takes its own reply as it comes,
// and the request polls between go on answered. "As it comes": the wait is
// cut once its reply is in the link's ring, so a wait that skipped the reply
// to sit out an owed one ends cut instead of answered.
TEST(LinkRequest, ALostOrWrongReplyCostsOnlyItsOwnExchange) {
  constexpr DWORD A = 0x2001;
  const struct {
    const char* what;
    DWORD address;
    BYTE command;
    sim::Fault fault;
    sercomm::RequestResult first;
  } cases[] = {
      {"a lost status", 0, 0x27, sim::Fault::DropReply, sercomm::rrSilent},
      {"a corrupt status", 0, 0x27, sim::Fault::BadChecksum, sercomm::rrSilent},
      {"a status answered with the wrong type", 0, 0x27, sim::Fault::WrongType, sercomm::rrWrong},
      {"a lost buffer count", 0, 0x2A, sim::Fault::DropReply, sercomm::rrSilent},
      {"a buffer count answered with the wrong type", 0, 0x2A, sim::Fault::WrongType, sercomm::rrWrong},
      // The unit answered; its key can come no more, so none is owed.
      {"a key read answered with the wrong type", A, 0x11, sim::Fault::WrongType, sercomm::rrWrong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().AddUnits(2, A);
    // A reply owed where none can come any more would hold up what waits on
    // it (a unit's next key read): a long allowance makes that show.
    link.Link().SetLateReplyAllowance(std::chrono::seconds(60));
    auto ask = [&](DWORD address, BYTE command, receive_package& reply, DWORD timeoutMs,
                   const std::atomic<bool>* cut = nullptr) {
      return link.Link().Request(address, &command, 1, command, reply, timeoutMs, cut);
    };
    // Answered without sitting out anything after the reply came.
    auto answeredAsItComes = [&](DWORD address, BYTE command) {
      std::atomic<bool> cut{false};
      const std::uint64_t stored = link.Link().FramesStored();
      receive_package reply{};
      sercomm::RequestResult result = sercomm::rrNotSent;
      std::thread asker([&] { result = ask(address, command, reply, 10000, &cut); });
      Until([&] { return link.Link().FramesStored() > stored; });
      link.Link().RaiseCut(cut);
      asker.join();
      return result == sercomm::rrAnswered && reply.type == command && reply.address == address;
    };
    link.Unit().InjectFault(c.command, c.fault);
    receive_package reply{};
    ASSERT_EQ(ask(c.address, c.command, reply, 300), c.first);
    for (int poll = 0; poll < 2; ++poll) {
      EXPECT_EQ(ask(0, 0x29, reply, 2000), sercomm::rrAnswered) << "poll " << poll;
    }
    EXPECT_TRUE(answeredAsItComes(c.address, c.command)) << "the next one of its kind";
    EXPECT_TRUE(answeredAsItComes(0, 0x29)) << "the poll after it";
    std::string log;
    for (const std::string& line : link.Link().Log()) log += line + "\n";
    SCOPED_TRACE(log);
    EXPECT_EQ(link.Link().ReceiveQueued(), 0);
  }
}

// A frame nothing owes (a reply later than its allowance) lands in a
// request's wait ahead of the request's own reply, which the unit sends only
// just ahead of the next poll's. The stray fails the request it lands in,
// and that is all it costs: the request's own reply is still owed when it
// comes, so the poll after skips it and takes its own, and the next request
// of the first one's kind is answered. Only a delegate unit that answered a
// query to it itself with another type owes nothing (the last test above).
TEST(LinkRequest, AStrayFrameCostsAtMostItsOwnExchange) {
  constexpr DWORD A = 0x2001;
  const struct {
    const char* what;
    DWORD address;
    Bytes payload;
    BYTE expected;
    DWORD strayFrom;
    Bytes stray;
  } cases[] = {
      {"a poll's late reply in a status's wait", 0, {0x27}, 0x27, 0, {0x29, 0, 0}},
      {"the CU's late ack in a status's wait", 0, {0x27}, 0x27, 0, {0x02}},
      {"a late status in a buffer count's wait", 0, {0x2A}, 0x2A, 0, {0x27, 0, 0, 0, 0, 0, 0, 0}},
      {"a poll's late reply in the vote time's wait", 0, {0x30}, cuframe::AckType, 0, {0x29, 0, 0}},
      {"the unit's late key in its enabling's wait", A, {0x10, 1}, cuframe::AckType, A, {0x11, 3}},
      {"a poll's late reply in a unit's key read", A, {0x11}, 0x11, 0, {0x29, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SimulatedLink link;
    ASSERT_TRUE(link.Ready()) << link.Error();
    link.Unit().AddUnits(1, A);
    link.Unit().HoldReply(c.payload[0], 0x29);
    std::thread stray([&] {
      if (link.Unit().WaitForCommand(c.payload[0], 1, 20s)) link.Unit().SendFrame(c.strayFrom, c.stray);
    });
    receive_package reply{};
    const sercomm::RequestResult first =
        link.Link().Request(c.address, c.payload.data(), int(c.payload.size()), c.expected, reply, 10000);
    stray.join();
    EXPECT_EQ(first, sercomm::rrWrong);
    const Bytes poll = {0x29};
    EXPECT_EQ(link.Link().Request(0, poll.data(), 1, 0x29, reply, 10000), sercomm::rrAnswered)
        << "the first one's own reply taken for the poll's";
    EXPECT_EQ(reply.address, 0u);
    EXPECT_EQ(link.Link().Request(c.address, c.payload.data(), int(c.payload.size()), c.expected, reply, 10000),
              sercomm::rrAnswered)
        << "the next one of its kind";
    std::string log;
    for (const std::string& line : link.Link().Log()) log += line + "\n";
    SCOPED_TRACE(log);
    EXPECT_EQ(link.Link().ReceiveQueued(), 0);
  }
}

// The reply's time begins when the request's last byte has left for the
// line, not when the request was queued: a line that takes the bytes late
// (the unit reads nothing for 1.5 s) costs the unit none of its time.
TEST_F(LinkTest, TheReplyTimeCountsFromTheRequestsLastByteWritten) {
  ASSERT_NO_FATAL_FAILURE(FillTheLine());
  // The unit answers 700 ms after it has read the request: 2.2 s after the
  // queueing, well within the 1.5 s wait counted from the write, so a slow
  // read on a loaded machine does not take the reply out of its time.
  link.Unit().SetTurnaround(700ms);
  std::thread release([&] {
    std::this_thread::sleep_for(1500ms);
    link.Unit().HoldInput(false);
  });
  const Bytes poll = {0x29};
  receive_package reply{};
  const auto start = std::chrono::steady_clock::now();
  const sercomm::RequestResult result = link.Link().Request(0, poll.data(), 1, 0x29, reply, 1500);
  const auto took = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_EQ(result, sercomm::rrAnswered);
  EXPECT_GE(took, 2100ms);
  EXPECT_LT(took, 4000ms);
}

// Holds a thread inside a signal handler until released, so it looks at
// nothing meanwhile: a waiting request that looks only late, as one on a
// loaded machine may.
std::atomic<int> heldThreads{0};
std::atomic<bool> releaseHeld{false};
void HoldInHandler(int) {
  heldThreads.fetch_add(1);
  while (!releaseHeld.load()) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  heldThreads.fetch_sub(1);
}

// The state letter of one of this process's threads (S: asleep).
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  return close != std::string::npos && close + 2 < all.size() ? all[close + 2] : '?';
}

// An acknowledgement that comes while a command still waits in the link's
// ring answers an earlier one: the command is not told acknowledged by it,
// also when the stray one is still owed to an earlier wait, and however late
// the waiting request looks at the frame. Here the request looks only after
// its command has reached the unit (it is held in a signal handler from
// before the stray frame came until then), and the unit never acknowledges
// the command itself: taken, the stray would answer it.
TEST_F(LinkTest, AnAcknowledgementBeforeTheCommandLeftIsNotItsOwn) {
  const int signal = SIGRTMIN + 4;
  struct sigaction hold{}, before{};
  hold.sa_handler = HoldInHandler;
  sigemptyset(&hold.sa_mask);
  ASSERT_EQ(sigaction(signal, &hold, &before), 0);
  link.Unit().InjectFault(0x26, sim::Fault::DropReply, -1);
  for (const bool owed : {false, true}) {
    SCOPED_TRACE(owed ? "owed to an earlier wait" : "owed to none");
    link.Link().ClearLog();
    link.Unit().ClearLog();
    if (owed) {
      const Bytes earlier = {0x09};
      receive_package none{};
      link.Unit().InjectFault(0x09, sim::Fault::DropReply);
      ASSERT_EQ(link.Link().Request(0, earlier.data(), 1, cuframe::AckType, none, 100), sercomm::rrSilent);
    }
    ASSERT_NO_FATAL_FAILURE(FillTheLine());
    const int held = link.Link().TransmitQueued();
    std::atomic<pid_t> tid{0};
    pthread_t asker{};
    sercomm::RequestResult result = sercomm::rrNotSent;
    receive_package reply{};
    releaseHeld = false;
    std::thread waiting([&] {
      asker = pthread_self();
      tid = pid_t(syscall(SYS_gettid));
      const Bytes command = {0x26};
      result = link.Link().Request(0, command.data(), 1, cuframe::AckType, reply, 1000);
    });
    // Let go and joined also when a check below ends the test.
    struct Joined {
      std::thread& t;
      ~Joined() {
        releaseHeld = true;
        if (t.joinable()) t.join();
      }
    } joined{waiting};
    // Once the command waits behind the held bytes and its request sleeps
    // in its wait, the request is held; then the stray comes and is stored,
    // and the command reaches the unit.
    ASSERT_TRUE(Until([&] {
      if (tid == 0 || link.Link().TransmitQueued() <= held || ThreadState(tid) != 'S') return false;
      std::this_thread::sleep_for(5ms);
      return ThreadState(tid) == 'S';
    }));
    pthread_kill(asker, signal);
    ASSERT_TRUE(Until([&] { return heldThreads.load() == 1; }));
    const std::uint64_t stored = link.Link().FramesStored();
    link.Unit().SendFrame(0, {0x02});
    EXPECT_TRUE(Until([&] { return link.Link().FramesStored() > stored; }));
    link.Unit().HoldInput(false);
    EXPECT_TRUE(link.Unit().WaitForCommand(0x26, 1, 20s));
    releaseHeld = true;
    waiting.join();
    EXPECT_EQ(result, sercomm::rrSilent) << "the stray acknowledgement taken for the command's";
    std::string log;
    bool dropped = false;
    for (const std::string& line : link.Link().Log()) {
      log += line + "\n";
      // Owed to the earlier 09 (or to the first round's 26, still owed).
      if (line.rfind("dropped 02 from 000000, ", 0) == 0 && line.find("before the command left") != std::string::npos &&
          (line.find(", the reply to ") != std::string::npos) == owed)
        dropped = true;
    }
    EXPECT_TRUE(dropped) << log;
  }
  sigaction(signal, &before, nullptr);
}

// A request sleeps until its reply comes: the link does not wake it when it
// writes the request's bytes. Every needless wake-up of the engine's polls
// shows in the idle program's figures.
TEST_F(LinkTest, ARequestIsWokenByItsReplyNotByItsWrite) {
  auto wakeUps = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
  };
  const Bytes poll = {0x29};
  receive_package reply{};
  ASSERT_EQ(link.Link().Request(0, poll.data(), 1, 0x29, reply, 10000), sercomm::rrAnswered);
  constexpr long kRequests = 40;
  const long before = wakeUps();
  for (long i = 0; i < kRequests; ++i)
    ASSERT_EQ(link.Link().Request(0, poll.data(), 1, 0x29, reply, 10000), sercomm::rrAnswered);
  // One sleep for each reply; woken at the write as well, twice as many.
  EXPECT_LT(wakeUps() - before, kRequests * 3 / 2);
}

}  // namespace
