/*
 * Callers put pairs of text lines, @3 to select a camera and @8 to recall a preset, into a ring
 * under one lock, and the thread in Execute writes the ring to the serial port. Open and Close
 * hand the thread a request in startStop_ and wait until ServePort answers with 3. open_ holds
 * what the callers asked for and openSeen_ what the thread has acted on; a difference makes it
 * queue the rest lines. Options and presets have to be set before Open, as their setters refuse
 * while the port is open.
 */
#include "cameras/BBVTX1500_cameracontrol.h"

#include "cameras/cameradriver.h"
#include "engine/regstri.h"

namespace {
// Bounds the waits for the thread to answer a start or a stop, or to notice a close.
constexpr DWORD HandshakeBoundMs = 2000;
}

// The base is always created suspended, so Execute cannot run before the members exist and
// waitStep_ is set. Only then is the caller's CreateSuspended followed.
bbvtx1500camcom::bbvtx1500camcom(bool CreateSuspended) : TThread(true) {
  waitStep_ = cameradriver::DefaultWaitStep();
  if (!CreateSuspended) Resume();
}

// The order matters: Terminate sets the flag, Wake ends a wait in Execute so the flag is seen, and
// WaitFor makes sure the thread no longer uses the port when it closes. Rest lines still queued
// are not waited for here; Close does that.
bbvtx1500camcom::~bbvtx1500camcom() {
  Terminate();
  port_.Wake();
  WaitFor();
  port_.Close();
}

bool bbvtx1500camcom::WaitUntil(Lock& hold, const std::function<bool()>& done, DWORD boundMs, bool pump) {
  return cameradriver::WaitForDriver(hold, done, boundMs, pump, waitStep_, port_, *this);
}

void bbvtx1500camcom::SetPortSettings(int port, int speedIndex, int dataBitsIndex, int stopBitsIndex,
                                      int parityIndex, int dtrIndex) {
  std::lock_guard<std::mutex> hold(lock_);
  portNumber_ = port;
  speedIndex_ = speedIndex;
  dataBitsIndex_ = dataBitsIndex;
  stopBitsIndex_ = stopBitsIndex;
  parityIndex_ = parityIndex;
  dtrIndex_ = dtrIndex;
}

TLineSettings bbvtx1500camcom::LineSettings() const {
  std::lock_guard<std::mutex> hold(lock_);
  static const int speeds[] = {600, 1200, 2400, 4800, 9600};
  TLineSettings line;  // another speed index keeps the port's own rate
  if (speedIndex_ >= 0 && speedIndex_ <= 4) line.BaudRate = speeds[speedIndex_];
  // Index 0 means 7 data bits and any other value 8. The member defaults, speed 4, data bits 1,
  // stop bits 0 and parity 0, give 9600 baud, 8 data bits, 1 stop bit and no parity.
  line.DataBits = dataBitsIndex_ == 0 ? 7 : 8;
  line.StopBits = stopBitsIndex_ == 1 ? 2 : 1;
  line.Parity = parityIndex_ == 1 ? TParity::Even : parityIndex_ == 2 ? TParity::Odd : TParity::None;
  return line;
}

bool bbvtx1500camcom::DTROn() const {
  std::lock_guard<std::mutex> hold(lock_);
  return dtrIndex_ == 1;
}

// Values below 1 are stored as given and return true; larger ones are stored as 1 and return
// false. Open goes on only with 0: after SetOption1(5) it returns 3, after SetOption1(-1) it
// returns 4.
bool bbvtx1500camcom::SetOption1(signed char v) {
  std::lock_guard<std::mutex> hold(lock_);
  if (open_) return false;
  if (v < 1) {
    option1_ = v;
    return true;
  }
  option1_ = 1;
  return false;
}

// A positive value is refused and changes nothing. A negative one also returns false but stores 1,
// after which Open returns 3 if option 1 lets it get that far.
bool bbvtx1500camcom::SetOption2(signed char v) {
  std::lock_guard<std::mutex> hold(lock_);
  if (open_ || v > 0) return false;
  if (v == 0) {
    option2_ = 0;
    return true;
  }
  option2_ = 1;
  return false;
}

