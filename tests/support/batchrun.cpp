// Runs one batch of a test program's tests for ctest (see
// cmake/TestBatches.cmake), so that every test of the batch is heard.
//
//   vr_batchrun PROGRAM Suite.A:Suite.B:...
//
// The program writes each test's start and end to the file named by
// VR_TEST_RECORD as they happen (tests/support/testmain.cpp). A test that
// ends the process before it reports (an exit, a crash, a sanitizer's report)
// fails the batch, named with how the process ended, and the tests after it
// run again in a new process, as often as it takes. A passing batch costs one
// run of the program and this small process, built without the sanitizers.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= text.size()) {
    size_t to = text.find(separator, from);
    if (to == std::string::npos) to = text.size();
    if (to > from) parts.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

struct Record {
  std::set<std::string> started;
  std::map<std::string, std::string> ended;  // test -> passed, failed, skipped, disabled
  bool done = false;                         // the program's run of its tests returned
};

Record ReadRecord(const std::string& path) {
  Record record;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("start ", 0) == 0) {
      record.started.insert(line.substr(6));
    } else if (line.rfind("end ", 0) == 0) {
      std::string rest = line.substr(4);
      size_t space = rest.rfind(' ');
      if (space != std::string::npos) record.ended[rest.substr(0, space)] = rest.substr(space + 1);
    } else if (line == "done") {
      record.done = true;
    }
  }
  return record;
}

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) return "the process exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    return "the process was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  return "the process ended with wait status " + std::to_string(status);
}

// On the program's own output, in its order, for ctest to show.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("vr_batchrun: ", stdout);
  vfprintf(stdout, format, args);
  va_end(args);
  fflush(stdout);
}

bool Clean(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The program's status, or -1 when it could not be started.
int Run(const std::string& program, const std::vector<std::string>& tests) {
  std::string filter = "--gtest_filter=" + Join(tests, ":");
  fflush(stdout);
  fflush(stderr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // ctest's timeout kills this process; the program goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    execv(program.c_str(), argv);
    Say("cannot start %s: %s\n", program.c_str(), strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vr_batchrun PROGRAM Suite.Test[:Suite.Test...]\n");
    return 2;
  }
  const std::string program = argv[1];
  std::vector<std::string> remaining = Split(argv[2], ':');

  const char* tmp = getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vr_batch.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) {
    Say("cannot create a record file in %s: %s\n", tmp ? tmp : "/tmp", strerror(errno));
    return 2;
  }
  close(fd);
  setenv("VR_TEST_RECORD", path.c_str(), 1);

  bool failed = false;
  std::vector<std::string> unheard;  // "Suite.Test (how)"
  std::vector<std::string> failing;
  while (!remaining.empty()) {
    if (truncate(path.c_str(), 0) != 0) {
      Say("cannot empty %s: %s\n", path.c_str(), strerror(errno));
      failed = true;
      break;
    }
    int status = Run(program, remaining);
    if (status == -1) {
      Say("cannot run %s: %s\n", program.c_str(), strerror(errno));
      failed = true;
      break;
    }
    const std::string how = HowItEnded(status);
    const Record record = ReadRecord(path);
    if (!Clean(status)) failed = true;

    std::vector<std::string> cut;  // started, never ended
    std::vector<std::string> notStarted;
    std::string lastHeard;
    for (const std::string& test : remaining) {
      auto end = record.ended.find(test);
      if (end != record.ended.end()) {
        lastHeard = test;
        if (end->second == "failed") failing.push_back(test);
      } else if (record.started.count(test)) {
        cut.push_back(test);
      } else {
        notStarted.push_back(test);
      }
    }

    if (cut.empty() && notStarted.empty()) {
      if (!record.done) {
        Say("every test reported, but %s before the run of the tests returned\n", how.c_str());
        failed = true;
      } else if (!Clean(status)) {
        Say("every test reported; %s\n", how.c_str());
      }
      break;
    }

    failed = true;
    for (const std::string& test : cut) {
      Say("%s did not report a result: %s while it ran\n", test.c_str(), how.c_str());
      unheard.push_back(test + " (" + how + ")");
    }
    if (cut.empty()) {
      // Between two tests, or before the first: no test to blame, and when
      // none ran another run would end the same way.
      if (lastHeard.empty()) {
        Say("no test ran: %s before the first\n", how.c_str());
        for (const std::string& test : notStarted) unheard.push_back(test + " (never ran)");
        break;
      }
      Say("%s after %s reported, before the next test\n", how.c_str(), lastHeard.c_str());
      unheard.push_back("the end after " + lastHeard + " (" + how + ")");
    }
    remaining = notStarted;
    if (!remaining.empty())
      Say("the tests after it run again in a new process: %s\n", Join(remaining, ", ").c_str());
  }
  unlink(path.c_str());

  if (!failing.empty()) Say("failed: %s\n", Join(failing, ", ").c_str());
  if (!unheard.empty()) Say("did not report: %s\n", Join(unheard, ", ").c_str());
  return failed ? 1 : 0;
}
