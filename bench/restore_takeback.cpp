// The start's recovery of a database whose restore was stopped while it was
// being taken back (`Restore.undo` left in the folder), with an attendance
// log of N rows (the first argument; 1,000,000 unless given) among the
// tables from before the restore: the take-back writes that log back over
// the backup's. Prints the memory the recovery adds at its peak and its
// time (median of several runs, each from the same folder), beside the same
// recovery with a log of 1,000 rows. Goal: the peak flat whatever the log's
// length (within a few MB of the short log's).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdelegates.h"
#include "bench/benchsupport.h"
#include "database/DatabaseSchema.h"
#include "database/dbbackup.h"
#include "database/dbrecovery.h"
#include "database/dbworkfolders.h"
#include "platform/data/db.h"
#include "platform/os/durable.h"

namespace fs = std::filesystem;

namespace {

long StatusKB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

void FillLog(const fs::path& folder, long rows) {
  sqlite3* db = bench::OpenFile(FindTableFile(folder.string(), "DelegateLog.DB"));
  bench::Exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(rows) +
                      ") INSERT INTO DelegateLog (DelegateID, SeatNumber, EventType, EventTime) SELECT i % 400 + 1, "
                      "i % 400 + 1, CASE i % 2 WHEN 0 THEN 'Arrived' ELSE 'Departed' END, '09:00:00' FROM n");
  sqlite3_close(db);
}

// A database of `rows` log rows, backed up before the log was written, and
// a restore of that backup stopped once it has begun taking itself back
// (the move of the copy from before it refused): the state the start finds.
bool LayStoppedTakeBack(const fs::path& folder, long rows) {
  WriteTemplateFolder(folder.string(), DelegateDatabaseTables());
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  String error;
  if (!BackupDatabaseFolder(op, folder.string(), error)) {
    std::fprintf(stderr, "backup: %s\n", error.c_str());
    return false;
  }
  FillLog(folder, rows);
  const pid_t child = fork();
  if (child == 0) {
    // Each table has moved in by then: the log from before is written back.
    durable::testing::SetRenameFault([](const String& from, const String&) {
      return from.find("Restore.ready/BeforeRestore") != String::npos ? EIO : 0;
    });
    dbfolders::testing::SetStepHook([&] {
      if (fs::exists(folder / "Restore.undo")) _exit(0);
    });
    RestoreDatabaseFolder(op, folder.string(), error);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(folder / "Restore.undo")) {
    std::fprintf(stderr, "the stopped take-back could not be laid\n");
    return false;
  }
  return true;
}

struct Figures {
  double ms = -1;
  long addedKB = -1;
  bool takenBack = false;
};

// The recovery in a child of its own, whose peak is set back to what it
// holds when it begins.
Figures Recover(const fs::path& folder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = StatusKB("VmRSS:");
    const auto t = bench::Clock::now();
    const dbfolders::TRecoveryResult r = dbfolders::RecoverDatabaseFolder(folder.string(), {}, "DB_1");
    Figures f;
    f.ms = bench::Ms(bench::Clock::now() - t);
    f.addedKB = StatusKB("VmHWM:") - before;
    f.takenBack = r.state == dbfolders::TRecoveryState::TakenBack;
    if (write(pipeEnds[1], &f, sizeof f) != sizeof f) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  Figures f;
  if (read(pipeEnds[0], &f, sizeof f) != sizeof f) f = {};
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return f;
}

bool Measure(const fs::path& home, long rows) {
  const fs::path laid = home / ("laid_" + std::to_string(rows)) / "DB_1", folder = home / "run" / "DB_1";
  if (!LayStoppedTakeBack(laid, rows)) return false;
  const auto logBytes = fs::file_size(FindTableFile((laid / "Restore.undo" / "BeforeRestore").string(), "DelegateLog.DB"));
  std::vector<double> ms, mb;
  bool allTakenBack = true;
  for (int run = 0; run < 5; ++run) {
    fs::remove_all(folder.parent_path());
    fs::create_directories(folder.parent_path());
    fs::copy(laid, folder, fs::copy_options::recursive);
    const Figures f = Recover(folder);
    allTakenBack = allTakenBack && f.takenBack;
    ms.push_back(f.ms);
    mb.push_back(f.addedKB / 1024.0);
  }
  std::sort(mb.begin(), mb.end());
  std::printf("a log of %ld rows (%.1f MB) taken back%s: memory added at the peak median %.1f MB, most %.1f MB\n", rows,
              logBytes / 1048576.0, allTakenBack ? "" : " (NOT TAKEN BACK in every run)", mb[mb.size() / 2],
              mb.back());
  bench::Report("the recovery", ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bench::NoteSanitizerBuild();
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const fs::path home = bench::TempFolder("restore_takeback");
  const bool measured = Measure(home, 1000) && Measure(home, rows);
  std::error_code ec;
  fs::remove_all(home, ec);
  return measured ? 0 : 1;
}
