#include "engine/vclsynch.h"

TCriticalSection VCLSynchLock;
VCLSynchThread* CallQueueThread = nullptr;

namespace {
std::uint32_t NextSlot(std::uint32_t i) { return i + 1 >= VCLSynchThread::RingSize ? 0 : i + 1; }
}  // namespace

VCLSynchThread::VCLSynchThread() : TThread(true), tickTimer_(std::make_unique<MainThreadTimer>()) {
  tickTimer_->SetInterval(500);
  tickTimer_->OnTimer = [this] {
    TickTimerTimer();
    // The event runs on the main thread already: the batch and its tick run
    // here, sparing the queue thread and a second wake of the main thread.
    if (!Suspended() && !Terminated()) RunQueued();
  };
}

VCLSynchThread::~VCLSynchThread() {
  tickTimer_->SetEnabled(false);
  tickTimer_->OnTimer = nullptr;
  Terminate();
  WaitFor();
}

void VCLSynchThread::Terminate() {
  TThread::Terminate();
  Wake();
}

void VCLSynchThread::Wake() {
  {
    std::lock_guard<std::mutex> hold(wakeLock_);
    woken_ = true;
  }
  wakeUp_.notify_all();
}

bool VCLSynchThread::PostCall(std::int32_t a1, std::int32_t a2, TSynchMethod method,
                              SynchData data) {
  if (Terminated()) return true;
  std::lock_guard<TCriticalSection> lock(VCLSynchLock);
  const std::uint32_t next = NextSlot(writeIndex_.load(std::memory_order_relaxed));
  if (next == readIndex_.load(std::memory_order_acquire)) return false;
  synch_call& slot = ring_[next];
  slot.Code = method.Code;
  slot.Object = method.Object;
  slot.A1 = a1;
  slot.A2 = a2;
  slot.Data = std::move(data);
  // The slot is complete before the index that exposes it.
  writeIndex_.store(next, std::memory_order_release);
  Wake();
  return true;
}

bool VCLSynchThread::PostCallWaiting(std::int32_t a1, std::int32_t a2, TSynchMethod method,
                                     const std::function<bool()>& giveUp, SynchData data) {
  for (;;) {
    if (PostCall(a1, a2, method, data)) return true;
    if (giveUp && giveUp()) return false;
    Sleep(10);
  }
}

void VCLSynchThread::RunQueued() {
  // Indices and counts are re-read on every step: a call that itself waits
  // may run part of the queue, and what it ran must not run twice.
  for (;;) {
    const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
    if (read == writeIndex_.load(std::memory_order_acquire)) break;
    const std::uint32_t slotIndex = NextSlot(read);
    // The slot at the read index is never written by a poster, so it stays
    // ours while it runs.
    readIndex_.store(slotIndex, std::memory_order_release);
    synch_call call = std::move(ring_[slotIndex]);
    if (call.Code != nullptr) call.Code(call.Object, call.A1, call.A2, call.Data);
  }
  for (;;) {
    std::uint32_t ticks = pendingTicks_.load();
    if (ticks == 0) break;
    if (!pendingTicks_.compare_exchange_weak(ticks, ticks - 1)) continue;
    if (OnTick) OnTick();
  }
}

void VCLSynchThread::TickTimerTimer() {
  pendingTicks_.fetch_add(1);
  Wake();
}

bool VCLSynchThread::Pending() const {
  return readIndex_.load(std::memory_order_acquire) !=
             writeIndex_.load(std::memory_order_acquire) ||
         pendingTicks_.load() != 0;
}

void VCLSynchThread::Execute() {
  while (!Terminated()) {
    // The wait is given up when the main thread stops this thread, which it
    // does without running its event loop.
    if (Pending()) RunInMainThread([this] { RunQueued(); }, [this] { return Terminated(); });
    std::unique_lock<std::mutex> hold(wakeLock_);
    wakeUp_.wait(hold, [this] { return woken_ || Terminated(); });
    woken_ = false;
  }
}

void SleepRunningQueuedCalls(DWORD milliseconds) {
  if (CallQueueThread != nullptr && IsMainThread()) CallQueueThread->RunQueued();
  Sleep(milliseconds);
}
