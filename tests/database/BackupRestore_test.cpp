// Backup and restore of one database folder against what else may lie in
// it or beside it: a file under the backup's name, a restore folder not made
// by the program, listed databases whose names look like an older release's
// leftovers, a table another program has open, journals, a file system that
// cannot swap two folders, and the texts the operator is told.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/ManageDatabase.h"
#include "database/dbfolders.h"
#include "database/dbworkfolders.h"
#include "database/dbrecovery.h"
#include "database/dbmarkers.h"
#include "database/dbbackup.h"
#include "platform/data/db.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "platform/data/tablelock.h"
#include "tests/support/fsfault.h"
#include "tests/support/killedchild.h"
#include "tests/support/says.h"
#include "tests/database/markedrestore.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::DigestOfTree;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

String FirstName(const fs::path& folder) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = "Delegate.DB";
  t->Open();
  return t->IsEmpty() ? String("<empty>") : t->FieldByName("FirstName")->AsString();
}

void SetFirstName(const fs::path& folder, const String& name) {
  TComponent owner;
  auto* t = new TTable(&owner);
  t->DatabaseName = folder.string();
  t->TableName = "Delegate.DB";
  t->Open();
  if (t->IsEmpty())
    t->Append();
  else
    t->Edit();
  t->FieldByName("FirstName")->SetAsString(name);
  t->FieldByName("LastName")->SetAsString("Ek");
  t->Post();
}

using testsupport::Says;
// A restore's news as the recovery says it, whole: naming the database,
// with nothing left to name.
String News(int id, const String& database) {
  String text = Format(LoadStr(id).c_str(), database.c_str(), "");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
bool EndsWith(const String& s, const String& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The step of a commit on the delegate table just before its journal goes
// (the commit's point), from a run on a copy of `db`: a writer killed there
// has written its whole transaction into the table and leaves a hot
// journal, which takes it back.
long StepBeforeTheJournalGoes(const fs::path& db, const fs::path& scratch) {
  fs::copy(db, scratch);
  fsfault::Scope counting(scratch.string(), true);
  SetFirstName(scratch, "Cecilia");
  const auto calls = fsfault::Recorded();
  for (size_t i = 0; i < calls.size(); ++i)
    if ((calls[i].kind == fsfault::Kind::Unlink || calls[i].kind == fsfault::Kind::Truncate) &&
        EndsWith(calls[i].path, "Delegate.DB-journal"))
      return static_cast<long>(i) + 1;
  return 0;
}

// Another program, through the program's own data layer, writes "Cecilia"
// into the delegate table of `db` and is killed (SIGKILL) at `step` of its
// commit. False when it could not begin (the table is locked): it then
// ends on its own and leaves nothing.
bool WriterKilledInItsCommit(const fs::path& db, long step) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    try {
      fsfault::Start(db.string());
      fsfault::StopAt(step, [&] {
        char c = 'k';
        if (write(ready[1], &c, 1) != 1) _exit(4);
        for (;;) pause();
      });
      SetFirstName(db, "Cecilia");
    } catch (...) {
    }
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  const bool stopped = read(ready[0], &c, 1) == 1;
  if (stopped) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  return stopped;
}

const char* const WorkingNames[] = {"Restore.tmp", "Restore.ready", "Restore.undo", "Backup.new", "Backup.old"};

class BackupRestore : public ::testing::Test {
protected:
  void SetUp() override {
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    WriteTemplateFolder(Db().string(), DelegateDatabaseTables());
    SetFirstName(Db(), "Anna");
  }
  void TearDown() override {
    durable::testing::SetExchangeRefused(false);
    durable::testing::SetRenameFault(nullptr);
    shell::testing::SetWriteFault(nullptr);
  }
  fs::path Db() const { return root.path() / "DB_1"; }
  bool Backup(String& error) { return BackupDatabaseFolder(op, Db().string(), error); }
  TRestoreResult Restore(String& error) { return RestoreDatabaseFolder(op, Db().string(), error); }
  void ExpectNoWorkingFolder() {
    for (const char* name : WorkingNames) EXPECT_FALSE(fs::exists(Db() / name)) << name;
  }

  testsupport::TempDir root;
  TUtFileOperation op;
};

TEST_F(BackupRestore, BackupsGoOnWhereTheFileSystemCannotSwapTwoFolders) {
  durable::testing::SetExchangeRefused(true);
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  ASSERT_TRUE(Backup(error)) << error;
  EXPECT_EQ(FirstName(Db() / "Backup"), "Bo");
  SetFirstName(Db(), "Cia");
  ASSERT_TRUE(Backup(error)) << error;
  EXPECT_EQ(FirstName(Db() / "Backup"), "Cia");
  ExpectNoWorkingFolder();
  ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
  EXPECT_EQ(FirstName(Db()), "Cia");
}

// A plain file under the backup's name, in any letter case, in the database
// folder or in a backup an older release made: backup and restore complete
// or refuse with a message of their own, and leave no working folder.
TEST_F(BackupRestore, AFileNamedBackupIsNeverTakenForATable) {
  const struct {
    const char* what;
    std::function<void()> lay;
    bool backupRefused;
  } cases[] = {
      {"a file Backup where the backup goes", [&] { WriteFile(Db() / "Backup", "the operator's notes"); }, true},
      {"a file backup beside no backup", [&] { WriteFile(Db() / "backup", "the operator's notes"); }, false},
      {"a file BACKUP beside the backup",
       [&] {
         String error;
         ASSERT_TRUE(Backup(error)) << error;
         WriteFile(Db() / "BACKUP", "the operator's notes");
       },
       false},
      {"a file Backup in the backup",
       [&] {
         String error;
         ASSERT_TRUE(Backup(error)) << error;
         WriteFile(Db() / "Backup/Backup", "copied by an older release");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Db());
    WriteTemplateFolder(Db().string(), DelegateDatabaseTables());
    SetFirstName(Db(), "Anna");
    c.lay();
    const auto laid = DigestOfTree(Db());
    String error;
    if (c.backupRefused) {
      EXPECT_FALSE(Backup(error));
      EXPECT_TRUE(Says(error, 15040)) << error;
      EXPECT_EQ(DigestOfTree(Db()), laid);
      continue;
    }
    const bool hadBackup = HasWholeBackup(Db().string());
    ASSERT_TRUE(hadBackup || Backup(error)) << error;
    // Another spelling of a working name is the operator's own file: it goes
    // with the backup as any other file of the database does.
    for (const char* name : {"backup", "BACKUP"})
      EXPECT_EQ(fs::exists(Db() / "Backup" / name), !hadBackup && laid.count(name) > 0) << name;
    SetFirstName(Db(), "Bo");
    ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
    EXPECT_EQ(FirstName(Db()), "Anna");
    EXPECT_TRUE(fs::is_directory(Db() / "Backup"));
    ExpectNoWorkingFolder();
    for (const char* name : {"backup", "BACKUP"})
      if (laid.count(name)) {
        EXPECT_EQ(DigestOfTree(Db()).at(name), laid.at(name));
      }
  }
}

// A name that is a folder of the database is never one a restore takes,
// and before the point of no return every file it replaces is checked to be
// a plain file or absent.
TEST_F(BackupRestore, NoFolderOrLinkOfTheDatabaseIsReplacedByARestore) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  WriteFile(Db() / "Backup/Notes.txt", "kept with the backup");
  SetFirstName(Db(), "Bo");
  const struct {
    const char* what;
    std::function<void()> lay;
    bool restored;
  } cases[] = {
      {"a folder", [&] { WriteFile(Db() / "Notes.txt/inside", "the operator's"); }, true},
      {"a link to a folder",
       [&] {
         WriteFile(root.path() / "elsewhere/inside", "the operator's");
         fs::create_directory_symlink(root.path() / "elsewhere", Db() / "Notes.txt");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Db() / "Notes.txt");
    c.lay();
    const auto before = DigestOfTree(Db());
    if (c.restored) {
      EXPECT_EQ(Restore(error), TRestoreResult::Restored) << error;
      EXPECT_EQ(FirstName(Db()), "Anna");
      EXPECT_EQ(ReadFile(Db() / "Notes.txt/inside"), "the operator's");
      SetFirstName(Db(), "Bo");
    } else {
      EXPECT_EQ(Restore(error), TRestoreResult::Failed);
      EXPECT_EQ(error, Format(LoadStr(15215).c_str(), "Notes.txt", LoadStr(15219).c_str()));  // "en länk"
      EXPECT_EQ(DigestOfTree(Db()), before);
    }
    ExpectNoWorkingFolder();
  }
}

// The state an earlier release left for good: a restore stopped on a file
// named Backup after moving most tables in. Its folder carries no proof
// that its copy from before is whole, so it is left as it is and named,
// with advice that never mixes two states.
TEST_F(BackupRestore, ARestoreAnEarlierReleaseStoppedIsLeftAndNamed) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  const fs::path ready = Db() / "Restore.ready";
  fs::create_directories(ready / "BeforeRestore");
  for (auto& e : fs::directory_iterator(Db()))
    if (e.is_regular_file()) fs::copy_file(e.path(), ready / "BeforeRestore" / e.path().filename());
  int moved = 0;
  for (auto& e : fs::directory_iterator(Db() / "Backup"))
    if (e.path().filename() != "BT") fs::copy_file(e.path(), ready / e.path().filename());
  WriteFile(ready / "Backup", "a file the older release copied");
  for (const TemplateTable& t : DelegateDatabaseTables())
    if (moved++ < 8) fs::rename(ready / t.FileName, Db() / t.FileName);
  const auto laid = DigestOfTree(Db());
  const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string());
  EXPECT_EQ(recovered.state, TRecoveryState::Left);
  EXPECT_TRUE(Says(recovered.error, 15101)) << recovered.error;
  EXPECT_EQ(DigestOfTree(Db()), laid);
  // Moved away as the message says, the backup puts the database right.
  fs::rename(ready, root.path() / "kept by the operator");
  ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
  EXPECT_EQ(FirstName(Db()), "Anna");
  EXPECT_TRUE(CheckDatabaseTables(Db().string(), error)) << error;
  ExpectNoWorkingFolder();
}

