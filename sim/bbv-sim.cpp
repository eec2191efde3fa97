// The simulated BBV TX1500 controller as a program: opens a pseudo-terminal,
// prints its path, optionally names it in the program's settings as the
// device of the camera port, then prints every line it receives with the
// line's speed and stop bits, until it is told to stop (SIGINT or SIGTERM).
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "sim/bbvcontroller.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: bbv-sim [--settings [PORT]]\n"
               "  --settings  writes the line's path as ComPort<PORT>Device into the\n"
               "              program's settings (PORT: the camera port setting)\n");
}

}  // namespace

int main(int argc, char** argv) {
  int settingsPort = 0;
  bool writeSettings = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--settings") {
      writeSettings = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') settingsPort = std::atoi(argv[++i]);
    } else {
      Usage();
      return 2;
    }
  }

  const sigset_t stop = sim::BlockStopSignals();

  sim::SimulatedBBVController controller;
  if (!controller.Start()) {
    std::fprintf(stderr, "bbv-sim: %s\n", controller.Error().c_str());
    return 1;
  }
  if (writeSettings && !sim::NameCameraPort(controller.SlavePath(), settingsPort)) {
    std::fprintf(stderr, "bbv-sim: cannot open the settings\n");
    return 1;
  }
  std::printf("%s\n", controller.SlavePath().c_str());
  std::fflush(stdout);

  std::atomic<bool> done{false};
  std::thread printer([&] {
    std::size_t shown = 0;
    while (!done) {
      if (!controller.WaitForLines(shown + 1, std::chrono::milliseconds(200))) continue;
      std::vector<sim::SimulatedBBVController::Line> lines = controller.Lines();
      for (; shown < lines.size(); ++shown)
        std::printf("%s  (%d baud, %d stop bits)\n", lines[shown].text.c_str(), lines[shown].settings.BaudRate,
                    lines[shown].settings.StopBits);
      std::fflush(stdout);
    }
  });
  int signal = 0;
  sigwait(&stop, &signal);
  done = true;
  printer.join();
  controller.Stop();
  return 0;
}
