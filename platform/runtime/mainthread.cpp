#include "platform/runtime/mainthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

bool IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

namespace {
// Function-local so that the application object may install it during
// static initialisation.
std::function<void()>& ExceptionHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

// An exception must not cross Qt's event loop: it would end the program.
void RunReportingExceptions(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    if (const auto& h = ExceptionHandler()) {
      try {
        h();
        return;
      } catch (...) {
      }
    }
    try {
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Unknown exception\n");
    }
  }
}

void SetMainThreadExceptionHandler(std::function<void()> handler) { ExceptionHandler() = std::move(handler); }

namespace {
// The calls wait here, not inside Qt's events: the hand-over between threads
// is then a lock of ours that the thread checker sees, and each event runs
// the oldest call, so the calls keep one order even when several threads post.
struct PostedCalls {
  std::mutex m;
  std::deque<std::function<void()>> calls;
};
PostedCalls& Posted() {
  static PostedCalls posted;
  return posted;
}
}  // namespace

void PostToMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // Posting under the lock orders what Qt allocates for the event before the
  // main thread's taking of the call, and so before Qt frees it.
  std::lock_guard<std::mutex> lock(Posted().m);
  Posted().calls.push_back(std::move(fn));
  QMetaObject::invokeMethod(
      app,
      [] {
        std::function<void()> call;
        {
          std::lock_guard<std::mutex> lock(Posted().m);
          if (Posted().calls.empty()) return;
          call = std::move(Posted().calls.front());
          Posted().calls.pop_front();
        }
        RunReportingExceptions(call);
      },
      Qt::QueuedConnection);
}

namespace {
// Shared by the waiting thread and the queued event, so either may go first.
struct Rendezvous {
  enum State { Waiting, Running, Done, Abandoned };
  std::mutex m;
  std::condition_variable cv;
  State state = Waiting;
};
}  // namespace

bool RunInMainThread(const std::function<void()>& fn, const std::function<bool()>& abandon) {
  if (IsMainThread()) {
    fn();
    return true;
  }
  if (QCoreApplication::instance() == nullptr) return false;
  auto r = std::make_shared<Rendezvous>();
  // The event holds no reference to fn's owner once abandoned: it may arrive
  // after the waiting thread and its object are gone.
  const std::function<void()>* call = &fn;
  PostToMainThread([r, call] {
    {
      std::lock_guard<std::mutex> lock(r->m);
      if (r->state != Rendezvous::Waiting) return;
      r->state = Rendezvous::Running;
    }
    RunReportingExceptions(*call);
    {
      std::lock_guard<std::mutex> lock(r->m);
      r->state = Rendezvous::Done;
    }
    r->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(r->m);
  for (;;) {
    if (r->state == Rendezvous::Done) return true;
    if (r->state == Rendezvous::Waiting && abandon && abandon()) {
      r->state = Rendezvous::Abandoned;
      return false;
    }
    // Woken when the call has run; the look at abandon needs no haste.
    r->cv.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void ProcessPendingEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

struct MainThreadTimer::Impl {
  QTimer timer;
};

MainThreadTimer::MainThreadTimer() : d_(std::make_unique<Impl>()) {
  QObject::connect(&d_->timer, &QTimer::timeout, [this] {
    // A copy: the handler may free this timer.
    if (std::function<void()> fn = OnTimer) RunReportingExceptions(fn);
  });
}

MainThreadTimer::~MainThreadTimer() = default;

void MainThreadTimer::SetInterval(unsigned milliseconds) {
  d_->timer.setInterval(static_cast<int>(milliseconds));
}
unsigned MainThreadTimer::Interval() const { return static_cast<unsigned>(d_->timer.interval()); }
void MainThreadTimer::SetEnabled(bool enabled) {
  if (enabled)
    d_->timer.start();
  else
    d_->timer.stop();
}
bool MainThreadTimer::Enabled() const { return d_->timer.isActive(); }