// A restore that cannot finish after its point of no return is taken back
// from the copy made before it, by the restore itself or by the recovery.
TEST_F(BackupRestore, ARestoreThatCannotFinishIsTakenBack) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  // A file the backup lacks stays; a table the database lacks comes in and
  // goes again.
  WriteFile(Db() / "Notes.DB", "not in the backup");
  fs::remove(Db() / "Region.db");
  const auto before = DigestOfTree(Db());
  const auto failOnSeating = [](const String& from, const String&) {
    return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
  };
  durable::testing::SetRenameFault(failOnSeating);
  EXPECT_EQ(Restore(error), TRestoreResult::Failed);
  EXPECT_TRUE(Says(error, 15043)) << error;
  EXPECT_EQ(DigestOfTree(Db()), before);

  // Stopped at the same place with the taking back refused as well: the
  // next start finds it and takes it back.
  durable::testing::SetRenameFault([&](const String& from, const String& to) {
    return failOnSeating(from, to) ? EIO : to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  EXPECT_EQ(Restore(error), TRestoreResult::Unfinished);
  EXPECT_TRUE(fs::exists(Db() / "Restore.ready"));
  durable::testing::SetRenameFault(failOnSeating);
  const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string());
  EXPECT_EQ(recovered.state, TRecoveryState::TakenBack);
  EXPECT_TRUE(Says(recovered.error, 15043)) << recovered.error;
  EXPECT_EQ(DigestOfTree(Db()), before);
  durable::testing::SetRenameFault(nullptr);
  ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
  EXPECT_EQ(FirstName(Db()), "Anna");
}

// A restore folder the program did not commit is never moved in.
TEST_F(BackupRestore, ARestoreFolderLeftByHandIsReportedAndLeft) {
  const struct {
    const char* what;
    std::function<void(const fs::path& ready)> lay;
  } cases[] = {
      {"random bytes for the delegates",
       [](const fs::path& ready) {
         String bytes(8192, '\0');
         unsigned x = 7;
         for (char& c : bytes) c = char((x = x * 1103515245 + 12345) >> 16);
         WriteFile(ready / "Delegate.DB", bytes);
         fs::create_directories(ready / "BeforeRestore");
       }},
      {"an empty file for the delegates",
       [](const fs::path& ready) {
         WriteFile(ready / "Delegate.DB", "");
         fs::create_directories(ready / "BeforeRestore");
       }},
      {"whole tables but no copy from before",
       [](const fs::path& ready) { WriteTemplateFolder(ready.string(), DelegateDatabaseTables()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Db() / "Restore.ready");
    c.lay(Db() / "Restore.ready");
    const auto before = DigestOfTree(Db());
    const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string());
    EXPECT_EQ(recovered.state, TRecoveryState::Left);
    EXPECT_TRUE(Says(recovered.error, 15101)) << recovered.error;
    EXPECT_EQ(DigestOfTree(Db()), before);
    EXPECT_EQ(FirstName(Db()), "Anna");
  }
}

// Folders named like an older release's leftovers that are listed
// databases of their own are left as they are.
TEST_F(BackupRestore, AListedDatabaseIsNeverTakenForAnOlderReleasesLeftover) {
  testsupport::ScopedUserFolders user;
  const fs::path vndb = user.data() / "Vorlan/VNDB";
  for (const char* name : {"DB_1", "DB_1.old", "DB_1.restore"}) {
    WriteTemplateFolder((vndb / name).string(), DelegateDatabaseTables());
    SetFirstName(vndb / name, name);
    WriteFile(vndb / name / "DBUD1/kept.DB", name);
  }
  WriteFile(vndb / "vndbconf2", "Möte\r\n\\DB_1\r\nGammal\r\n\\DB_1.old\r\nNy\r\n\\DB_1.restore\r\n");
  std::map<String, std::map<String, String>> before;
  for (const char* name : {"DB_1", "DB_1.old", "DB_1.restore"}) before[name] = DigestOfTree(vndb / name);
  TDatabaseFolders folders;
  TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
  EXPECT_TRUE(folders.PrepareDatabaseFolders(op, store, root.str())) << folders.Problems[0];
  for (const char* name : {"DB_1", "DB_1.old", "DB_1.restore"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DigestOfTree(vndb / name), before[name]);
  }
}

// Another program with a transaction open on a table: backup and restore
// refuse, naming the table, and what it writes is kept.
TEST_F(BackupRestore, ATableInUseByAnotherProgramIsNeverCopiedNorReplaced) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  const auto backup = DigestOfTree(Db() / "Backup");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    close(go[1]);
    TComponent owner;
    auto* t = new TTable(&owner);
    t->DatabaseName = Db().string();
    t->TableName = "Delegate.DB";
    t->Open();
    TDbTransaction writing(t);
    t->Edit();
    t->FieldByName("FirstName")->SetAsString("Skriven av ett annat program");
    t->Post();
    char c = 'x';
    if (write(ready[1], &c, 1) != 1) _exit(3);
    if (read(go[0], &c, 1) != 1) _exit(4);
    writing.Commit();
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_FALSE(Backup(error));
  EXPECT_EQ(error, Format(LoadStr(15037).c_str(), "Delegate.DB"));
  EXPECT_EQ(Restore(error), TRestoreResult::Failed);
  EXPECT_EQ(error, Format(LoadStr(15037).c_str(), "Delegate.DB"));
  ExpectNoWorkingFolder();
  EXPECT_EQ(DigestOfTree(Db() / "Backup"), backup);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(ready[0]);
  close(go[1]);
  EXPECT_EQ(FirstName(Db()), "Skriven av ett annat program");
}

