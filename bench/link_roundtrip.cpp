// One request and its reply through the link and the simulated central unit
// with every byte paced at 9600 baud: how long the pair takes above the time
// its bytes need on the line (and the unit's turnaround, here none).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "sim/simlink.h"

namespace {

struct Case {
  const char* name;
  std::initializer_list<BYTE> payload;
  BYTE reply;
  int replyBytes;  // whole reply frame
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
  sim::SimulatedLink link({.pacing = true});
  if (!link.Ready()) {
    std::fprintf(stderr, "link_roundtrip: %s\n", link.Error().c_str());
    return 1;
  }
  link.Unit().SetTurnaround(std::chrono::microseconds(0));
  const Case cases[] = {
      {"request poll 29 (7 + 9 bytes)", {0x29}, 0x29, 9},
      {"versions 05 (7 + 16 bytes)", {0x05}, 0x05, 16},
      {"volume set 19 (8 + 7 bytes)", {0x19, 40}, cuframe::AckType, 7},
  };
  std::printf("link_roundtrip: %d rounds per request, 9600-baud pacing, no turnaround\n", rounds);
  std::printf("%-32s %12s %12s %12s %12s\n", "request", "wire ms", "mean +ms", "p95 +ms", "max +ms");
  int failed = 0;
  double worstP95 = 0;
  for (const Case& c : cases) {
    double wireMs = double((int(c.payload.size()) + 6 + c.replyBytes) * sim::ByteTime9600.count()) / 1e6;
    std::vector<double> over;
    for (int i = 0; i < rounds; ++i) {
      auto start = std::chrono::steady_clock::now();
      if (!link.Request(0, c.payload, c.reply)) {
        ++failed;
        link.Link().ClearReceiveQueue();
        continue;
      }
      std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      over.push_back(took.count() - wireMs);
    }
    if (over.empty()) continue;
    std::sort(over.begin(), over.end());
    double mean = std::accumulate(over.begin(), over.end(), 0.0) / double(over.size());
    double p95 = over[std::min(over.size() - 1, std::size_t(double(over.size()) * 0.95))];
    worstP95 = std::max(worstP95, p95);
    std::printf("%-32s %12.2f %12.2f %12.2f %12.2f\n", c.name, wireMs, mean, p95, over.back());
  }
  std::printf("failed requests: %d\n", failed);
  std::printf("goal: p95 at most 5 ms above wire time; worst p95 %.2f ms: %s\n", worstP95,
              worstP95 <= 5.0 ? "met" : "missed");
  return failed == 0 ? 0 : 1;
}
