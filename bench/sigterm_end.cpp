// SIGTERM during a vote, to the program's exit: the program (its own start
// order, RunProgram, with a driver that opens the vote window over twenty
// seated voters and starts the vote) runs as this benchmark's child against
// the simulated central unit on a pseudo-terminal, and is ended at a random
// moment of the enabling or of the collection of the votes, with every unit
// answering and with one unit silent (each of its reads waits out its reply
// time). Prints the median and the worst time from the signal to the exit
// for each. Then the same under the progress window of the database
// manager's "Kopiera" of a database holding 3 GB, at a random moment of the
// copy: the end stops the copy as Avbryt does, and nothing is listed. Goal:
// under 2 s on a normal machine, the copy too.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programrun.h"
#include "console/ProgressBar.h"
#include "console/VoteDash.h"
#include "console/main.h"
#include "console/program.h"
#include "sim/centralunit.h"
#include "tests/support/copyingdatabase.h"
#include "tests/support/seatedvoters.h"
#include "tests/support/speakingchild.h"

namespace fs = std::filesystem;

namespace {

constexpr int Voters = 20;  // the simulated hall's units 1..20
constexpr DWORD SilentUnit = 7;

// ---------------------------------------------------------------- the child

using speakingchild::Say;
using speakingchild::When;

// The vote window opens (its enabling starts), then the vote starts once
// every unit is enabled. Says "window" and "voting".
int Child(int argc, char** argv) {
  MainAppDir = VR_PROGRAM_DIR;
  Application->Initialize(&argc, argv);
  When([] { return MainForm && MainForm->Visible(); }, [] {
    seatedvoters::Seat(Voters);
    QTimer::singleShot(0, [] {
      When([] { return VoteDashForm && VoteDashForm->Visible(); }, [] {
        Say("window");
        When([] { return ProgressBarForm == nullptr && VoteDashForm->StartVoteButton->Enabled(); }, [] {
          VoteDashForm->StartVoteButtonClick(VoteDashForm->StartVoteButton);
          Say("voting");
        });
      });
    });
    if (VoteDashForm) VoteDashForm->ShowModal();
  });
  return RunProgram(argc, argv);
}

// The database manager copying a database of 3 GB; says "copying" once
// the copy's progress window shows.
int CopyingChild(int argc, char** argv) {
  MainAppDir = VR_PROGRAM_DIR;
  Application->Initialize(&argc, argv);
  When([] { return MainForm && MainForm->Visible(); }, [] {
    QTimer::singleShot(0, [] { copyingdatabase::Start(3 << 10, 0, [] { Say("copying"); }); });
  });
  return RunProgram(argc, argv);
}

// ---------------------------------------------------------------- the parent

// One run: the signal `delayMs` after the child said `point`; the time from
// the signal to the child's end, or -1. `goodbye` gets the time from the
// signal to the goodbye's first frame on the line and `released` to its last.
double OneRun(const char* self, sim::SimulatedCentralUnit& unit, const std::string& point, int delayMs,
              int& status, double& goodbye, double& released) {
  const speakingchild::Child c = speakingchild::Start(self, point == "copying" ? "--copying-child" : "--child");
  if (c.pid <= 0) return -1;
  if (!speakingchild::ReadUntil(c, point)) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
    close(c.out);
    return -1;
  }
  usleep(static_cast<useconds_t>(delayMs) * 1000);
  const auto signalled = bench::Clock::now();
  kill(c.pid, SIGTERM);
  for (int i = 0; i < 3000; ++i) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      const double took = bench::Ms(bench::Clock::now() - signalled);
      close(c.out);
      goodbye = released = -1;
      for (const sim::LoggedFrame& f : unit.Log()) {
        if (f.direction != sim::LoggedFrame::ToUnit || !f.valid || f.time < signalled) continue;
        if (f.type == 0x01 && f.data == std::vector<BYTE>{0x00, 0x01} && goodbye < 0)
          goodbye = bench::Ms(f.time - signalled);
        if (f.type == 0x28) released = bench::Ms(f.time - signalled);
      }
      return took;
    }
    usleep(5000);
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  close(c.out);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return Child(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "--copying-child") == 0) return CopyingChild(argc - 1, argv + 1);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;

  bench::NoteSanitizerBuild();
  std::printf("SIGTERM to exit during a vote, %d runs per hall (random moments in the enabling and the "
              "collection); goal under 2000 ms\n", runs);
  std::mt19937 random(20261214);
  bool allEnded = true;
  for (bool silent : {false, true}) {
    const fs::path home = bench::TempFolder("sigterm_end");
    sim::SimulatedCentralUnit unit;
    if (!bench::StartSimulatedHall(unit, home)) return 1;
    if (silent) unit.SetUnitSilent(SilentUnit, true);
    std::vector<double> took, goodbyes, releases;
    for (int i = 0; i < runs; ++i) {
      // Every other run in the enabling's first moments, the rest while the
      // votes are read.
      const bool enabling = i % 2 == 0;
      const int delay = std::uniform_int_distribution<int>(0, enabling ? 150 : 3000)(random);
      int status = 0;
      double goodbye = -1, released = -1;
      const double ms = OneRun(argv[0], unit, enabling ? "window" : "voting", delay, status, goodbye, released);
      if (ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("  run %d (%s +%d ms) did not end in order (status %d)\n", i,
                    enabling ? "enabling" : "collecting", delay, status);
        allEnded = false;
        continue;
      }
      std::printf("    run %d: %s +%d ms: exit %.0f ms, goodbye %.0f..%.0f ms\n", i, enabling ? "enabling" : "collecting",
                  delay, ms, goodbye, released);
      took.push_back(ms);
      goodbyes.push_back(goodbye);
      releases.push_back(released);
    }
    unit.Stop();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    if (took.empty()) continue;
    std::sort(took.begin(), took.end());
    std::sort(goodbyes.begin(), goodbyes.end());
    std::sort(releases.begin(), releases.end());
    std::printf("  %s: SIGTERM to exit p50 %.0f ms, max %.0f ms (%zu runs); the goodbye's first frame "
                "p50 %.0f ms, max %.0f ms, its last p50 %.0f ms, max %.0f ms\n",
                silent ? "one unit silent" : "every unit answers", took[took.size() / 2], took.back(),
                took.size(), goodbyes[goodbyes.size() / 2], goodbyes.back(), releases[releases.size() / 2],
                releases.back());
  }
  // Under the copy's progress window: a random moment of the copy's first
  // second. A copy that ran on would take its seconds and be listed.
  {
    const fs::path home = bench::TempFolder("sigterm_end_copy");
    sim::SimulatedCentralUnit unit;
    if (!bench::StartSimulatedHall(unit, home)) return 1;
    const fs::path list = home / "data" / "Vorlan" / "VNDB" / "vndbconf2";
    std::vector<double> took;
    int listed = 0;
    for (int i = 0; i < runs; ++i) {
      const int delay = std::uniform_int_distribution<int>(0, 1000)(random);
      int status = 0;
      double goodbye = -1, released = -1;
      const double ms = OneRun(argv[0], unit, "copying", delay, status, goodbye, released);
      std::string names;
      if (std::FILE* f = std::fopen(list.c_str(), "rb")) {
        char buffer[4096];
        names.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
      }
      if (names.find("Kopia") != std::string::npos) ++listed;
      if (ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("  copy run %d (+%d ms) did not end in order (status %d)\n", i, delay, status);
        allEnded = false;
        continue;
      }
      std::printf("    copy run %d: +%d ms: exit %.0f ms, goodbye %.0f..%.0f ms\n", i, delay, ms, goodbye, released);
      took.push_back(ms);
    }
    unit.Stop();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    if (!took.empty()) {
      std::sort(took.begin(), took.end());
      std::printf("  under the copy's progress window (3 GB): SIGTERM to exit p50 %.0f ms, max %.0f ms (%zu runs); "
                  "the copy listed after %d of them\n",
                  took[took.size() / 2], took.back(), took.size(), listed);
    }
  }
  return allEnded ? 0 : 1;
}