TEST_F(BackupRestore, JournalsNeverGoIntoABackup) {
  WriteFile(Db() / "Delegate.DB-journal", "");
  WriteFile(Db() / "Seating.DB-wal", "");
  WriteFile(Db() / "Seating.DB-shm", "");
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  for (const char* name : {"Delegate.DB-journal", "Seating.DB-wal", "Seating.DB-shm"})
    EXPECT_FALSE(fs::exists(Db() / "Backup" / name)) << name;
  EXPECT_TRUE(CheckDatabaseTables((Db() / "Backup").string(), error)) << error;
}

// The reasons name tables by their names, never a working folder, and the
// system's part comes from the error texts of the program.
TEST_F(BackupRestore, TheReasonsNameTheTableAndNoWorkingFolder) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  WriteFile(Db() / "Backup/Delegate.DB", String(4096, 'x'));
  EXPECT_EQ(Restore(error), TRestoreResult::Damaged);
  EXPECT_EQ(error, Format(LoadStr(15029).c_str(), "Delegate.DB"));

  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("Seating.DB") != String::npos ? ENOSPC : 0;
  });
  EXPECT_FALSE(Backup(error));
  EXPECT_EQ(error, Format(LoadStr(15030).c_str(), SysErrorMessage(SystemErrorCode(ENOSPC)).c_str()));
  ExpectNoWorkingFolder();
}

// A table damaged on disk (a torn page after a power cut): the backup is
// refused naming the table, and the only good backup stays as it was.
TEST_F(BackupRestore, ABackupOfADamagedTableIsRefusedAndTheBackupInForceStays) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  const auto backup = DigestOfTree(Db() / "Backup");
  SetFirstName(Db(), "Bo");
  // The page after the first torn: half of it overwritten.
  String table = ReadFile(Db() / "Delegate.DB");
  const size_t page = (static_cast<unsigned char>(table[16]) << 8) | static_cast<unsigned char>(table[17]);
  ASSERT_GE(table.size(), 2 * page);
  for (size_t i = page; i < page + page / 2; ++i) table[i] = static_cast<char>(0xA5);
  WriteFile(Db() / "Delegate.DB", table);
  ASSERT_FALSE(CheckDatabaseTables(Db().string(), error));
  EXPECT_FALSE(Backup(error));
  EXPECT_TRUE(Says(error, 15104)) << error;
  EXPECT_NE(error.find(Format(LoadStr(15029).c_str(), "Delegate.DB")), String::npos) << error;
  EXPECT_EQ(DigestOfTree(Db() / "Backup"), backup);
  ExpectNoWorkingFolder();
  ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
  EXPECT_EQ(FirstName(Db()), "Anna");
}

// A writer killed in its commit leaves a hot journal. When the engine cannot
// play it back (here every call on the journal fails) the table is neither
// copied without it nor replaced beside it: backup and restore refuse,
// naming the table, and both go on once it can be played back.
TEST_F(BackupRestore, ATableWhoseJournalCannotBePlayedBackIsNeitherCopiedNorReplaced) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  const auto backup = DigestOfTree(Db() / "Backup");
  const fs::path table = Db() / "Delegate.DB", journal = Db() / "Delegate.DB-journal";
  // The step of the commit's first write into the table, from a run on a copy.
  const fs::path dry = root.path() / "dry";
  fs::copy(Db(), dry);
  long firstWrite = 0;
  {
    fsfault::Scope counting((dry / "Delegate.DB").string(), true);
    SetFirstName(dry, "Bo");
    const auto calls = fsfault::Recorded();
    for (size_t i = 0; i < calls.size() && !firstWrite; ++i)
      if (calls[i].kind == fsfault::Kind::Write) firstWrite = static_cast<long>(i) + 1;
  }
  ASSERT_GT(firstWrite, 0);
  testsupport::RunKilledChild(true, [&](const std::function<void()>& stopHere) {
    fsfault::Start(table.string());
    fsfault::StopAt(firstWrite, stopHere);
    SetFirstName(Db(), "Bo");
    return 0;
  });
  ASSERT_TRUE(fs::exists(journal));
  const auto laid = DigestOfTree(Db());
  {
    fsfault::Scope failing(journal.string());
    fsfault::FailAt(1, EIO, true);
    EXPECT_FALSE(Backup(error));
    EXPECT_EQ(error.rfind(Format(LoadStr(15105).c_str(), "Delegate.DB", "").substr(0, 30), 0), 0u) << error;
    EXPECT_EQ(Restore(error), TRestoreResult::Failed);
    EXPECT_TRUE(Says(error, 15105)) << error;
  }
  EXPECT_EQ(DigestOfTree(Db()), laid);
  ASSERT_TRUE(Backup(error)) << error;
  EXPECT_EQ(FirstName(Db() / "Backup"), "Anna");
  EXPECT_FALSE(fs::exists(journal));
}

// Without a swap of two folders, the new backup's rename into place failing
// (an error, not a crash) gives the backup in force its name back.
TEST_F(BackupRestore, TheSecondRenameOfABackupWithoutSwapFailingKeepsTheBackupInForce) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  const auto backup = DigestOfTree(Db() / "Backup");
  SetFirstName(Db(), "Bo");
  durable::testing::SetExchangeRefused(true);
  durable::testing::SetRenameFault([](const String& from, const String& to) {
    return EndsWith(from, "/Backup.new") && EndsWith(to, "/Backup") ? EIO : 0;
  });
  EXPECT_FALSE(Backup(error));
  EXPECT_TRUE(HasWholeBackup(Db().string()));
  EXPECT_EQ(DigestOfTree(Db() / "Backup"), backup);
  ExpectNoWorkingFolder();
  durable::testing::SetRenameFault(nullptr);
  ASSERT_TRUE(Backup(error)) << error;
  EXPECT_EQ(FirstName(Db() / "Backup"), "Bo");
  ExpectNoWorkingFolder();
}

// A restore stopped after its point of no return, with a table another
// program holds locked when the recovery comes: that table is named as in
// use, not as damaged, nothing is changed, and no advice to move the
// restore folder away is given (that would mix two states).
TEST_F(BackupRestore, ATableInUseDuringTheRecoveryIsNamedInUseAndNothingChanges) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  durable::testing::SetRenameFault([](const String& from, const String& to) {
    return from.find("Restore.ready/Seating.DB") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
  });
  ASSERT_EQ(Restore(error), TRestoreResult::Unfinished) << error;
  durable::testing::SetRenameFault(nullptr);
  const auto laid = DigestOfTree(Db());
  {
    TTableFileLocks other;
    for (const fs::path& folder : {Db(), Db() / "Restore.ready"})
      for (const TemplateTable& t : DelegateDatabaseTables()) {
        if (fs::exists(folder / t.FileName)) {
          ASSERT_EQ(other.Lock((folder / t.FileName).string()), TTableLockResult::Locked);
        }
      }
    const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string());
    // In use is no fault of the folder: a later recovery finishes it.
    EXPECT_EQ(recovered.state, TRecoveryState::Unfinished);
    EXPECT_TRUE(Says(recovered.error, 15037)) << recovered.error;
    EXPECT_EQ(recovered.error.find("skadad"), String::npos) << recovered.error;
    EXPECT_EQ(DigestOfTree(Db()), laid);
  }
  const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string());
  ASSERT_EQ(recovered.state, TRecoveryState::Finished) << recovered.error;
  EXPECT_EQ(FirstName(Db()), "Anna");
  EXPECT_EQ(FirstName(Db() / "BeforeRestore"), "Bo");
  ExpectNoWorkingFolder();
}

