/*
 * Plays the cameras' side of the line: Bytes cuts the stream into messages, Message logs them and
 * handles broadcasts, and Command answers what is addressed to one camera. Commands are
 * acknowledged at once and wait in completions_ until Tick finishes them, or finish immediately
 * when the move time is zero. The protected and private methods run with the line's lock already
 * held and must not take it again; the public ones take it themselves.
 */
#include "sim/viscachain.h"

#include <algorithm>

namespace sim {

namespace {
// Puts four bits in each byte, highest first: 0x1234 becomes 01 02 03 04. No such byte can be FF,
// which ends a message.
void Nibbles(std::vector<BYTE>& out, WORD v) {
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<BYTE>((v >> shift) & 0x0F));
}
// The caller must have checked that four bytes exist from `at`; Command does so through its exact
// message lengths.
WORD FromNibbles(const std::vector<BYTE>& m, std::size_t at) {
  WORD v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = static_cast<WORD>((v << 4) | (m[at + i] & 0x0F));
  return v;
}
}  // namespace

SimulatedVISCAChain::SimulatedVISCAChain(int cameras) : count_(std::clamp(cameras, 0, 7)) {}

// Joins the thread while the members that Bytes and Tick use still exist; the base destructor
// would be too late.
SimulatedVISCAChain::~SimulatedVISCAChain() { Stop(); }

// Cameras beyond a lowered count stop answering at once, but a camera that never had an address
// stays unreachable until the next address set.
void SimulatedVISCAChain::SetCameraCount(int cameras) {
  std::lock_guard lock(mutex_);
  count_ = std::clamp(cameras, 0, 7);
}

void SimulatedVISCAChain::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void SimulatedVISCAChain::SetCameraSilent(int camera, bool silent) {
  std::lock_guard lock(mutex_);
  if (camera >= 1 && camera <= 7) cameras_[camera - 1].silent = silent;
}

// Inquiries use up `times` as well, since Command checks for an injected error before it looks at
// the message.
void SimulatedVISCAChain::InjectError(int camera, BYTE code, int times) {
  std::lock_guard lock(mutex_);
  if (camera < 1 || camera > 7) return;
  cameras_[camera - 1].error = code;
  cameras_[camera - 1].errorTimes = times;
}

void SimulatedVISCAChain::SetMoveTime(std::chrono::milliseconds time) {
  std::lock_guard lock(mutex_);
  moveTime_ = time;
}

void SimulatedVISCAChain::SetPosition(int camera, CameraPosition p) {
  std::lock_guard lock(mutex_);
  if (camera >= 1 && camera <= 7) cameras_[camera - 1].position = p;
}

CameraPosition SimulatedVISCAChain::Position(int camera) const {
  std::lock_guard lock(mutex_);
  return camera >= 1 && camera <= 7 ? cameras_[camera - 1].position : CameraPosition{};
}

int SimulatedVISCAChain::Moves(int camera) const {
  std::lock_guard lock(mutex_);
  return camera >= 1 && camera <= 7 ? cameras_[camera - 1].moves : 0;
}

int SimulatedVISCAChain::CameraCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool SimulatedVISCAChain::Enumerated() const {
  std::lock_guard lock(mutex_);
  return enumerated_;
}

std::vector<std::vector<BYTE>> SimulatedVISCAChain::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::vector<BYTE>> SimulatedVISCAChain::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void SimulatedVISCAChain::ClearLog() {
  std::lock_guard lock(mutex_);
  received_.clear();
  sent_.clear();
}

// Counts what the log holds, so ClearLog starts the count again from zero.
bool SimulatedVISCAChain::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return received_.size() >= count; }, timeout);
}

bool SimulatedVISCAChain::WaitForSent(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return sent_.size() >= count; }, timeout);
}

void SimulatedVISCAChain::Bytes(const BYTE* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    partial_.push_back(bytes[i]);
    // A message may arrive over several reads, so partial_ keeps its start until FF comes. Without
    // an FF, the 65th byte forces a cut, which bounds the buffer.
    if (bytes[i] == 0xFF || partial_.size() > 64) {
      std::vector<BYTE> m;
      m.swap(partial_);
      Message(m);
    }
  }
}

void SimulatedVISCAChain::Message(const std::vector<BYTE>& m) {
  received_.push_back(m);
  if (silent_ || m.empty()) return;
  if (m == std::vector<BYTE>{0x88, 0x01, 0x00, 0x01, 0xFF}) {
    // Every camera empties its buffers; the message comes back round the chain.
    for (Camera& c : cameras_) c.busy[0] = c.busy[1] = false;
    // Pending moves are dropped: their positions stay unchanged and no completion is sent for
    // them.
    completions_.clear();
    Reschedule();
    Send(m);
    sent_.push_back(m);
    return;
  }
  // Each camera takes the next number and the broadcast returns with the first free one: 88 30 01
  // FF on three cameras gives 1, 2, 3 and comes back as 88 30 04 FF. Places past the count get 0,
  // which no message can address.
  if (m.size() == 4 && m[0] == 0x88 && m[1] == 0x30) {
    int next = m[2];
    for (int i = 0; i < 7; ++i) cameras_[i].address = i < count_ ? next++ : 0;
    enumerated_ = true;
    std::vector<BYTE> back{0x88, 0x30, static_cast<BYTE>(next), 0xFF};
    Send(back);
    sent_.push_back(back);
    return;
  }
  if (m[0] >= 0x81 && m[0] <= 0x87) {
    const int address = m[0] - 0x80;
    for (int i = 0; i < count_; ++i)
      if (cameras_[i].address == address) {
        // Address and place can differ, for example after an address set that began at 2; from
        // here on the camera is known by its place, counted from 1.
        if (!cameras_[i].silent) Command(i + 1, m);
        return;
      }
  }
}

