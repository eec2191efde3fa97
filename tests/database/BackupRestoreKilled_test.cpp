// A restore or backup killed at each of its steps, then the program started
// again: the database is listed, opens whole, and holds either its tables
// from before or the new ones, never a mix; its backup is whole. Run to its
// end, the operation told done leaves the new ones.
#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <filesystem>

#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "database/dbworkfolders.h"
#include "database/dbbackup.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "tests/support/killedchild.h"
#include "tests/database/namedtables.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;

namespace {

// The first row's text of one field of a table in a folder.
String FirstValue(const fs::path& folder, const char* table, const char* field) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = table;
  t->Open();
  return t->IsEmpty() ? String("<empty>") : t->FieldByName(field)->AsString();
}


class KilledBackupRestore : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables());
    WriteTemplateFolder((app.path() / "DBTemplates2").string(), SharedTables());
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    // The database as it stands when the operator acts: a backup of Anna
    // in Norr, then Bo in Syd, and an attendance-log copy made since.
    const fs::path db = pristine.path() / "DB_1";
    WriteTemplateFolder(db.string(), DelegateDatabaseTables());
    testsupport::NameFirstRows(db, "Anna", "Norr");
    String error;
    ASSERT_TRUE(BackupDatabaseFolder(op, db.string(), error)) << error;
    testsupport::NameFirstRows(db, "Bo", "Syd");
    testsupport::WriteFile(db / "DelegateLog_20250301.DB", "attendance kept after the backup");
    testsupport::WriteFile(pristine.path() / "vndbconf2", "Årsmöte\r\n\\DB_1\r\n");
  }
  void TearDown() override {
    dbfolders::testing::SetStepHook(nullptr);
    shell::testing::SetWriteFault(nullptr);
    shell::testing::SetCopyStepBytes(0);
    durable::testing::SetExchangeRefused(false);
    durable::testing::SetRenameFault(nullptr);
  }

  fs::path Root() const { return user.data() / "Vorlan/VNDB"; }
  fs::path Db() const { return Root() / "DB_1"; }
  void Lay() {
    fs::remove_all(Root());
    fs::create_directories(Root());
    fs::copy(pristine.path(), Root(), fs::copy_options::recursive);
  }
  // Every step that changes the disk, the copies' writes included.
  void CountSteps(std::function<void()> onStep) {
    dbfolders::testing::SetStepHook(onStep);
    // Without a hook the writes are the program's own again: the start's
    // recovery copies too.
    if (!onStep) return shell::testing::SetWriteFault(nullptr);
    shell::testing::SetWriteFault([onStep](const String&, std::uint64_t) {
      onStep();
      return 0;
    });
  }
  // Runs `work` once to count its steps, then kills it at each of them and
  // starts the program again.
  // `check` is told whether the work ran to its end (and told its outcome).
  void KillAtEveryStep(const std::function<void()>& work, const std::function<void(bool ended)>& check) {
    Lay();
    int steps = 0;
    CountSteps([&] { ++steps; });
    work();
    CountSteps(nullptr);
    ASSERT_GT(steps, 5);
    for (int at = 0; at <= steps; ++at) {
      SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
      Lay();
      testsupport::RunKilledChild(at < steps, [&](const std::function<void()>& stopHere) {
        int step = 0;
        CountSteps([&] {
          if (step++ == at) stopHere();
        });
        work();
        return 0;
      });
      TDatabaseFolders start;
      TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
      // A restore taken back, finished or not made at the start is news,
      // told once, and so is a backup whose two whole copies it settled;
      // anything else is a fault.
      EXPECT_TRUE(start.PrepareDatabaseFolders(op, store, app.str())) << start.Problems[0];
      ASSERT_LE(start.News.size(), 1u);
      if (!start.News.empty()) {
        // The two texts share their lead: each is told by its whole text
        // (a take-back's reason follows it).
        const auto said = [&](int id, const char* at = "") {
          String text = Format(LoadStr(id).c_str(), start.DisplayName(0).c_str(), at);
          while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
          return text;
        };
        const bool tookBack = start.News[0].rfind(said(15108), 0) == 0;
        // A start may settle a backup in two steps (the aside copy put in
        // place, the new one discarded beside it): each told.
        const auto isSettled = [&](const String& part) {
          bool is = part == said(15281);
          for (const int id : {15282, 15283})
            for (const char* at : {"Backup.new", "Backup.old"}) is = is || part == said(id, at);
          return is;
        };
        bool settled = true;
        for (size_t from = 0, to = 0; from <= start.News[0].size(); from = to + 4) {
          to = std::min(start.News[0].find("\r\n\r\n", from), start.News[0].size());
          settled = settled && isSettled(start.News[0].substr(from, to - from));
        }
        EXPECT_TRUE(tookBack ? mayTakeBack : settled || start.News[0] == said(15107)) << start.News[0];
      }
      ASSERT_EQ(start.Count(), 1);
      EXPECT_EQ(start.DatabasePath, Db().string());
      String error;
      EXPECT_TRUE(CheckDatabaseTables(Db().string(), error)) << error;
      EXPECT_TRUE(HasWholeBackup(Db().string()));
      EXPECT_TRUE(CheckDatabaseTables((Db() / "Backup").string(), error)) << error;
      EXPECT_EQ(testsupport::ReadFile(Db() / "DelegateLog_20250301.DB"), "attendance kept after the backup");
      for (const char* leftover : {"Restore.tmp", "Restore.ready", "Restore.undo", "Backup.new", "Backup.old"})
        EXPECT_FALSE(fs::exists(Db() / leftover)) << leftover;
      check(at == steps);
      if (HasFailure()) return;
    }
  }
  void BackupKilledAtEveryStep();
  bool mayTakeBack = false;
  std::pair<String, String> Tables(const fs::path& folder) {
    return {FirstValue(folder, "Delegate.DB", "FirstName"), FirstValue(folder, "Region.db", "RegionName")};
  }

  testsupport::ScopedUserFolders user;
  testsupport::TempDir app, pristine;
  TUtFileOperation op;
};

