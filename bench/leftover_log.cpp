// The start that finds the attendance log of a conference that never ended
// (a power cut in the middle of a long meeting): it keeps the log beside the
// table as a dated copy and empties it before the log table is opened. The
// program (the build's veruriviz, or the one named as the first argument)
// starts headless against the simulated central unit with a log of N rows
// (the second argument; 5,000,000 unless given). Prints the time until the
// main window is shown and the program's peak resident memory until then,
// beside the same start with an empty log; then the time from a SIGTERM
// sent as the start's session with the unit begins to the program's exit,
// and whether the log was left as it was. Goals: the start's memory flat
// whatever the log's length (within 20 MB of the empty log's); the end
// within 2 s of the signal, the log untouched.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programrun.h"
#include "sim/centralunit.h"

namespace fs = std::filesystem;

namespace {

long StatusKB(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

struct Run {
  double shownMs = -1, exitMs = -1;
  long peakKB = -1;
  int exitCode = -1;
};

// Reads the child's error output until `until` says stop (or it ends).
template <class Line>
void ReadLines(FILE* in, Line line) {
  char text[512];
  while (fgets(text, sizeof text, in))
    if (!line(text)) return;
}

int WaitExit(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A start to its shown window, then ended.
Run StartToShown(const fs::path& program) {
  Run run;
  const auto started = bench::Clock::now();
  FILE* in = nullptr;
  const pid_t child = bench::StartProgramHeadless(program, {}, &in);
  if (child < 0) return run;
  ReadLines(in, [&](const char* text) {
    unsigned long ms = 0;
    if (std::sscanf(text, "shown %lu", &ms) != 1) return true;
    run.shownMs = bench::Ms(bench::Clock::now() - started);
    run.peakKB = StatusKB(child, "VmHWM:");
    return false;
  });
  kill(child, SIGTERM);
  ReadLines(in, [](const char*) { return true; });
  fclose(in);
  run.exitCode = WaitExit(child);
  return run;
}

// A start until `done` holds (looked at every 20 ms), then ended: the time
// and the peak memory until then.
template <class Done>
Run StartUntil(const fs::path& program, Done done) {
  Run run;
  const auto started = bench::Clock::now();
  FILE* in = nullptr;
  const pid_t child = bench::StartProgramHeadless(program, {}, &in);
  if (child < 0) return run;
  for (int i = 0; i < 30000 && waitpid(child, nullptr, WNOHANG) == 0; ++i) {
    if (done()) {
      run.shownMs = bench::Ms(bench::Clock::now() - started);
      run.peakKB = StatusKB(child, "VmHWM:");
      break;
    }
    usleep(20000);
  }
  kill(child, SIGTERM);
  ReadLines(in, [](const char*) { return true; });
  fclose(in);
  run.exitCode = WaitExit(child);
  return run;
}

// A start ended by SIGTERM as its session with the unit begins.
Run SignalledAtTheSession(const fs::path& program, sim::SimulatedCentralUnit& unit) {
  Run run;
  unit.ClearLog();
  FILE* in = nullptr;
  const pid_t child = bench::StartProgramHeadless(program, {}, &in);
  if (child < 0) return run;
  if (!unit.WaitForCommand(0x28, 1, std::chrono::seconds(60))) {
    kill(child, SIGKILL);
    WaitExit(child);
    fclose(in);
    return run;
  }
  const auto signalled = bench::Clock::now();
  kill(child, SIGTERM);
  ReadLines(in, [](const char*) { return true; });
  fclose(in);
  run.exitCode = WaitExit(child);
  run.exitMs = bench::Ms(bench::Clock::now() - signalled);
  run.peakKB = -1;
  return run;
}

bool Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "%s: %s\n", file.c_str(), sqlite3_errmsg(db));
  sqlite3_close(db);
  return ok;
}

void RemoveKeptCopies(const fs::path& db) {
  for (const auto& e : fs::directory_iterator(db))
    if (e.path().filename().string().find("DelegateLog_") != std::string::npos) fs::remove(e.path());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bench::NoteSanitizerBuild();
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path program = argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "engine" / "veruriviz";
  const long rows = argc > 2 ? std::atol(argv[2]) : 5000000;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  const fs::path home = bench::TempFolder("leftover_log");
  sim::SimulatedCentralUnit unit;
  if (!bench::StartSimulatedHall(unit, home)) return 1;

  // The first start makes the database; the second shows a start with an
  // empty log.
  StartToShown(program);
  const Run empty = StartToShown(program);
  const fs::path db = home / "data" / "Vorlan" / "VNDB" / "DB_Standard";
  const fs::path log = db / "DelegateLog.DB", full = home / "full-log.DB";
  const auto filling = bench::Clock::now();
  if (!Exec(log, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                     ") INSERT INTO DelegateLog (DelegateID, SeatNumber, EventType, EventTime) SELECT i % 400 + 1, "
                     "i % 400 + 1, CASE i % 2 WHEN 0 THEN 'Arrived' ELSE 'Departed' END, '09:00:00' FROM n"))
    return 1;
  fs::copy_file(log, full, fs::copy_options::overwrite_existing);
  std::printf("a log of %ld rows, %.0f MB (written in %.0f ms)\n", rows, fs::file_size(full) / 1048576.0,
              bench::Ms(bench::Clock::now() - filling));

  // It tells the operator where the log was kept, in a message box that
  // waits: the keep is done once the copy is there and the log emptied.
  const auto keptCopy = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(db, ec))
      if (e.path().filename().string().rfind("DelegateLog_", 0) == 0) return fs::file_size(log, ec) < fs::file_size(full, ec);
    return false;
  };
  const Run kept = StartUntil(program, keptCopy);
  const bool keptWhole = kept.shownMs > 0;
  std::printf("  start with an empty log: shown %.0f ms, peak memory %.1f MB\n", empty.shownMs, empty.peakKB / 1024.0);
  std::printf("  start keeping that log:  kept and emptied %.0f ms, peak memory %.1f MB (%s; goal: within 20 MB of "
              "the empty log's)\n",
              kept.shownMs, kept.peakKB / 1024.0, keptWhole ? "kept and emptied" : "NOT kept");

  RemoveKeptCopies(db);
  fs::copy_file(full, log, fs::copy_options::overwrite_existing);
  const Run ended = SignalledAtTheSession(program, unit);
  bool untouched = fs::file_size(full) == fs::file_size(log);
  {
    std::ifstream a(full, std::ios::binary), b(log, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (untouched && a && b) {
      a.read(x.data(), static_cast<std::streamsize>(x.size()));
      b.read(y.data(), static_cast<std::streamsize>(y.size()));
      untouched = a.gcount() == b.gcount() && std::equal(x.begin(), x.begin() + a.gcount(), y.begin());
    }
  }
  bool copies = false;
  for (const auto& e : fs::directory_iterator(db))
    copies = copies || e.path().filename().string().find("DelegateLog_") != std::string::npos;
  std::printf("  SIGTERM as that start's session begins: exit %.0f ms after it (exit code %d; goal under 2000 ms), "
              "the log %s, %s\n",
              ended.exitMs, ended.exitCode, untouched ? "as it was" : "CHANGED", copies ? "A COPY MADE" : "no copy made");

  unit.Stop();
  std::error_code ec;
  fs::remove_all(home, ec);
  return kept.shownMs > 0 && untouched && !copies ? 0 : 1;
}
