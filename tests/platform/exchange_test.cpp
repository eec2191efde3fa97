// Two paths swapped in one step.
#include "platform/os/durable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

TEST(DurableExchange, SwapsFoldersWithWhatTheyHoldAndFilesToo) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "Backup", b = dir.path() / "Backup.new";
  // No folder is created beforehand, so these writes rely on WriteFile making the missing parents.
  WriteFile(a / "Delegate.DB", "old");
  WriteFile(a / "BT", "");
  WriteFile(b / "Delegate.DB", "new");
  WriteFile(b / "Sub/Seating.DB", "new seats");
  TDiskResult r = durable::Exchange(a.string(), b.string());
  ASSERT_TRUE(r.Done()) << r.reason;
  EXPECT_EQ(ReadFile(a / "Delegate.DB"), "new");
  EXPECT_EQ(ReadFile(a / "Sub/Seating.DB"), "new seats");
  // BT existed only in the old folder. Its absence here and presence under b show that whole
  // folders traded names, with nothing merged or copied over.
  EXPECT_FALSE(fs::exists(a / "BT"));
  EXPECT_EQ(ReadFile(b / "Delegate.DB"), "old");
  EXPECT_TRUE(fs::exists(b / "BT"));

  // A file and a folder in other folders trade places as well.
  WriteFile(dir.path() / "x/file", "a file");
  // After the first swap a is the folder holding "new", so this call leaves a plain file at a and
  // that folder at x/file.
  r = durable::Exchange((dir.path() / "x/file").string(), a.string());
  ASSERT_TRUE(r.Done()) << r.reason;
  EXPECT_EQ(ReadFile(a), "a file");
  EXPECT_EQ(ReadFile(dir.path() / "x/file/Delegate.DB"), "new");
}

TEST(DurableExchange, AMissingPathChangesNothingAndIsNoFileSystemThatCannotSwap) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "DB_1";
  WriteFile(a / "Delegate.DB", "tables");
  // Only the second path is missing. The checks below make sure the first keeps its contents and
  // that nothing appears under the missing name.
  const TDiskResult r = durable::Exchange(a.string(), (dir.path() / "gone").string());
  EXPECT_EQ(r.outcome, TDiskOutcome::Unchanged);
  const int code = r.error;
  EXPECT_NE(r.reason.find("gone"), String::npos) << r.reason;
  EXPECT_EQ(ReadFile(a / "Delegate.DB"), "tables");
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));
  // A missing path is no file system that cannot swap: no second way helps.
  EXPECT_EQ(code, ENOENT);
  EXPECT_FALSE(durable::ExchangeUnsupported(code));
}

TEST(DurableRename, ReplacesAFileButNeverAFolderThatHoldsSomething) {
  testsupport::TempDir dir;
  WriteFile(dir.path() / "Restore/Delegate.DB", "restored");
  WriteFile(dir.path() / "Delegate.DB", "replaced");
  // The target already exists as a file, and the rename replaces it in one call without a delete
  // first.
  TDiskResult r = durable::Rename((dir.path() / "Restore/Delegate.DB").string(), (dir.path() / "Delegate.DB").string());
  ASSERT_TRUE(r.Done()) << r.reason;
  EXPECT_EQ(ReadFile(dir.path() / "Delegate.DB"), "restored");
  EXPECT_FALSE(fs::exists(dir.path() / "Restore/Delegate.DB"));

  WriteFile(dir.path() / "Backup/BT", "");
  WriteFile(dir.path() / "Backup.new/BT", "");
  // An empty BT file is enough to make the target folder non-empty, and a rename does not replace
  // such a folder. The source must then still be in place under its own name.
  r = durable::Rename((dir.path() / "Backup.new").string(), (dir.path() / "Backup").string());
  EXPECT_EQ(r.outcome, TDiskOutcome::Unchanged);
  EXPECT_NE(r.reason.find("Backup.new"), String::npos) << r.reason;
  EXPECT_TRUE(fs::exists(dir.path() / "Backup.new/BT"));
}

}  // namespace
