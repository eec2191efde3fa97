#include "platform/timerclock.h"

#include <map>
#include <stdexcept>

namespace timerclock {

namespace {

struct Armed {
  unsigned long long due;
  unsigned long long order;  // arming order: ties fire first-armed first
  unsigned interval;
  std::function<void()> fire;
};

struct Clock {
  unsigned long long now = 0;
  unsigned long long armings = 0;
  std::map<const void*, Armed> timers;
};

Clock* current = nullptr;

}  // namespace

TTestClock::TTestClock() {
  if (current) throw std::logic_error("a test clock is already installed");
  current = new Clock;
}

TTestClock::~TTestClock() {
  delete current;
  current = nullptr;
}

unsigned long long TTestClock::Now() const { return current->now; }

void TTestClock::Advance(unsigned Ms) {
  const unsigned long long until = current->now + Ms;
  for (;;) {
    // A tick may arm, re-arm or disarm any timer, so the next one is looked
    // up afresh each time and nothing is held across the call.
    const void* next = nullptr;
    const Armed* best = nullptr;
    for (const auto& [key, a] : current->timers)
      if (a.due <= until && (!best || a.due < best->due || (a.due == best->due && a.order < best->order))) {
        best = &a;
        next = key;
      }
    if (!next) break;
    Armed& a = current->timers.at(next);
    current->now = a.due;
    a.due = current->now + a.interval;
    a.order = ++current->armings;
    std::function<void()> fire = a.fire;  // the tick may disarm (and free) its entry
    fire();
  }
  current->now = until;
}

bool Installed() { return current != nullptr; }

void Arm(const void* Key, unsigned IntervalMs, std::function<void()> Fire) {
  if (!current) return;
  if (IntervalMs == 0) IntervalMs = 1;
  current->timers[Key] = Armed{current->now + IntervalMs, ++current->armings, IntervalMs, std::move(Fire)};
}

void Disarm(const void* Key) {
  if (current) current->timers.erase(Key);
}

}  // namespace timerclock