bool bbvtx1500camcom::AddPreset(unsigned position, int camera, int preset) {
  std::lock_guard<std::mutex> hold(lock_);
  // Preset 1 is refused because it is the rest preset that releases use.
  if (open_ || camera < 1 || camera > MaxCamera || preset < 2 || preset > 64 || preset == 33) return false;
  if (!presets_.emplace(position, camera_preset{camera, preset}).second) return false;  // the first wins
  cameraFlags_[camera] = true;
  return true;
}

void bbvtx1500camcom::ClearPresets() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!open_) presets_.clear();
}

bool bbvtx1500camcom::IsOpen() const {
  std::lock_guard<std::mutex> hold(lock_);
  return open_;
}

int bbvtx1500camcom::Open() {
  Lock hold(lock_);
  if (open_) return 1;
  if (option1_ != 0) return option1_ == 1 ? 3 : 4;
  if (option2_ != 0) return 3;
  const int number = portNumber_;
  const bool dtr = dtrIndex_ == 1;
  // LineSettings takes lock_ itself and a std::mutex cannot be locked twice by one thread, so the
  // lock is let go here. The port number and DTR choice were copied while it was held.
  hold.unlock();
  const TLineSettings line = LineSettings();
  if (!port_.Open(number, SettingsRegistry, line)) return 2;
  port_.SetDTR(dtr);
  port_.SetRTS(false);
  port_.Purge(true, true);
  hold.lock();
  open_ = true;
  // A suspended thread could not answer the handshake. Open reports success at once, and started_
  // stays false until ServePort runs.
  if (Suspended()) return 1;
  startStop_ = 1;
  const bool served = WaitUntil(hold, [this] { return startStop_ == 3; }, HandshakeBoundMs, true);
  startStop_ = 0;
  if (!served) {
    open_ = false;
    hold.unlock();
    port_.Close();
    return 2;
  }
  return 1;
}

void bbvtx1500camcom::Close() {
  Lock hold(lock_);
  if (!open_) return;
  // Cleared first so that RecallPosition refuses new work while the thread empties the ring.
  open_ = false;
  // The thread queues the release lines as it sees the change.
  WaitUntil(hold, [this] { return !openSeen_; }, HandshakeBoundMs, false);
  if (option1_ != 0) return;
  // Let the release lines go out before the port stops, however slow the
  // line: only a line that takes nothing any more is given up on.
  for (;;) {
    auto drained = [this] { return (RingCount() == 0 && !Releasing()) || !started_; };
    // Each turn waits for a change from this snapshot, so the bound starts anew whenever bytes
    // leave the ring or the release reaches another camera. The loop ends when all is sent or
    // nothing moved for DrainBoundMs.
    const int tail = tail_, next = releaseNext_;
    if (WaitUntil(hold, [&] { return drained() || tail_ != tail || releaseNext_ != next; }, DrainBoundMs,
                  true) &&
        !drained())
      continue;
    break;
  }
  // Past the last camera means no release is under way, so one that was given up on is not taken
  // up again by QueueRelease.
  releaseNext_ = MaxCamera + 1;
  if (started_) {
    startStop_ = 2;
    if (!WaitUntil(hold, [this] { return startStop_ == 3; }, HandshakeBoundMs, true)) started_ = false;
    startStop_ = 0;
  }
  hold.unlock();
  port_.Close();
}

int bbvtx1500camcom::RecallPosition(unsigned position, bool release) {
  Lock hold(lock_);
  if (!open_) return 0;
  auto it = presets_.find(position);
  if (it == presets_.end()) return 0;
  const camera_preset entry = it->second;
  const int preset = release ? 1 : entry.preset;
  // One lock over both lines: another caller's pair never lands between them.
  // A full ring waits for the line, within a bound: a line dropped unseen
  // would leave the camera where it was without anyone knowing.
  const int need = static_cast<int>(Format("@3,%d\r\n@8,%d\r\n", entry.camera, preset).size());
  WaitUntil(hold, [&] { return !open_ || RingCount() + need < RingSize; }, RoomBoundMs, false);
  // open_ is tested again because Close may have run during the wait.
  if (!open_ || !QueuePair(entry.camera, preset)) return 0;
  // The speaker's position overrides a rest still to be sent at the opening.
  releasePending_[entry.camera] = false;
  port_.Wake();
  return entry.camera;
}

