#pragma once
// The call queue into the main thread. Only the main thread may touch
// windows: other threads post calls, and the queue's thread has the main
// thread run them, in posting order, followed by the 500 ms tick handler once
// per tick counted since the last batch.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/runtime/mainthread.h"
#include "platform/runtime/system.h"
#include "platform/runtime/thread.h"

// A method of the target object taking the call's two arguments, and, for the
// calls that carry one, a block of data (the rows of a list refresh).
using SynchData = std::shared_ptr<const void>;
using SynchCode = void (*)(void* object, std::int32_t a1, std::int32_t a2, const SynchData& data);

struct TSynchMethod {
  SynchCode Code = nullptr;
  void* Object = nullptr;
};

// One queued call.
struct synch_call {
  SynchCode Code = nullptr;
  void* Object = nullptr;
  std::int32_t A1 = 0;
  std::int32_t A2 = 0;
  SynchData Data;
};

// SynchMethod<&TMainForm::ChannelSpeakerChanged>(MainForm): the method is
// void (int, int) or void (int, int, const SynchData&).
template <auto Method, class T>
TSynchMethod SynchMethod(T* object) {
  TSynchMethod m;
  m.Object = object;
  m.Code = [](void* o, std::int32_t a1, std::int32_t a2, const SynchData& data) {
    T* target = static_cast<T*>(o);
    if constexpr (std::is_invocable_v<decltype(Method), T*, std::int32_t, std::int32_t,
                                      const SynchData&>)
      (target->*Method)(a1, a2, data);
    else
      (target->*Method)(a1, a2);
  };
  return m;
}

class VCLSynchThread : public TThread {
public:
  static constexpr std::uint32_t RingSize = 1024;  // 1023 usable

  // Created suspended; main thread (the tick timer lives there).
  VCLSynchThread();
  ~VCLSynchThread() override;
  // As the base's, and wakes the thread, which waits for calls and ticks.
  void Terminate() override;

  // Any thread. False when 1023 calls wait already. After Terminate the call
  // is dropped and reported as done, so a poster can never block on a queue
  // nobody drains any more.
  bool PostCall(std::int32_t a1, std::int32_t a2, TSynchMethod method, SynchData data = {});
  // Posts, retrying every 10 ms while the queue is full, until the call is
  // queued or dropped or giveUp says to stop; false only when given up.
  bool PostCallWaiting(std::int32_t a1, std::int32_t a2, TSynchMethod method,
                       const std::function<bool()>& giveUp, SynchData data = {});

  // Main thread: runs every queued call in posting order, then the tick
  // handler once per pending tick. A main-thread wait calls it as it waits
  // (SleepRunningQueuedCalls), so a poster waiting for room is never stuck
  // behind it.
  void RunQueued();

  // The tick timer's event; main thread.
  void TickTimerTimer();
  std::function<void()> OnTick;  // main thread; empty: ticks are consumed
  MainThreadTimer* TickTimer() { return tickTimer_.get(); }

  bool Pending() const;

protected:
  void Execute() override;

private:
  synch_call ring_[RingSize];
  std::atomic<std::uint32_t> writeIndex_{0};  // slot written last
  std::atomic<std::uint32_t> readIndex_{0};   // slot run last
  std::atomic<std::uint32_t> pendingTicks_{0};
  std::unique_ptr<MainThreadTimer> tickTimer_;
  // The thread sleeps until a call or a tick comes.
  void Wake();
  std::mutex wakeLock_;
  std::condition_variable wakeUp_;
  bool woken_ = false;  // under wakeLock_
};

// Guards the queue's slots and write index among posters.
extern TCriticalSection VCLSynchLock;
extern VCLSynchThread* CallQueueThread;

// A main-thread wait step: runs the queued calls of CallQueueThread, then
// sleeps. On any other thread it only sleeps.
void SleepRunningQueuedCalls(DWORD milliseconds);
