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
  frame.push_back(Checksum(frame.data(), frame.size()));
  return frame;
}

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
}

Parser::Result Parser::Feed(BYTE byte) {
  switch (state_) {
    case psHunting:
      if (byte == StartByte) {
        sum_ = byte;
        state_ = psLength;
      }
      return prNone;
    case psLength:
      sum_ = BYTE(sum_ + byte);
      remaining_ = byte;
      // The bad LEN byte is not looked at again as a start byte.
      if (byte > MaxLength || byte < MinLength) {
        state_ = psHunting;
        return prLengthError;
      }
      address_ = 0;
      addressByte_ = 1;
      state_ = psAddress;
      return prNone;
    case psAddress:
      sum_ = BYTE(sum_ + byte);
      address_ |= DWORD(byte) << (8 * (3 - addressByte_));
      if (addressByte_++ == 3) {
        count_ = 0;
        remaining_ = BYTE(remaining_ - HeaderLength);
        state_ = psPayload;
      }
      return prNone;
    case psPayload:
      sum_ = BYTE(sum_ + byte);
      payload_[count_++] = byte;
      if (--remaining_ == 0) state_ = psChecksum;
      return prNone;
    case psChecksum:
      sum_ = BYTE(sum_ + byte);
      state_ = psHunting;
      if (BYTE(sum_ + 1) != 0) return prChecksumError;
      frame_ = receive_package{};
      frame_.address = address_;
      frame_.type = payload_[0];
      frame_.count = BYTE(count_ - 1);
      std::memcpy(frame_.data, payload_ + 1, count_ - 1);
      return prFrame;
  }
  return prNone;
}

BYTE LinkErrorOf(Parser::Result result) {
  switch (result) {
    case Parser::prLengthError: return leLength;
    case Parser::prChecksumError: return leChecksum;
    default: return leNone;
  }
}

}  // namespace cuframe
