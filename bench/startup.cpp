// Starts the program (the build's veruriviz beside this benchmark's folder,
// or the one named as the first argument) against the simulated central
// unit without line pacing, headless, and prints the time until the main
// window is shown and until the central-unit session is open, and the
// program's resident memory then. Goals: under 1.0 s and under 150 MB.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchsupport.h"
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
};

// One start of the program, ended by SIGTERM once its window is shown.
Run StartOnce(const fs::path& program) {
  Run run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const auto started = bench::Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VR_STARTUP_TIMES", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  FILE* in = fdopen(pipeFds[0], "r");
  char line[512];
  while (fgets(line, sizeof line, in)) {
    unsigned long ms = 0;
    int s = 0;
    if (std::sscanf(line, "session %d %lu", &s, &ms) == 2) {
      run.sessionMs = bench::Ms(bench::Clock::now() - started);
      run.status = s;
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
  bench::NoteSanitizerBuild();
  fs::path program = argc > 1 ? fs::path(argv[1])
                              : fs::canonical("/proc/self/exe").parent_path().parent_path() / "engine" / "veruriviz";
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  const fs::path home = bench::TempFolder("startup");
  fs::create_directories(home / "config" / "Vorlan");
  fs::create_directories(home / "data");

  sim::SimulatedCentralUnit unit;
  if (!unit.Start()) {
    std::fprintf(stderr, "simulator: %s\n", unit.Error().c_str());
    return 1;
  }
  unit.SetFirmware(210, 130);
  unit.AddUnits(20, 1);
  // The settings name the simulator's line as port 1's device.
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  if (!OpenSettingsRegistry()) return 1;
  SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
  CloseSettingsRegistry();

  const Run first = StartOnce(program);
  const Run second = StartOnce(program);
  for (const auto& [name, r] : {std::pair<const char*, const Run&>{"first start (settings and databases made)", first},
                                 std::pair<const char*, const Run&>{"second start", second}}) {
    std::printf("%s:\n", name);
    std::printf("  session open (status %d): %.0f ms\n", r.status, r.sessionMs);
    std::printf("  main window shown:       %.0f ms (goal < 1000 ms)\n", r.shownMs);
    std::printf("  resident memory then:    %.1f MB (goal < 150 MB)\n", r.rssKB / 1024.0);
    std::printf("  start to end after SIGTERM: %.0f ms, exit %d\n", r.totalMs, r.exitCode);
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return second.shownMs >= 0 && second.status == 0 ? 0 : 1;
}
