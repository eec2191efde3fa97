#pragma once
// The BBV TX1500 controller driver: one thread that sends the controller
// ASCII lines over a serial port. The controller keeps the camera positions;
// the program only selects a camera and recalls one of the controller's
// presets for it. A table from seat position to {camera, preset} is filled
// before the port opens; every camera in it is sent to its rest preset 1 when
// the port opens and again when it closes.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/os/serial.h"
#include "platform/runtime/thread.h"

class bbvtx1500camcom : public TThread {
public:
  struct camera_preset {
    std::int32_t camera;  // 1..96
    std::int32_t preset;  // 2..64, not 33
  };
  static constexpr int RingSize = 1024;  // holds at most 1023 bytes
  static constexpr int MaxCamera = 96;
  // Close lets the release lines go out before the port stops, as long as
  // the line takes them: it gives up when nothing has moved for this long.
  static constexpr DWORD DrainBoundMs = 1000;
  // How long RecallPosition waits for room in a full ring.
  static constexpr DWORD RoomBoundMs = 1000;

  explicit bbvtx1500camcom(bool CreateSuspended = true);
  ~bbvtx1500camcom() override;  // stops the thread and closes a port left open

  // One step of a caller's wait; by default 10 ms of sleep, running the main
  // thread's queued calls when pumping. Set before Resume.
  void SetWaitStep(std::function<void(bool pump)> step) { waitStep_ = std::move(step); }

  // Main thread.
  void SetPortSettings(int port, int speedIndex, int dataBitsIndex, int stopBitsIndex, int parityIndex,
                       int dtrIndex);
  bool SetOption1(signed char v);
  bool SetOption2(signed char v);
  bool AddPreset(unsigned position, int camera, int preset);
  void ClearPresets();
  // 1 open, 2 port error, 3 or 4 refused by the options.
  int Open();
  void Close();
  bool IsOpen() const;
  // The line the next Open sets up, from the indexes given.
  TLineSettings LineSettings() const;
  bool DTROn() const;

  // Any thread: queues select camera and recall preset (1 on release); the
  // camera number, or 0 when closed, the position has no entry, or the ring
  // had no room for the pair within RoomBoundMs (nothing was queued then).
  int RecallPosition(unsigned position, bool release);

protected:
  void Execute() override;

private:
  using Lock = std::unique_lock<std::mutex>;
  bool WaitUntil(Lock& hold, const std::function<bool()>& done, DWORD boundMs, bool pump);
  // With the lock held.
  bool QueueLine(const String& line);
  // Both lines or neither.
  bool QueuePair(int camera, int preset, int roomLeft = 0);
  // Every flagged camera to preset 1. The lines go into the ring as it has
  // room, half of it at most, so a speaker's recall still finds room.
  void ReleaseAllCameras();
  void QueueRelease();
  bool Releasing() const { return releaseNext_ <= MaxCamera; }
  int RingCount() const { return (head_ - tail_ + RingSize) % RingSize; }
  void ServePort();

  std::function<void(bool)> waitStep_;
  TSerialPort port_;

  mutable std::mutex lock_;
  bool open_ = false, openSeen_ = false;
  signed char option1_ = 1, option2_ = 1;
  bool started_ = false;
  int startStop_ = 0;  // 0 none, 1 start, 2 stop, 3 done
  int portNumber_ = 1, speedIndex_ = 4, dataBitsIndex_ = 1, stopBitsIndex_ = 0, parityIndex_ = 0,
      dtrIndex_ = 0;
  BYTE ring_[RingSize] = {};
  int head_ = 0, tail_ = 0;
  std::map<unsigned, camera_preset> presets_;
  bool cameraFlags_[MaxCamera + 1] = {};
  bool releasePending_[MaxCamera + 1] = {};
  int releaseNext_ = MaxCamera + 1;  // the next camera the release looks at
};