// A writer of another program killed in its commit, once its journal is
// on disk, between the lock of the tables and the recovery of a restore
// left half-way: the recovery must not replace a table beside a journal
// that is not its own (played back later, it would write the old table's
// pages into the restored one). The tables are locked before the recovery,
// so the writer cannot begin.
TEST_F(BackupRestore, TheTablesAreLockedBeforeTheRecoveryReplacesThem) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  const long step = StepBeforeTheJournalGoes(Db(), root.path() / "dry");
  ASSERT_GT(step, 0);
  for (bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "backup");
    durable::testing::SetRenameFault([](const String& from, const String& to) {
      return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
    });
    ASSERT_EQ(Restore(error), TRestoreResult::Unfinished) << error;
    durable::testing::SetRenameFault(nullptr);
    bool wrote = false, asked = false;
    dbfolders::testing::SetStepHook([&] {
      if (!asked) wrote = WriterKilledInItsCommit(Db(), step);
      asked = true;
    });
    if (restore)
      EXPECT_EQ(Restore(error), TRestoreResult::Restored) << error;
    else
      EXPECT_TRUE(Backup(error)) << error;
    dbfolders::testing::SetStepHook(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(CheckDatabaseTables(Db().string(), error)) << error;
    EXPECT_EQ(FirstName(Db()), "Anna");
    EXPECT_EQ(FirstName(Db() / "Backup"), "Anna");
    ExpectNoWorkingFolder();
    SetFirstName(Db(), "Bo");
  }
}

// A writer killed in its commit after the table was settled and before it
// was locked: the lock finds its journal and settles again, so the backup
// holds the table from before that transaction, never the half of it.
TEST_F(BackupRestore, AWriterKilledBetweenTheSettlingAndTheLockIsSettledAgain) {
  SetFirstName(Db(), "Bo");
  const long step = StepBeforeTheJournalGoes(Db(), root.path() / "dry");
  ASSERT_GT(step, 0);
  bool wrote = false;
  tablelock::testing::SetSettledHook([&](const String& path) {
    if (!wrote && EndsWith(path, "/Delegate.DB")) wrote = WriterKilledInItsCommit(Db(), step);
  });
  String error;
  const bool backedUp = Backup(error);
  tablelock::testing::SetSettledHook(nullptr);
  ASSERT_TRUE(wrote);
  ASSERT_TRUE(backedUp) << error;
  EXPECT_EQ(FirstName(Db() / "Backup"), "Bo");
  EXPECT_EQ(FirstName(Db()), "Bo");
  EXPECT_FALSE(fs::exists(Db() / "Delegate.DB-journal"));
}

// "Kopiera" of a database whose writer was killed in its commit: the
// source's tables are settled first, so the copy is whole and holds the
// tables from before that writer, not half its transaction.
TEST_F(BackupRestore, ACopyOfADatabaseAWriterWasKilledInHoldsItsTablesFromBefore) {
  const long step = StepBeforeTheJournalGoes(Db(), root.path() / "dry");
  ASSERT_GT(step, 0);
  ASSERT_TRUE(WriterKilledInItsCommit(Db(), step));
  ASSERT_TRUE(fs::exists(Db() / "Delegate.DB-journal"));
  TDatabaseFolders folders;
  folders.DatabaseRoot = root.str();
  folders.DatabaseList.Add("Möte");
  folders.DatabaseList.Add("\\DB_1");
  String message;
  ASSERT_TRUE(AddDatabase(folders, op, "Kopia", "\\DB_2", Db().string(), message)) << message;
  const fs::path copy = root.path() / "DB_2";
  String error;
  EXPECT_TRUE(CheckDatabaseTables(copy.string(), error)) << error;
  EXPECT_EQ(FirstName(copy), "Anna");
  EXPECT_EQ(FirstName(Db()), "Anna");
  EXPECT_FALSE(fs::exists(copy / "Delegate.DB-journal"));
  ASSERT_EQ(folders.Count(), 2);
}

// A restore the start finishes or takes back changes every table: the start
// says which, naming the database.
TEST_F(BackupRestore, TheStartSaysWhetherItFinishedARestoreOrTookItBack) {
  testsupport::ScopedUserFolders user;
  const fs::path vndb = user.data() / "Vorlan/VNDB", db = vndb / "DB_1";
  fs::create_directories(vndb);
  fs::copy(Db(), db);
  WriteFile(vndb / "vndbconf2", "Årsmöte\r\n\\DB_1\r\n");
  String error;
  ASSERT_TRUE(BackupDatabaseFolder(op, db.string(), error)) << error;
  SetFirstName(db, "Bo");
  const auto leave = [&] {
    durable::testing::SetRenameFault([](const String& from, const String& to) {
      return from.find("/Restore.ready/") != String::npos || to.find("Restore.undo") != String::npos ? EIO : 0;
    });
    ASSERT_EQ(RestoreDatabaseFolder(op, db.string(), error), TRestoreResult::Unfinished) << error;
    durable::testing::SetRenameFault(nullptr);
  };
  const auto start = [&] {
    TDatabaseFolders folders;
    TDatabaseFolders::SelectionStore store{[] { return 0; }, [](int) {}};
    EXPECT_TRUE(folders.PrepareDatabaseFolders(op, store, root.str())) << folders.Problems[0];
    return folders.News;
  };
  const String finished = News(15107, "Årsmöte"), takenBack = News(15108, "Årsmöte");

  // Left ready: the start finishes it.
  leave();
  auto news = start();
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0], finished);
  EXPECT_EQ(FirstName(db), "Anna");
  EXPECT_EQ(FirstName(db / "BeforeRestore"), "Bo");

  // A take-back killed at its start: the start finishes the take-back.
  SetFirstName(db, "Bo");
  leave();
  fs::rename(db / "Restore.ready", db / "Restore.undo");
  news = start();
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0], takenBack);
  EXPECT_EQ(FirstName(db), "Bo");

  // Left ready, and a table cannot be moved in at the start: taken back,
  // with the reason, once.
  leave();
  durable::testing::SetRenameFault([](const String& from, const String&) {
    return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
  });
  news = start();
  durable::testing::SetRenameFault(nullptr);
  ASSERT_EQ(news.size(), 1u);
  EXPECT_TRUE(Says(news[0], 15108)) << news[0];
  EXPECT_NE(news[0].find("Seating.DB"), String::npos) << news[0];
  EXPECT_EQ(FirstName(db), "Bo");
  for (const char* name : WorkingNames) EXPECT_FALSE(fs::exists(db / name)) << name;
}

