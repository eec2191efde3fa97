// The simulated VISCA chain as a program: opens a pseudo-terminal, prints its
// path, optionally names it in the program's settings as the device of the
// camera port, and answers until it is told to stop (SIGINT or SIGTERM).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/viscachain.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: visca-sim [--cameras N] [--move-ms N] [--silent] [--settings [PORT]]\n"
               "  --cameras   cameras in the chain, 1..7 (default 3)\n"
               "  --move-ms   time from a command's acknowledgement to its completion\n"
               "  --silent    the chain answers nothing\n"
               "  --settings  writes the line's path as ComPort<PORT>Device into the\n"
               "              program's settings (PORT: the camera port setting)\n");
}

}  // namespace

// Options are parsed first, then signals blocked, the chain started and its path printed; exit
// code 2 means bad usage, 1 a failed start.
int main(int argc, char** argv) {
  int cameras = 3, moveMs = 0, settingsPort = 0;
  bool silent = false, writeSettings = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value by advancing i, so the loop does not read it again as an option.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--cameras") {
      cameras = std::atoi(next());
    } else if (a == "--move-ms") {
      moveMs = std::atoi(next());
    } else if (a == "--silent") {
      silent = true;
    } else if (a == "--settings") {
      writeSettings = true;
      // The port is optional: "--settings 3" takes 3, while "--settings --silent" leaves 0, for
      // which NameCameraPort looks the port up.
      if (i + 1 < argc && argv[i + 1][0] != '-') settingsPort = std::atoi(argv[++i]);
    } else {
      Usage();
      return 2;
    }
  }
  // Checked here because the chain would clamp a wrong count instead of refusing it; text that is
  // no number becomes 0 and is refused too.
  if (cameras < 1 || cameras > 7) {
    Usage();
    return 2;
  }

  // Must come before Start: the line's thread inherits this mask, and would otherwise be open to
  // the signals itself.
  const sigset_t stop = sim::BlockStopSignals();

  sim::SimulatedVISCAChain chain(cameras);
  chain.SetMoveTime(std::chrono::milliseconds(moveMs));
  chain.SetSilent(silent);
  if (!chain.Start()) {
    std::fprintf(stderr, "visca-sim: %s\n", chain.Error().c_str());
    return 1;
  }
  if (writeSettings && !sim::NameCameraPort(chain.SlavePath(), settingsPort)) {
    std::fprintf(stderr, "visca-sim: cannot open the settings\n");
    return 1;
  }
  std::printf("%s\n", chain.SlavePath().c_str());
  // Into a pipe, stdout is buffered, and a reader would not get the path while the simulator runs.
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop, &signal);
  for (int k = 1; k <= cameras; ++k) {
    sim::CameraPosition p = chain.Position(k);
    std::printf("camera %d: pan %d tilt %d zoom %u\n", k, p.Pan, p.Tilt, unsigned(p.Zoom));
  }
  chain.Stop();
  return 0;
}
