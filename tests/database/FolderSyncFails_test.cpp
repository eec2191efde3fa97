// A folder's sync that fails is a failed step: the rename, the swap or the
// written file it was to put on disk is taken back and the caller is told.
// And a folder made to take what must survive is synced before it does.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "database/DatabaseSchema.h"
#include "database/ManageDatabase.h"
#include "database/dbfolders.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/exchange.h"
#include "tests/database/namedtables.h"
#include "tests/support/fsfault.h"
#include "tests/support/testsupport.h"
#include "utilities/UtFileOp.h"

namespace fs = std::filesystem;
using testsupport::DigestOfTree;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class FolderSyncFails : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(fsfault::Active()); }
  void TearDown() override {
    fsfault::Stop();
    exchange::testing::SetExchangeRefused(false);
  }
  // From now on every sync of `folder` fails, as on a disk going bad.
  void FailSyncsOf(const fs::path& folder) {
    fsfault::Start(dir.str());
    fsfault::FailWhen([f = fs::canonical(folder).string()](const fsfault::Call& c) {
      return c.kind == fsfault::Kind::Sync && c.path == f;
    });
  }
  testsupport::TempDir dir;
};

TEST_F(FolderSyncFails, ARenameIsTakenBackAndFails) {
  const fs::path d = dir.path() / "DB_1";
  WriteFile(d / "Backup.new/BT", "");
  FailSyncsOf(d);
  String error;
  EXPECT_FALSE(RenamePath((d / "Backup.new").string(), (d / "Backup").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::exists(d / "Backup.new/BT"));
  EXPECT_FALSE(fs::exists(d / "Backup"));
}

TEST_F(FolderSyncFails, ASwapIsSwappedBackAndFails) {
  const fs::path d = dir.path() / "DB_1";
  WriteFile(d / "Backup/Delegate.DB", "old");
  WriteFile(d / "Backup.new/Delegate.DB", "new");
  FailSyncsOf(d);
  String error;
  EXPECT_FALSE(ExchangePaths((d / "Backup.new").string(), (d / "Backup").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(d / "Backup/Delegate.DB"), "old");
  EXPECT_EQ(ReadFile(d / "Backup.new/Delegate.DB"), "new");
}

TEST_F(FolderSyncFails, AWrittenFileKeepsWhatItHeldAndFails) {
  WriteFile(dir.path() / "vndbconf2", "old");
  FailSyncsOf(dir.path());
  String error;
  EXPECT_FALSE(WriteFileAtomically((dir.path() / "vndbconf2").string(), "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteFileAtomically((dir.path() / "BT").string(), "", &error));
  fsfault::Stop();
  EXPECT_EQ(ReadFile(dir.path() / "vndbconf2"), "old");
  EXPECT_FALSE(fs::exists(dir.path() / "BT"));
  EXPECT_EQ(DigestOfTree(dir.path()).size(), 1u) << "no temporary is left";
}

// A backup whose database folder cannot be synced is not in force: it
// fails, and the backup from before is in force, whole.
TEST_F(FolderSyncFails, ABackupWhoseFolderCannotBeSyncedFailsAndKeepsTheBackupInForce) {
  for (const bool swap : {true, false}) {
    SCOPED_TRACE(swap ? "swapped" : "two renames");
    exchange::testing::SetExchangeRefused(!swap);
    const fs::path d = dir.path() / (swap ? "DB_1" : "DB_2");
    WriteTemplateFolder(d.string(), DelegateDatabaseTables());
    TUtFileOperation op;
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    String error;
    ASSERT_TRUE(BackupDatabaseFolder(op, d.string(), error)) << error;
    testsupport::NameFirstRows(d, "Bo", "Syd");
    const auto backup = DigestOfTree(d / "Backup");
    FailSyncsOf(d);
    EXPECT_FALSE(BackupDatabaseFolder(op, d.string(), error));
    fsfault::Stop();
    testsupport::ExpectSwedish(error);
    EXPECT_EQ(DigestOfTree(d / "Backup"), backup);
  }
}

// Deleting a database whose folder holds a backup keeps the backup in a
// folder of the database's name; a power cut after the deletion is told
// must not take it away.
TEST_F(FolderSyncFails, ADeletedDatabasesBackupOutlivesAPowerCut) {
  testsupport::ScopedUserFolders user;
  const fs::path root = user.data() / "Vorlan/VNDB";
  WriteTemplateFolder((root / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((root / "DB_1").string(), DelegateDatabaseTables());
  WriteFile(root / "DB_1/Backup/Delegate.DB", "the backup");
  WriteFile(root / "DB_1/Backup/BT", "");
  WriteFile(root / "vndbconf2", "Standard\r\n\\DB_Standard\r\nÅrsmöte\r\n\\DB_1\r\n");
  TDatabaseFolders f;
  f.DatabaseRoot = root.string();
  String message;
  ASSERT_TRUE(LoadDatabaseList(f.ListFileName(), f.DatabaseList, &message)) << message;
  testsupport::TempDir cut;
  fsfault::Start(user.data().string(), false, true);
  const TDeleteResult r = DeleteDatabase(f, 1, message);
  fsfault::PowerCut((cut.path() / "data").string());
  fsfault::Stop();
  ASSERT_NE(r, TDeleteResult::Unchanged) << message;
  const fs::path left = cut.path() / "data/Vorlan/VNDB";
  EXPECT_TRUE(fs::exists(left / "DB_1/Backup/BT") || fs::exists(left / "DB_1.deleted/Backup/BT"))
      << "the backup is gone";
}

// A table renamed into place whose folder cannot be synced is not in place:
// the rename fails and the file keeps its old name, so that the kept log is
// not cleared on a copy a power cut may take.
TEST_F(FolderSyncFails, ATableRenameIsTakenBackAndFails) {
  WriteFile(dir.path() / "~DelegateLog_20250301.DB", "the log's copy");
  FailSyncsOf(dir.path());
  EXPECT_THROW(RenameTableFile((dir.path() / "~DelegateLog_20250301.DB").string(),
                               (dir.path() / "DelegateLog_20250301.DB").string()),
               EDatabaseError);
  fsfault::Stop();
  EXPECT_EQ(ReadFile(dir.path() / "~DelegateLog_20250301.DB"), "the log's copy");
  EXPECT_FALSE(fs::exists(dir.path() / "DelegateLog_20250301.DB"));
}

// The first start on a fresh account makes the databases root and the
// folder holding it: a power cut after it leaves the list and "Standard",
// and a start whose sync of them fails fails, writing no list (the next
// one tries again).
TEST_F(FolderSyncFails, TheFirstStartPutsTheRootOnDisk) {
  testsupport::ScopedUserFolders user;
  testsupport::TempDir app;
  WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables());
  WriteTemplateFolder((app.path() / "DBTemplates2").string(), SharedTables());
  TUtFileOperation op;
  op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
  TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
  const fs::path root = user.data() / "Vorlan/VNDB";
  {
    fsfault::Start(user.data().string());
    fsfault::FailWhen([data = fs::canonical(user.data()).string()](const fsfault::Call& c) {
      return c.kind == fsfault::Kind::Sync && c.path == data;
    });
    TDatabaseFolders f;
    EXPECT_FALSE(f.PrepareDatabaseFolders(op, store, app.str()));
    fsfault::Stop();
    ASSERT_FALSE(f.Problems.empty());
    testsupport::ExpectSwedish(f.Problems[0]);
    EXPECT_FALSE(fs::exists(root / "vndbconf2"));
    EXPECT_TRUE(f.DatabasePath.empty());
  }
  fs::remove_all(user.data() / "Vorlan");
  testsupport::TempDir cut;
  fsfault::Start(user.data().string(), false, true);
  TDatabaseFolders f;
  const bool clean = f.PrepareDatabaseFolders(op, store, app.str());
  fsfault::PowerCut((cut.path() / "data").string());
  fsfault::Stop();
  ASSERT_TRUE(clean) << f.Problems[0];
  const fs::path left = cut.path() / "data/Vorlan/VNDB";
  EXPECT_EQ(ReadFile(left / "vndbconf2"), ReadFile(root / "vndbconf2"));
  EXPECT_EQ(testsupport::DigestOfFiles(left / "DB_Standard", false),
            testsupport::DigestOfFiles(root / "DB_Standard", false));
}

}  // namespace