// The program's start and its database manager over one databases root:
// the list names "Standard" and "Möte" (DB_1), and the start selects Möte.
class StartAndManager : public BackupRestore {
protected:
  void SetUp() override {
    BackupRestore::SetUp();
    fs::create_directories(Vndb());
    WriteTemplateFolder((Vndb() / "DB_Standard").string(), DelegateDatabaseTables());
    fs::copy(Db(), Mote());
    WriteFile(Vndb() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
    TManageDatabaseLinks& l = ManageDatabaseLinks();
    l = TManageDatabaseLinks{};
    l.Folders = &folders;
    l.FileOperation = &op;
    l.MessageBox = [this](const String& text, int icon, int, int) {
      shown.push_back(text);
      icons.push_back(icon);
      return int(mrOk);
    };
    form = std::make_unique<TManageDatabaseForm>(nullptr);
    ManageDatabaseForm = form.get();
  }
  void TearDown() override {
    form.reset();
    ManageDatabaseForm = nullptr;
    ManageDatabaseLinks() = TManageDatabaseLinks{};
    BackupRestore::TearDown();
  }
  fs::path Vndb() const { return user.data() / "Vorlan/VNDB"; }
  fs::path Mote() const { return Vndb() / "DB_1"; }
  // A start of the program: its problems (its news stay in `folders`).
  std::vector<String> Start() {
    folders = TDatabaseFolders();
    TDatabaseFolders::SelectionStore store{[] { return 1; }, [](int) {}};
    folders.PrepareDatabaseFolders(op, store, root.str());
    return folders.Problems;
  }
  bool MoteOpened() const { return folders.DatabasePath == Mote().string() && folders.IsUsable(1); }
  // The manager shown over the start's folders: the texts it showed.
  std::vector<String> ShowManager() {
    shown.clear();
    icons.clear();
    form->Show();
    Application->ProcessMessages();
    form->Close();
    Application->ProcessMessages();
    return shown;
  }

  // Möte backed up, its delegate then renamed "Bo", a marked restore left
  // as `left`, and the rename of `folder` to its discard name refused.
  void LayWithItsDiscardRefused(const char* left, const char* folder) {
    fs::remove_all(Mote());
    fs::copy(Db(), Mote());
    String error;
    ASSERT_TRUE(BackupDatabaseFolder(op, Mote().string(), error)) << error;
    SetFirstName(Mote(), "Bo");
    testsupport::LeaveMarkedRestore(Mote(), left);
    const String discard = String("/") + folder + ".discard";
    durable::testing::SetRenameFault([discard](const String&, const String& to) { return EndsWith(to, discard) ? EIO : 0; });
  }

  testsupport::ScopedUserFolders user;
  TDatabaseFolders folders;
  std::unique_ptr<TManageDatabaseForm> form;
  std::vector<String> shown;
  std::vector<int> icons;
};

bool AnySays(const std::vector<String>& texts, int id) {
  return std::any_of(texts.begin(), texts.end(), [&](const String& t) { return Says(t, id); });
}

// A recovery that has put every table in place but cannot discard its
// working folder did not finish: the database stays shut, and the start or
// the manager that finishes it only discards the folder. The work done in
// the database once it is open survives every later showing and start.
TEST_F(StartAndManager, ARecoveryWhoseWorkingFolderStaysDidNotFinish) {
  const struct {
    const char* what;
    const char* left;  // the working folder as the restore stopped
    const char* folder;  // the one whose discard fails
    const char* tables;  // the delegate the finished recovery leaves
    int unfinished, news;
  } cases[] = {
      {"a take-back", "Restore.undo", "Restore.undo", "Bo", 15240, 15108},
      {"a finished restore", "Restore.ready", "Restore.ready", "Anna", 15239, 15107},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(LayWithItsDiscardRefused(c.left, c.folder));

    auto problems = Start();
    EXPECT_FALSE(MoteOpened());
    EXPECT_TRUE(folders.DatabasePath.empty());
    // Every table was just replaced: the text says the database is shut,
    // not that its tables are untouched.
    const String refused = Format(LoadStr(15032).c_str(), SysErrorMessage(SystemErrorCode(EIO)).c_str());
    const String whole = Format(LoadStr(15207).c_str(), "Möte", Mote().string().c_str(),
                                Format(LoadStr(c.unfinished).c_str(), c.folder, refused.c_str()).c_str());
    EXPECT_NE(std::find(problems.begin(), problems.end(), whole), problems.end())
        << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(whole.find("ändrats"), String::npos) << whole;
    EXPECT_FALSE(AnySays(problems, 15235)) << "a later start finishes it";
    EXPECT_TRUE(folders.News.empty()) << "nothing is told done while its folder stays: " << folders.News[0];
    EXPECT_TRUE(fs::exists(Mote() / c.folder));
    EXPECT_EQ(FirstName(Mote()), c.tables);
    // Shown while the folder still cannot go: still shut.
    ShowManager();
    EXPECT_FALSE(folders.IsUsable(1));

    // The fault gone, the manager's showing finishes the discard alone.
    durable::testing::SetRenameFault(nullptr);
    std::vector<String> said;
    std::vector<fsfault::Call> calls;
    {
      fsfault::Scope counting(Mote().string(), true);
      said = ShowManager();
      calls = fsfault::Recorded();
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], News(c.news, "Möte"));
    EXPECT_TRUE(folders.IsUsable(1));
    EXPECT_FALSE(fs::exists(Mote() / c.folder));
    // No table of the database is written again: only the working folder goes.
    for (const auto& call : calls) {
      const bool changes = call.kind == fsfault::Kind::Write || call.kind == fsfault::Kind::Rename ||
                           call.kind == fsfault::Kind::Unlink || call.kind == fsfault::Kind::Truncate ||
                           call.kind == fsfault::Kind::Copy;
      EXPECT_FALSE(changes && call.path.find("/Restore.") == std::string::npos)
          << fsfault::KindName(call.kind) << " " << call.path;
    }
    EXPECT_EQ(FirstName(Mote()), c.tables);

    // Opened, the database takes the operator's work, which stays.
    SetFirstName(Mote(), "Cecilia");
    EXPECT_TRUE(ShowManager().empty());
    problems = Start();
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_TRUE(folders.News.empty()) << folders.News[0];
    EXPECT_TRUE(MoteOpened());
    EXPECT_EQ(FirstName(Mote()), "Cecilia");
  }
}

