#pragma once
// The VISCA bus driver: one thread that owns a serial port with a daisy
// chain of up to seven cameras. It enumerates the chain, keeps one command
// queue per camera with at most one unacknowledged command on the wire each,
// retries or drops commands by the cameras' error codes, and tells the main
// thread what happened through posted notifications.
//
// Every time-out is a deadline the thread keeps on its own monotonic clock;
// callers hand work over under one lock and wait for the thread's answer with
// a bound, so a silent chain or a stopped thread never holds a caller.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cameras/VISCA_wire.h"
#include "engine/vclsynch.h"
#include "platform/os/serial.h"
#include "platform/runtime/thread.h"

// One queued command.
struct transmit_package {
  BYTE data[visca::MaxMessage] = {};
  std::int32_t length = 0;
  bool sent = false;
  BYTE kind = 0;
};

// What a notification carries: its kind and data as numbered below, the
// camera it concerns and, for an inquiry answer, a copy of the answer's
// data bytes.
//   kind 0, data 0: the chain was enumerated; data 1: a broadcast had no answer
//   kind 1: the IF_Clear went round the chain
//   kind 3: a command was acknowledged
//   kind 4, data camera * 256 + socket: a command completed
//   kind 5..9, data 0: the answer to the camera's front command of that kind
//   kind 5..9, data 3/4/5: that command was dropped on error 01/02/41
struct camera_notification {
  int Kind = 0;
  int Data = 0;
  int Camera = 0;
  std::vector<BYTE> Reply;
};

// The main window's handler of the drivers' notifications; the driver posts
// to it through the call queue with the notification as the call's data.
extern TSynchMethod CameraNotifyTarget;

class viscacamcont : public TThread {
public:
  static constexpr DWORD AcknowledgeTimeoutMs = 4000;
  static constexpr DWORD RetryDelayMs = 1000;
  static constexpr DWORD SocketTimeoutMs = 10000;
  static constexpr DWORD BusTimeoutMs = 4000;

  explicit viscacamcont(bool CreateSuspended = true);
  ~viscacamcont() override;  // stops the thread and closes a port left open

  // ---- Set before Resume.
  // Where notifications go; by default to CameraNotifyTarget through the call
  // queue (nothing when either is missing). Called on the driver thread.
  using Notifier = std::function<void(const camera_notification&)>;
  void SetNotifier(Notifier notify) { notify_ = std::move(notify); }
  // Milliseconds on a monotonic clock; the driver's deadlines follow it.
  void SetClock(std::function<DWORD()> clock) { clock_ = std::move(clock); }
  // One step of a caller's wait; by default 10 ms of sleep, running the
  // main thread's queued calls when the caller asked for pumping.
  void SetWaitStep(std::function<void(bool pump)> step) { waitStep_ = std::move(step); }

  // ---- Callers (any thread).
  void SetPortNumber(int n);
  bool OpenPort(bool open, bool pumpMessages);
  int PurgePort(bool transmit, bool receive, unsigned timeoutMs, bool pumpMessages);
  bool InitializeBus();
  bool ZoomDirect(int camera, WORD zoom);
  bool PanTiltDrive(int camera, bool absolute, BYTE panSpeed, BYTE tiltSpeed, std::int16_t pan,
                    std::int16_t tilt);
  bool Home(int camera);
  bool InquireZoom(int camera);
  bool InquirePanTilt(int camera);
  bool QueueCommand(int camera, const BYTE* bytes, int length, BYTE kind);
  // Resets are served by the thread; these wait (bounded) until it has.
  void ResetBus();
  void ResetCamera(int index);

  int CameraCount() const;
  bool CameraPresent(int camera) const;  // 1..7
  bool Started() const;
  String PortName() const;

protected:
  void Execute() override;

private:
  struct Socket {
    bool busy = false;
    bool timing = false;
    DWORD deadline = 0;
  };
  struct Camera {
    std::deque<transmit_package> queue;  // the front is the one on the wire
    bool acknowledging = false, retrying = false;
    DWORD acknowledgeDeadline = 0, retryDeadline = 0;
    Socket sockets[2];
  };
  struct Staged {
    int camera;
    transmit_package command;
    std::uint64_t ticket;
  };

  using Lock = std::unique_lock<std::mutex>;
  // Waits with the lock released between steps until done() holds (true) or
  // boundMs of real time passed (false).
  bool WaitUntil(Lock& hold, const std::function<bool()>& done, DWORD boundMs, bool pump);
  DWORD Now() const { return clock_(); }
  static bool Passed(DWORD now, DWORD deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

  // Thread side, with the lock held.
  void ServePass(std::vector<camera_notification>& out);
  void ResetCameraLocked(int index);
  void ResetBusLocked();
  void Transmit();
  void Receive(std::vector<camera_notification>& out);
  void Handle(const visca::Reply& r, std::vector<camera_notification>& out);
  void Expire(std::vector<camera_notification>& out);
  void Notify(const camera_notification& n);

  Notifier notify_;
  std::function<DWORD()> clock_;
  std::function<void(bool)> waitStep_;

  TSerialPort port_;
  int portNumber_ = 1;

  // Shared between callers and the thread.
  mutable std::mutex lock_;
  std::condition_variable served_;
  BYTE startStop_ = 0;  // 0 none, 1 start, 2 stop, 3 done
  BYTE purge_ = 0;      // 0 none, 1 transmit, 2 receive, 3 done
  bool resetBus_ = false;
  unsigned resetCameras_ = 0;  // bit per camera index
  std::deque<Staged> stage_;
  std::uint64_t nextTicket_ = 1, takenTicket_ = 0;
  bool ifClearRequest_ = false, ifClearDone_ = false;
  bool addressSetRequest_ = false, addressSetDone_ = false;
  bool busTimedOut_ = false;
  int cameraCount_ = 0;
  bool present_[visca::MaxCameras] = {};
  bool started_ = false;

  // The thread's own (touched with the lock held).
  Camera cameras_[visca::MaxCameras];
  std::deque<visca::Message> transmit_;  // whole messages, drained in order
  std::size_t transmitOffset_ = 0;       // bytes of the first already written
  bool busTiming_ = false;
  DWORD busDeadline_ = 0;
  visca::ReplyReader reader_;
};
