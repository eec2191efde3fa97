/*
 * Serves many triggers, each with its own interval, from a single system timer tied to a window of
 * the pool. When the set of triggers changes, the enabled ones are counted, a common period is
 * worked out and the system timer is restarted with it. On each tick the due triggers are found by
 * the time since they last fired, and their handlers are called. Records move and vanish as
 * triggers come and go, so they are looked up by handle.
 */
#include "controls/ec/ectimer.h"

#include <algorithm>

#include "controls/ec/ecexcpt.h"
#include "platform/visual/forms.h"

namespace {
// Milliseconds from `from` to `now` on a tick count that wraps.
std::int64_t Since(DWORD now, DWORD from) { return static_cast<DWORD>(now - from); }
}  // namespace

TEcTimerPool::TEcTimerPool(TComponent* AOwner)
    : TEcAbout(AOwner), window_(AllocateHWnd([this](TMessage& m) { tpWndProc(m); })) {}

TEcTimerPool::~TEcTimerPool() {
  period_ = 0;
  // The timer must stop before the window it belongs to is released.
  if (timerRunning_) StopSystemTimer();
  timerRunning_ = false;
  triggers_.clear();
  DeallocateHWnd(window_);
}

TEcTimerPool::TTriggerRec* TEcTimerPool::Find(int Handle) const {
  for (const auto& t : triggers_)
    if (t->Handle == Handle) return t.get();
  return nullptr;
}

TEcTimerPool::TTriggerRec& TEcTimerPool::Get(int Handle) const {
  TTriggerRec* t = Find(Handle);
  // An unknown handle is an error for the callers of Get, while Remove ignores one.
  if (!t) throw EInvalidTriggerHandle();
  return *t;
}

int TEcTimerPool::Add(const TTriggerEvent& Handler, DWORD Interval) {
  auto rec = std::make_unique<TTriggerRec>();
  int handle = 0;
  // The new handle is one above the highest in use: 0, 1 and 4 give 5, and an empty pool gives 0.
  // Once 4 is removed, the next is 2, so a handle can come back after its trigger is gone.
  for (const auto& t : triggers_) handle = std::max(handle, t->Handle + 1);
  rec->Handle = handle;
  rec->StartTime = rec->LastTrigger = Clock();
  rec->Interval = std::max(Interval, MinInterval);
  rec->OnTrigger = Handler;
  triggers_.push_back(std::move(rec));
  // Triggers due on the same tick are called in list order, so shorter intervals go first; the
  // stable sort keeps equal ones in the order they were added.
  std::stable_sort(triggers_.begin(), triggers_.end(),
                   [](const auto& a, const auto& b) { return a->Interval < b->Interval; });
  Changed();
  return handle;
}

int TEcTimerPool::AddOneTime(const TTriggerEvent& Handler, DWORD Interval) {
  const int h = Add(Handler, Interval);
  if (TTriggerRec* t = Find(h)) t->Repeating = false;
  return h;
}

int TEcTimerPool::AddOneShot(const TTriggerEvent& Handler, DWORD Interval) {
  if (Handler)
    for (const auto& t : triggers_)
      if (t->OnTrigger.SameCode(Handler)) {
        // Dropping the waiting trigger with the same handler makes its wait start over. The loop
        // must end here, as Remove changes the list it walks.
        Remove(t->Handle);
        break;
      }
  return AddOneTime(Handler, Interval);
}

void TEcTimerPool::Remove(int Handle) {
  auto it = std::find_if(triggers_.begin(), triggers_.end(), [&](const auto& t) { return t->Handle == Handle; });
  if (it == triggers_.end()) return;
  triggers_.erase(it);
  Changed();
}

void TEcTimerPool::RemoveAll() {
  triggers_.clear();
  Changed();
}

bool TEcTimerPool::GetTriggerEnabled(int Handle) const { return Get(Handle).Enabled; }

void TEcTimerPool::SetTriggerEnabled(int Handle, bool Value) {
  TTriggerRec& t = Get(Handle);
  if (t.Enabled == Value) return;
  t.Enabled = Value;
  if (Value) t.LastTrigger = Clock();  // its wait starts again from now
  Changed();
}

DWORD TEcTimerPool::GetTriggerInterval(int Handle) const { return Get(Handle).Interval; }

void TEcTimerPool::SetTriggerInterval(int Handle, DWORD Value) {
  TTriggerRec& t = Get(Handle);
  if (t.Interval == Value) return;
  t.Interval = Value;
  tpCalcNewInterval();
  tpUpdateTimer();
}

TTriggerEvent TEcTimerPool::GetOnTrigger(int Handle) const { return Get(Handle).OnTrigger; }

void TEcTimerPool::SetOnTrigger(int Handle, const TTriggerEvent& Handler) { Get(Handle).OnTrigger = Handler; }

void TEcTimerPool::ResetElapsedTime(int Handle) { Get(Handle).StartTime = Clock(); }