// The discard of the last working folder refused once: the start's (or the
// manager's) second try takes it away, and the recovery is done. The
// database opens, and the operator reads only the news of the restore,
// as information: no failure, and no promise of a restart.
TEST_F(StartAndManager, ARetryThatSucceedsIsToldAsDone) {
  const struct {
    const char* what;
    const char* left;
    const char* tables;
    TRecoveryState state;
    int news;
  } cases[] = {
      {"a take-back", "Restore.undo", "Bo", TRecoveryState::TakenBack, 15108},
      {"a finished restore", "Restore.ready", "Anna", TRecoveryState::Finished, 15107},
  };
  // The rename to the folder's discard name refused once, then let through.
  const auto refuseOnce = [](const char* folder) {
    auto refused = std::make_shared<int>(0);
    const String discard = String("/") + folder + ".discard";
    durable::testing::SetRenameFault([discard, refused](const String&, const String& to) {
      return EndsWith(to, discard) && (*refused)++ == 0 ? EIO : 0;
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The start.
    ASSERT_NO_FATAL_FAILURE(LayWithItsDiscardRefused(c.left, c.left));
    refuseOnce(c.left);
    const auto problems = Start();
    durable::testing::SetRenameFault(nullptr);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_TRUE(MoteOpened());
    EXPECT_FALSE(fs::exists(Mote() / c.left));
    EXPECT_EQ(folders.News, std::vector<String>{News(c.news, "Möte")});
    EXPECT_EQ(FirstName(Mote()), c.tables);

    // The manager, over a start that could not take the folder away.
    ASSERT_NO_FATAL_FAILURE(LayWithItsDiscardRefused(c.left, c.left));
    Start();
    ASSERT_FALSE(folders.IsUsable(1));
    refuseOnce(c.left);
    const TRecoveryResult recovered = folders.RecoverDatabase(1);
    durable::testing::SetRenameFault(nullptr);
    EXPECT_EQ(recovered.state, c.state) << recovered.error;
    EXPECT_TRUE(folders.IsUsable(1));

    ASSERT_NO_FATAL_FAILURE(LayWithItsDiscardRefused(c.left, c.left));
    Start();
    ASSERT_FALSE(folders.IsUsable(1));
    refuseOnce(c.left);
    const auto said = ShowManager();
    durable::testing::SetRenameFault(nullptr);
    EXPECT_EQ(said, std::vector<String>{News(c.news, "Möte")});
    EXPECT_EQ(icons, std::vector<int>(said.size(), int(mbIconInformation)));
    EXPECT_TRUE(folders.IsUsable(1));
    EXPECT_FALSE(fs::exists(Mote() / c.left));
  }
}

// A working folder found beside work done since in the database (an
// earlier release opened it so) is never replayed over that work: the
// database is left shut, and the start says what changed and what to do.
TEST_F(StartAndManager, AWorkingFolderBesideLaterWorkIsNeverReplayed) {
  const struct {
    const char* what;
    const char* left;
    int overtaken;
  } cases[] = {
      {"a take-back written back", "Restore.undo", 15232},
      {"a restore moved in", "Restore.ready", 15231},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(LayWithItsDiscardRefused(c.left, c.left));
    EXPECT_FALSE(RecoverDatabaseFolder(Mote().string()).Done());
    durable::testing::SetRenameFault(nullptr);
    ASSERT_TRUE(fs::exists(Mote() / c.left));
    SetFirstName(Mote(), "Cecilia");
    const auto laid = DigestOfTree(Mote());

    auto problems = Start();
    EXPECT_FALSE(MoteOpened());
    // Said once: the text that names the database says that none is open.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(Says(problems[0], 15235)) << problems[0];
    EXPECT_FALSE(Says(problems[0], 15207)) << "no start finishes it: " << problems[0];
    EXPECT_TRUE(Says(problems[0], c.overtaken)) << problems[0];
    EXPECT_NE(problems[0].find("Delegate.DB"), String::npos) << problems[0];
    ShowManager();
    EXPECT_FALSE(folders.IsUsable(1));
    EXPECT_EQ(DigestOfTree(Mote()), laid);
    EXPECT_EQ(FirstName(Mote()), "Cecilia");

    // Moved away as the message says, the database opens as it is.
    fs::rename(Mote() / c.left, root.path() / "kept by the operator");
    problems = Start();
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_TRUE(MoteOpened());
    EXPECT_EQ(FirstName(Mote()), "Cecilia");
    fs::remove_all(root.path() / "kept by the operator");
  }
}

// A take-back removes only what the restore brought (its list names it,
// the list from before does not): a note the operator put in the folder
// while the restore waited, or a table the list from before lacks that the
// restore never touched, stays and is named.
TEST_F(BackupRestore, ATakeBackRemovesOnlyWhatTheRestoreBrought) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  // The backup holds Region.db, which the database lost before the restore.
  fs::remove(Db() / "Region.db");
  WriteFile(Db() / "Extra.DB", "a table of the operator's, in no backup");
  testsupport::LeaveMarkedRestore(Db(), "Restore.undo");
  // Moved in before the restore stopped.
  fs::rename(Db() / "Restore.undo/Region.db", Db() / "Region.db");
  WriteFile(Db() / "Anteckning.txt", "the operator's note, put there while the restore waited");
  // A list from before that lacks a table the restore never touched.
  const fs::path before = Db() / "Restore.undo/BeforeRestore";
  testsupport::Unlist(before / "BR", "Extra.DB");
  fs::remove(before / "Extra.DB");

  const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string(), {}, "Möte");
  EXPECT_EQ(recovered.state, TRecoveryState::TakenBack) << recovered.error;
  const String& news = recovered.told;
  EXPECT_TRUE(Says(news, 15108)) << news;
  EXPECT_FALSE(Says(news, 15107)) << news;
  EXPECT_FALSE(fs::exists(Db() / "Region.db")) << "brought by the restore";
  EXPECT_EQ(ReadFile(Db() / "Extra.DB"), "a table of the operator's, in no backup");
  EXPECT_EQ(ReadFile(Db() / "Anteckning.txt"), "the operator's note, put there while the restore waited");
  for (const char* name : {"Extra.DB", "Anteckning.txt"})
    EXPECT_NE(news.find(Format(LoadStr(15230).c_str(), Db().string().c_str(), name)), String::npos) << news;
  EXPECT_EQ(FirstName(Db()), "Bo");
  ExpectNoWorkingFolder();
}

// A restore whose copy from before does not match its own list never
// replaces anything: not the tables, nor the copy a restore before it
// left in the database. Left as it is, and named.
TEST_F(BackupRestore, ARestoreWhoseCopyFromBeforeIsNotAsListedIsLeft) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  // A restore before this one left its copy of the tables from before.
  SetFirstName(Db(), "Bo");
  ASSERT_EQ(Restore(error), TRestoreResult::Restored) << error;
  ASSERT_TRUE(fs::exists(Db() / "BeforeRestore/BR"));
  SetFirstName(Db(), "Cecilia");
  const fs::path ready = Db() / "Restore.ready", before = ready / "BeforeRestore";
  const auto moveAllIn = [&] {
    for (const auto& e : fs::directory_iterator(ready))
      if (e.is_regular_file() && e.path().filename() != "RR") fs::rename(e.path(), Db() / e.path().filename());
  };
  const auto dropFromList = [&](const char* name) {
    testsupport::Unlist(before / "BR", name);
    fs::remove(before / name);
  };
  const struct {
    const char* what;
    std::function<void()> lay;
    int says;
  } cases[] = {
      {"a table of the copy changed, nothing moved yet", [&] { SetFirstName(before, "Dora"); }, 15109},
      {"a table of the copy changed, every table moved", [&] {
         SetFirstName(before, "Dora");
         moveAllIn();
       }, 15109},
      {"a table the restore replaces missing from the copy and its list", [&] { dropFromList("Delegate.DB"); }, 15231},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LeaveMarkedRestore(Db());
    c.lay();
    const auto laid = DigestOfTree(Db());
    const TRecoveryResult recovered = RecoverDatabaseFolder(Db().string(), {}, "Möte");
    EXPECT_EQ(recovered.state, TRecoveryState::Left);
    EXPECT_TRUE(Says(recovered.error, c.says)) << recovered.error;
    EXPECT_EQ(recovered.restore, TRecoveryState::Clean);
    EXPECT_TRUE(recovered.told.empty()) << recovered.told;
    EXPECT_EQ(DigestOfTree(Db()), laid);
    EXPECT_EQ(FirstName(Db() / "BeforeRestore"), "Bo");
    // Taken back by hand to the state before it.
    fs::remove_all(ready);
    SetFirstName(Db(), "Cecilia");
  }
}

// A file read short is no proof, and a name the restore's lists cannot
// hold is refused: the restore fails, says why, and changes nothing.
TEST_F(BackupRestore, AShortReadOrAnUnlistableNameRefusesTheRestore) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  const struct {
    const char* what;
    std::function<void()> lay;
    int says;
  } cases[] = {
      {"a read that ends part-way through a gathered table", [] {
         dbfolders::testing::SetReadLimit([](const String& file) {
           return EndsWith(file, "Restore.tmp/Delegate.DB") ? std::uintmax_t(100) : UINTMAX_MAX;
         });
       }, 15238},
      {"a tab in a name of the backup", [&] { WriteFile(Db() / "Backup/Med\ttabb.txt", "x"); }, 15237},
      {"a line break in a name of the database", [&] { WriteFile(Db() / "Ny\nrad.txt", "x"); }, 15237},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.lay();
    const auto laid = DigestOfTree(Db());
    EXPECT_EQ(Restore(error), TRestoreResult::Failed);
    dbfolders::testing::SetReadLimit(nullptr);
    EXPECT_TRUE(Says(error, c.says)) << error;
    EXPECT_EQ(DigestOfTree(Db()), laid);
    EXPECT_EQ(FirstName(Db()), "Bo");
    ExpectNoWorkingFolder();
    fs::remove(Db() / "Backup/Med\ttabb.txt");
    fs::remove(Db() / "Ny\nrad.txt");
  }
}

