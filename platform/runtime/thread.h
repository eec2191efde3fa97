#pragma once
// A thread object as the class library has it: created suspended, started by
// Resume, asked to stop by Terminate, joined by WaitFor. The owner deletes it
// after WaitFor; a thread never frees itself. A derived class whose Execute
// uses its own members terminates and joins in its own destructor, since the
// base destructor runs after those members are gone.
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

class TThread {
public:
  explicit TThread(bool CreateSuspended = true);
  virtual ~TThread();  // terminates and joins a thread still running
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Resume();  // starts Execute the first time; later calls do nothing
  // A thread that sleeps on something of its own wakes itself here, so that
  // its sleep needs no bound to see the request.
  virtual void Terminate() { terminated_.store(true, std::memory_order_release); }
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // Joins; returns at once when never started or when called from Execute.
  // Safe from several threads at once.
  void WaitFor();
  bool Suspended() const { return !started_.load(std::memory_order_acquire); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // What escaped Execute, if anything; read it once Finished or after WaitFor.
  // The thread ends there, the program goes on.
  std::exception_ptr FatalException() const { return Finished() ? fatal_ : nullptr; }

protected:
  virtual void Execute() = 0;

private:
  std::mutex join_;  // guards thread_ between Resume and WaitFor
  std::thread thread_;
  std::exception_ptr fatal_;  // written before finished_ is set
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};
