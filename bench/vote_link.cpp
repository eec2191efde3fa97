// Votes in the running engine against the simulated central unit on a line
// paced at 9600 baud: how long enabling every present voter's unit and the
// final reading round take for 100 and 500 units, next to the time their
// bytes need on the wire (enabling one unit is 33 bytes: 2A, its reply, 10 m
// and the ACK; reading one vote 15: 11 and its reply). The engine runs its
// own loop, request polls included, with control on and the vote window open.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "database/SeatSnapshot.h"
#include "engine/confcont.h"
#include "sim/simlink.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The main window with its vote window open; posts arrive on the engine's
// thread here and are dropped.
class Window : public EngineHost, public VoteWindow {
public:
  explicit Window(SeatInfoStore& seats) : seats_(seats) {}
  BYTE ConferenceState() const override { return 1; }
  bool VoteWindowOpen() const override { return true; }
  std::vector<int> SpeakerListSelection() const override { return {}; }
  std::vector<int> ReplyListSelection() const override { return {}; }
  void SetStatusPanelText(int, const String&) override {}
  void RunEngineCall(const EngineCall&) override {}

  bool EmphasizeManualVoteResult() const override { return false; }
  bool TakeTallyRefreshDue() override { return due_.exchange(false); }
  void SetVoteRowText(int, const String&) override {}
  VoterRollPtr PinVoters() override { return PinPresentVoters(seats_); }
  void SetWholeVoteWeights(bool whole) override { seats_.WholeVoteWeights = whole; }

private:
  SeatInfoStore& seats_;
  std::atomic<bool> due_{true};
};

class NoSeats : public EngineSeats {
public:
  bool FindSeat(DWORD, EngineSeat&) const override { return false; }
};

double WireSeconds(long bytes) { return bytes * 10.0 / 9600.0; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Figures {
  double enabling = 0, reading = 0;
  bool ok = false;
};

Figures Measure(int units) {
  Figures f;
  sim::SimulatedLink::Options options;
  options.pacing = true;
  sim::SimulatedLink link(options);
  if (!link.Ready()) {
    std::printf("no simulated central unit: %s\n", link.Error().c_str());
    return f;
  }
  constexpr DWORD first = 0x10000;
  link.Unit().AddUnits(units, first);
  link.Unit().SetBufferState(20, 20);

  SeatInfoStore store;
  std::vector<seatinfo> seats(static_cast<std::size_t>(units));
  for (int i = 0; i < units; ++i) {
    seatinfo& s = seats[static_cast<std::size_t>(i)];
    s.DelegateID = i + 1;
    s.SeatNumber = i + 1;
    s.DelegateUnitID = static_cast<std::int32_t>(first) + i;
    s.PresentAndVoting = true;
    s.VoteWeight = 1;
  }
  store.Publish(seats);

  Window window(store);
  NoSeats noSeats;
  ConferenceController engine(window, noSeats, link.Link());
  engine.SetVoteWindow(&window);
  engine.SetVoteTime(0);
  engine.Resume();
  engine.EnableControl();
  std::this_thread::sleep_for(700ms);  // the first polls and settings pushes are done

  auto runToIdle = [&] {
    const auto start = Clock::now();
    while (engine.GetVoteState() != vsIdle) std::this_thread::sleep_for(1ms);
    return Seconds(Clock::now() - start);
  };

  engine.StartVoteEnabling(true);
  f.enabling = runToIdle();
  for (int i = 0; i < units; ++i) link.Unit().PressVote(first + DWORD(i), BYTE(1 + i % 3));
  engine.StartVoteCollecting();  // vote time 0: the final reading round at once
  f.reading = runToIdle();

  vote_tally t;
  engine.GetVoteTally(t);
  f.ok = t.Result == vrComplete && t.Voted == units;
  engine.DisableControl();
  engine.Terminate();
  engine.WaitFor();
  return f;
}

}  // namespace

int main() {
  std::printf("vote_link: the engine's loop against the simulated central unit, 9600 baud paced,\n"
              "1 ms turnaround, request polls running\n");
  std::printf("%6s  %12s %9s %6s  %12s %9s %6s\n", "units", "enabling s", "wire s", "ratio",
              "final read s", "wire s", "ratio");
  for (int units : {100, 500}) {
    Figures f = Measure(units);
    const double enableWire = WireSeconds(33L * units);
    const double readWire = WireSeconds(15L * units);
    std::printf("%6d  %12.2f %9.2f %5.2fx  %12.2f %9.2f %5.2fx%s\n", units, f.enabling, enableWire,
                f.enabling / enableWire, f.reading, readWire, f.reading / readWire,
                f.ok ? "" : "  (vote incomplete!)");
  }
  std::printf("goals: enabling within 1.5x, final reading within 1.6x the wire time\n");
  return 0;
}