// A link is called a link: a backup that is a link to a whole one is not
// said to lack its marker, and a table that is a link is not said missing.
TEST_F(BackupRestore, LinksAreCalledLinks) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  fs::rename(Db() / "Backup", root.path() / "whole backup");
  fs::create_directory_symlink(root.path() / "whole backup", Db() / "Backup");
  ASSERT_TRUE(fs::exists(Db() / "Backup/BT"));
  EXPECT_EQ(Restore(error), TRestoreResult::Failed);
  EXPECT_EQ(error, Format(LoadStr(15214).c_str(), LoadStr(15219).c_str(), "Backup"));
  fs::remove(Db() / "Backup");

  fs::rename(Db() / "Delegate.DB", root.path() / "Delegate.DB");
  fs::create_symlink(root.path() / "Delegate.DB", Db() / "Delegate.DB");
  EXPECT_FALSE(Backup(error));
  EXPECT_EQ(error, Format(LoadStr(15236).c_str(), "Delegate.DB"));
  EXPECT_FALSE(fs::exists(Db() / "Backup"));
}

}  // namespace

namespace {

bool EndsWithPath(const std::string& path, const char* end) {
  const std::string e = end;
  return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
}

// A restore of Möte ("Anna" backed up, "Bo" since) left where its steps
// stopped: as Restore.ready, nothing moved in yet.
void LeaveReady(const fs::path& db, TUtFileOperation& op) {
  String error;
  ASSERT_TRUE(BackupDatabaseFolder(op, db.string(), error)) << error;
  SetFirstName(db, "Bo");
  testsupport::LeaveMarkedRestore(db);
}

// A take-back left in Restore.undo: Notes.txt of the backup moved in
// ("as backed up"; "written since" before the restore), and with
// `broughtIn` Restored.txt, which only the backup holds, moved in too.
void LeaveUndo(const fs::path& db, bool broughtIn) {
  testsupport::LeaveMarkedRestore(db, "Restore.undo", true);
  if (broughtIn) fs::rename(db / "Restore.undo/Restored.txt", db / "Restored.txt");
}

}  // namespace

// Each row's steps promise what they leave on disk, and the recovery looks
// before it tells anything done: a rename or a removal the file system
// answers done without making (a network share or a broken file system
// may) stops it there, with the working folder kept and nothing told, and
// the next recovery on an honest disk finishes what was promised.
TEST_F(BackupRestore, ARowsPromiseIsSeenOnDiskBeforeAnythingIsToldDone) {
  const auto notOnDisk = [](const String& what, const char* folder) {
    return Format(LoadStr(15302).c_str(), what.c_str(), folder);
  };
  const auto said = [](int id, const char* a, const char* b = "") { return Format(LoadStr(id).c_str(), a, b); };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> lay;
    std::function<bool(const std::string& path)> lies;  // a rename from, or removal of, `path`
    String error;
    const char* kept;  // what stays for the next recovery
    std::function<void(const fs::path&)> unchanged;  // D as the lie left it
    TRecoveryState then;  // the next recovery, on an honest disk
    std::function<void(const fs::path&)> after;
  } cases[] = {
      {"a table's move into the database", [this](const fs::path& d) { LeaveReady(d, op); },
       [](const std::string& p) { return EndsWithPath(p, "/Restore.ready/Delegate.DB"); },
       notOnDisk(said(15303, "Delegate.DB"), "Restore.ready"), "Restore.ready/Delegate.DB",
       [](const fs::path& d) { EXPECT_EQ(FirstName(d), "Bo"); }, TRecoveryState::Finished,
       [](const fs::path& d) { EXPECT_EQ(FirstName(d), "Anna"); }},
      {"the copy from before's move", [this](const fs::path& d) { LeaveReady(d, op); },
       [](const std::string& p) { return EndsWithPath(p, "/Restore.ready/BeforeRestore"); },
       notOnDisk(said(15306, "Restore.ready/BeforeRestore", "BeforeRestore"), "Restore.ready"),
       "Restore.ready/BeforeRestore/BR", [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "BeforeRestore")); },
       TRecoveryState::Finished,
       [](const fs::path& d) {
         ASSERT_TRUE(fs::exists(d / "BeforeRestore/BR")) << "the copy from before is lost";
         EXPECT_EQ(FirstName(d / "BeforeRestore"), "Bo");
       }},
      {"the finish's discard", [this](const fs::path& d) { LeaveReady(d, op); },
       [](const std::string& p) { return EndsWithPath(p, "/Restore.ready"); },
       said(15239, "Restore.ready", LoadStr(15308).c_str()), "Restore.ready/RR",
       [](const fs::path& d) { EXPECT_EQ(FirstName(d), "Anna"); }, TRecoveryState::Finished,
       [](const fs::path& d) { EXPECT_EQ(FirstName(d), "Anna"); }},
      {"a file written back", [](const fs::path& d) { LeaveUndo(d, false); },
       [](const std::string& p) { return p.find("/DB_1/.Notes.txt") != std::string::npos; },
       notOnDisk(said(15304, "Notes.txt"), "Restore.undo"), "Restore.undo/BeforeRestore/BR",
       [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "Notes.txt"), "as backed up"); }, TRecoveryState::TakenBack,
       [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "Notes.txt"), "written since"); }},
      {"a file the restore brought, removed", [](const fs::path& d) { LeaveUndo(d, true); },
       [](const std::string& p) { return EndsWithPath(p, "/DB_1/Restored.txt"); },
       notOnDisk(said(15305, "Restored.txt"), "Restore.undo"), "Restore.undo/BeforeRestore/BR",
       [](const fs::path& d) { EXPECT_TRUE(fs::exists(d / "Restored.txt")); }, TRecoveryState::TakenBack,
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "Restored.txt")); }},
      {"the take-back's discard", [](const fs::path& d) { LeaveUndo(d, false); },
       [](const std::string& p) { return EndsWithPath(p, "/Restore.undo"); },
       said(15240, "Restore.undo", LoadStr(15308).c_str()), "Restore.undo/RR",
       [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "Notes.txt"), "written since"); }, TRecoveryState::TakenBack,
       [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "Notes.txt"), "written since"); }},
      {"a gathered restore's discard",
       [this](const fs::path& d) {
         LeaveReady(d, op);
         fs::rename(d / "Restore.ready", d / "Restore.tmp");
       },
       [](const std::string& p) { return EndsWithPath(p, "/Restore.tmp"); }, said(15280, "Restore.tmp"),
       "Restore.tmp/RR", [](const fs::path& d) { EXPECT_EQ(FirstName(d), "Bo"); }, TRecoveryState::Clean,
       [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "Restore.tmp")); }},
      {"a whole backup put in place",
       [this](const fs::path& d) {
         String error;
         ASSERT_TRUE(BackupDatabaseFolder(op, d.string(), error)) << error;
         fs::copy(d / "Backup", d / "Backup.old", fs::copy_options::recursive);
         fs::remove(d / "Backup/BT");
       },
       [](const std::string& p) { return EndsWithPath(p, "/DB_1/Backup.old"); },
       notOnDisk(said(15306, "Backup.old", "Backup"), "Backup.old"), "Backup.old/BT",
       [](const fs::path& d) { EXPECT_FALSE(HasWholeBackup(d.string())); }, TRecoveryState::Clean,
       [](const fs::path& d) { EXPECT_TRUE(HasWholeBackup(d.string())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Db());
    WriteTemplateFolder(Db().string(), DelegateDatabaseTables());
    SetFirstName(Db(), "Anna");
    ASSERT_NO_FATAL_FAILURE(c.lay(Db()));
    fsfault::Start(Db().string());
    bool lied = false;
    fsfault::LieWhen([&](const fsfault::Call& call) {
      const bool lie = call.kind != fsfault::Kind::Rmdir && c.lies(call.path);
      lied = lied || lie;
      return lie;
    });
    const TRecoveryResult lying = RecoverDatabaseFolder(Db().string(), {}, "Möte");
    fsfault::Stop();
    ASSERT_TRUE(lied) << "no step lied";
    EXPECT_EQ(lying.state, TRecoveryState::Unfinished);
    EXPECT_EQ(lying.error, c.error);
    EXPECT_EQ(lying.told, "") << "told done: " << lying.told;
    EXPECT_EQ(lying.restore, TRecoveryState::Clean);
    EXPECT_TRUE(fs::exists(Db() / c.kept)) << c.kept;
    c.unchanged(Db());

    const TRecoveryResult honest = RecoverDatabaseFolder(Db().string(), {}, "Möte");
    EXPECT_EQ(honest.state, c.then) << honest.error;
    EXPECT_EQ(ClassifyDatabaseFolder(Db()).row, TFolderRow::Clean) << ClassifyDatabaseFolder(Db()).at;
    c.after(Db());
  }
}

