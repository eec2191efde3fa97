#pragma once
// The VISCA wire format: the messages the controller sends and a byte-wise
// reader of what the chain sends back. Pure functions and a small state
// machine; no port, no thread, no clock.
#include <cstdint>
#include <vector>

#include "platform/runtime/system.h"

namespace visca {

// Command kinds, as the driver queues them and names them in notifications.
enum Kind : BYTE { kZoomInquiry = 5, kPanTiltInquiry = 6, kZoomDirect = 7, kPanTiltDrive = 8, kHome = 9 };

constexpr int MaxMessage = 16;
constexpr int MaxCameras = 7;

using Message = std::vector<BYTE>;

Message ZoomInquiry(int camera);
Message PanTiltInquiry(int camera);
Message ZoomDirect(int camera, WORD zoom);
Message PanTiltDrive(int camera, bool absolute, BYTE panSpeed, BYTE tiltSpeed, std::int16_t pan,
                     std::int16_t tilt);
Message Home(int camera);
Message IFClear();
Message AddressSet();

// The error codes a camera answers with.
enum Error : BYTE {
  eLength = 0x01,
  eSyntax = 0x02,
  eBufferFull = 0x03,
  eCanceled = 0x04,
  eNoSocket = 0x05,
  eNotExecutable = 0x41,
};

// One whole reply as the reader recognised it.
struct Reply {
  enum Type { Acknowledge, Completion, DataCompletion, ErrorReply, NetworkChange, IFClearDone, AddressSetDone };
  Type type = Acknowledge;
  int camera = 0;  // 1..7 for a camera's reply
  int socket = 0;  // as on the wire (0..15)
  BYTE error = 0;
  int nextAddress = 0;  // address set: the next free address w
  std::vector<BYTE> data;  // a completion's data bytes, 1..16
};

// Reads the chain's bytes one at a time. A reply that breaks the format is
// skipped up to its closing FF; bytes outside a reply are ignored.
class ReplyReader {
public:
  // True when `b` completed a reply, then in `out`.
  bool Feed(BYTE b, Reply& out);
  void Reset() { state_ = 0; }

private:
  int state_ = 0;
  Reply r_;
  BYTE broadcast_ = 0;
};

}  // namespace visca
