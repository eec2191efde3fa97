/*
 * Holds a caller in short steps until the driver thread has answered, with the lock free while it
 * sleeps.
 */
#include "cameras/cameradriver.h"

#include "engine/vclsynch.h"

namespace cameradriver {

WaitStep DefaultWaitStep() {
  return [](bool pump) {
    if (pump)
      SleepRunningQueuedCalls(10);
    else
      Sleep(10);
  };
}

bool WaitForDriver(std::unique_lock<std::mutex>& hold, const std::function<bool()>& done, DWORD boundMs,
                   bool pump, const WaitStep& step, TSerialPort& port, const TThread& thread) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps past zero.
    if (GetTickCount() - start >= boundMs || thread.Finished() || thread.Suspended()) return done();
    hold.unlock();
    port.Wake();
    step(pump);
    hold.lock();
  }
  return true;
}

}  // namespace cameradriver
