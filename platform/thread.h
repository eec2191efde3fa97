#pragma once
// A thread object as the class library has it: created suspended, started by
// Resume, asked to stop by Terminate, joined by WaitFor. The owner deletes it
// after WaitFor; a thread never frees itself. A derived class whose Execute
// uses its own members terminates and joins in its own destructor, since the
// base destructor runs after those members are gone.
#include <atomic>
#include <thread>

class TThread {
public:
  explicit TThread(bool CreateSuspended = true);
  virtual ~TThread();  // terminates and joins a thread still running
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Resume();  // starts Execute the first time; later calls do nothing
  void Terminate() { terminated_.store(true, std::memory_order_release); }
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  void WaitFor();  // joins; returns at once when never started
  bool Suspended() const { return !started_.load(std::memory_order_acquire); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

protected:
  virtual void Execute() = 0;

private:
  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};
