/*
 * Builds outgoing VISCA messages as byte vectors ending in FF, and turns incoming bytes into
 * replies through a state machine that keeps its place between calls. The builders share no state,
 * while the reader gathers one reply at a time in r_ and hands out a copy when its FF arrives.
 * Bytes must therefore reach one reader in wire order.
 */
#include "cameras/VISCA_wire.h"

namespace visca {

namespace {
// Camera 1 gives 0x81 and camera 7 gives 0x87; 8 would give 0x88, the broadcast address, so
// callers must stay within 1 to 7.
BYTE Address(int camera) { return static_cast<BYTE>(0x80 + camera); }
// The four nibbles of a 16-bit value, high first, each in a byte of its own.
void Nibbles(Message& m, WORD v) {
  // 0x12A4 becomes 01 02 0A 04; with the high nibble clear, no value can put an FF inside the
  // message.
  for (int shift = 12; shift >= 0; shift -= 4) m.push_back(static_cast<BYTE>((v >> shift) & 0x0F));
}
}  // namespace

Message ZoomInquiry(int camera) { return {Address(camera), 0x09, 0x04, 0x47, 0xFF}; }
Message PanTiltInquiry(int camera) { return {Address(camera), 0x09, 0x06, 0x12, 0xFF}; }

Message ZoomDirect(int camera, WORD zoom) {
  Message m{Address(camera), 0x01, 0x04, 0x47};
  Nibbles(m, zoom);
  m.push_back(0xFF);
  return m;
}

Message PanTiltDrive(int camera, bool absolute, BYTE panSpeed, BYTE tiltSpeed, std::int16_t pan,
                     std::int16_t tilt) {
  Message m{Address(camera), 0x01, 0x06, static_cast<BYTE>(absolute ? 0x02 : 0x03), panSpeed, tiltSpeed};
  // The cast keeps the two's complement bits, so -2 is sent as 0F 0F 0F 0E.
  Nibbles(m, static_cast<WORD>(pan));
  Nibbles(m, static_cast<WORD>(tilt));
  m.push_back(0xFF);
  return m;
}

Message Home(int camera) { return {Address(camera), 0x01, 0x06, 0x04, 0xFF}; }
Message IFClear() { return {0x88, 0x01, 0x00, 0x01, 0xFF}; }
Message AddressSet() { return {0x88, 0x30, 0x01, 0xFF}; }

bool ReplyReader::Feed(BYTE b, Reply& out) {
  auto finish = [&](Reply::Type type) {
    r_.type = type;
    out = r_;
    state_ = 0;
    return true;
  };
  // An FF always closes a reply: one cut short costs only itself, never the next.
  auto skip = [&] { state_ = b == 0xFF ? 0 : 11; };
  switch (state_) {
    case 0:
      // 0x90 is camera 1 and 0xF0 camera 7; 0x80 would be camera 0 and is ignored.
      if (b >= 0x90 && (b & 0x0F) == 0) {
        r_ = Reply{};
        r_.camera = (b >> 4) - 8;
        state_ = 1;
      } else if (b == 0x88) {
        r_ = Reply{};
        state_ = 7;
      }
      return false;
    case 1:
      r_.socket = b & 0x0F;
      switch (b & 0xF0) {
        case 0x40: state_ = 2; break;
        case 0x50: state_ = 4; break;
        case 0x60: state_ = 5; break;
        case 0x30: state_ = 3; break;
        default: skip();
      }
      return false;
    case 2:
      if (b == 0xFF) return finish(Reply::Acknowledge);
      skip();
      return false;
    case 3:
      if (b == 0xFF) return finish(Reply::NetworkChange);
      skip();
      return false;
    case 4:
      if (b == 0xFF) return finish(r_.data.empty() ? Reply::Completion : Reply::DataCompletion);
      // A seventeenth data byte discards the whole reply instead of delivering it shortened.
      if (r_.data.size() >= MaxMessage)
        state_ = 11;
      else
        r_.data.push_back(b);
      return false;
    case 5:
      if (b == eLength || b == eSyntax || b == eBufferFull || b == eCanceled || b == eNoSocket ||
          b == eNotExecutable) {
        r_.error = b;
        state_ = 6;
      } else {
        skip();
      }
      return false;
    case 6:
      if (b == 0xFF) return finish(Reply::ErrorReply);
      skip();
      return false;
    case 7:
      if (b == 0x01 || b == 0x30) {
        // States 8 and 9 serve both broadcasts, so this byte decides how they read what follows.
        broadcast_ = b;
        state_ = 8;
      } else {
        skip();
      }
      return false;
    case 8:
      if (broadcast_ == 0x01) {
        if (b == 0x00) state_ = 9; else skip();
      } else if (b == 0xFF) {
        // FF here means that no address came, so nothing is reported.
        state_ = 0;
      } else {
        r_.nextAddress = b;
        state_ = 9;
      }
      return false;
    case 9:
      if (broadcast_ == 0x01) {
        if (b == 0x01) state_ = 10; else skip();
        return false;
      }
      if (b == 0xFF) return finish(Reply::AddressSetDone);
      skip();
      return false;
    case 10:
      if (b == 0xFF) return finish(Reply::IFClearDone);
      skip();
      return false;
    default:
      if (b == 0xFF) state_ = 0;
      return false;
  }
}

}  // namespace visca
