#pragma once
// The line of a simulated camera device: a pseudo-terminal whose slave the
// program opens as its serial port, and a thread that hands the device every
// byte the program writes and wakes it for its timed work. Shared by the
// simulated VISCA chain and the simulated BBV controller.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/system.h"

namespace sim {

using CameraClock = std::chrono::steady_clock;

// The line settings the device sees on its side of the line.
struct ObservedLine {
  int BaudRate = 0;
  int StopBits = 0;
};

class CameraLine {
public:
  CameraLine() = default;
  virtual ~CameraLine();  // a derived device calls Stop in its own destructor
  CameraLine(const CameraLine&) = delete;
  CameraLine& operator=(const CameraLine&) = delete;

  // Opens a pseudo-terminal and starts serving; false (with Error()) when none
  // can be had.
  bool Start();
  void Stop();
  std::string SlavePath() const;
  std::string Error() const;

  // Stops reading the line, as a device that has hung would.
  void HoldInput(bool hold);
  // Bytes sent without being asked for.
  void SendRaw(std::vector<BYTE> bytes);
  // The line's speed and stop bits as they are set now. A pseudo-terminal
  // always carries 8 bits without parity, so those are not seen here.
  ObservedLine Line() const;

  // Waits until done() holds (checked with the device's lock held, after
  // every change); false after `timeout`.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;

protected:
  // With the lock held: bytes the program wrote, and the device's timed work
  // when `due` has come. Set due to time_point::max() for none.
  virtual void Bytes(const BYTE* bytes, int count) = 0;
  virtual void Tick(CameraClock::time_point now) {}
  void Send(const std::vector<BYTE>& bytes);  // lock held
  ObservedLine LineLocked() const;            // lock held
  void Changed() { changed_.notify_all(); }   // lock held or not
  void WakeLine();

  mutable std::mutex mutex_;
  CameraClock::time_point due_ = CameraClock::time_point::max();

private:
  void Run();

  mutable std::condition_variable changed_;
  std::thread thread_;
  bool running_ = false, hold_ = false;
  int master_ = -1, slave_ = -1;
  std::atomic<int> wake_{-1};  // woken from under the lock
  std::string slavePath_, error_;
};

// For the command-line simulators: blocks SIGINT and SIGTERM, before any
// thread starts, so that only sigwait on the returned set sees them.
sigset_t BlockStopSignals();
// Names the device in the program's settings as the device of a camera port
// (port 0: the port the camera settings name); false when the settings
// cannot be opened.
bool NameCameraPort(const std::string& device, int port);

}  // namespace sim
