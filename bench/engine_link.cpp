// The conference engine against the simulated central unit on a line paced at
// 9600 baud with a 5 ms turnaround: how long a request to speak takes to reach
// the speaker list and to open a microphone, and how much of the line the
// engine's polling uses while nothing happens.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/confcont.h"
#include "sim/simlink.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Stands in for the main window; posts arrive on the engine's thread here.
class Host : public EngineHost {
public:
  BYTE ConferenceState() const override { return 1; }
  bool VoteWindowOpen() const override { return false; }
  std::vector<int> SpeakerListSelection() const override { return {}; }
  std::vector<int> ReplyListSelection() const override { return {}; }
  void SetStatusPanelText(int, const String&) override {}
  void RunEngineCall(const EngineCall& call) override {
    if (call.Code != EngineCallCode::SpeakerListAdded) return;
    std::lock_guard<std::mutex> hold(lock_);
    listPosts_.push_back(Clock::now());
  }
  size_t ListPosts() {
    std::lock_guard<std::mutex> hold(lock_);
    return listPosts_.size();
  }
  Clock::time_point LastListPost() {
    std::lock_guard<std::mutex> hold(lock_);
    return listPosts_.back();
  }

private:
  std::mutex lock_;
  std::vector<Clock::time_point> listPosts_;
};

class NoSeats : public EngineSeats {
public:
  bool FindSeat(DWORD, EngineSeat&) const override { return false; }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Line time of a number of bytes at 9600 baud, 8N1.
double WireMs(int bytes) { return bytes * 10.0 * 1000.0 / 9600.0; }

}  // namespace

int main() {
  constexpr double TurnaroundMs = 5.0;
  sim::SimulatedLink::Options options;
  options.pacing = true;
  sim::SimulatedLink link(options);
  if (!link.Ready()) {
    std::fprintf(stderr, "no simulated central unit: %s\n", link.Error().c_str());
    return 1;
  }
  sim::SimulatedCentralUnit& cu = link.Unit();
  cu.SetTurnaround(std::chrono::microseconds(int(TurnaroundMs * 1000)));

  Host host;
  NoSeats seats;
  ConferenceController engine(host, seats, link.Link());
  engine.SetNumberOfConcSpeakers(2);  // three channels
  engine.Resume();
  engine.EnableControl();
  std::this_thread::sleep_for(1s);  // first pass and settings pushes done

  constexpr int Samples = 30;
  std::vector<double> toList, toOpen;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> phase(0, 250);
  for (int i = 0; i < Samples; ++i) {
    const DWORD unit = 0x3000 + DWORD(i);
    cu.AddUnit({unit, 200, true, false, 0, 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
    const size_t posts = host.ListPosts();
    const size_t opens = cu.Received(0x08).size();
    const auto pushed = Clock::now();
    cu.PushRequest(unit, 0, 200);
    if (!WaitFor([&] { return host.ListPosts() > posts && cu.Received(0x08).size() > opens; }, 3s)) {
      std::fprintf(stderr, "request %d was not served\n", i);
      return 1;
    }
    toList.push_back(Ms(host.LastListPost() - pushed));
    toOpen.push_back(Ms(cu.Received(0x08).back().time - pushed));
    if (i % 3 == 2) {
      // Every channel is taken: free them and let the status show it.
      for (int ch = 0; ch < 3; ++ch) engine.FreeChannel(ch);
      std::this_thread::sleep_for(1200ms);
    }
  }

  // Idle: control on, nobody asks.
  std::this_thread::sleep_for(600ms);
  cu.ClearLog();
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(10s);
  const double idleMs = Ms(Clock::now() - idleStart);
  int bytes = 0;
  for (const sim::LoggedFrame& f : cu.Log()) bytes += int(f.bytes.size());
  engine.DisableControl();
  engine.Terminate();
  engine.WaitFor();

  // What the line itself needs. A poll is 7 bytes out and 9 back; the
  // status query 7 out and 13 back; an open is 9 bytes out.
  const double pollWire = WireMs(7 + 9) + TurnaroundMs;
  const double statusWire = WireMs(7 + 13) + TurnaroundMs;
  const double listWire = pollWire;                         // the poll that brings the request
  const double openWire = 2 * pollWire + WireMs(9);         // that poll, the next, then 08
  const double idleWire = (5 * WireMs(16) + 2 * WireMs(20)) / 1000.0 * 100.0;  // per second

  std::printf("engine_link: %d requests, 9600 baud paced, %.0f ms turnaround\n", Samples,
              TurnaroundMs);
  std::printf("%-36s %9s %9s %12s   %s\n", "measure", "p50", "p95", "wire limit", "goal");
  std::printf("%-36s %6.1f ms %6.1f ms %9.1f ms   p95 <= 300 ms\n", "request -> speaker-list post",
              Percentile(toList, 0.5), Percentile(toList, 0.95), listWire);
  std::printf("%-36s %6.1f ms %6.1f ms %9.1f ms   p95 <= 350 ms\n", "request -> 08 on the wire",
              Percentile(toOpen, 0.5), Percentile(toOpen, 0.95), openWire);
  std::printf("%-36s %8.1f %% %9s %10.1f %%   <= 15 %%\n", "idle line use while running",
              WireMs(bytes) / idleMs * 100.0, "", idleWire);
  std::printf("(a poll exchange is %.1f ms of line time, a status query %.1f ms; the idle\n"
              " limit is the line time of one poll each 200 ms and one status each 500 ms)\n",
              pollWire, statusWire);
  return 0;
}