bool bbvtx1500camcom::QueuePair(int camera, int preset, int roomLeft) {
  const String a = Format("@3,%d\r\n", camera), b = Format("@8,%d\r\n", preset);
  // Room for both lines is checked before either is queued. With roomLeft at 512, a 13-byte pair
  // goes in only while at most 498 bytes are queued.
  if (RingCount() + static_cast<int>(a.size() + b.size()) + roomLeft >= RingSize) return false;
  return QueueLine(a) && QueueLine(b);
}

bool bbvtx1500camcom::QueueLine(const String& line) {
  const int n = static_cast<int>(line.size());
  // One byte of the ring stays unused: if it were filled, head_ would equal tail_ and the ring
  // would count as empty.
  if (!started_ || Suspended() || RingCount() + n >= RingSize) return false;
  for (char c : line) {
    ring_[head_] = static_cast<BYTE>(c);
    head_ = (head_ + 1) % RingSize;
  }
  return true;
}

void bbvtx1500camcom::ReleaseAllCameras() {
  for (int camera = 1; camera <= MaxCamera; ++camera) releasePending_[camera] = cameraFlags_[camera];
  releaseNext_ = 1;
  QueueRelease();
}

// Can be left and resumed: when a pair does not fit, releaseNext_ stays on that camera and the
// thread's next pass goes on from there.
void bbvtx1500camcom::QueueRelease() {
  if (!started_) return;
  for (; releaseNext_ <= MaxCamera; ++releaseNext_) {
    if (!releasePending_[releaseNext_]) continue;
    if (!QueuePair(releaseNext_, 1, RingSize / 2)) return;  // the rest when the line has taken these
    releasePending_[releaseNext_] = false;
  }
}

void bbvtx1500camcom::Execute() {
  while (!Terminated()) {
    bool started, sending;
    DWORD rest = 10;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (open_) {
        // The opening release waits for started_, because QueueLine takes nothing before that. It
        // therefore comes in the pass after the one that answers the start request.
        if (open_ != openSeen_ && started_) {
          ReleaseAllCameras();
          openSeen_ = true;
        }
      } else {
        if (open_ != openSeen_) {
          // Must run before the flags are cleared below, as it copies them into releasePending_.
          ReleaseAllCameras();
          for (bool& f : cameraFlags_) f = false;
          openSeen_ = false;
        }
        if (!started_) rest = 100;
      }
      if (option1_ == 0) {
        QueueRelease();
        ServePort();
      }
      // Copied under the lock because the wait below runs without it, leaving callers free to
      // queue lines meanwhile.
      started = started_;
      sending = RingCount() > 0;
    }
    if (Terminated()) break;
    // Callers wake the wait when they hand something over.
    port_.Wait(started, sending, static_cast<int>(rest));
  }
}

void bbvtx1500camcom::ServePort() {
  if (startStop_ == 1) {
    started_ = true;
    startStop_ = 3;
  } else if (startStop_ == 2) {
    // Only the receive side is purged: what was handed to the port goes out.
    port_.Purge(false, true);
    started_ = false;
    startStop_ = 3;
  }
  if (!started_) return;
  while (RingCount() > 0) {
    // Write needs one unbroken stretch, so a wrapped ring goes out in two. With tail_ at 1000 and
    // head_ at 10, the first chunk is 24 bytes and the second 10.
    const int chunk = head_ > tail_ ? head_ - tail_ : RingSize - tail_;
    const int n = port_.Write(ring_ + tail_, chunk);
    // The line takes nothing more now; what is left stays in the ring for a later pass.
    if (n <= 0) break;
    tail_ = (tail_ + n) % RingSize;
  }
  // The controller's answers are not used.
  BYTE scrap[64];
  while (port_.Read(scrap, sizeof scrap) > 0) {
  }
}
