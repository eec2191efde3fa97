// Starts the program (the build's veruriviz beside this benchmark's folder,
// or the one named as the first argument) against the simulated central
// unit without line pacing, headless, and prints the time until the main
// window is shown and until the central-unit session is open, and the
// program's resident memory then. Beside it, in the same run, a bare window
// of the main window's size started the same way, and the time the session
// handshake's bytes take on a 9600-baud line. Goals: the main window within
// 1.5x of the bare window plus that wire time; under 150 MB.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programrun.h"
#include "engine/regstri.h"
#include "sim/centralunit.h"

namespace fs = std::filesystem;

namespace {

long ResidentKB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Run {
  double sessionMs = -1, shownMs = -1, totalMs = -1;
  int status = -1;
  long rssKB = -1;
  int exitCode = -1;
  std::size_t handshakeBytes = 0;  // on the line until the session was open
};

// The bare window: what any program of this toolkit needs to show a window
// of that size. It says "shown" at its first paint, as the program does.
int BareWindow(int width, int height) {
  int argc = 1;
  char name[] = "bare-window";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  struct Window : QWidget {
    void paintEvent(QPaintEvent*) override {
      if (shown) return;
      shown = true;
      std::fprintf(stderr, "shown 0\n");
      std::fflush(stderr);
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    bool shown = false;
  } window;
  window.setWindowTitle("Vorlan Control");
  window.resize(width, height);
  window.show();
  return app.exec();
}

// One start of the program (or of the bare window), ended by SIGTERM once
// its window is shown.
Run StartOnce(const fs::path& program, const sim::SimulatedCentralUnit* unit,
              const std::vector<std::string>& args = {}) {
  Run run;
  const auto started = bench::Clock::now();
  FILE* in = nullptr;
  const pid_t child = bench::StartProgramHeadless(program, args, &in);
  if (child < 0) return run;
  char line[512];
  while (fgets(line, sizeof line, in)) {
    unsigned long ms = 0;
    int s = 0;
    if (std::sscanf(line, "session %d %lu", &s, &ms) == 2) {
      run.sessionMs = bench::Ms(bench::Clock::now() - started);
      run.status = s;
      // The handshake ends where the engine's polling of requests begins.
      if (unit)
        for (const sim::LoggedFrame& f : unit->Log()) {
          if (f.direction == sim::LoggedFrame::ToUnit && f.type == 0x29) break;
          run.handshakeBytes += f.bytes.size();
        }
    } else if (std::sscanf(line, "shown %lu", &ms) == 1) {
      run.shownMs = bench::Ms(bench::Clock::now() - started);
      run.rssKB = ResidentKB(child);
      break;
    } else {
      std::fputs(line, stderr);
    }
  }
  kill(child, SIGTERM);
  // The program says goodbye to the unit before it ends; stop reading.
  while (fgets(line, sizeof line, in)) {
  }
  fclose(in);
  int exitStatus = 0;
  waitpid(child, &exitStatus, 0);
  run.totalMs = bench::Ms(bench::Clock::now() - started);

  run.exitCode = WIFEXITED(exitStatus) ? WEXITSTATUS(exitStatus) : -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bare-window") return BareWindow(std::atoi(argv[2]), std::atoi(argv[3]));
  bench::NoteSanitizerBuild();
  const fs::path self = fs::canonical("/proc/self/exe");
  fs::path program = argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "engine" / "veruriviz";
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  const fs::path home = bench::TempFolder("startup");
  sim::SimulatedCentralUnit unit;
  if (!bench::StartSimulatedHall(unit, home)) return 1;

  unit.ClearLog();
  const Run first = StartOnce(program, &unit);
  // The bare window takes the size the main window was shown with.
  if (!OpenSettingsRegistry()) return 1;
  const int width = ReadRegistryInteger("MainFormWidth", 800), height = ReadRegistryInteger("MainFormHeight", 600);
  CloseSettingsRegistry();
  const std::vector<std::string> bareArgs{"--bare-window", std::to_string(width), std::to_string(height)};

  // Turn about, so that both see the same load; the medians count.
  const int rounds = 5;
  std::vector<double> shown, bare;
  Run later;
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(StartOnce(self, nullptr, bareArgs).shownMs);
    unit.ClearLog();
    later = StartOnce(program, &unit);
    shown.push_back(later.shownMs);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double shownMs = median(shown), bareMs = median(bare);
  // 10 bits a byte at 9600 baud.
  const double wireMs = later.handshakeBytes * 10 * 1000.0 / 9600;
  const double ratio = shownMs / (bareMs + wireMs);

  std::printf("first start (settings and databases made):\n");
  std::printf("  session open (status %d): %.0f ms\n", first.status, first.sessionMs);
  std::printf("  main window shown:       %.0f ms\n", first.shownMs);
  std::printf("later starts (median of %d):\n", rounds);
  std::printf("  session open (status %d): %.0f ms\n", later.status, later.sessionMs);
  std::printf("  main window shown:       %.0f ms\n", shownMs);
  std::printf("  bare window %dx%d shown: %.0f ms\n", width, height, bareMs);
  std::printf("  handshake on a 9600-baud line: %zu bytes, %.0f ms\n", later.handshakeBytes, wireMs);
  std::printf("  ratio %.1fx of bare window plus handshake (goal: within 1.5x)\n", ratio);
  std::printf("  resident memory then:    %.1f MB (goal < 150 MB)\n", later.rssKB / 1024.0);
  std::printf("  start to end after SIGTERM: %.0f ms, exit %d\n", later.totalMs, later.exitCode);
  std::error_code ec;
  fs::remove_all(home, ec);
  if (later.shownMs < 0 || later.status != 0) return 1;
  return ratio <= 1.5 ? 0 : 2;
}
