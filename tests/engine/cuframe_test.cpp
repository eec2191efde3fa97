// The frame parser alone: bytes in, frames and errors out.
#include "engine/cuframe.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct Outcome {
  std::vector<receive_package> frames;
  std::vector<BYTE> errors;  // link error codes, in order
};

Outcome FeedAll(cuframe::Parser& parser, const Bytes& bytes) {
  Outcome out;
  for (BYTE b : bytes) {
    for (const cuframe::Parser::Event& e : parser.Feed(b)) {
      if (e.result == cuframe::Parser::prFrame)
        out.frames.push_back(e.frame);
      else
        out.errors.push_back(cuframe::LinkErrorOf(e.result));
    }
  }
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool Same(const receive_package& a, const receive_package& b) {
  if (a.address != b.address || a.type != b.type || a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.data[i] != b.data[i]) return false;
  return true;
}

receive_package Expected(DWORD address, const Bytes& payload) {
  receive_package p{};
  p.address = address;
  p.type = payload[0];
  p.count = BYTE(payload.size() - 1);
  for (size_t i = 1; i < payload.size(); ++i) p.data[i - 1] = payload[i];
  return p;
}

const Bytes AckPayload = {cuframe::AckType};
const Bytes PollReplyPayload = {0x29, 0x00, 0x12, 0x34, 0x00, 0xC8};

TEST(FrameParser, AGlitchCostsNoMoreThanTheDamagedFrame) {
  const Bytes ack = cuframe::Encode(0, AckPayload.data(), AckPayload.size());
  const Bytes reply = cuframe::Encode(0x001001, PollReplyPayload.data(), PollReplyPayload.size());
  const Bytes halfReply(reply.begin(), reply.begin() + std::ptrdiff_t(reply.size() / 2));
  std::mt19937 random(7);
  auto noise = [&](int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(BYTE(random()));
    return b;
  };
  struct Row {
    const char* what;
    Bytes bytes;
    receive_package frame;
  } rows[] = {
      {"a stray 0x01 then an ACK", Join({{0x01}, ack}), Expected(0, AckPayload)},
      {"FF 01 07 then an ACK", Join({{0xFF, 0x01, 0x07}, ack}), Expected(0, AckPayload)},
      {"half a 0x29 reply then the whole one", Join({halfReply, reply}), Expected(0x001001, PollReplyPayload)},
      {"a burst of 00 01 FF then an ACK", Join({{0x00, 0x01, 0xFF, 0x01, 0x01, 0xFF, 0x00}, ack}),
       Expected(0, AckPayload)},
      {"one noise byte then a frame", Join({noise(1), reply}), Expected(0x001001, PollReplyPayload)},
      {"16 noise bytes then a frame", Join({noise(16), reply}), Expected(0x001001, PollReplyPayload)},
      {"256 noise bytes then a frame", Join({noise(256), reply}), Expected(0x001001, PollReplyPayload)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cuframe::Parser parser;
    // The line goes on: ACKs enough to complete whatever the noise left open.
    Outcome out = FeedAll(parser, Join({row.bytes, ack, ack, ack, ack, ack, ack}));
    bool found = false;
    for (const receive_package& f : out.frames) found |= Same(f, row.frame);
    EXPECT_TRUE(found);
    ASSERT_FALSE(out.frames.empty());
    EXPECT_TRUE(Same(out.frames.back(), Expected(0, AckPayload)));
  }
}

TEST(FrameParser, ErrorsAreStillReportedAndACleanLineIsReadAsBefore) {
  cuframe::Parser parser;
  // A stray start byte before an ACK: the length error, then the ACK.
  Outcome out = FeedAll(parser, Join({{0x01}, cuframe::Encode(0, {0x02})}));
  EXPECT_EQ(out.errors, (std::vector<BYTE>{leLength}));
  ASSERT_EQ(out.frames.size(), 1u);

  // Frames back to back whose data hold start bytes and valid lengths: each
  // is read whole and nothing inside one is taken for another.
  Bytes inner = {0x48, 0x01, 0x07, 0x00, 0x00, 0x00, 0x02, 0xF5};
  Bytes clean = Join({cuframe::Encode(0x010101, inner.data(), inner.size()), cuframe::Encode(0, {0x29}),
                      cuframe::Encode(0x7, {0x01, 0x01, 0x01})});
  out = FeedAll(parser, clean);
  EXPECT_TRUE(out.errors.empty());
  ASSERT_EQ(out.frames.size(), 3u);
  EXPECT_TRUE(Same(out.frames[0], Expected(0x010101, inner)));
  EXPECT_TRUE(Same(out.frames[1], Expected(0, {0x29})));
  EXPECT_TRUE(Same(out.frames[2], Expected(0x7, {0x01, 0x01, 0x01})));
}

// Whether noise starting a frame of valid length and checksum that runs into
// the real frame (at `frameAt`) can be found in the stream: only such a
// look-alike may take the real frame's bytes.
bool NoiseOverlapsAValidFrame(const Bytes& stream, size_t frameAt) {
  for (size_t p = 0; p < frameAt; ++p) {
    if (stream[p] != cuframe::StartByte || p + 1 >= stream.size()) continue;
    size_t len = stream[p + 1];
    if (len < size_t(cuframe::MinLength) || len > size_t(cuframe::MaxLength)) continue;
    if (p + len <= frameAt || p + len > stream.size()) continue;
    BYTE sum = 0;
    for (size_t i = p; i < p + len; ++i) sum = BYTE(sum + stream[i]);
    if (sum == 0xFF) return true;
  }
  return false;
}

TEST(FrameParser, RandomNoiseThenAFrameLosesOnlyFramesThatTheNoiseImitates) {
  std::mt19937 random(20261212);
  const Bytes ack = cuframe::Encode(0, {0x02});
  int lost = 0, imitated = 0;
  const int rounds = 100000;
  for (int round = 0; round < rounds; ++round) {
    // Noise of plain random bytes, or bursts of the bytes that hurt most.
    Bytes noise(random() % 64);
    bool bursty = round % 2 == 1;
    for (BYTE& b : noise) {
      if (bursty) {
        static const BYTE burst[] = {0x00, 0x01, 0xFF};
        b = burst[random() % 3];
      } else {
        b = BYTE(random());
      }
    }
    Bytes payload(1 + random() % cuframe::MaxPayload);
    for (BYTE& b : payload) b = BYTE(random());
    DWORD address = random() & 0xFFFFFF;
    Bytes frame = cuframe::Encode(address, payload.data(), payload.size());
    // The line goes on after the frame, at least a longest frame's worth.
    Bytes stream = Join({noise, frame, ack, ack, ack, ack, ack, ack});

    cuframe::Parser parser;
    Outcome out = FeedAll(parser, stream);
    bool found = false;
    for (const receive_package& f : out.frames) found |= Same(f, Expected(address, payload));
    if (found) continue;
    ++lost;
    bool explained = NoiseOverlapsAValidFrame(stream, noise.size());
    imitated += explained;
    EXPECT_TRUE(explained) << "round " << round << " lost a frame the noise did not imitate";
    if (!explained) break;
  }
  EXPECT_EQ(lost, imitated);
  // A look-alike needs a start byte, a valid length and a 1-in-256 checksum.
  EXPECT_LT(imitated, rounds / 100);
  std::printf("lost %d of %d frames, every one to noise that forms a valid frame over it\n", lost, rounds);
}

}  // namespace
