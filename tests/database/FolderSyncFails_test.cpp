// A folder's sync that fails is a failed step: the rename, the swap or the
// written file it was to put on disk is taken back and the caller is told.
// And a folder made to take what must survive is synced before it does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "database/DatabaseSchema.h"
#include "database/ManageDatabase.h"
#include "database/dbfolders.h"
#include "database/dbbackup.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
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
    durable::testing::SetExchangeRefused(false);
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
  const TDiskResult r = durable::Rename((d / "Backup.new").string(), (d / "Backup").string());
  EXPECT_EQ(r.outcome, TDiskOutcome::OldNotOnDisk);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_TRUE(fs::exists(d / "Backup.new/BT"));
  EXPECT_FALSE(fs::exists(d / "Backup"));
}

TEST_F(FolderSyncFails, ASwapIsSwappedBackAndFails) {
  const fs::path d = dir.path() / "DB_1";
  WriteFile(d / "Backup/Delegate.DB", "old");
  WriteFile(d / "Backup.new/Delegate.DB", "new");
  FailSyncsOf(d);
  const TDiskResult r = durable::Exchange((d / "Backup.new").string(), (d / "Backup").string());
  EXPECT_EQ(r.outcome, TDiskOutcome::OldNotOnDisk);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_EQ(ReadFile(d / "Backup/Delegate.DB"), "old");
  EXPECT_EQ(ReadFile(d / "Backup.new/Delegate.DB"), "new");
}

// A written file whose folder cannot be synced: the file holds what the
// outcome says, one not known on disk is told apart from nothing changed,
// and the old content is never removed while it may be all that is left.
TEST_F(FolderSyncFails, AWrittenFileTellsWhatItLeft) {
  using O = TDiskOutcome;
  struct Case {
    const char* name;
    const char* target;
    const char* old;         // nullptr: no file before
    int failingSyncs;        // of the folder, from the first; -1 every one
    bool takeBackFails;      // the swap back, or the rename back of a new file
    bool noSwap;             // the file system cannot swap two files
    bool commit;             // through CommitTemporary
    O outcome;
    const char* left;        // the file's content afterwards; nullptr none
    const char* kept;        // a temporary's content afterwards; nullptr none
  } cases[] = {
      {"one sync fails", "vndbconf2", "old", 1, false, false, false, O::Unchanged, "old", nullptr},
      {"one sync fails, new file", "BT", nullptr, 1, false, false, false, O::Unchanged, nullptr, nullptr},
      {"every sync fails", "vndbconf2", "old", -1, false, false, false, O::OldNotOnDisk, "old", nullptr},
      {"every sync fails, new file", "BT", nullptr, -1, false, false, false, O::OldNotOnDisk, nullptr, nullptr},
      {"the swap back fails", "vndbconf2", "old", -1, true, false, false, O::NewNotOnDisk, "new", "old"},
      {"the swap back fails, committed", "rapport.pdf", "old", -1, true, false, true, O::NewNotOnDisk, "new", "old"},
      {"the rename back fails", "BT", nullptr, -1, true, false, false, O::NewNotOnDisk, "new", nullptr},
      {"no swap", "vndbconf2", "old", -1, false, true, false, O::NewNotOnDisk, "new", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir folder;
    const fs::path target = folder.path() / c.target;
    if (c.old) WriteFile(target, c.old);
    String made;
    if (c.commit) {
      const int fd = CreateTemporaryBeside(target.string(), made);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "new", 3), 3);
      ::close(fd);
    }
    fsfault::Start(folder.str());
    int syncs = 0, renames = 0;
    fsfault::FailWhen(
        [&, f = fs::canonical(folder.path()).string()](const fsfault::Call& call) {
          if (call.kind == fsfault::Kind::Sync && call.path == f) return c.failingSyncs < 0 || ++syncs <= c.failingSyncs;
          if (call.kind != fsfault::Kind::Rename) return false;
          ++renames;
          return (c.noSwap && renames == 1) || (c.takeBackFails && renames == 2);
        },
        c.noSwap ? EINVAL : EIO);
    String error;
    TDiskOutcome outcome = O::Done;
    const bool written = c.commit ? CommitTemporary(made, target.string(), &error, &outcome)
                                  : WriteFileAtomically(target.string(), "new", &error, &outcome);
    fsfault::Stop();
    EXPECT_FALSE(written);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(NotKnownOnDisk(outcome), c.outcome != O::Unchanged);
    testsupport::ExpectSwedish(error);
    EXPECT_NE(error.find(target.string()), String::npos) << error;
    if (c.left) {
      EXPECT_EQ(ReadFile(target), c.left);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
    std::vector<fs::path> temporaries;
    for (const auto& e : fs::directory_iterator(folder.path()))
      if (e.path() != target) temporaries.push_back(e.path());
    if (c.kept) {
      ASSERT_EQ(temporaries.size(), 1u);
      EXPECT_EQ(ReadFile(temporaries[0]), c.kept);
      EXPECT_NE(error.find(temporaries[0].string()), String::npos) << "the operator is told where: " << error;
    } else {
      EXPECT_TRUE(temporaries.empty()) << temporaries[0];
    }
  }
}

// A backup whose database folder cannot be synced is not in force: it
// fails, and the backup from before is in force, whole.
TEST_F(FolderSyncFails, ABackupWhoseFolderCannotBeSyncedFailsAndKeepsTheBackupInForce) {
  for (const bool swap : {true, false}) {
    SCOPED_TRACE(swap ? "swapped" : "two renames");
    durable::testing::SetExchangeRefused(!swap);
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
