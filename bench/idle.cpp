// Starts the program (the build's veruriviz beside this benchmark's folder,
// or the one named with --program) headless against the simulated central
// unit's demo hall, with no conference running, lets it settle, and then
// watches it idle for a minute (--seconds N for another span). Prints the
// share of one core the program used and, per thread, its wake-ups a second
// (voluntary context switches) and its processor time. Goal: under 0.3 % of
// a core.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programrun.h"

namespace fs = std::filesystem;

namespace {

struct ThreadFigures {
  std::string name;
  unsigned long long runNs = 0;  // time on a processor
  unsigned long long wakes = 0;  // voluntary context switches: each sleep ends in a wake-up
  unsigned long long forced = 0;
};

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::map<int, ThreadFigures> Snapshot(pid_t pid) {
  std::map<int, ThreadFigures> threads;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    ThreadFigures t;
    t.name = FirstLine(task.path() / "comm");
    std::istringstream(FirstLine(task.path() / "schedstat")) >> t.runNs;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.wakes = std::strtoull(line.c_str() + 24, nullptr, 10);
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) t.forced = std::strtoull(line.c_str() + 27, nullptr, 10);
    }
    threads[std::atoi(task.path().filename().c_str())] = t;
  }
  return threads;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "engine" / "veruriviz";
  double seconds = 60, settle = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--settle") settle = std::atof(argv[i + 1]);
    else if (a == "--program") program = argv[i + 1];
  }
  bench::NoteSanitizerBuild();
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  const fs::path home = bench::TempFolder("idle");
  sim::SimulatedCentralUnit unit;
  if (!bench::StartSimulatedHall(unit, home)) return 1;
  unit.SetDemo(true);
  FILE* in = nullptr;
  const pid_t child = bench::StartProgramHeadless(program, {}, &in);
  if (child < 0) return 1;
  char line[512];
  bool shown = false;
  int session = -1;
  while (!shown && fgets(line, sizeof line, in)) {
    unsigned long ms = 0;
    if (std::sscanf(line, "session %d %lu", &session, &ms) == 2) continue;
    shown = std::sscanf(line, "shown %lu", &ms) == 1;
    if (!shown) std::fputs(line, stderr);
  }
  // What the program says from now on is passed on, so that it never waits
  // on a full pipe.
  std::thread drain([in] {
    char rest[512];
    while (fgets(rest, sizeof rest, in)) std::fputs(rest, stderr);
  });
  int code = 0;
  if (!shown || session != 0) {
    std::fprintf(stderr, "the program did not come up with an open session (status %d)\n", session);
    code = 1;
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const auto before = Snapshot(child);
    const auto started = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto after = Snapshot(child);
    const double wall = bench::Ms(bench::Clock::now() - started) / 1000.0;

    double totalNs = 0, totalWakes = 0;
    std::printf("idle program, demo hall, no conference: %.0f s\n", wall);
    std::printf("  %-7s %-16s %10s %12s %10s\n", "thread", "name", "wakes/s", "cpu ms/s", "forced/s");
    for (const auto& [tid, end] : after) {
      const auto was = before.find(tid);
      const ThreadFigures start = was == before.end() ? ThreadFigures{} : was->second;
      const double ns = static_cast<double>(end.runNs - start.runNs);
      const double wakes = static_cast<double>(end.wakes - start.wakes);
      totalNs += ns;
      totalWakes += wakes;
      std::printf("  %-7d %-16s %10.1f %12.3f %10.1f\n", tid, end.name.c_str(), wakes / wall, ns / 1e6 / wall,
                  static_cast<double>(end.forced - start.forced) / wall);
    }
    const double share = totalNs / 1e9 / wall * 100;
    std::printf("  all threads: %.1f wakes/s, %.3f %% of a core (goal < 0.3 %%)\n", totalWakes / wall, share);
    code = share < 0.3 ? 0 : 2;
  }
  kill(child, SIGTERM);
  int exitStatus = 0;
  waitpid(child, &exitStatus, 0);
  drain.join();
  fclose(in);
  unit.Stop();
  std::error_code ec;
  fs::remove_all(home, ec);
  return code;
}
