/*
 * Cuts the incoming bytes into lines at LF, stores them with the line settings of that moment, and
 * follows two commands to learn which preset a camera was sent to. Bytes takes no lock itself and
 * needs its caller to hold mutex_. The readers lock it and return copies.
 */
#include "sim/bbvcontroller.h"

#include <cstdlib>

namespace sim {

// Stops here, while the overridden Bytes and its fields still exist.
SimulatedBBVController::~SimulatedBBVController() { Stop(); }

std::vector<SimulatedBBVController::Line> SimulatedBBVController::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> SimulatedBBVController::Texts() const {
  std::vector<std::string> out;
  for (const Line& l : Lines()) out.push_back(l.text);
  return out;
}

void SimulatedBBVController::ClearLines() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

bool SimulatedBBVController::WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return lines_.size() >= count; }, timeout);
}

int SimulatedBBVController::PresetOf(int camera) const {
  std::lock_guard lock(mutex_);
  auto it = presets_.find(camera);
  return it == presets_.end() ? 0 : it->second;
}

void SimulatedBBVController::Bytes(const BYTE* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c != '\n') {
      // An unfinished line waits here for the next call.
      partial_ += c;
      continue;
    }
    std::string text = partial_;
    partial_.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines_.push_back({text, LineLocked()});
    // "@3,5" and then "@8,12" set presets_[5] to 12.
    if (text.rfind("@3,", 0) == 0) selected_ = std::atoi(text.c_str() + 3);
    if (text.rfind("@8,", 0) == 0 && selected_ > 0) presets_[selected_] = std::atoi(text.c_str() + 3);
  }
}

}  // namespace sim
