// Backup and restore of one database folder of 10,000 delegates, as the
// database manager runs them: settle and lock the tables, the recovery,
// copy, check, the markers (a restore's list every file with its digest),
// the swap; and its copy into a new folder, as the manager's "Kopiera" makes
// it (its tables settled and locked, copied, checked). Prints the median,
// best and worst of several runs of each, and beside them what the digests
// of a restore's two lists cost alone (reading the gathered files and the
// copy from before once more).
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdelegates.h"
#include "bench/benchsupport.h"
#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "database/dbbackup.h"
#include "database/dblistops.h"
#include "platform/data/db.h"
#include "platform/runtime/strings.h"

namespace fs = std::filesystem;

namespace {

using bench::Exec;
using bench::FillDelegates;

// What the digests of a restore's lists read: every file of the folder once.
void DigestFolder(const fs::path& folder) {
  std::uint64_t digest = 14695981039346656037ull;
  std::vector<char> buffer(1 << 16);
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      for (std::streamsize i = 0; i < in.gcount(); ++i)
        digest = (digest ^ static_cast<unsigned char>(buffer[static_cast<size_t>(i)])) * 1099511628211ull;
    }
  }
  if (digest == 0) std::printf(" ");
}

}  // namespace

int main() {
  bench::NoteSanitizerBuild();
  const fs::path folder = bench::TempFolder("backup_restore") / "DB_1";
  WriteTemplateFolder(folder.string(), DelegateDatabaseTables());
  FillDelegates(FindTableFile(folder.string(), "Delegate.DB"), 10000);
  std::uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) bytes += e.file_size();
  std::printf("backup and restore of a database of 10,000 delegates (%.1f MB of tables)\n", bytes / 1e6);

  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  const int runs = 9;
  std::vector<double> backup, restore, digests, copy;
  String error;
  for (int run = 0; run < runs; ++run) {
    auto t = bench::Clock::now();
    if (!BackupDatabaseFolder(op, folder.string(), error)) std::fprintf(stderr, "backup: %s\n", error.c_str());
    backup.push_back(bench::Ms(bench::Clock::now() - t));
    t = bench::Clock::now();
    if (RestoreDatabaseFolder(op, folder.string(), error) != TRestoreResult::Restored)
      std::fprintf(stderr, "restore: %s\n", error.c_str());
    restore.push_back(bench::Ms(bench::Clock::now() - t));
    t = bench::Clock::now();
    DigestFolder(folder / "Backup");
    DigestFolder(folder);
    digests.push_back(bench::Ms(bench::Clock::now() - t));
    const String copied = (folder.parent_path() / "DB_2").string();
    t = bench::Clock::now();
    std::vector<String> files;
    if (!DatabaseFiles(folder.string(), files, error) ||
        !BuildDatabaseFolder(op, files, copied, error, folder.string()))
      std::fprintf(stderr, "copy: %s\n", error.c_str());
    CommitDatabaseFolder(copied);
    copy.push_back(bench::Ms(bench::Clock::now() - t));
    std::error_code ec;
    fs::remove_all(copied, ec);
  }
  bench::Report("backup", backup);
  bench::Report("restore", restore);
  bench::Report("of the restore, its two lists' digests (read once more)", digests);
  bench::Report("copy (\"Kopiera\")", copy);
  std::error_code ec;
  fs::remove_all(folder.parent_path(), ec);
  return 0;
}
