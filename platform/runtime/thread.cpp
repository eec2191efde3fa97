#include "platform/runtime/thread.h"

namespace {
// The thread object whose Execute runs on this thread, so that it never
// waits for itself.
thread_local const TThread* t_current = nullptr;
}  // namespace

TThread::TThread(bool CreateSuspended) {
  // Starting inside the constructor would run Execute before the derived
  // object exists; a thread created running starts on its first Resume too.
  (void)CreateSuspended;
}

TThread::~TThread() {
  Terminate();
  WaitFor();
}

void TThread::Resume() {
  std::lock_guard lock(join_);
  bool expected = false;
  if (!started_.compare_exchange_strong(expected, true)) return;
  thread_ = std::thread([this] {
    t_current = this;
    try {
      Execute();
    } catch (...) {
      fatal_ = std::current_exception();
    }
    finished_.store(true, std::memory_order_release);
  });
}

void TThread::WaitFor() {
  if (t_current == this) return;
  std::lock_guard lock(join_);
  if (thread_.joinable()) thread_.join();
}
