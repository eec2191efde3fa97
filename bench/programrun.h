#pragma once
// What the benchmarks that start the whole program share: the simulated hall
// its settings point at, and a headless start with the program's error
// output on a pipe (where it reports its start-up times).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/regstri.h"
#include "sim/centralunit.h"

namespace bench {

// A central unit with twenty delegate units on a pseudo-terminal, and the
// program's settings and tables in `home`, naming its line as port 1's
// device. False, with the reason on stderr, when that fails.
inline bool StartSimulatedHall(sim::SimulatedCentralUnit& unit, const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "config" / "Vorlan");
  std::filesystem::create_directories(home / "data");
  if (!unit.Start()) {
    std::fprintf(stderr, "simulator: %s\n", unit.Error().c_str());
    return false;
  }
  unit.SetFirmware(210, 130);
  unit.AddUnits(20, 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  if (!OpenSettingsRegistry()) return false;
  SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
  CloseSettingsRegistry();
  return true;
}

// Starts the program headless, saying its start-up times on its error
// output, which `err` reads. The child's id, or -1.
inline pid_t StartProgramHeadless(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  FILE** err) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VR_STARTUP_TIMES", "1", 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  *err = fdopen(pipeFds[0], "r");
  return child;
}

}  // namespace bench