void SimulatedVISCAChain::Reply(int camera, std::vector<BYTE> body) {
  // The sender's address goes in the high half of the first byte: camera address 1 gives 90,
  // address 7 gives F0.
  body.insert(body.begin(), static_cast<BYTE>((cameras_[camera - 1].address + 8) << 4));
  body.push_back(0xFF);
  const std::vector<BYTE>& r = body;
  Send(r);
  sent_.push_back(r);
}

void SimulatedVISCAChain::Command(int camera, const std::vector<BYTE>& m) {
  Camera& c = cameras_[camera - 1];
  if (c.errorTimes > 0) {
    --c.errorTimes;
    Reply(camera, {0x60, c.error});
    return;
  }
  const std::size_t n = m.size();
  // Inquiries take no socket, so they are answered even while both are busy, with the position as
  // of the last completed move.
  if (n >= 3 && m[1] == 0x09) {
    if (n == 5 && m[2] == 0x04 && m[3] == 0x47) {
      std::vector<BYTE> body{0x50};
      Nibbles(body, c.position.Zoom);
      Reply(camera, body);
    } else if (n == 5 && m[2] == 0x06 && m[3] == 0x12) {
      std::vector<BYTE> body{0x50};
      Nibbles(body, static_cast<WORD>(c.position.Pan));
      Nibbles(body, static_cast<WORD>(c.position.Tilt));
      Reply(camera, body);
    } else {
      Reply(camera, {0x60, 0x02});
    }
    return;
  }
  CameraPosition target = c.position;
  bool known = true, zoom = false;
  // The length counts header and FF, so both indexed nibble groups are known to be present.
  if (n == 9 && m[1] == 0x01 && m[2] == 0x04 && m[3] == 0x47) {
    target.Zoom = FromNibbles(m, 4);
    zoom = true;
  } else if (n == 15 && m[1] == 0x01 && m[2] == 0x06 && (m[3] == 0x02 || m[3] == 0x03)) {
    auto pan = static_cast<std::int16_t>(FromNibbles(m, 6));
    auto tilt = static_cast<std::int16_t>(FromNibbles(m, 10));
    // A relative drive adds signed offsets: at pan 100, FFF6 is -10 and gives a target of 90.
    if (m[3] == 0x03) {
      pan = static_cast<std::int16_t>(pan + c.position.Pan);
      tilt = static_cast<std::int16_t>(tilt + c.position.Tilt);
    }
    target.Pan = pan;
    target.Tilt = tilt;
  } else if (n == 5 && m[1] == 0x01 && m[2] == 0x06 && m[3] == 0x04) {
    target.Pan = target.Tilt = 0;
  } else {
    known = false;
  }
  if (!known) {
    Reply(camera, {0x60, 0x02});
    return;
  }
  // Two commands can be under way; a third gets error 03 and is not queued.
  const int socket = !c.busy[0] ? 1 : !c.busy[1] ? 2 : 0;
  if (socket == 0) {
    Reply(camera, {0x60, 0x03});
    return;
  }
  c.busy[socket - 1] = true;
  Reply(camera, {static_cast<BYTE>(0x40 | socket)});
  // The flags let a zoom and a drive overlap without the later completion restoring the other's
  // old values.
  Completion done{camera, socket, target, zoom, !zoom};
  if (moveTime_.count() == 0) {
    Complete(done);
  } else {
    // A multimap, because commands can fall due at the same instant; changing the move time later
    // leaves entries already here alone.
    completions_.emplace(CameraClock::now() + moveTime_, done);
    Reschedule();
  }
}

void SimulatedVISCAChain::Complete(const Completion& done) {
  Camera& c = cameras_[done.camera - 1];
  // Only what the command sets changes; relative moves count from the command's time.
  if (done.zoom) c.position.Zoom = done.target.Zoom;
  if (done.panTilt) {
    c.position.Pan = done.target.Pan;
    c.position.Tilt = done.target.Tilt;
  }
  c.busy[done.socket - 1] = false;
  ++c.moves;
  Reply(done.camera, {static_cast<BYTE>(0x50 | done.socket)});
}

void SimulatedVISCAChain::Tick(CameraClock::time_point now) {
  while (!completions_.empty() && completions_.begin()->first <= now) {
    Completion c = completions_.begin()->second;
    completions_.erase(completions_.begin());
    Complete(c);
  }
  // Run cleared due_ before calling Tick, so the next pending move has to be armed again.
  Reschedule();
}

// Keeps due_ equal to the earliest pending completion; the wake makes a poll already under way
// take up the new time.
void SimulatedVISCAChain::Reschedule() {
  due_ = completions_.empty() ? CameraClock::time_point::max() : completions_.begin()->first;
  if (!completions_.empty()) WakeLine();
}

}  // namespace sim
