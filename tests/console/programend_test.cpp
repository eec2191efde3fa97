// The end of the desktop session (SIGTERM) reaching the program as it runs,
// with modal windows and message boxes open one inside the other or being
// opened: the program ends with 0 and says its goodbye to the central unit.
// The program runs in a process of its own (tests/console/child) against
// the simulated central unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/regstri.h"
#include "sim/centralunit.h"
#include "tests/support/framelog.h"
#include "tests/support/testsupport.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
};

Child StartProgram() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The leak report at its exit is no part of what this test looks at.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(VR_SIGNALLED_PROGRAM, VR_SIGNALLED_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads the child's lines until `want` (true) or its end (false); a bound
// keeps a program that never ends from holding the test.
bool ReadUntil(const Child& c, const std::string& want, std::string& seen) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char ch;
    const ssize_t n = read(c.out, &ch, 1);
    if (n <= 0) return false;
    if (ch != '\n') {
      line += ch;
      continue;
    }
    seen += line + "\n";
    if (line == want) return true;
    line.clear();
  }
  return false;
}

// Waits for the child's end; false (the child killed) when it does not end.
bool WaitForEnd(const Child& c, int& status) {
  for (int i = 0; i < 600; ++i) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) return true;
    usleep(100000);
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  return false;
}

std::vector<Bytes> Received(const sim::SimulatedCentralUnit& unit) { return framelog::Commands(unit); }

TEST(ProgramEnd, SigtermEndsInOrderWhateverModalWindowsAreUpOrComingUp) {
  sim::SimulatedCentralUnit unit;
  ASSERT_TRUE(unit.Start()) << unit.Error();
  unit.SetFirmware(210, 130);
  unit.AddUnits(4, 1);
  testsupport::ScopedUserFolders folders;
  ASSERT_TRUE(OpenSettingsRegistry());
  SettingsRegistry->WriteString("ComPort1Device", unit.SlavePath());
  SettingsRegistry->WriteBool(regstri::RestoreCentralUnitAtQuit, false);
  CloseSettingsRegistry();

  // The signal comes with all the windows up, as the driver is about to open
  // one (step N: the windows of the steps before are up, this one is being
  // entered), or while the program starts (its session with the unit begun,
  // its windows being made).
  const std::vector<std::string> points = {"up",     "step 5", "step 4", "step 3",
                                           "step 2", "step 1", "step 0", "start"};
  for (int round = 0; round < 16; ++round) {
    const std::string point = points[static_cast<size_t>(round) % points.size()];
    SCOPED_TRACE(::testing::Message() << "round " << round << " at " << point);
    unit.ClearLog();
    const Child c = StartProgram();
    ASSERT_GT(c.pid, 0);
    std::string seen;
    const bool reached = point == "start" ? unit.WaitForCommand(0x28, 1, std::chrono::seconds(30))
                                          : ReadUntil(c, point, seen);
    // Every point twice: at once, and after a moment for the window to come up.
    if (round >= static_cast<int>(points.size())) usleep(20000);
    kill(c.pid, SIGTERM);
    const bool said = ReadUntil(c, "ended", seen);
    int status = 0;
    const bool ended = WaitForEnd(c, status);
    close(c.out);
    ASSERT_TRUE(reached) << seen;
    ASSERT_TRUE(ended) << "still running: " << seen;
    EXPECT_TRUE(said) << seen;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The goodbye: every channel closed, every request cancelled, voting off,
    // control released, in this order and last on the line.
    const std::vector<Bytes> frames = Received(unit);
    ASSERT_GE(frames.size(), 4u);
    const std::vector<Bytes> tail(frames.end() - 4, frames.end());
    EXPECT_EQ(tail, (std::vector<Bytes>{{0x01, 0x00, 0x01}, {0x09}, {0x10, 0x00}, {0x28, 0x00}}));
    EXPECT_FALSE(unit.Controlled());
  }
}

}  // namespace
