#include "cameras/VISCA_cameracontrol.h"

#include <algorithm>
#include <cstring>

#include "cameras/cameradriver.h"
#include "engine/regstri.h"

TSynchMethod CameraNotifyTarget;

namespace {
// Bounds of the callers' waits on the thread, in real milliseconds. The
// thread answers a hand-over within one pass; these only matter when it
// cannot (stopped, or stuck on a dead port).
constexpr DWORD HandshakeBoundMs = 2000;
constexpr DWORD HandOverBoundMs = 1000;
}  // namespace

viscacamcont::viscacamcont(bool CreateSuspended) : TThread(true) {
  clock_ = [] { return GetTickCount(); };
  waitStep_ = cameradriver::DefaultWaitStep();
  notify_ = [](const camera_notification& n) {
    if (!CallQueueThread || !CameraNotifyTarget.Code) return;
    CallQueueThread->PostCall(n.Kind, n.Data, CameraNotifyTarget, std::make_shared<camera_notification>(n));
  };
  if (!CreateSuspended) Resume();
}

viscacamcont::~viscacamcont() {
  Terminate();
  port_.Wake();
  WaitFor();
  port_.Close();
}

void viscacamcont::SetPortNumber(int n) {
  std::lock_guard<std::mutex> hold(lock_);
  portNumber_ = n;
}

String viscacamcont::PortName() const {
  std::lock_guard<std::mutex> hold(lock_);
  return Format("COM%d", portNumber_);
}

int viscacamcont::CameraCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cameraCount_;
}

bool viscacamcont::CameraPresent(int camera) const {
  std::lock_guard<std::mutex> hold(lock_);
  return camera >= 1 && camera <= visca::MaxCameras && present_[camera - 1];
}

bool viscacamcont::Started() const {
  std::lock_guard<std::mutex> hold(lock_);
  return started_;
}

bool viscacamcont::WaitUntil(Lock& hold, const std::function<bool()>& done, DWORD boundMs, bool pump) {
  return cameradriver::WaitForDriver(hold, done, boundMs, pump, waitStep_, port_, *this);
}

bool viscacamcont::OpenPort(bool open, bool pumpMessages) {
  Lock hold(lock_);
  if (open) {
    if (started_) return true;
    if (Suspended() || Finished()) return false;
    const int number = portNumber_;
    hold.unlock();
    if (!port_.Open(number, SettingsRegistry, TLineSettings{9600, 8, 1, TParity::None})) return false;
    port_.SetDTR(true);
    port_.SetRTS(false);
    port_.Purge(true, true);
    hold.lock();
    startStop_ = 1;
    // No pause after the handshake, here or at the stop and the purges: the
    // thread answers only once it has served the request on a port already
    // set up, so a pause would only hold the caller.
    const bool served = WaitUntil(hold, [this] { return startStop_ == 3; }, HandshakeBoundMs, pumpMessages);
    startStop_ = 0;
    if (!served) {
      hold.unlock();
      port_.Close();
      return false;
    }
    return true;
  }
  if (!started_) return true;
  startStop_ = 2;
  const bool served = WaitUntil(hold, [this] { return startStop_ == 3; }, HandshakeBoundMs, pumpMessages);
  if (!served) started_ = false;  // the thread is gone or stuck: the port goes anyway
  startStop_ = 0;
  hold.unlock();
  port_.Close();
  return true;
}

int viscacamcont::PurgePort(bool transmit, bool receive, unsigned timeoutMs, bool pumpMessages) {
  Lock hold(lock_);
  if (!started_ || Suspended()) return 0;
  const DWORD bound = timeoutMs > 0 ? timeoutMs : HandshakeBoundMs;
  for (int direction : {1, 2}) {
    if ((direction == 1 && !transmit) || (direction == 2 && !receive)) continue;
    purge_ = static_cast<BYTE>(direction);
    if (!WaitUntil(hold, [this] { return purge_ == 3; }, bound, pumpMessages)) {
      purge_ = 0;
      return 0;
    }
  }
  purge_ = 0;
  return 0;
}

