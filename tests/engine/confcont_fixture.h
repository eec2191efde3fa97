#pragma once
// Stand-ins for the engine's surroundings: a main window that records what
// the engine posts, and a seat table.
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "engine/enginehost.h"
#include "platform/mainthread.h"

namespace enginetest {

class Seats : public EngineSeats {
public:
  void Add(DWORD unit, const EngineSeat& seat) {
    std::lock_guard<std::mutex> hold(lock_);
    seats_[unit] = seat;
  }
  bool FindSeat(DWORD unit, EngineSeat& seat) const override {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = seats_.find(unit);
    if (it == seats_.end()) return false;
    seat = it->second;
    return true;
  }

private:
  mutable std::mutex lock_;
  std::map<DWORD, EngineSeat> seats_;
};

// The main window as the engine sees it; every posted call is recorded.
class Recorder : public EngineHost {
public:
  std::atomic<BYTE> State{1};
  std::atomic<bool> VoteOpen{false};
  std::vector<int> SpeakerSelection, ReplySelection;  // main thread

  BYTE ConferenceState() const override { return State; }
  bool VoteWindowOpen() const override { return VoteOpen; }
  std::vector<int> SpeakerListSelection() const override { return SpeakerSelection; }
  std::vector<int> ReplyListSelection() const override { return ReplySelection; }
  void SetStatusPanelText(int panel, const String& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    panels_[panel] = text;
  }
  void RunEngineCall(const EngineCall& call) override {
    if (!IsMainThread()) ++offMainThread_;
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(call);
  }
  // Calls that ran on another thread than the main thread.
  int OffMainThread() const { return offMainThread_; }

  std::vector<EngineCall> Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  std::vector<EngineCall> Calls(EngineCallCode code) const {
    std::vector<EngineCall> out;
    for (const EngineCall& c : Calls())
      if (c.Code == code) out.push_back(c);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
  }
  String Panel(int panel) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = panels_.find(panel);
    return it == panels_.end() ? String() : it->second;
  }

private:
  mutable std::mutex lock_;
  std::atomic<int> offMainThread_{0};
  std::vector<EngineCall> calls_;
  std::map<int, String> panels_;
};

// The names a list post carries, in row order.
inline std::vector<String> Names(const EngineCall& call) {
  std::vector<String> out;
  if (call.Rows)
    for (const showdelegateintable& row : *call.Rows) out.push_back(row.Name);
  return out;
}

}  // namespace enginetest
