#pragma once
// The main thread's event loop as other threads reach it: a queued call, a
// call that waits until the main thread has run it, and a repeating timer
// whose event runs there. Low level on purpose: the application object and
// the program's call queue are built on it.
#include <functional>
#include <memory>

bool IsMainThread();

// Queues fn to run on the main thread's event loop; from any thread. Dropped
// when no application object exists.
void PostToMainThread(std::function<void()> fn);

// Runs fn on the main thread and returns once it has run (true). From the main
// thread fn runs at once. While fn has not started, abandon is asked every few
// milliseconds; when it says so, fn will never run and the result is false.
// This is what lets the main thread stop a thread that waits here without
// pumping its own loop. When fn throws on the main thread the exception is
// reported there and the call counts as run.
bool RunInMainThread(const std::function<void()>& fn, const std::function<bool()>& abandon);

// Reports an exception that escapes a queued call or a timer event on the
// main thread; called inside the catch. The application object installs its
// exception barrier here; without one the message goes to stderr. Either way
// the loop goes on.
void SetMainThreadExceptionHandler(std::function<void()> handler);
// Runs fn; what it raises is reported as above (the application object runs
// every event of the toolkit so).
void RunReportingExceptions(const std::function<void()>& fn);

// Runs the main thread's pending events; main thread only.
void ProcessPendingEvents();

// A repeating timer whose event runs on the main thread. Create, use and
// destroy it on the main thread. Disabled when created.
class MainThreadTimer {
public:
  MainThreadTimer();
  ~MainThreadTimer();
  MainThreadTimer(const MainThreadTimer&) = delete;
  MainThreadTimer& operator=(const MainThreadTimer&) = delete;

  void SetInterval(unsigned milliseconds);
  unsigned Interval() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  std::function<void()> OnTimer;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
