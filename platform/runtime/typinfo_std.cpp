#include <mutex>
#include <vector>

#include "platform/runtime/typinfo.h"

// The layer's libraries above this one hand in their classes' registration
// when they are linked (from an object every user of theirs links), so that a
// description can name a class no code of the program touches, and a program
// that links no window library carries none of their classes.
namespace {
struct StandardClasses {
  std::recursive_mutex lock;
  std::vector<void (*)()> pending;
  std::vector<void (*)()> added;
};
StandardClasses& Standard() {
  static StandardClasses s;
  return s;
}
}  // namespace

void AddStandardClasses(void (*Register)()) {
  StandardClasses& s = Standard();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  // Several objects of one library may each anchor its set.
  for (auto* f : s.added)
    if (f == Register) return;
  s.added.push_back(Register);
  s.pending.push_back(Register);
}

void EnsureStandardClasses() {
  StandardClasses& s = Standard();
  std::lock_guard<std::recursive_mutex> hold(s.lock);
  // Registration may look classes up again: take each set off the list first.
  while (!s.pending.empty()) {
    void (*next)() = s.pending.front();
    s.pending.erase(s.pending.begin());
    next();
  }
}
