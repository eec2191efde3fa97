#pragma once
// The central unit's frame, both directions:
//   01, LEN, ADDR (3 bytes, high first), payload (1..32 bytes), CHK
// LEN counts the whole frame (payload + 6) and all LEN bytes sum to 0xFF.
// Pure code: bytes in, frames out. The link thread and the simulated central
// unit share it.
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/runtime/system.h"

// One received frame as callers see it.
struct receive_package {
  DWORD address;  // the frame's 24-bit ADDR
  BYTE type;      // payload[0]
  BYTE count;     // data bytes: payload length - 1 (0..31)
  BYTE data[34];  // the first `count` hold payload[1..]; the rest are 0
};

// Link error codes (the status window shows string 9650 + code).
enum TLinkError : BYTE {
  leNone = 0,
  leSynchronisation = 1,
  leCharacter = 2,
  leBuffer = 3,    // a valid frame arrived while the receive ring was full
  leLength = 4,    // LEN outside 7..38
  leChecksum = 5,  // the frame's bytes do not sum to 0xFF
  leMessageType = 6,  // offered by callers: no reply, or one of the wrong type
};

namespace cuframe {

constexpr BYTE StartByte = 0x01;
constexpr int HeaderLength = 6;  // start, LEN, ADDR, CHK
constexpr int MinLength = 7;
constexpr int MaxLength = 38;
constexpr int MaxPayload = MaxLength - HeaderLength;
constexpr BYTE AckType = 0x02;
constexpr BYTE AnyType = 0x55;  // ReceivePacket: accept any type

// 0xFF minus the sum of the bytes, so that bytes + checksum sum to 0xFF.
BYTE Checksum(const BYTE* bytes, std::size_t count);

// The frame for a payload, or an empty vector when the payload length is 0 or
// above 32 (no valid LEN exists for it).
std::vector<BYTE> Encode(DWORD address, const BYTE* payload, std::size_t length);
inline std::vector<BYTE> Encode(DWORD address, std::initializer_list<BYTE> payload) {
  return Encode(address, payload.begin(), payload.size());
}

// The data count a reply of `type` must carry for its reader to find every
// byte it reads; shorter replies are failed requests. A request poll from
// address 0 (no request waiting) carries nothing the reader uses.
int MinimumDataCount(BYTE type, DWORD address);

// Assembles frames one byte at a time. After a length or checksum error the
// bytes that followed the failed start byte are searched again for a start
// byte, so a stray 0x01 or a cut-off frame costs no more than itself: the
// frame after it is still read.
class Parser {
public:
  enum Result { prNone, prFrame, prLengthError, prChecksumError };
  struct Event {
    Result result;
    receive_package frame;  // when result is prFrame
  };

  // The frames and errors this byte completes, in line order; more than one
  // when the bytes of a failed frame held others. Valid until the next Feed.
  const std::vector<Event>& Feed(BYTE byte);
  void Reset();

private:
  enum State : BYTE { psHunting = 1, psLength, psAddress, psPayload, psChecksum };
  void Step(BYTE byte);
  void Fail(Result result);
  BYTE sum_ = 0;
  BYTE remaining_ = 0;
  State state_ = psHunting;
  BYTE payload_[MaxPayload] = {};
  BYTE count_ = 0;
  DWORD address_ = 0;
  BYTE addressByte_ = 0;
  std::vector<BYTE> candidate_;  // the bytes from the start byte on
  std::deque<BYTE> input_;       // bytes still to look at, failed frames' first
  std::vector<Event> events_;
};

// The error code a parser result raises, 0 for none.
BYTE LinkErrorOf(Parser::Result result);

}  // namespace cuframe