void viscacamcont::ResetBus() {
  Lock hold(lock_);
  if (!started_) {
    ResetBusLocked();  // the thread does not touch the cameras while stopped
    return;
  }
  resetBus_ = true;
  WaitUntil(hold, [this] { return !resetBus_ || !started_; }, HandOverBoundMs, false);
}

void viscacamcont::ResetCamera(int index) {
  if (index < 0 || index >= visca::MaxCameras) return;
  Lock hold(lock_);
  if (!started_) {
    ResetCameraLocked(index);
    return;
  }
  resetCameras_ |= 1u << index;
  WaitUntil(hold, [&] { return !(resetCameras_ & (1u << index)) || !started_; }, HandOverBoundMs, false);
}

bool viscacamcont::InitializeBus() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!started_ || Suspended()) return false;
  }
  ResetBus();
  PurgePort(true, true, 2000, true);
  Lock hold(lock_);
  // The thread ends every broadcast by its answer or by its own bus deadline;
  // the bound here only covers a thread that stopped meanwhile.
  const DWORD bound = BusTimeoutMs + HandshakeBoundMs;
  ifClearDone_ = false;
  ifClearRequest_ = true;
  // The main thread's queued calls run during this wait too: on a silent
  // chain it lasts the whole bus time-out, and the engine's posts must not
  // wait that long for the queue.
  if (!WaitUntil(hold, [this] { return ifClearDone_ || !started_; }, bound, true) || !started_) return false;
  if (busTimedOut_) return false;
  hold.unlock();
  for (int i = 0; i < 10; ++i) waitStep_(true);  // about 100 ms for the chain to settle
  hold.lock();
  addressSetDone_ = false;
  addressSetRequest_ = true;
  if (!WaitUntil(hold, [this] { return addressSetDone_ || !started_; }, bound, true) || !started_) return false;
  return !busTimedOut_;
}

bool viscacamcont::QueueCommand(int camera, const BYTE* bytes, int length, BYTE kind) {
  Lock hold(lock_);
  if (!started_ || Suspended() || camera < 1 || camera > cameraCount_ || length < 1 ||
      length > visca::MaxMessage || !present_[camera - 1])
    return false;
  Staged s{camera, {}, nextTicket_++};
  std::memcpy(s.command.data, bytes, static_cast<std::size_t>(length));
  s.command.length = length;
  s.command.kind = kind;
  const std::uint64_t ticket = s.ticket;
  stage_.push_back(s);
  port_.Wake();
  if (served_.wait_for(hold, std::chrono::milliseconds(HandOverBoundMs),
                       [&] { return takenTicket_ >= ticket || !started_; }) &&
      takenTicket_ >= ticket)
    return true;
  // Not taken: withdraw it, so it does not go out after the caller was told no.
  stage_.erase(std::remove_if(stage_.begin(), stage_.end(), [&](const Staged& x) { return x.ticket == ticket; }),
               stage_.end());
  return false;
}

namespace {
bool Queue(viscacamcont& bus, int camera, const visca::Message& m, BYTE kind) {
  return bus.QueueCommand(camera, m.data(), static_cast<int>(m.size()), kind);
}
bool CameraNumber(int camera) { return camera >= 1 && camera <= visca::MaxCameras; }
}  // namespace

bool viscacamcont::ZoomDirect(int camera, WORD zoom) {
  return CameraNumber(camera) && Queue(*this, camera, visca::ZoomDirect(camera, zoom), visca::kZoomDirect);
}
bool viscacamcont::PanTiltDrive(int camera, bool absolute, BYTE panSpeed, BYTE tiltSpeed, std::int16_t pan,
                                std::int16_t tilt) {
  return CameraNumber(camera) &&
         Queue(*this, camera, visca::PanTiltDrive(camera, absolute, panSpeed, tiltSpeed, pan, tilt),
               visca::kPanTiltDrive);
}
bool viscacamcont::Home(int camera) {
  return CameraNumber(camera) && Queue(*this, camera, visca::Home(camera), visca::kHome);
}
bool viscacamcont::InquireZoom(int camera) {
  return CameraNumber(camera) && Queue(*this, camera, visca::ZoomInquiry(camera), visca::kZoomInquiry);
}
bool viscacamcont::InquirePanTilt(int camera) {
  return CameraNumber(camera) && Queue(*this, camera, visca::PanTiltInquiry(camera), visca::kPanTiltInquiry);
}