const std::pair<String, String> Before{"Bo", "Syd"}, Backed{"Anna", "Norr"};

TEST_F(KilledBackupRestore, RestoreKilledAtEveryStep) {
  bool sawNew = false, sawOld = false;
  KillAtEveryStep(
      [&] {
        String error;
        EXPECT_EQ(RestoreDatabaseFolder(op, Db().string(), error), TRestoreResult::Restored) << error;
      },
      [&](bool ended) {
        const auto now = Tables(Db());
        EXPECT_TRUE(now == Before || now == Backed) << now.first << " in " << now.second;
        if (ended) {
          EXPECT_EQ(now, Backed) << "told restored";
        }
        EXPECT_EQ(Tables(Db() / "Backup"), Backed);
        // Once restored, the tables from before can be put back.
        if (now == Backed) {
          EXPECT_EQ(Tables(Db() / "BeforeRestore"), Before);
        }
        (now == Backed ? sawNew : sawOld) = true;
      });
  EXPECT_TRUE(sawNew && sawOld);
}

// A restore that cannot move one of its tables in takes itself back from
// the copy made before it; killed at any step of that, the next start
// finishes the taking back and the database holds its tables from before.
// Each table is written back in several steps, killed between any two.
TEST_F(KilledBackupRestore, RestoreTakenBackKilledAtEveryStep) {
  shell::testing::SetCopyStepBytes(4096);
  durable::testing::SetRenameFault([](const String& from, const String&) {
    return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
  });
  mayTakeBack = true;
  KillAtEveryStep(
      [&] {
        String error;
        EXPECT_EQ(RestoreDatabaseFolder(op, Db().string(), error), TRestoreResult::Failed) << error;
      },
      [&](bool) {
        EXPECT_EQ(Tables(Db()), Before);
        EXPECT_EQ(Tables(Db() / "Backup"), Backed);
      });
}

// On a file system that cannot swap two folders in one step the backup
// takes the old one aside first; a kill between the two renames leaves the
// recovery to take it back.
class KilledBackupRestoreWithoutSwap : public KilledBackupRestore {
protected:
  void SetUp() override {
    KilledBackupRestore::SetUp();
    durable::testing::SetExchangeRefused(true);
  }
};

TEST_F(KilledBackupRestore, BackupKilledAtEveryStep) {
  BackupKilledAtEveryStep();
}

TEST_F(KilledBackupRestoreWithoutSwap, BackupKilledAtEveryStep) {
  BackupKilledAtEveryStep();
}

void KilledBackupRestore::BackupKilledAtEveryStep() {
  bool sawNew = false, sawOld = false;
  KillAtEveryStep(
      [&] {
        String error;
        EXPECT_TRUE(BackupDatabaseFolder(op, Db().string(), error)) << error;
      },
      [&](bool ended) {
        EXPECT_EQ(Tables(Db()), Before);
        const auto backup = Tables(Db() / "Backup");
        EXPECT_TRUE(backup == Before || backup == Backed) << backup.first << " in " << backup.second;
        if (ended) {
          EXPECT_EQ(backup, Before) << "told backed up";
        }
        (backup == Before ? sawNew : sawOld) = true;
      });
  EXPECT_TRUE(sawNew && sawOld);
}

}  // namespace
