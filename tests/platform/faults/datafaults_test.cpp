// The data layer and the settings store on a disk that fails: what they
// tell is what the disk holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/data/db.h"
#include "platform/os/registry.h"
#include "platform/runtime/syserror.h"
#include "tests/support/fsfault.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class DataOnAFailingDisk : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fsfault::Active());
    for (const char* name : {"Delegate.DB", "Seating.DB"})
      CreateTableFile((dir.path() / name).string(), {"T", {{"ID", ftAutoInc}, {"Name", ftString, 40}}, {}});
  }
  void TearDown() override { fsfault::Stop(); }

  TTable* Open(TComponent& owner, const char* name) {
    auto* t = new TTable(&owner);
    t->DatabaseName = dir.str();
    t->TableName = name;
    t->Open();
    return t;
  }
  static void Add(TTable* t, const char* name) {
    t->Append();
    t->FieldByName("Name")->SetAsString(name);
    t->Post();
  }
  // The names a table file holds, read through a connection of its own.
  std::vector<String> Names(const char* table) {
    TComponent owner;
    TTable* t = Open(owner, table);
    std::vector<String> out;
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName("Name")->AsString());
    return out;
  }
  // From now on every sync of `folder` fails, as on a disk going bad.
  static void FailSyncsOf(const fs::path& folder) {
    fsfault::Start();
    fsfault::FailWhen([f = fs::canonical(folder).string()](const fsfault::Call& c) {
      return c.kind == fsfault::Kind::Sync && c.path == f;
    });
  }

  testsupport::ScopedUserFolders user;
  testsupport::TempDir dir;
};

// A commit over two files is made when the engine removes the list of their
// journals; the sync of that removal fails after it. Both files hold the
// change: it is told as saved, not known on disk, never as not saved.
TEST_F(DataOnAFailingDisk, ACommitWhoseSyncFailsAfterItsPointIsToldSavedNotKnownOnDisk) {
  TComponent owner;
  TTable* delegates = Open(owner, "Delegate.DB");
  TTable* seats = Open(owner, "Seating.DB");
  FailSyncsOf(ConnectionsFolder());
  String told;
  TDiskOutcome outcome = TDiskOutcome::Done;
  {
    TDbTransaction tr({delegates, seats});
    Add(delegates, "Anna");
    Add(seats, "Anna");
    try {
      tr.Commit();
    } catch (const EDatabaseNotOnDisk& e) {
      told = e.what();
      outcome = e.Outcome();
    } catch (const EDatabaseError& e) {
      ADD_FAILURE() << "told as not saved: " << e.what();
    }
  }
  fsfault::Stop();
  EXPECT_EQ(outcome, TDiskOutcome::NewNotOnDisk);
  testsupport::ExpectSwedish(told);
  EXPECT_EQ(told.find("kunde inte sparas"), String::npos) << told;
  EXPECT_NE(told.find("sparades"), String::npos) << told;
  EXPECT_NE(told.find(ConnectionsFolder()), String::npos) << told;
  // With the disk's own reason, though the engine's rollback clears it.
  EXPECT_NE(told.find(SystemErrorText(EIO)), String::npos) << told;
  EXPECT_EQ(Names("Delegate.DB"), std::vector<String>{"Anna"});
  EXPECT_EQ(Names("Seating.DB"), std::vector<String>{"Anna"});
  // The tables go on: the next change is stored as ever.
  Add(delegates, "Bo");
  EXPECT_EQ(Names("Delegate.DB"), (std::vector<String>{"Anna", "Bo"}));
}

// The disk refuses to make a table's journal: the operator reads the disk's
// reason, not that a file is missing.
TEST_F(DataOnAFailingDisk, AJournalTheDiskCannotMakeIsToldWithTheDisksReason) {
  TComponent owner;
  TTable* delegates = Open(owner, "Delegate.DB");
  fsfault::Start(dir.str());
  fsfault::FailWhen(
      [](const fsfault::Call& c) { return c.kind == fsfault::Kind::Open && c.path.ends_with("-journal"); }, EIO);
  String told;
  try {
    Add(delegates, "Anna");
  } catch (const EDatabaseError& e) {
    told = e.what();
  }
  fsfault::Stop();
  ASSERT_FALSE(told.empty()) << "the write was told stored";
  delegates->Cancel();
  testsupport::ExpectSwedish(told);
  EXPECT_NE(told.find(SystemErrorText(EIO)), String::npos) << told;
  EXPECT_EQ(told.find(SystemErrorText(ENOENT)), String::npos) << told;
  EXPECT_EQ(told.find("finns"), String::npos) << "nothing is missing: " << told;
  EXPECT_TRUE(Names("Delegate.DB").empty());
}

// A table renamed into place whose folder cannot be synced: the caller
// learns which way the disk may go.
TEST_F(DataOnAFailingDisk, ATableRenameNotKnownOnDiskSaysWhichWay) {
  struct Case {
    const char* name;
    bool replaces;
    TDiskOutcome outcome;
    const char* at;  // the name that holds the file afterwards
  } cases[] = {
      {"taken back", false, TDiskOutcome::OldNotOnDisk, "~DelegateLog_20250301.DB"},
      {"over a file", true, TDiskOutcome::NewNotOnDisk, "DelegateLog_20250301.DB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir folder;
    const fs::path from = folder.path() / "~DelegateLog_20250301.DB", to = folder.path() / "DelegateLog_20250301.DB";
    WriteFile(from, "the log's copy");
    if (c.replaces) WriteFile(to, "the log");
    FailSyncsOf(folder.path());
    TDiskOutcome outcome = TDiskOutcome::Done;
    String told;
    try {
      RenameTableFile(from.string(), to.string());
    } catch (const EDatabaseNotOnDisk& e) {
      outcome = e.Outcome();
      told = e.what();
    }
    fsfault::Stop();
    EXPECT_EQ(outcome, c.outcome);
    testsupport::ExpectSwedish(told);
    EXPECT_EQ(ReadFile(folder.path() / c.at), "the log's copy");
  }
}

// The settings saved while their folder cannot be synced: the operator is
// told that they may not be saved, where they once were told nothing.
TEST_F(DataOnAFailingDisk, SettingsWhoseFolderCannotBeSyncedAreToldNotKnownOnDisk) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vorlan\\VERuriviz", true));
  reg.WriteInteger("SpeakerListSize", 16);
  FailSyncsOf(user.config() / "Vorlan");
  String told;
  try {
    reg.WriteInteger("SpeakerListSize", 32);
  } catch (const ERegistryException& e) {
    told = e.what();
  }
  fsfault::Stop();
  ASSERT_FALSE(told.empty()) << "a save not known on disk was told nothing";
  testsupport::ExpectSwedish(told);
  EXPECT_NE(told.find("kanske inte sparade"), String::npos) << told;
  // Taken back: the file holds what it held.
  TRegistry again;
  ASSERT_TRUE(again.OpenKey("\\Software\\Vorlan\\VERuriviz", false));
  EXPECT_NE(ReadFile(TRegistry::FileOfKey("\\Software\\Vorlan\\VERuriviz")).find("dword:00000010"), String::npos);
}

}  // namespace