// ---- Thread side.

void viscacamcont::ResetCameraLocked(int index) {
  present_[index] = false;
  cameras_[index] = Camera{};
}

void viscacamcont::ResetBusLocked() {
  for (int i = 0; i < visca::MaxCameras; ++i) ResetCameraLocked(i);
  ifClearRequest_ = addressSetRequest_ = false;
  busTiming_ = false;
  busTimedOut_ = false;
  cameraCount_ = 0;
  reader_.Reset();
}

void viscacamcont::Notify(const camera_notification& n) {
  if (notify_) notify_(n);
}

void viscacamcont::Execute() {
  while (!Terminated()) {
    std::vector<camera_notification> out;
    bool started, writing;
    {
      std::lock_guard<std::mutex> hold(lock_);
      ServePass(out);
      started = started_;
      writing = !transmit_.empty();
    }
    served_.notify_all();
    for (const camera_notification& n : out) Notify(n);
    if (Terminated()) break;
    // Callers wake the wait when they hand something over.
    port_.Wait(started, writing, 10);
  }
}

void viscacamcont::ServePass(std::vector<camera_notification>& out) {
  if (startStop_ == 1) {
    started_ = true;
    transmit_.clear();
    transmitOffset_ = 0;
    reader_.Reset();
    startStop_ = 3;
  } else if (startStop_ == 2) {
    port_.Purge(true, true);
    started_ = false;
    startStop_ = 3;
  }
  if (!started_) return;

  if (resetBus_) {
    ResetBusLocked();
    resetBus_ = false;
  }
  for (int i = 0; i < visca::MaxCameras; ++i)
    if (resetCameras_ & (1u << i)) ResetCameraLocked(i);
  resetCameras_ = 0;

  if (purge_ == 1) {
    port_.Purge(true, false);
    transmit_.clear();
    transmitOffset_ = 0;
    purge_ = 3;
  } else if (purge_ == 2) {
    port_.Purge(false, true);
    reader_.Reset();
    purge_ = 3;
  }

  // The stage: a camera reset since the hand-over takes no command.
  while (!stage_.empty()) {
    Staged& s = stage_.front();
    if (present_[s.camera - 1]) cameras_[s.camera - 1].queue.push_back(s.command);
    takenTicket_ = s.ticket;
    stage_.pop_front();
  }

  const DWORD now = Now();
  for (int i = 0; i < cameraCount_; ++i) {
    Camera& c = cameras_[i];
    if (!present_[i] || c.retrying || c.queue.empty() || c.queue.front().sent) continue;
    transmit_package& front = c.queue.front();
    // Sent once it joins the transmit list, which writes whole messages in
    // order: the acknowledgement deadline also covers its time on the line,
    // and a line that takes nothing that long drops the camera as silence would.
    transmit_.emplace_back(front.data, front.data + front.length);
    front.sent = true;
    c.acknowledging = true;
    c.acknowledgeDeadline = now + AcknowledgeTimeoutMs;
  }
  if (ifClearRequest_) {
    transmit_.push_back(visca::IFClear());
    busTiming_ = true;
    busDeadline_ = now + BusTimeoutMs;
    ifClearRequest_ = false;
  }
  if (addressSetRequest_) {
    transmit_.push_back(visca::AddressSet());
    busTiming_ = true;
    busDeadline_ = now + BusTimeoutMs;
    addressSetRequest_ = false;
  }

  Transmit();
  Receive(out);
  Expire(out);
}

void viscacamcont::Transmit() {
  while (!transmit_.empty()) {
    const visca::Message& m = transmit_.front();
    const int left = static_cast<int>(m.size() - transmitOffset_);
    const int n = port_.Write(m.data() + transmitOffset_, left);
    if (n <= 0) return;  // the line takes nothing now: the rest goes in a later pass
    transmitOffset_ += static_cast<std::size_t>(n);
    if (transmitOffset_ < m.size()) return;
    transmit_.pop_front();
    transmitOffset_ = 0;
  }
}

