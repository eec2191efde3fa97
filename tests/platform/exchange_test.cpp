// Two paths swapped in one step.
#include "platform/os/exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

TEST(ExchangePaths, SwapsFoldersWithWhatTheyHoldAndFilesToo) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "Backup", b = dir.path() / "Backup.new";
  WriteFile(a / "Delegate.DB", "old");
  WriteFile(a / "BT", "");
  WriteFile(b / "Delegate.DB", "new");
  WriteFile(b / "Sub/Seating.DB", "new seats");
  String error;
  ASSERT_TRUE(ExchangePaths(a.string(), b.string(), &error)) << error;
  EXPECT_EQ(ReadFile(a / "Delegate.DB"), "new");
  EXPECT_EQ(ReadFile(a / "Sub/Seating.DB"), "new seats");
  EXPECT_FALSE(fs::exists(a / "BT"));
  EXPECT_EQ(ReadFile(b / "Delegate.DB"), "old");
  EXPECT_TRUE(fs::exists(b / "BT"));

  // A file and a folder in other folders trade places as well.
  WriteFile(dir.path() / "x/file", "a file");
  ASSERT_TRUE(ExchangePaths((dir.path() / "x/file").string(), a.string(), &error)) << error;
  EXPECT_EQ(ReadFile(a), "a file");
  EXPECT_EQ(ReadFile(dir.path() / "x/file/Delegate.DB"), "new");
}

TEST(ExchangePaths, AMissingPathChangesNothingAndIsNoFileSystemThatCannotSwap) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "DB_1";
  WriteFile(a / "Delegate.DB", "tables");
  String error;
  errno = 0;
  EXPECT_FALSE(ExchangePaths(a.string(), (dir.path() / "gone").string(), &error));
  const int code = errno;
  EXPECT_NE(error.find("gone"), String::npos) << error;
  EXPECT_EQ(ReadFile(a / "Delegate.DB"), "tables");
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));
  // A missing path is no file system that cannot swap: no second way helps.
  EXPECT_EQ(code, ENOENT);
  EXPECT_FALSE(ExchangeUnsupported(code));
}

TEST(RenamePath, ReplacesAFileButNeverAFolderThatHoldsSomething) {
  testsupport::TempDir dir;
  WriteFile(dir.path() / "Restore/Delegate.DB", "restored");
  WriteFile(dir.path() / "Delegate.DB", "replaced");
  String error;
  ASSERT_TRUE(RenamePath((dir.path() / "Restore/Delegate.DB").string(), (dir.path() / "Delegate.DB").string(), &error))
      << error;
  EXPECT_EQ(ReadFile(dir.path() / "Delegate.DB"), "restored");
  EXPECT_FALSE(fs::exists(dir.path() / "Restore/Delegate.DB"));

  WriteFile(dir.path() / "Backup/BT", "");
  WriteFile(dir.path() / "Backup.new/BT", "");
  EXPECT_FALSE(RenamePath((dir.path() / "Backup.new").string(), (dir.path() / "Backup").string(), &error));
  EXPECT_NE(error.find("Backup.new"), String::npos) << error;
  EXPECT_TRUE(fs::exists(dir.path() / "Backup.new/BT"));
}

}  // namespace
