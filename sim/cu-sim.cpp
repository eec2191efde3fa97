// The simulated central unit as a program: opens a pseudo-terminal, prints
// its path, optionally names it in the program's settings as the device of
// its port, and answers until it is told to stop (SIGINT or SIGTERM).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/regstri.h"
#include "sim/centralunit.h"
#include "sim/settingsline.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: cu-sim [--demo] [--bad-readings PERCENT] [--units N] [--first-id ID]\n"
               "              [--firmware CU/DU] [--serial N] [--pace] [--turnaround-ms N]\n"
               "              [--late-unit-replies PERCENT] [--settings [PORT]]\n"
               "  --bad-readings  the demo's chance per vote key press that the next vote\n"
               "              read goes unanswered (default 1)\n"
               "  --late-unit-replies  the share of the delegate units' replies that arrive\n"
               "              late: held back past the program's wait, then sent just ahead\n"
               "              of the reply in the next central-unit exchange (default 0)\n"
               "  --settings  writes the line's path as ComPort<PORT>Device into the\n"
               "              program's settings (PORT: the ComPortNum setting)\n");
}

WORD Hundredths(const char* text) { return WORD(std::strtod(text, nullptr) * 100 + 0.5); }

}  // namespace

int main(int argc, char** argv) {
  sim::SimulatedCentralUnit unit;
  bool demo = false, writeSettings = false;
  sim::DemoPace pace;
  int units = 20, settingsPort = 0;
  DWORD firstId = 1001;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--demo") {
      demo = true;
    } else if (a == "--bad-readings") {
      pace.badReadingPercent = std::atoi(next());
    } else if (a == "--units") {
      units = std::atoi(next());
    } else if (a == "--first-id") {
      firstId = DWORD(std::strtoul(next(), nullptr, 10));
    } else if (a == "--firmware") {
      std::string f = next();
      auto slash = f.find('/');
      WORD cu = Hundredths(f.substr(0, slash).c_str());
      WORD du = slash == std::string::npos ? 124 : Hundredths(f.substr(slash + 1).c_str());
      unit.SetFirmware(cu, du);
    } else if (a == "--serial") {
      unit.SetSerialNumber(DWORD(std::strtoul(next(), nullptr, 10)));
    } else if (a == "--late-unit-replies") {
      unit.SetLateUnitReplies(std::atoi(next()));
    } else if (a == "--pace") {
      unit.SetPacing(true);
    } else if (a == "--turnaround-ms") {
      unit.SetTurnaround(std::chrono::milliseconds(std::atoi(next())));
    } else if (a == "--settings") {
      writeSettings = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') settingsPort = std::atoi(argv[++i]);
    } else {
      Usage();
      return 2;
    }
  }

  // Block the stop signals before the unit's thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  unit.AddUnits(units, firstId);
  if (!unit.Start()) {
    std::fprintf(stderr, "cu-sim: %s\n", unit.Error().c_str());
    return 1;
  }
  if (writeSettings) {
    // A settings file that cannot be read stays as it is: the program names
    // it at its start, and the line is then chosen in its settings.
    std::string why;
    if (!sim::NameLineInSettings(unit.SlavePath(), settingsPort, why))
      std::fprintf(stderr,
                   "cu-sim: the program's settings file %s is left as it is (%s); the program will report it. "
                   "Choose %s as the device of port %d in its settings.\n",
                   TRegistry::FileOfKey(regstri::SettingsKey).c_str(), why.c_str(), unit.SlavePath().c_str(),
                   settingsPort);
  }
  unit.SetDemoPace(pace);
  unit.SetDemo(demo);
  std::printf("%s\n", unit.SlavePath().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop, &signal);
  unit.Stop();
  return 0;
}
