// Votes against the simulated central unit on a line paced at 9600 baud: how
// long enabling every present voter's unit and the final reading round take
// for 100 and 500 units, next to the time their bytes need on the wire
// (enabling one unit is 33 bytes: 2A, its reply, 10 m and the ACK; reading
// one vote 15: 11 and its reply).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/confvote.h"
#include "platform/strings.h"
#include "sim/simlink.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Host : public VoteHost {
public:
  Host(sim::SimulatedLink& link, VoterRollPtr hall) : link_(link), hall_(std::move(hall)) {}
  bool Exchange(DWORD address, std::initializer_list<BYTE> payload, BYTE expected,
                receive_package& reply) override {
    if (!link_.Link().SendPacket(address, payload.begin(), static_cast<int>(payload.size())))
      return false;
    return link_.Link().ReceivePacket(reply, 2000, expected);
  }
  void ClearReceiveQueue() override { link_.Link().ClearReceiveQueue(); }
  void SetLinkError() override { link_.Link().SetErrorCode(leMessageType); }
  void Post(EngineCallCode, int, int) override {}
  BYTE VoteMode() const override { return 0; }
  BYTE VoteType() const override { return 0; }
  WORD VoteTime() const override { return 0; }
  bool VoteWindowOpen() const override { return true; }
  bool EmphasizeManualVoteResult() const override { return false; }
  bool TakeTallyRefreshDue() override { return false; }
  void SetVoteRowText(int, const String&) override {}
  VoterRollPtr PinVoters() override { return hall_; }
  void SetWholeVoteWeights(bool) override {}
  DWORD Now() override { return GetTickCount(); }
  void WaitStep(bool) override { Sleep(10); }

private:
  sim::SimulatedLink& link_;
  VoterRollPtr hall_;
};

double WireMs(long bytes) { return bytes * 10.0 * 1000.0 / 9600.0; }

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
  std::vector<ListVoterRoll::Voter> voters;
  for (int i = 0; i < units; ++i) voters.push_back({first + DWORD(i), 1.0f, i});
  Host host(link, std::make_shared<ListVoterRoll>(std::move(voters)));
  String texts[6];
  ConferenceVote vote(host, texts);

  // The engine's loop: a pass, then 10 ms of sleep.
  std::atomic<bool> stop{false};
  std::thread engine([&] {
    while (!stop) {
      vote.Step();
      vote.ServeRequests();
      vote.Tick();
      Sleep(10);
    }
  });
  auto runToIdle = [&] {
    const auto start = Clock::now();
    while (vote.GetVoteState() != vsIdle) std::this_thread::sleep_for(1ms);
    return Seconds(Clock::now() - start);
  };

  vote.StartVoteEnabling(true);
  f.enabling = runToIdle();
  for (int i = 0; i < units; ++i) link.Unit().PressVote(first + DWORD(i), BYTE(1 + i % 3));
  vote.StartVoteCollecting();
  f.reading = runToIdle();
  stop = true;
  engine.join();

  vote_tally t;
  vote.GetVoteTally(t);
  f.ok = t.Result == vrComplete && t.Voted == units;
  return f;
}

}  // namespace

int main() {
  std::printf("vote_link: simulated central unit, 9600 baud pacing, engine pass + 10 ms sleep\n");
  std::printf("%6s  %12s %9s %6s  %12s %9s %6s\n", "units", "enabling s", "wire s", "ratio",
              "final read s", "wire s", "ratio");
  for (int units : {100, 500}) {
    Figures f = Measure(units);
    const double enableWire = WireMs(33L * units) / 1000.0;
    const double readWire = WireMs(15L * units) / 1000.0;
    std::printf("%6d  %12.2f %9.2f %5.2fx  %12.2f %9.2f %5.2fx%s\n", units, f.enabling, enableWire,
                f.enabling / enableWire, f.reading, readWire, f.reading / readWire,
                f.ok ? "" : "  (vote incomplete!)");
  }
  std::printf("goals: enabling within 1.5x, final reading within 1.6x the wire time\n");
  return 0;
}
