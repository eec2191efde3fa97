#include "platform/thread.h"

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
  bool expected = false;
  if (!started_.compare_exchange_strong(expected, true)) return;
  thread_ = std::thread([this] {
    Execute();
    finished_.store(true, std::memory_order_release);
  });
}

void TThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
