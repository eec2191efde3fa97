#pragma once
// The timer pool: any number of timed triggers served from one system timer
// whose period lets each trigger fire close to its time.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/ec/ecdata.h"
#include "platform/runtime/classes.h"
#include "platform/visual/controls.h"

// A trigger's handler. It remembers which code it runs (the lambda's type, or
// the method bound by Method), so that AddOneShot can find an earlier
// trigger of the same handler whatever object it was bound to.
class TTriggerEvent {
public:
  using Fn = std::function<void(TObject* Sender, int Handle, DWORD Interval, std::int32_t ElapsedTime)>;
  TTriggerEvent() = default;
  TTriggerEvent(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TTriggerEvent>>>
  TTriggerEvent(F f) : fn_(std::move(f)), code_(typeid(F).name()) {}
  template <class C>
  static TTriggerEvent Method(C* Object, void (C::*M)(TObject*, int, DWORD, std::int32_t)) {
    TTriggerEvent e;
    e.fn_ = [Object, M](TObject* s, int h, DWORD i, std::int32_t t) { (Object->*M)(s, h, i, t); };
    e.code_ = typeid(M).name();
    e.code_.append(reinterpret_cast<const char*>(&M), sizeof(M));
    return e;
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(TObject* Sender, int Handle, DWORD Interval, std::int32_t ElapsedTime) const {
    fn_(Sender, Handle, Interval, ElapsedTime);
  }
  bool SameCode(const TTriggerEvent& Other) const { return fn_ && Other.fn_ && code_ == Other.code_; }

private:
  Fn fn_;
  std::string code_;
};

class TEcTimerPool : public TEcAbout<TComponent> {
public:
  static constexpr DWORD MinInterval = 55;
  static constexpr std::int32_t MaxElapsed = 2147483647;

  explicit TEcTimerPool(TComponent* AOwner);
  ~TEcTimerPool() override;

  int Add(const TTriggerEvent& Handler, DWORD Interval);
  int AddOneTime(const TTriggerEvent& Handler, DWORD Interval);
  int AddOneShot(const TTriggerEvent& Handler, DWORD Interval);
  void Remove(int Handle);
  void RemoveAll();

  int GetTriggerCount() const { return static_cast<int>(triggers_.size()); }
  bool GetTriggerEnabled(int Handle) const;
  void SetTriggerEnabled(int Handle, bool Value);
  DWORD GetTriggerInterval(int Handle) const;
  void SetTriggerInterval(int Handle, DWORD Value);
  TTriggerEvent GetOnTrigger(int Handle) const;
  void SetOnTrigger(int Handle, const TTriggerEvent& Handler);
  void ResetElapsedTime(int Handle);
  std::int32_t GetElapsedTriggerTime(int Handle);
  std::int32_t GetElapsedTriggerTimeSec(int Handle) { return GetElapsedTriggerTime(Handle) / 1000; }

  // Run on every tick of the system timer.
  virtual void DoTriggerNotification();

  TTriggerEvent OnAllTriggers;

  // The system timer's period now (0: no timer).
  DWORD Period() const { return period_; }
  // The clock the pool reads; tests put a clock of their own here.
  std::function<DWORD()> Clock = [] { return GetTickCount(); };

protected:
  // The system timer behind the pool: (re)started with a period, or stopped.
  virtual bool StartSystemTimer(DWORD PeriodMs);
  virtual void StopSystemTimer();

private:
  struct TTriggerRec {
    int Handle = 0;
    DWORD StartTime = 0;
    std::int32_t ElapsedTime = 0;
    DWORD Interval = 0;
    DWORD LastTrigger = 0;
    TTriggerEvent OnTrigger;
    bool Enabled = true;
    bool Repeating = true;
  };
  TTriggerRec* Find(int Handle) const;
  TTriggerRec& Get(int Handle) const;  // raises EInvalidTriggerHandle
  void tpCalcNewInterval();
  void tpUpdateTimer();
  void Changed();  // recount, new period, timer updated
  void tpWndProc(TMessage& Msg);
  static constexpr UINT TimerId = 1;
  HWND window_;  // receives the timer's WM_TIMER

  std::vector<std::unique_ptr<TTriggerRec>> triggers_;
  DWORD period_ = 0;
  int enabledCount_ = 0;
  bool timerRunning_ = false;
};