void viscacamcont::Receive(std::vector<camera_notification>& out) {
  BYTE buffer[16];
  for (;;) {
    const int n = port_.Read(buffer, sizeof buffer);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      visca::Reply r;
      if (reader_.Feed(buffer[i], r)) Handle(r, out);
    }
  }
}

void viscacamcont::Handle(const visca::Reply& r, std::vector<camera_notification>& out) {
  const DWORD now = Now();
  if (r.type == visca::Reply::IFClearDone) {
    busTiming_ = false;
    ifClearDone_ = true;
    out.push_back({1, 0, 0, {}});
    return;
  }
  if (r.type == visca::Reply::AddressSetDone) {
    busTiming_ = false;
    addressSetDone_ = true;
    // w is the next free address: the count is one less, and there are seven places.
    cameraCount_ = std::clamp(r.nextAddress - 1, 0, visca::MaxCameras);
    for (int i = 0; i < visca::MaxCameras; ++i) present_[i] = i < cameraCount_;
    out.push_back({0, 0, 0, {}});
    return;
  }
  if (r.camera < 1 || r.camera > visca::MaxCameras) return;
  Camera& c = cameras_[r.camera - 1];
  // Sockets 1 and 2 exist; any other number from the wire marks nothing.
  Socket* socket = r.socket == 1 || r.socket == 2 ? &c.sockets[r.socket - 1] : nullptr;
  const bool front = !c.queue.empty() && c.queue.front().sent;
  const int kind = front ? c.queue.front().kind : 0;
  auto dropFront = [&](int data) {
    out.push_back({kind, data, r.camera, {}});
    c.queue.pop_front();
    c.acknowledging = false;
  };
  auto retryLater = [&] {
    c.retrying = true;
    c.retryDeadline = now + RetryDelayMs;
    c.acknowledging = false;
    c.queue.front().sent = false;
  };
  switch (r.type) {
    case visca::Reply::Acknowledge:
      // With no command of ours on the wire (one given up on after a reset
      // or a retry) it answers nothing we wait for: it takes no unsent
      // command off the queue and marks no socket that no completion may free.
      if (!front) return;
      c.acknowledging = false;
      c.queue.pop_front();
      if (socket) *socket = Socket{true, true, now + SocketTimeoutMs};
      out.push_back({3, 0, r.camera, {}});
      return;
    case visca::Reply::Completion:
      if (!socket) return;
      *socket = Socket{};
      out.push_back({4, r.camera * 256 + r.socket, r.camera, {}});
      return;
    case visca::Reply::DataCompletion:
      if (!front) return;
      out.push_back({kind, 0, r.camera, r.data});
      c.queue.pop_front();
      c.acknowledging = false;
      return;
    case visca::Reply::ErrorReply:
      if (r.error == visca::eCanceled) {
        if (socket) *socket = Socket{};
        return;
      }
      if (!front) return;
      switch (r.error) {
        case visca::eLength: dropFront(3); return;
        case visca::eSyntax: dropFront(4); return;
        case visca::eBufferFull:
        case visca::eNoSocket: retryLater(); return;
        case visca::eNotExecutable:
          if (c.sockets[0].busy || c.sockets[1].busy)
            retryLater();
          else
            dropFront(5);
          return;
        default: return;
      }
    default:
      return;
  }
}

void viscacamcont::Expire(std::vector<camera_notification>& out) {
  const DWORD now = Now();
  for (int i = 0; i < cameraCount_; ++i) {
    Camera& c = cameras_[i];
    if (c.retrying && Passed(now, c.retryDeadline)) c.retrying = false;  // sent again next pass
    bool lost = c.acknowledging && Passed(now, c.acknowledgeDeadline);
    for (Socket& s : c.sockets)
      if (s.timing && Passed(now, s.deadline)) lost = true;
    // A camera that stops answering is dropped until the next enumeration.
    if (lost) ResetCameraLocked(i);
  }
  if (busTiming_ && Passed(now, busDeadline_)) {
    busTiming_ = false;
    busTimedOut_ = true;
    ifClearDone_ = addressSetDone_ = true;
    out.push_back({0, 1, 0, {}});
  }
}