std::int32_t TEcTimerPool::GetElapsedTriggerTime(int Handle) {
  TTriggerRec& t = Get(Handle);
  if (t.ElapsedTime == MaxElapsed) return MaxElapsed;
  t.ElapsedTime = static_cast<std::int32_t>(std::min<std::int64_t>(Since(Clock(), t.StartTime), MaxElapsed));
  return t.ElapsedTime;
}

void TEcTimerPool::Changed() {
  // The count and the period must both be current before tpUpdateTimer, which decides by them.
  enabledCount_ = static_cast<int>(std::count_if(triggers_.begin(), triggers_.end(), [](const auto& t) { return t->Enabled; }));
  tpCalcNewInterval();
  tpUpdateTimer();
}

void TEcTimerPool::tpCalcNewInterval() {
  const DWORD now = Clock();
  std::int64_t p = -1;
  for (const auto& t : triggers_)
    if (t->Enabled && (p < 0 || t->Interval < p)) p = t->Interval;
  // With no trigger enabled, a period of 0 keeps the system timer off.
  if (p < 0) {
    period_ = 0;
    return;
  }
  for (const auto& t : triggers_)
    if (t->Enabled) {
      // Restarting the timer must not delay a trigger that has already waited: at an interval of
      // 1000 with 900 gone, 100 are left. An overdue trigger gives a negative value, which is
      // raised to MinInterval below.
      const std::int64_t left = static_cast<std::int64_t>(t->Interval) - Since(now, t->LastTrigger);
      if (left < p) p = left;
    }
  p = std::max<std::int64_t>(p, MinInterval);
  // A period that divides every interval lets each trigger fire on a tick.
  bool again = true;
  while (again && p > MinInterval) {
    again = false;
    for (const auto& t : triggers_)
      if (t->Interval % p != 0) {
        // Taking off the remainder brings p closer to a common divisor. For 300 and 500, p starts
        // at 300, 500 % 300 is 200, and p becomes 100, which divides both, provided MinInterval is
        // lower. The loop ends at MinInterval at the latest.
        p -= t->Interval % p;
        again = true;
        break;
      }
  }
  period_ = static_cast<DWORD>(std::max<std::int64_t>(p, MinInterval));
}

void TEcTimerPool::tpUpdateTimer() {
  if (timerRunning_) StopSystemTimer();
  timerRunning_ = false;
  if (period_ != 0 && enabledCount_ > 0) {
    // On failure timerRunning_ is still false, so nobody later stops a timer that never started.
    if (!StartSystemTimer(period_)) throw ENoTimersAvailable();
    timerRunning_ = true;
  }
}

void TEcTimerPool::DoTriggerNotification() {
  const DWORD now = Clock();
  // Handlers may add or remove triggers, which would upset a walk over the list itself. Triggers
  // added during this pass wait for a later tick.
  std::vector<int> handles;
  for (const auto& t : triggers_) handles.push_back(t->Handle);
  for (int h : handles) {
    TTriggerRec* t = Find(h);  // a handler may have removed it meanwhile
    if (!t || !t->Enabled) continue;
    const std::int64_t e = Since(now, t->LastTrigger);
    // An interval of 1000 is thus due from 973 ms on.
    if (e < static_cast<std::int64_t>(t->Interval) - 27) continue;  // rather 27 ms early than a period late
    t->LastTrigger = now;
    t->ElapsedTime = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{t->ElapsedTime} + e, MaxElapsed));
    // These copies are needed because the record may be gone before or during the call.
    const TTriggerEvent handler = t->OnTrigger;
    const DWORD interval = t->Interval;
    const std::int32_t elapsed = t->ElapsedTime;
    const bool oneTime = !t->Repeating;
    // A one-time trigger goes before its handler runs, so the handler can add itself anew without
    // losing the new trigger.
    if (oneTime) Remove(h);
    try {
      if (handler) handler(this, h, interval, elapsed);
      if (OnAllTriggers) OnAllTriggers(this, h, interval, elapsed);
    } catch (...) {
      // A failing handler does not keep the remaining triggers from their turn.
      Application->HandleException(this);
    }
  }
}

bool TEcTimerPool::StartSystemTimer(DWORD PeriodMs) { return SetTimer(window_, TimerId, PeriodMs); }
void TEcTimerPool::StopSystemTimer() { KillTimer(window_, TimerId); }

void TEcTimerPool::tpWndProc(TMessage& Msg) {
  if (Msg.Msg == WM_TIMER && Msg.WParam == TimerId) {
    // This catches what arises outside the inner try, such as ENoTimersAvailable when Remove
    // restarts the timer, so that no exception leaves the window procedure.
    try {
      DoTriggerNotification();
    } catch (...) {
      Application->HandleException(this);
    }
  } else {
    Msg.Result = DefWindowProc(window_, Msg.Msg, Msg.WParam, Msg.LParam);
  }
}
