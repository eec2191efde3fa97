/*
 * Turns payloads into checksummed frames for the line and received bytes back into frames. Encode
 * builds a whole frame in one call, while a Parser keeps its state between Feed calls, so a frame
 * may arrive in pieces. Feed queues the byte and runs Step until the queue is empty; Fail puts
 * bytes back into that queue.
 */
#include "engine/cuframe.h"

#include <cstring>

namespace cuframe {

BYTE Checksum(const BYTE* bytes, std::size_t count) {
  BYTE sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = BYTE(sum + bytes[i]);
  return BYTE(0xFF - sum);
}

std::vector<BYTE> Encode(DWORD address, const BYTE* payload, std::size_t length) {
  if (length == 0 || length > std::size_t(MaxPayload)) return {};
  std::vector<BYTE> frame;
  frame.reserve(length + HeaderLength);
  frame.push_back(StartByte);
  frame.push_back(BYTE(length + HeaderLength));
  frame.push_back(BYTE(address >> 16));
  frame.push_back(BYTE(address >> 8));
  frame.push_back(BYTE(address));
  frame.insert(frame.end(), payload, payload + length);
  // Worked example: address 0 with payload 02 gives 01 07 00 00 00 02, sum 0A, so the checksum is
  // F5.
  frame.push_back(Checksum(frame.data(), frame.size()));
  return frame;
}

// Counts exclude the type byte, as in receive_package::count; an unlisted type gives 0, so no
// reply of it is too short.
int MinimumDataCount(BYTE type, DWORD address) {
  switch (type) {
    case 0x05: return 9;
    case 0x16: return 6;
    case 0x18: case 0x1C: case 0x1E: case 0x4D: case 0x20: case 0x22: case 0x2D: return 3;
    case 0x2B: case 0x2C: return 4;
    case 0x32: return 1;
    case 0x4C: return 2;
    case 0x27: return 7;
    case 0x29: return address == 0 ? 0 : 2;
    case 0x2A: return 4;
    case 0x11: return 1;
    case 0x48: return 4;
    default: return 0;
  }
}

void Parser::Reset() {
  state_ = psHunting;
  sum_ = 0;
  remaining_ = 0;
  count_ = 0;
  address_ = 0;
  addressByte_ = 0;
  candidate_.clear();
  input_.clear();
  events_.clear();
}

const std::vector<Parser::Event>& Parser::Feed(BYTE byte) {
  events_.clear();
  input_.push_back(byte);
  // Ends even after errors, because each Fail gives back one byte fewer than the candidate held.
  while (!input_.empty()) {
    BYTE next = input_.front();
    input_.pop_front();
    Step(next);
  }
  return events_;
}

// The failed start byte is dropped; what followed it is looked at again,
// before any byte still waiting.
void Parser::Fail(Result result) {
  events_.push_back({result, receive_package{}});
  input_.insert(input_.begin(), candidate_.begin() + 1, candidate_.end());
  candidate_.clear();
  state_ = psHunting;
}

void Parser::Step(BYTE byte) {
  if (state_ != psHunting) candidate_.push_back(byte);
  switch (state_) {
    case psHunting:
      if (byte == StartByte) {
        sum_ = byte;
        candidate_.assign(1, byte);
        state_ = psLength;
      }
      return;
    case psLength:
      sum_ = BYTE(sum_ + byte);
      remaining_ = byte;
      // The range keeps the payload at 1 to 32 bytes, so payload_ cannot overflow and remaining_
      // never starts at 0. A rejected length byte is itself looked at again as a possible start
      // byte.
      if (byte > MaxLength || byte < MinLength) return Fail(prLengthError);
      address_ = 0;
      addressByte_ = 1;
      state_ = psAddress;
      return;
    case psAddress:
      sum_ = BYTE(sum_ + byte);
      // addressByte_ runs from 1 to 3, giving shifts of 16, 8 and 0.
      address_ |= DWORD(byte) << (8 * (3 - addressByte_));
      if (addressByte_++ == 3) {
        count_ = 0;
        remaining_ = BYTE(remaining_ - HeaderLength);
        state_ = psPayload;
      }
      return;
    case psPayload:
      sum_ = BYTE(sum_ + byte);
      payload_[count_++] = byte;
      if (--remaining_ == 0) state_ = psChecksum;
      return;
    case psChecksum: {
      sum_ = BYTE(sum_ + byte);
      // Adding 1 wraps to 0 only when the sum, checksum included, is 0xFF.
      if (BYTE(sum_ + 1) != 0) return Fail(prChecksumError);
      Event e{prFrame, receive_package{}};
      e.frame.address = address_;
      e.frame.type = payload_[0];
      e.frame.count = BYTE(count_ - 1);
      std::memcpy(e.frame.data, payload_ + 1, count_ - 1);
      events_.push_back(e);
      candidate_.clear();
      state_ = psHunting;
      return;
    }
  }
}

BYTE LinkErrorOf(Parser::Result result) {
  switch (result) {
    case Parser::prLengthError: return leLength;
    case Parser::prChecksumError: return leChecksum;
    default: return leNone;
  }
}

}  // namespace cuframe
