#pragma once
// Stand-ins for the engine's surroundings: a main window that records what
// the engine posts, and a seat table.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "engine/enginehost.h"
#include "engine/engineseats.h"
#include "engine/speakerlist.h"
#include "platform/runtime/mainthread.h"

namespace enginetest {

// A seat snapshot published from the seats the test adds.
class Seats : public EngineSeats {
public:
  // Main thread.
  void Add(DWORD unit, const EngineSeat& seat) {
    seatinfo record;
    record.DelegateUnitID = static_cast<std::int32_t>(unit);
    CopyFixedText(record.Name, sizeof record.Name, seatinfo::NameChars, seat.Name);
    CopyFixedText(record.Organisation, sizeof record.Organisation, seatinfo::OrganisationChars,
                  seat.Organisation);
    CopyFixedText(record.Function, sizeof record.Function, seatinfo::FunctionChars, seat.Function);
    record.SeatNumber = seat.SeatNumber;
    record.SpeakingTime = seat.SpeakingTime;
    record.ReplyTime = seat.ReplyTime;
    auto same = std::find_if(records_.begin(), records_.end(), [&](const seatinfo& r) {
      return r.DelegateUnitID == record.DelegateUnitID;
    });
    if (same != records_.end())
      *same = record;
    else
      records_.push_back(record);
    store_.Publish(records_);
  }
  bool FindSeat(DWORD unit, EngineSeat& seat) const override { return seats_.FindSeat(unit, seat); }

private:
  std::vector<seatinfo> records_;
  SeatInfoStore store_;
  SnapshotSeats seats_{store_};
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
