// The simulated VISCA chain, spoken to byte by byte over its pseudo-terminal.
#include "sim/viscachain.h"

#include <gtest/gtest.h>

#include "platform/os/serial.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<BYTE>;
using namespace std::chrono_literals;

class Chain : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(chain.Start()) << chain.Error();
    ASSERT_TRUE(port.OpenDevice(chain.SlavePath())) << port.LastError();
  }
  void Send(const Bytes& b) { ASSERT_EQ(port.Write(b.data(), int(b.size())), int(b.size())); }
  // The next `count` messages the chain sends, as on the line.
  Bytes Answer(std::size_t count) {
    // WaitForSent is given a total since the start, not a number of new messages, so the count
    // adds up over the calls. A message not fetched through here would make later totals too low.
    seen += count;
    EXPECT_TRUE(chain.WaitForSent(seen, 20s));
    Bytes out;
    BYTE buf[64];
    std::size_t ends = 0;
    // A message ends with 0xFF, so counting those bytes counts messages. The limit of 500 rounds
    // keeps a missing answer from hanging the test.
    for (int i = 0; i < 500 && ends < count; ++i) {
      port.Wait(true, false, 10);
      int n = port.Read(buf, sizeof buf);
      for (int k = 0; k < n; ++k) {
        out.push_back(buf[k]);
        if (buf[k] == 0xFF) ++ends;
      }
    }
    return out;
  }

  sim::SimulatedVISCAChain chain{2};
  TSerialPort port;
  std::size_t seen = 0;  // messages the chain sent so far
};

TEST_F(Chain, CamerasAnswerOnlyOnceTheyHaveAnAddress) {
  Send({0x81, 0x01, 0x06, 0x04, 0xFF});
  ASSERT_TRUE(chain.WaitForReceived(1, 20s));
  EXPECT_TRUE(chain.Sent().empty());
  Send({0x88, 0x30, 0x01, 0xFF});
  // The number comes back raised by one for each camera: 1 + 2 = 3.
  EXPECT_EQ(Answer(1), (Bytes{0x88, 0x30, 0x03, 0xFF}));
  Send({0x88, 0x01, 0x00, 0x01, 0xFF});
  EXPECT_EQ(Answer(1), (Bytes{0x88, 0x01, 0x00, 0x01, 0xFF}));
  // Nothing answers this, so the one message awaited next is the second camera's.
  Send({0x83, 0x01, 0x06, 0x04, 0xFF});  // no third camera
  Send({0x82, 0x09, 0x04, 0x47, 0xFF});
  EXPECT_EQ(Answer(1), (Bytes{0xA0, 0x50, 0, 0, 0, 0, 0xFF}));
}

TEST_F(Chain, TwoSocketsThenBufferFullUntilAMoveCompletes) {
  Send({0x88, 0x30, 0x01, 0xFF});
  Answer(1);
  chain.SetMoveTime(200ms);
  // The last eight bytes before 0xFF are two 16-bit values, four bits a byte: 0, 0, 0, 5 is 5, and
  // F, F, F, E is 0xFFFE, or -2.
  const Bytes relative{0x81, 0x01, 0x06, 0x03, 0x01, 0x01, 0, 0, 0, 5, 0xF, 0xF, 0xF, 0xE, 0xFF};
  Send(relative);
  Send(relative);
  Send(relative);
  EXPECT_EQ(Answer(3), (Bytes{0x90, 0x41, 0xFF, 0x90, 0x42, 0xFF, 0x90, 0x60, 0x03, 0xFF}));
  EXPECT_EQ(Answer(2), (Bytes{0x90, 0x51, 0xFF, 0x90, 0x52, 0xFF}));
  EXPECT_EQ(chain.Position(1), (sim::CameraPosition{5, -2, 0})) << "both relative moves counted from the start";
  // The injected error is used up by the first command; the second gets an error of its own, 0x02.
  chain.InjectError(1, 0x41);
  Send({0x81, 0x01, 0x04, 0x47, 1, 2, 3, 4, 0xFF});
  Send({0x81, 0x01, 0x7F, 0xFF});
  EXPECT_EQ(Answer(2), (Bytes{0x90, 0x60, 0x41, 0xFF, 0x90, 0x60, 0x02, 0xFF}));
}

TEST_F(Chain, ASilentChainOnlyListens) {
  chain.SetSilent(true);
  Send({0x88, 0x01, 0x00, 0x01, 0xFF});
  Send({0x88, 0x30, 0x01, 0xFF});
  // Without this wait, nothing sent could just mean that the bytes had not arrived yet.
  ASSERT_TRUE(chain.WaitForReceived(2, 20s));
  EXPECT_TRUE(chain.Sent().empty());
  EXPECT_FALSE(chain.Enumerated());
}

}  // namespace
