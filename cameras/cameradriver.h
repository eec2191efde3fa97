#pragma once
// What both camera drivers give their callers: a wait step that runs the
// main thread's queued calls when asked, and a bounded wait for the driver
// thread's answer.
#include <functional>
#include <mutex>

#include "platform/os/serial.h"
#include "platform/runtime/thread.h"

namespace cameradriver {

using WaitStep = std::function<void(bool pump)>;

// 10 ms of sleep, running the main thread's queued calls when pumping.
WaitStep DefaultWaitStep();

// Waits, the lock released between steps and the driver woken at each, until
// done() holds (true) or boundMs of real time passed, or the thread is not
// running (false unless done() holds by then).
bool WaitForDriver(std::unique_lock<std::mutex>& hold, const std::function<bool()>& done, DWORD boundMs,
                   bool pump, const WaitStep& step, TSerialPort& port, const TThread& thread);

}  // namespace cameradriver