// A restore that moves its tables in through a file system that answers
// done without moving is not told restored: the database stays shut with
// Restore.ready left, and the next recovery finishes it.
TEST_F(BackupRestore, ARestoreWhoseMoveIsToldDoneUnmadeIsNotToldRestored) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  fsfault::Start(Db().string());
  fsfault::LieWhen([](const fsfault::Call& call) {
    return call.kind == fsfault::Kind::Rename && EndsWithPath(call.path, "/Restore.ready/Delegate.DB");
  });
  EXPECT_EQ(Restore(error), TRestoreResult::Unfinished);
  fsfault::Stop();
  EXPECT_EQ(error, Format(LoadStr(15302).c_str(), Format(LoadStr(15303).c_str(), "Delegate.DB").c_str(),
                          "Restore.ready"));
  EXPECT_EQ(FirstName(Db()), "Bo");
  EXPECT_TRUE(fs::exists(Db() / "Restore.ready/Delegate.DB"));
  EXPECT_TRUE(fs::exists(Db() / "Restore.ready/BeforeRestore/BR"));
  const TRecoveryResult next = RecoverDatabaseFolder(Db().string());
  EXPECT_EQ(next.state, TRecoveryState::Finished) << next.error;
  EXPECT_EQ(FirstName(Db()), "Anna");
  ExpectNoWorkingFolder();
}

// A restore whose tables are in but whose working folder cannot be
// discarded is not told restored: its last step is the discard.
TEST_F(BackupRestore, ARestoreWhoseLastDiscardIsRefusedIsNotToldRestored) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  SetFirstName(Db(), "Bo");
  durable::testing::SetRenameFault(
      [](const String&, const String& to) { return EndsWith(to, "/Restore.ready.discard") ? EIO : 0; });
  EXPECT_EQ(Restore(error), TRestoreResult::Unfinished);
  durable::testing::SetRenameFault(nullptr);
  const String refused = Format(LoadStr(15032).c_str(), SysErrorMessage(SystemErrorCode(EIO)).c_str());
  EXPECT_EQ(error, Format(LoadStr(15239).c_str(), "Restore.ready", refused.c_str()));
  EXPECT_EQ(FirstName(Db()), "Anna");
  EXPECT_EQ(FirstName(Db() / "BeforeRestore"), "Bo");
  EXPECT_EQ(ClassifyDatabaseFolder(Db()).row, TFolderRow::ReadyMovedIn);
  // Undisturbed, the restore leaves no working folder.
  const TRecoveryResult next = RecoverDatabaseFolder(Db().string(), {}, "Möte");
  EXPECT_EQ(next.state, TRecoveryState::Finished) << next.error;
  SetFirstName(Db(), "Bo");
  EXPECT_EQ(Restore(error), TRestoreResult::Restored) << error;
  ExpectNoWorkingFolder();
  EXPECT_EQ(FirstName(Db()), "Anna");
}

// A step that leaves the folder in an earlier row than the one it acted on
// (something else made a working folder meanwhile) stops the recovery
// before it acts on what no step checked.
TEST_F(BackupRestore, AStepThatLeavesAnEarlierRowStopsTheRecovery) {
  String error;
  ASSERT_TRUE(Backup(error)) << error;
  fs::copy(Db() / "Backup", Db() / "Backup.new", fs::copy_options::recursive);
  int made = 0;
  dbfolders::testing::SetStepHook([&] {
    if (fs::exists(Db() / "Backup.new.discard") && made++ == 0) WriteFile(Db() / "Restore.tmp/Delegate.DB", "another's");
  });
  const TRecoveryResult r = RecoverDatabaseFolder(Db().string());
  dbfolders::testing::SetStepHook(nullptr);
  ASSERT_EQ(made, 1) << "the hook did not run";
  EXPECT_EQ(r.state, TRecoveryState::Unfinished);
  EXPECT_EQ(r.error, Format(LoadStr(15307).c_str(), "Restore.tmp"));
  EXPECT_EQ(ReadFile(Db() / "Restore.tmp/Delegate.DB"), "another's");
}

// A restore folder that cannot be listed proves nothing of what it did:
// the database is kept shut and named, and nothing changes.
TEST_F(StartAndManager, ARestoreFolderThatCannotBeListedKeepsItsDatabaseShut) {
  const struct {
    const char* what;
    bool movedIn;
  } cases[] = {{"with its copy from before", false}, {"with every file moved in", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Mote());
    fs::copy(Db(), Mote());
    ASSERT_NO_FATAL_FAILURE(LeaveReady(Mote(), op));
    if (c.movedIn) {
      for (const auto& e : std::vector<fs::directory_entry>(fs::directory_iterator(Mote() / "Restore.ready"),
                                                            fs::directory_iterator()))
        if (e.is_regular_file() && e.path().filename() != "RR") fs::rename(e.path(), Mote() / e.path().filename());
      fs::rename(Mote() / "Restore.ready/BeforeRestore", Mote() / "BeforeRestore");
    }
    const auto laid = DigestOfTree(Mote());
    fsfault::Start(Vndb().string());
    fsfault::UnlistableWhen([](const std::string& folder) { return EndsWithPath(folder, "/DB_1/Restore.ready"); });
    const auto problems = Start();
    fsfault::Stop();
    const String why = Format(LoadStr(15301).c_str(), SysErrorMessage(SystemErrorCode(EIO)).c_str());
    EXPECT_EQ(problems, std::vector<String>{Format(LoadStr(15207).c_str(), "Möte", Mote().string().c_str(),
                                                   why.c_str())});
    EXPECT_TRUE(folders.News.empty()) << folders.News[0];
    EXPECT_FALSE(MoteOpened());
    EXPECT_EQ(DigestOfTree(Mote()), laid);
  }
}

// Two restore folders at once, made by hand or by another program: which
// one holds is the operator's to settle. Both are left, named in one
// text, and the database stays shut; nothing is told done or taken back.
TEST_F(StartAndManager, TwoRestoreFoldersAtOnceAreLeftForTheOperator) {
  fs::remove_all(Mote());
  fs::copy(Db(), Mote());
  ASSERT_NO_FATAL_FAILURE(LeaveReady(Mote(), op));
  fs::copy(Mote() / "Restore.ready", Mote() / "Restore.undo", fs::copy_options::recursive);
  fs::create_directory(Mote() / "Backup.new.discard");
  const auto laid = DigestOfTree(Mote());
  const auto problems = Start();
  const String why = Format(LoadStr(15300).c_str(), "Restore.undo, Restore.ready");
  EXPECT_EQ(problems,
            std::vector<String>{Format(LoadStr(15235).c_str(), "Möte", Mote().string().c_str(), why.c_str())});
  EXPECT_TRUE(folders.News.empty()) << folders.News[0];
  EXPECT_FALSE(MoteOpened());
  ShowManager();
  EXPECT_FALSE(folders.IsUsable(1));
  EXPECT_EQ(DigestOfTree(Mote()), laid);
}
