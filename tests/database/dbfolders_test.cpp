#include "database/dbfolders.h"
#include "database/dbworkfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <variant>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "database/ManageDatabase.h"
#include "database/dbbackup.h"
#include "database/dbrecovery.h"
#include "platform/desktop/shell.h"
#include "platform/os/durable.h"
#include "platform/runtime/strings.h"
#include "tests/database/markedrestore.h"
#include "tests/support/fsfault.h"
#include "tests/support/says.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::DigestOfFiles;
using testsupport::DigestOfTree;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class DatabaseFolders : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplates();
    WriteFile(app.path() / "DBTemplates/Old/ignored.DB", "subfolders are not templates");
    WriteFile(app.path() / "DBTemplates2/VRSeats.DB", "seat plan template");
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    store.Read = [this] { return stored; };
    store.Write = [this](int v) { stored = v; };
  }

  bool Prepare(TDatabaseFolders& f) { return f.PrepareDatabaseFolders(op, store, app.str()); }
  void WriteTemplates() { WriteTemplateFolder((app.path() / "DBTemplates").string(), DelegateDatabaseTables()); }
  testsupport::FolderDigest Templates() const { return DigestOfFiles(app.path() / "DBTemplates"); }

  fs::path Root() const { return user.data() / "Vorlan/VNDB"; }

  testsupport::ScopedUserFolders user;
  testsupport::TempDir app;
  TUtFileOperation op;
  TDatabaseFolders::SelectionStore store;
  int stored = -99;
};

TEST_F(DatabaseFolders, FirstStartWritesTheListAndCopiesTheTemplates) {
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f)) << (f.Problems.empty() ? "" : f.Problems[0]);

  EXPECT_EQ(f.DatabaseRoot, Root().string());
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Standard\r\n\\DB_Standard\r\n");
  EXPECT_TRUE(fs::is_directory(Root() / "VERuriviz"));
  EXPECT_EQ(DigestOfFiles(Root() / "DB_Standard"), Templates()) << "no marker is left";
  EXPECT_FALSE(fs::exists(Root() / "DB_Standard/Old"));
  EXPECT_FALSE(fs::exists(Root() / "DB_Standard.new"));
  EXPECT_EQ(ReadFile(Root() / "VRSeats.DB"), "seat plan template");
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
  EXPECT_EQ(f.SelectedDatabaseIndex, 0);
  EXPECT_EQ(f.SelectedName(), "Standard");
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(f.AppDir, app.str() + "/");
}

TEST_F(DatabaseFolders, SecondStartChangesNothingAndKeepsTheOperatorsTables) {
  {
    TDatabaseFolders f;
    ASSERT_TRUE(Prepare(f));
  }
  WriteFile(Root() / "DB_Standard/Delegate.DB", "the operator's delegates");
  WriteFile(Root() / "VRSeats.DB", "the operator's seat plan");
  auto before = DigestOfTree(Root());
  stored = 0;

  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f));
  EXPECT_EQ(DigestOfTree(Root()), before);
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
}

TEST_F(DatabaseFolders, RootWithoutListIsAFirstStartThatKeepsExistingTables) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  fs::remove(Root() / "DB_Standard/Seating.DB");
  WriteFile(Root() / "DB_Standard/notes.txt", "the operator's notes");
  const String delegates = ReadFile(Root() / "DB_Standard/Delegate.DB");
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f)) << f.Problems[0];
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Delegate.DB"), delegates);
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Seating.DB"), ReadFile(app.path() / "DBTemplates/Seating.DB"));
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/notes.txt"), "the operator's notes");
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Standard\r\n\\DB_Standard\r\n");
}

// Tables of an earlier list that are not whole are never listed: the
// operator is told which folder and which table, and the folder stays.
TEST_F(DatabaseFolders, AnExistingStandardFolderThatIsNotWholeIsNotListed) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteFile(Root() / "DB_Standard/Delegate.DB", "not a table");
  const auto before = DigestOfTree(Root() / "DB_Standard");
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  ASSERT_EQ(f.Problems.size(), 1u);
  EXPECT_TRUE(testsupport::Says(f.Problems[0], 15204, {}, testsupport::Where::Start)) << f.Problems[0];
  EXPECT_NE(f.Problems[0].find("Delegate.DB"), String::npos) << f.Problems[0];
  EXPECT_EQ(DigestOfTree(Root() / "DB_Standard"), before);
  EXPECT_FALSE(fs::exists(Root() / "vndbconf2"));
  EXPECT_TRUE(f.DatabasePath.empty());
}

TEST_F(DatabaseFolders, OldListIsConvertedOnce) {
  struct Case {
    const char* name;
    String bytes;
  } cases[] = {
      {"utf-8", "Möte\r\nD:\\Data\\DB_3\r\nStandard\r\nC:DB_Standard\r\n"},
      {"windows-1252", "M\xf6te\r\nD:\\Data\\DB_3\r\nStandard\r\nC:DB_Standard\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Root());
    WriteFile(Root() / "vndbconf", c.bytes);
    stored = 1;
    TDatabaseFolders f;
    ASSERT_TRUE(Prepare(f));
    EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Möte\r\n\\DB_3\r\nStandard\r\n\\DB_Standard\r\n");
    EXPECT_FALSE(fs::exists(Root() / "vndbconf"));
    EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
    EXPECT_EQ(f.SelectedName(), "Standard");
  }
}

TEST_F(DatabaseFolders, OldListIsConvertedOverTheCurrentOneAndNoFolderGoes) {
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nNy\r\n\\DB_7\r\n");
  WriteFile(Root() / "DB_7/Delegate.DB", "the operator's table");
  WriteFile(Root() / "vndbconf", "Möte\r\nD:\\Data\\DB_3\r\nNy\r\nE:DB_9\r\n");
  stored = 1;
  // The database the replaced list named is no longer listed: it is named,
  // at every start, and stays.
  const String dropped = Format(LoadStr(15209).c_str(), (Root() / "DB_7").string().c_str(),
                                (Root() / "vndbconf2").string().c_str());
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  EXPECT_EQ(f.Problems, std::vector<String>{dropped});
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Möte\r\n\\DB_3\r\nNy\r\n\\DB_9\r\n");
  EXPECT_FALSE(fs::exists(Root() / "vndbconf"));
  EXPECT_EQ(f.SelectedName(), "Ny");
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_9").string());
  EXPECT_EQ(ReadFile(Root() / "DB_7/Delegate.DB"), "the operator's table");
  // Converted once: the next start reads the new list.
  TDatabaseFolders again;
  EXPECT_FALSE(Prepare(again));
  EXPECT_EQ(again.Problems, std::vector<String>{dropped});
  EXPECT_EQ(again.Count(), 2);
}

// Paths on two drives that end in one name: converted by their last name
// alone, both entries would name DB_1, and deleting either would take the
// other's tables. The later one is left out and named with its old path.
TEST_F(DatabaseFolders, OldListEntriesOnOneFolderAreNotBothConverted) {
  WriteFile(Root() / "vndbconf",
            "Möte\r\nC:\\VN\\DB_1\r\nArkiv\r\nE:\\Arkiv\\DB_1\r\nStandard\r\nC:\\VN\\DB_Standard\\\r\n"
            "Rot\r\nC:\r\n");
  stored = 0;
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Möte\r\n\\DB_1\r\nStandard\r\n\\DB_Standard\r\n");
  EXPECT_FALSE(fs::exists(Root() / "vndbconf"));
  ASSERT_EQ(f.Problems.size(), 2u);
  EXPECT_EQ(f.Problems[0], Format(LoadStr(15205).c_str(), "Arkiv", "E:\\Arkiv\\DB_1", (Root() / "DB_1").string().c_str()));
  EXPECT_EQ(f.Problems[1], Format(LoadStr(15221).c_str(), "Rot", "C:"));
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_1").string());
}

// A list written by hand with two entries on one folder: both stay (the
// start never rewrites the operator's list), and the start names them at
// every start.
TEST_F(DatabaseFolders, ListEntriesSharingAFolderAreKeptAndNamed) {
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  const String list = "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\nKopia\r\n\\DB_1\r\n";
  WriteFile(Root() / "vndbconf2", list);
  stored = 2;
  for (int start = 0; start < 2; ++start) {
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    ASSERT_EQ(f.Problems.size(), 1u);
    EXPECT_EQ(f.Problems[0],
              Format(LoadStr(15206).c_str(), (Root() / "DB_1").string().c_str(), "\"Möte\", \"Kopia\""));
    EXPECT_EQ(ReadFile(Root() / "vndbconf2"), list);
    EXPECT_EQ(f.DatabasePath, (Root() / "DB_1").string());
  }
}

// A list file gone or empty: the start makes the list with "Standard" as a
// first start does, and names every database folder of the root that the
// list does not name; none is listed or removed on the start's own.
TEST_F(DatabaseFolders, DatabasesALostListDoesNotNameAreNamedAndKept) {
  for (const char* content : {static_cast<const char*>(nullptr), "", "Möte\r\n"}) {
    SCOPED_TRACE(content ? content : "no list");
    fs::remove_all(Root());
    WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
    WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
    WriteTemplateFolder((Root() / "DB_2").string(), DelegateDatabaseTables());
    // Without a list nothing tells a deletion from a listed database.
    WriteFile(Root() / "DB_2/.deleting", "");
    WriteFile(Root() / "DB_3/Backup/BT", "");  // what a deletion leaves
    if (content) WriteFile(Root() / "vndbconf2", content);
    const auto one = DigestOfTree(Root() / "DB_1"), two = DigestOfTree(Root() / "DB_2");
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Standard\r\n\\DB_Standard\r\n");
    ASSERT_EQ(f.Problems.size(), 2u);
    const String list = (Root() / "vndbconf2").string();
    EXPECT_EQ(f.Problems[0], Format(LoadStr(15209).c_str(), (Root() / "DB_1").string().c_str(), list.c_str()));
    EXPECT_EQ(f.Problems[1], Format(LoadStr(15209).c_str(), (Root() / "DB_2").string().c_str(), list.c_str()));
    EXPECT_EQ(DigestOfTree(Root() / "DB_1"), one);
    EXPECT_EQ(DigestOfTree(Root() / "DB_2"), two);
    EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
  }
}

// A take-back of a restore that the start cannot finish (the disk full):
// that database is not selected, the others are usable, and a later
// recovery that finishes makes it usable again.
TEST_F(DatabaseFolders, ADatabaseWhoseRecoveryDidNotFinishIsNotSelected) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  testsupport::LeaveMarkedRestore(Root() / "DB_1", "Restore.undo", true);
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
  const auto laid = DigestOfTree(Root() / "DB_1");
  shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
    return target.find("/DB_1/") != String::npos && target.find("Restore.undo") == String::npos ? ENOSPC : 0;
  });
  stored = 1;
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  // Said once: the text that names the database says that none is open.
  ASSERT_EQ(f.Problems.size(), 1u);
  EXPECT_TRUE(testsupport::Says(f.Problems[0], 15207, {"Möte"}, testsupport::Where::Start)) << f.Problems[0];
  EXPECT_NE(f.Problems[0].find("kunde inte skrivas tillbaka"), String::npos) << f.Problems[0];
  EXPECT_TRUE(f.DatabasePath.empty());
  EXPECT_EQ(f.SelectedDatabaseIndex, 1) << "kept, so that the start that finishes it opens it";
  EXPECT_TRUE(f.IsUsable(0));
  EXPECT_FALSE(f.IsUsable(1));
  EXPECT_EQ(DigestOfTree(Root() / "DB_1"), laid);
  EXPECT_EQ(f.RecoverDatabase(1).state, TRecoveryState::Unfinished);
  EXPECT_FALSE(f.IsUsable(1));
  shell::testing::SetWriteFault(nullptr);
  const TRecoveryResult recovered = f.RecoverDatabase(1);
  EXPECT_EQ(recovered.state, TRecoveryState::TakenBack) << recovered.error;
  EXPECT_EQ(recovered.restore, TRecoveryState::TakenBack);
  EXPECT_TRUE(f.IsUsable(1));
  EXPECT_FALSE(fs::exists(Root() / "DB_1/Restore.undo"));
  EXPECT_EQ(ReadFile(Root() / "DB_1/Notes.txt"), "written since");
}

// A database whose recovery needs the operator's hand is shut under every
// spelling a hand-written list gives its folder, and the start says what
// to do without promising that a restart finishes it.
TEST_F(DatabaseFolders, ADatabaseLeftShutIsShutUnderEverySpellingOfItsFolder) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  fs::create_directories(Root() / "DB_1/Restore.undo/BeforeRestore");  // without its proof
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\nKopia\r\n\\DB_1\\\r\n");
  const String left =
      Format(LoadStr(15235).c_str(), "Möte", (Root() / "DB_1").string().c_str(), LoadStr(15102).c_str());
  for (int selected : {1, 2}) {
    SCOPED_TRACE(selected);
    stored = selected;
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    EXPECT_TRUE(f.IsUsable(0));
    EXPECT_FALSE(f.IsUsable(1));
    EXPECT_FALSE(f.IsUsable(2));
    EXPECT_TRUE(f.DatabasePath.empty()) << f.DatabasePath;
    EXPECT_NE(std::find(f.Problems.begin(), f.Problems.end(), left), f.Problems.end());
    EXPECT_TRUE(fs::is_directory(Root() / "DB_1/Restore.undo/BeforeRestore"));
  }
}

// A list entry is a folder directly in the root, never a link: one that
// leads elsewhere is neither recovered nor opened, whatever working folders
// lie there, and the operator is told which line to mend.
TEST_F(DatabaseFolders, AListEntryThatIsNoFolderDirectlyInTheRootIsLeftAndNamed) {
  const fs::path outside = Root().parent_path().parent_path() / "outside";
  const struct {
    const char* line;
    std::function<void()> lay;
    fs::path leadsTo;
  } cases[] = {
      {"\\..\\..\\outside", [] {}, outside},
      {"\\DB_1\\..\\..\\..\\outside", [] {}, outside},
      {"\\DB_9", [&] { fs::create_directory_symlink(outside, Root() / "DB_9"); }, outside},
      {"\\DB_8", [&] { fs::create_directory_symlink(Root() / "DB_1", Root() / "DB_8"); }, Root() / "DB_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(Root());
    fs::remove_all(outside);
    WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
    WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
    WriteTemplateFolder(outside.string(), DelegateDatabaseTables());
    WriteFile(outside / "Restore.tmp/Delegate.DB", "a gathering");
    WriteFile(outside / "Backup.new/Delegate.DB", "a copy");
    WriteFile(Root() / "vndbconf2", String("Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\nUte\r\n") + c.line + "\r\n");
    c.lay();
    const auto there = DigestOfTree(c.leadsTo);
    const String named = Format(LoadStr(15241).c_str(), "Ute", c.line, Root().string().c_str());
    for (int selected : {1, 2}) {
      SCOPED_TRACE(selected);
      stored = selected;
      TDatabaseFolders f;
      Prepare(f);
      EXPECT_NE(std::find(f.Problems.begin(), f.Problems.end(), named), f.Problems.end())
          << (f.Problems.empty() ? "nothing named" : f.Problems[0]);
      EXPECT_FALSE(f.IsUsable(2));
      EXPECT_TRUE(f.IsUsable(1)) << "the database in the root is usable";
      EXPECT_EQ(f.DatabasePath, selected == 1 ? (Root() / "DB_1").string() : String());
      // Nor does the manager's recovery go there.
      const TRecoveryResult again = f.RecoverDatabase(2);
      EXPECT_EQ(again.state, TRecoveryState::NotInRoot);
      EXPECT_EQ(again.error, named);
      EXPECT_FALSE(f.IsUsable(2));
      EXPECT_EQ(DigestOfTree(c.leadsTo), there);
    }
  }
  fs::remove_all(outside);
}

// A line that leads out of the root through a link, and whose spelling
// would name a listed folder were its ".." taken before the link
// ("\DB_X\..\DB_1", DB_X leading elsewhere), shuts only itself, before or
// after the line of that folder, selected or not: the half-restored database
// where it leads is neither recovered, upgraded nor opened by the start or
// the data module, under that line or asked for directly, and the good line
// opens as it would alone, also after its own recovery runs again.
TEST_F(DatabaseFolders, ALineOutOfTheRootThroughALinkShutsOnlyItself) {
  const fs::path elsewhere = Root().parent_path().parent_path() / "elsewhere";
  const fs::path outside = elsewhere / "DB_1";
  const char* const bad = "\\DB_X\\..\\DB_1";
  const struct {
    std::vector<const char*> lines;
    int andra, mote;
  } orders[] = {
      {{"Standard", "\\DB_Standard", "Andra", bad, "Möte", "\\DB_1"}, 1, 2},
      {{"Standard", "\\DB_Standard", "Möte", "\\DB_1", "Andra", bad}, 2, 1},
  };
  for (const auto& order : orders) {
    for (const int selected : {order.andra, order.mote}) {
      SCOPED_TRACE(String("Andra at ") + std::to_string(order.andra) + ", selected " + std::to_string(selected));
      fs::remove_all(Root());
      fs::remove_all(elsewhere);
      WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
      WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
      WriteTemplateFolder(outside.string(), DelegateDatabaseTables());
      testsupport::LeaveMarkedRestore(outside, "Restore.ready", true);
      fs::create_directories(elsewhere / "T");
      fs::create_directory_symlink(elsewhere / "T", Root() / "DB_X");
      String list;
      for (const char* line : order.lines) list += String(line) + "\r\n";
      WriteFile(Root() / "vndbconf2", list);
      const auto there = DigestOfTree(elsewhere);
      const String named = Format(LoadStr(15241).c_str(), "Andra", bad, Root().string().c_str());

      stored = selected;
      TDatabaseFolders f;
      Prepare(f);
      EXPECT_EQ(std::count(f.Problems.begin(), f.Problems.end(), named), 1);
      for (const String& p : f.Problems) EXPECT_EQ(p.find("\"Möte\""), String::npos) << p;
      EXPECT_FALSE(f.IsUsable(order.andra));
      EXPECT_TRUE(f.IsUsable(order.mote));
      EXPECT_EQ(f.SelectedDatabaseIndex, selected);
      EXPECT_EQ(f.DatabasePath, selected == order.mote ? (Root() / "DB_1").string() : String());

      // The data module the start creates next, and every way of asking it
      // for the folder the line leads to.
      std::vector<String> said;
      auto dm = std::make_unique<TDM1>();
      dm->Folders = &f;
      dm->ShowError = [&](const String& t) { said.push_back(t); };
      dm->DataModuleCreate();
      EXPECT_EQ(dm->DelegateTable->Active(), selected == order.mote);
      dm->CloseTables();
      said.clear();
      for (const String& asked : {f.Folder(order.andra), outside.string(), (elsewhere / "T/../DB_1").string()}) {
        SCOPED_TRACE(asked);
        EXPECT_FALSE(dm->OpenTablesIn(asked));
        EXPECT_FALSE(dm->DelegateTable->Active());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], named);
        said.clear();
      }
      EXPECT_TRUE(dm->OpenTablesIn(f.Folder(order.mote))) << (said.empty() ? "" : said[0]);
      dm->CloseTables();
      dm.reset();

      // The good line's recovery, as the manager runs it, clears nothing of
      // the other line's.
      EXPECT_EQ(f.RecoverDatabase(order.mote).state, TRecoveryState::Clean);
      EXPECT_FALSE(f.IsUsable(order.andra));
      const TRecoveryResult again = f.RecoverDatabase(order.andra);
      EXPECT_EQ(again.state, TRecoveryState::NotInRoot);
      EXPECT_EQ(again.error, named);
      EXPECT_FALSE(f.IsUsable(order.andra));
      EXPECT_TRUE(f.IsUsable(order.mote));
      EXPECT_EQ(DigestOfTree(elsewhere), there) << "the folder out of the root was changed";
    }
  }
  fs::remove_all(elsewhere);
}

// A recovery stopped once by an error the second try does not meet opens
// the database.
TEST_F(DatabaseFolders, ARecoveryThatFailsOnceIsTriedAgain) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  WriteFile(Root() / "DB_1/Restore.tmp/Delegate.DB", "a gathering");
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
  int refused = 0;
  durable::testing::SetRenameFault([&refused](const String&, const String& to) {
    return to.find("Restore.tmp.discard") != String::npos && refused++ == 0 ? EIO : 0;
  });
  stored = 1;
  TDatabaseFolders f;
  Prepare(f);
  durable::testing::SetRenameFault(nullptr);
  EXPECT_EQ(refused, 2) << "the discard was tried again";
  EXPECT_TRUE(f.IsUsable(1));
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_1").string());
  EXPECT_FALSE(fs::exists(Root() / "DB_1/Restore.tmp"));
}

// A restore whose database moved on since is never finished nor taken back
// over the work, and no restart changes that: the operator's hand is
// needed, and the start says so.
TEST_F(DatabaseFolders, ARestoreBesideADatabaseThatMovedOnIsLeftForTheOperator) {
  for (const auto& [left, said] : {std::pair{"Restore.ready", 15231}, std::pair{"Restore.undo", 15232}}) {
    SCOPED_TRACE(left);
    fs::remove_all(Root());
    WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
    WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
    testsupport::LeaveMarkedRestore(Root() / "DB_1", left, true);
    WriteFile(Root() / "DB_1/Notes.txt", "written after the restore stopped");
    WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
    const auto laid = DigestOfTree(Root() / "DB_1");
    const String why = Format(LoadStr(said).c_str(), Format(LoadStr(15233).c_str(), "Notes.txt").c_str());
    const String named = Format(LoadStr(15235).c_str(), "Möte", (Root() / "DB_1").string().c_str(), why.c_str());
    stored = 0;
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    EXPECT_EQ(f.Problems, std::vector<String>{named});
    bool hand = false;
    EXPECT_EQ(f.ShutReason(1, &hand), why);
    EXPECT_TRUE(hand);
    EXPECT_FALSE(f.IsUsable(1));
    EXPECT_EQ(DigestOfTree(Root() / "DB_1"), laid);
  }
  // A file from before that is now a link is said to be one, not missing.
  fs::remove_all(Root());
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  testsupport::LeaveMarkedRestore(Root() / "DB_1", "Restore.ready", true);
  fs::rename(Root() / "DB_1/Notes.txt", Root() / "Notes.txt");
  fs::create_symlink(Root() / "Notes.txt", Root() / "DB_1/Notes.txt");
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
  const String why =
      Format(LoadStr(15231).c_str(), Format(LoadStr(15244).c_str(), "Notes.txt", "en länk").c_str());
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  EXPECT_EQ(f.Problems, std::vector<String>{Format(LoadStr(15235).c_str(), "Möte",
                                                   (Root() / "DB_1").string().c_str(), why.c_str())});
  EXPECT_TRUE(fs::is_directory(Root() / "DB_1/Restore.ready"));
}

// A move that fails, beside a copy from before that is as listed but holds
// a table that does not check: nothing can take the restore back, so it
// stays ready (not renamed to a take-back that cannot be made), and the
// next start finishes it.
TEST_F(DatabaseFolders, AFailedMoveBesideACopyFromBeforeThatCannotTakeBackLeavesTheRestoreReady) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  WriteTemplateFolder((Root() / "DB_1").string(), DelegateDatabaseTables());
  const fs::path db = Root() / "DB_1";
  testsupport::LeaveMarkedRestore(db, "Restore.ready", true);
  WriteFile(db / "Restore.ready/BeforeRestore/Seating.DB", "not a table");
  testsupport::Relist(db / "Restore.ready/BeforeRestore/BR", db / "Restore.ready/BeforeRestore/Seating.DB");
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
  durable::testing::SetRenameFault([](const String& from, const String&) {
    return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
  });
  stored = 0;
  {
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    durable::testing::SetRenameFault(nullptr);
    EXPECT_FALSE(f.IsUsable(1));
    EXPECT_TRUE(fs::is_directory(db / "Restore.ready"));
    EXPECT_FALSE(fs::exists(db / "Restore.undo"));
  }
  TDatabaseFolders f;
  Prepare(f);
  EXPECT_TRUE(f.Problems.empty()) << f.Problems[0];
  String finished = Format(LoadStr(15107).c_str(), "Möte", "");
  while (!finished.empty() && (finished.back() == '\n' || finished.back() == '\r')) finished.pop_back();
  EXPECT_EQ(f.News, std::vector<String>{finished});
  EXPECT_TRUE(f.IsUsable(1));
  EXPECT_FALSE(fs::exists(db / "Restore.ready"));
  String error;
  EXPECT_TRUE(CheckDatabaseTables(db.string(), error)) << error;
}

// Each step of the recovery takes the folder out of its row. One whose row
// is met again (something else writes in the folder meanwhile) stops the
// recovery before it acts on what no step checked.
TEST_F(DatabaseFolders, TheRecoveryStopsWhenAStepLeavesTheFolderInItsRow) {
  const fs::path db = Root() / "DB_1";
  WriteTemplateFolder(db.string(), DelegateDatabaseTables());
  WriteFile(db / "Restore.tmp/Delegate.DB", "a gathering");
  int made = 0;
  dbfolders::testing::SetStepHook([&] {
    if (fs::exists(db / "Restore.tmp.discard") && made++ == 0) fs::create_directory(db / "Restore.tmp");
  });
  const TRecoveryResult r = RecoverDatabaseFolder(db.string());
  dbfolders::testing::SetStepHook(nullptr);
  ASSERT_EQ(made, 1) << "the hook did not run";
  EXPECT_EQ(r.state, TRecoveryState::Unfinished);
  EXPECT_EQ(r.error, Format(LoadStr(15280).c_str(), "Restore.tmp"));
  EXPECT_TRUE(fs::is_directory(db / "Restore.tmp"));
}

// A restore the start had to take back (a move refused) is one row; a
// whole backup left beside the backup in force is a later one, which the
// same recovery settles, and says so.
TEST_F(DatabaseFolders, ATakeBackAtTheStartGoesOnToTheRowsAfterIt) {
  WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
  const fs::path db = Root() / "DB_1";
  WriteTemplateFolder(db.string(), DelegateDatabaseTables());
  testsupport::LeaveMarkedRestore(db, "Restore.ready", true);
  fs::copy(db / "Backup", db / "Backup.new", fs::copy_options::recursive);
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
  durable::testing::SetRenameFault([](const String& from, const String&) {
    return from.find("Restore.ready/Seating.DB") != String::npos ? EIO : 0;
  });
  stored = 1;
  TDatabaseFolders f;
  Prepare(f);
  durable::testing::SetRenameFault(nullptr);
  EXPECT_TRUE(f.Problems.empty()) << f.Problems[0];
  ASSERT_EQ(f.News.size(), 1u);
  EXPECT_NE(f.News[0].find(Format(LoadStr(15108).c_str(), "Möte", "").substr(0, 40)), String::npos) << f.News[0];
  EXPECT_NE(f.News[0].find(Format(LoadStr(15283).c_str(), "Möte", "Backup.new")), String::npos) << f.News[0];
  EXPECT_EQ(ClassifyDatabaseFolder(db).row, TFolderRow::Clean) << ClassifyDatabaseFolder(db).at;
  EXPECT_TRUE(f.IsUsable(1));
}

// An operation whose commit point was made but could not be put on disk,
// nor taken back for certain, was told "not known": whichever way the next
// start settles it, it says what it decided and that nothing was lost.
TEST_F(DatabaseFolders, TheStartSaysHowItSettledAnOutcomeNotKnownOnDisk) {
  ASSERT_TRUE(fsfault::Active());
  enum class Work { Restore, Backup, Delete };
  struct Case {
    const char* what;
    Work work;
    bool madeStays;  // the change stays in place (its taking back fails too)
    int said;
  } const cases[] = {
      {"a restore, taken back", Work::Restore, false, 15281},
      {"a restore, made", Work::Restore, true, 15107},
      {"a backup, taken back", Work::Backup, false, 15283},
      {"a backup, made", Work::Backup, true, 15283},
      {"a deletion, taken back", Work::Delete, false, 15284},
      {"a deletion, made", Work::Delete, true, 15285},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Root());
    const fs::path db = Root() / "DB_1";
    WriteTemplateFolder((Root() / "DB_Standard").string(), DelegateDatabaseTables());
    WriteTemplateFolder(db.string(), DelegateDatabaseTables());
    WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
    String error;
    WriteFile(db / "Notes.txt", "as backed up");
    ASSERT_TRUE(BackupDatabaseFolder(op, db.string(), error)) << error;
    WriteFile(db / "Notes.txt", "written since");
    TDatabaseFolders before;
    ASSERT_TRUE(Prepare(before)) << before.Problems[0];
    // From the commit point's rename on, the syncs fail, and with them the
    // taking back where the change is to stay.
    const std::string committed = c.work == Work::Restore ? "/DB_1/Restore.tmp"
                                  : c.work == Work::Backup ? "/DB_1/Backup.new"
                                                           : "/.vndbconf2.vrcopy-";
    fsfault::Start(fs::canonical(Root()).string());
    fsfault::FailWhen([&, seen = false, undone = false](const fsfault::Call& call) mutable {
      if (!seen) {
        seen = call.kind == fsfault::Kind::Rename &&
               (c.work == Work::Delete ? call.path.find(committed) != std::string::npos
                                       : call.path.size() >= committed.size() &&
                                             call.path.compare(call.path.size() - committed.size(),
                                                               committed.size(), committed) == 0);
        return false;
      }
      if (call.kind == fsfault::Kind::Rename && c.madeStays && !undone) return undone = true;
      return call.kind == fsfault::Kind::Sync;
    });
    String message;
    switch (c.work) {
      case Work::Restore: EXPECT_EQ(RestoreDatabaseFolder(op, db.string(), error), TRestoreResult::NotKnown); break;
      case Work::Backup: {
        bool notKnown = false;
        EXPECT_FALSE(BackupDatabaseFolder(op, db.string(), error, &notKnown));
        EXPECT_TRUE(notKnown) << error;
        break;
      }
      case Work::Delete: EXPECT_EQ(DeleteDatabase(before, 1, message), TDeleteResult::Undecided) << message; break;
    }
    fsfault::Stop();

    TDatabaseFolders start;
    Prepare(start);
    EXPECT_TRUE(start.Problems.empty()) << start.Problems[0];
    // A database named by its name, its folder beside it.
    const String named = Format(LoadStr(15315).c_str(), "Möte", db.string().c_str());
    const String said = c.work == Work::Delete ? Format(LoadStr(c.said).c_str(), named.c_str())
                        : c.work == Work::Backup ? Format(LoadStr(c.said).c_str(), "Möte", "Backup.new")
                                                 : Format(LoadStr(c.said).c_str(), "Möte", "");
    String news;
    for (const String& n : start.News) news += n + "\n";
    EXPECT_NE(news.find(said.substr(0, said.find_last_not_of("\r\n") + 1)), String::npos) << news;
    testsupport::ExpectSwedish(news, c.what);
    for (const char* left : {"Backup.new", "Restore.tmp", "Restore.ready"})
      EXPECT_FALSE(fs::exists(db / left)) << left;
    if (c.work == Work::Restore) {
      EXPECT_EQ(ReadFile(db / "Notes.txt"), c.madeStays ? "as backed up" : "written since");
    }
    if (c.work == Work::Delete) {
      EXPECT_EQ(start.Count(), c.madeStays ? 1 : 2);
    }
  }
}

TEST_F(DatabaseFolders, SelectionIsTakenFromTheStoreAndClampedToTheList) {
  // Five lines: two databases, the odd last line is ignored.
  WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_2\r\nHalf\r\n");
  struct Case {
    int stored, index;
    const char* folder;
  } cases[] = {{0, 0, "DB_Standard"}, {1, 1, "DB_2"}, {2, 0, "DB_Standard"}, {-1, 0, "DB_Standard"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    stored = c.stored;
    TDatabaseFolders f;
    ASSERT_TRUE(Prepare(f));
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.SelectedDatabaseIndex, c.index);
    EXPECT_EQ(f.DatabasePath, (Root() / c.folder).string());
    EXPECT_EQ(f.Folder(1), (Root() / "DB_2").string());
    EXPECT_EQ(f.DisplayName(1), "Möte");
  }
}

TEST_F(DatabaseFolders, ListWithoutACompletePairRecreatesStandard) {
  for (const char* content : {"", "Möte\r\n"}) {
    SCOPED_TRACE(content);
    fs::remove_all(Root());
    WriteFile(Root() / "vndbconf2", content);
    stored = 3;
    TDatabaseFolders f;
    ASSERT_TRUE(Prepare(f));
    EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Standard\r\n\\DB_Standard\r\n");
    EXPECT_EQ(f.DatabasePath, (Root() / "DB_Standard").string());
    EXPECT_EQ(DigestOfFiles(Root() / "DB_Standard"), Templates());
    EXPECT_EQ(stored, 0);
  }
}

TEST_F(DatabaseFolders, FailedTemplateCopyIsReportedAndLeavesNoDatabaseBehind) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* reason;
  } cases[] = {
      {"templates missing", [this] { fs::remove_all(app.path() / "DBTemplates"); }, "Filen eller mappen finns inte"},
      {"disk full halfway",
       [] {
         shell::testing::SetWriteFault([](const String& target, std::uint64_t) {
           return target.find("Seating.DB") != String::npos ? ENOSPC : 0;
         });
       },
       "Inget utrymme kvar på enheten"},
      {"a template that is no table", [this] { WriteFile(app.path() / "DBTemplates/Delegate.DB", "not a table"); },
       "Delegate.DB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Root());
    WriteTemplates();
    c.breakIt();
    TDatabaseFolders f;
    EXPECT_FALSE(Prepare(f));
    shell::testing::SetWriteFault(nullptr);
    ASSERT_EQ(f.Problems.size(), 1u);
    EXPECT_NE(f.Problems[0].find("Kan inte skapa databasen"), String::npos) << f.Problems[0];
    EXPECT_NE(f.Problems[0].find(c.reason), String::npos) << f.Problems[0];
    EXPECT_EQ(f.Count(), 0);
    EXPECT_TRUE(f.DatabasePath.empty());
    EXPECT_FALSE(fs::exists(Root() / "vndbconf2"));
    EXPECT_FALSE(fs::exists(Root() / "DB_Standard"));
    EXPECT_FALSE(fs::exists(Root() / "DB_Standard.new"));
  }
  // Once the templates are whole, the next start makes the database.
  WriteTemplates();
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f));
  EXPECT_EQ(DigestOfFiles(Root() / "DB_Standard"), Templates());
}

// What a creation or deletion of a database leaves in the root, made by
// hand: the start finishes or clears only what carries the program's
// marker, leaves everything else as it is and names it, and never touches a
// listed database's tables.
TEST_F(DatabaseFolders, TheStartActsOnWorkingFoldersOnlyOnTheirProof) {
  // The texts whose fields the case does not give in full: told by every
  // piece of the string table's text.
  const int looksLikeOurs = 15200, listUsesIt = 15203, notListed = 15209, markedOtherName = 15212,
            otherSpelling = 15210;
  // Named as a link, and the database is not opened: the recovery stopped
  // before it could look at anything else, and no restart moves the link.
  const String linkInWorkPlace = Format(LoadStr(15235).c_str(), "Möte", (Root() / "DB_1").string().c_str(),
                                        Format(LoadStr(15213).c_str(), "en länk", "Backup.new").c_str());
  struct Case {
    const char* what;
    std::function<void()> lay;
    std::vector<const char*> gone, kept;  // relative to the root
    const char* problemNaming;  // the folder a message names; null: no message
    std::variant<std::monostate, int, String> problem;  // a text of the table, or the whole message
  };
  auto table = [this](const char* folder) { WriteTemplateFolder((Root() / folder).string(), DelegateDatabaseTables()); };
  const Case cases[] = {
      {"a new database's working folder, part copied", [&] {
         table("DB_2.new");
         WriteFile(Root() / "DB_2.new/.creating", "");
         fs::remove(Root() / "DB_2.new/Seating.DB");
       }, {"DB_2.new"}, {}, nullptr, {}},
      {"a new database's working folder, still empty", [&] { fs::create_directories(Root() / "DB_2.new"); },
       {"DB_2.new"}, {}, nullptr, {}},
      {"a new database put in place but never listed", [&] {
         table("DB_2");
         WriteFile(Root() / "DB_2/.creating", "checked");
       }, {"DB_2"}, {}, nullptr, {}},
      {"a listed database with the marker of its creation", [&] { WriteFile(Root() / "DB_1/.creating", "checked"); },
       {"DB_1/.creating"}, {"DB_1/Delegate.DB"}, nullptr, {}},
      {"a listed database marked for a deletion that never was",
       [&] { WriteFile(Root() / "DB_1/.deleting", ""); }, {"DB_1/.deleting"}, {"DB_1/Delegate.DB"}, nullptr, {}},
      {"a deleted database not yet out of the way", [&] {
         table("DB_2");
         WriteFile(Root() / "DB_2/.deleting", "");
         WriteFile(Root() / "DB_2/Backup/BT", "");
       }, {"DB_2/Delegate.DB", "DB_2.deleted"}, {"DB_2/Backup/BT"}, nullptr, {}},
      {"a deleted database's folder with its subfolders half returned", [&] {
         table("DB_2.deleted");
         WriteFile(Root() / "DB_2.deleted/.deleting", "");
         WriteFile(Root() / "DB_2.deleted/DBUD1/kept.DB", "kept by an upgrade");
         WriteFile(Root() / "DB_2/Backup/BT", "");
       }, {"DB_2.deleted", "DB_2/Delegate.DB"}, {"DB_2/Backup/BT", "DB_2/DBUD1/kept.DB"}, nullptr, {}},
      {"the operator's folder under a new database's working name", [&] {
         WriteFile(Root() / "DB_2.new/notes.txt", "mine");
       }, {}, {"DB_2.new/notes.txt"}, "DB_2.new", looksLikeOurs},
      {"the operator's folder under a deleted database's working name", [&] {
         table("DB_2.deleted");
       }, {}, {"DB_2.deleted/Delegate.DB"}, "DB_2.deleted", looksLikeOurs},
      {"a marked deleted database whose folder the list names", [&] {
         WriteFile(Root() / "DB_1.deleted/.deleting", "");
         WriteFile(Root() / "DB_1.deleted/Backup/BT", "");
       }, {}, {"DB_1.deleted/Backup/BT", "DB_1/Delegate.DB"}, "DB_1.deleted", listUsesIt},
      {"a file under a new database's working name", [&] { WriteFile(Root() / "DB_2.new", "a file"); }, {},
       {"DB_2.new"}, "DB_2.new", Format(LoadStr(15243).c_str(), "en fil", (Root() / "DB_2.new").string().c_str())},
      {"a link under a new database's working name", [&] {
         WriteFile(Root() / "elsewhere/.creating", "");
         fs::create_directory_symlink(Root() / "elsewhere", Root() / "DB_3.new");
       }, {}, {"elsewhere/.creating", "DB_3.new"}, "DB_3.new",
       Format(LoadStr(15243).c_str(), "en länk", (Root() / "DB_3.new").string().c_str())},
      {"a link under a deleted database's working name", [&] {
         WriteFile(Root() / "elsewhere/.deleting", "");
         fs::create_directory_symlink(Root() / "elsewhere", Root() / "DB_3.deleted");
       }, {}, {"elsewhere/.deleting", "DB_3.deleted"}, "DB_3.deleted",
       Format(LoadStr(15243).c_str(), "en länk", (Root() / "DB_3.deleted").string().c_str())},
      {"an unlisted link under a database's name", [&] {
         WriteFile(Root() / "elsewhere/.creating", "");
         fs::create_directory_symlink(Root() / "elsewhere", Root() / "DB_3");
       }, {}, {"elsewhere/.creating", "DB_3"}, nullptr, {}},
      {"the operator's unlisted database without a marker", [&] { table("DB_5"); }, {}, {"DB_5/Delegate.DB"},
       "DB_5", notListed},
      {"what a deletion leaves of a database: its backup only", [&] { WriteFile(Root() / "DB_6/Backup/BT", ""); },
       {}, {"DB_6/Backup/BT"}, nullptr, {}},
      {"a creation's marker under a working name in another spelling", [&] {
         table("DB_3.NEW");
         WriteFile(Root() / "DB_3.NEW/.creating", "checked");
       }, {}, {"DB_3.NEW/Delegate.DB", "DB_3.NEW/.creating"}, "DB_3.NEW", markedOtherName},
      {"a creation's marker in a database folder named in another spelling", [&] {
         table("db_3");
         WriteFile(Root() / "db_3/.creating", "checked");
       }, {}, {"db_3/Delegate.DB", "db_3/.creating"}, "db_3", markedOtherName},
      {"a deletion's marker in a folder named otherwise", [&] {
         table("DB_3.Kopia");
         WriteFile(Root() / "DB_3.Kopia/.deleting", "");
       }, {}, {"DB_3.Kopia/Delegate.DB", "DB_3.Kopia/.deleting"}, "DB_3.Kopia", markedOtherName},
      {"an unlisted folder in another spelling of a new database's name", [&] {
         WriteFile(Root() / "DB_2.New/notes.txt", "mine");
       }, {}, {"DB_2.New/notes.txt"}, "DB_2.New", notListed},
      {"the operator's folder in a database, named like a discard in another spelling", [&] {
         WriteFile(Root() / "DB_1/backup.discard/notes.txt", "the operator's notes");
       }, {}, {"DB_1/backup.discard/notes.txt"}, "DB_1", otherSpelling},
      {"a link under a working folder's name in a database", [&] {
         WriteFile(Root() / "elsewhere/inside", "");
         fs::create_directory_symlink(Root() / "elsewhere", Root() / "DB_1/Backup.new");
       }, {}, {"DB_1/Backup.new", "elsewhere/inside"}, "DB_1", linkInWorkPlace},
      {"a listed database under a working name", [&] {
         table("DB_4.new");
         WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\nHand\r\n\\DB_4.new\r\n");
       }, {}, {"DB_4.new/Delegate.DB"}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Root());
    table("DB_Standard");
    table("DB_1");
    WriteFile(Root() / "vndbconf2", "Standard\r\n\\DB_Standard\r\nMöte\r\n\\DB_1\r\n");
    c.lay();
    const String list = ReadFile(Root() / "vndbconf2");
    const auto standard = DigestOfTree(Root() / "DB_Standard");
    stored = 1;
    TDatabaseFolders f;
    const bool clean = Prepare(f);
    EXPECT_EQ(clean, c.problemNaming == nullptr);
    const bool linkInWork = std::holds_alternative<String>(c.problem) && std::get<String>(c.problem) == linkInWorkPlace;
    if (linkInWork) {
      // The database is named, which says that none is open.
      ASSERT_EQ(f.Problems.size(), 1u);
      EXPECT_EQ(f.Problems[0], linkInWorkPlace);
    } else if (c.problemNaming) {
      ASSERT_EQ(f.Problems.size(), 1u);
      if (const int* id = std::get_if<int>(&c.problem))
        EXPECT_TRUE(testsupport::Says(f.Problems[0], *id, {}, testsupport::Where::Start)) << f.Problems[0];
      else
        EXPECT_EQ(f.Problems[0].rfind(std::get<String>(c.problem), 0), 0u) << f.Problems[0];
      EXPECT_NE(f.Problems[0].find((Root() / c.problemNaming).string()), String::npos) << f.Problems[0];
    } else {
      EXPECT_TRUE(f.Problems.empty()) << f.Problems[0];
    }
    for (const char* p : c.gone) EXPECT_FALSE(fs::exists(fs::symlink_status(Root() / p))) << p;
    for (const char* p : c.kept) EXPECT_TRUE(fs::exists(fs::symlink_status(Root() / p))) << p;
    EXPECT_EQ(ReadFile(Root() / "vndbconf2"), list);
    EXPECT_EQ(DigestOfTree(Root() / "DB_Standard"), standard);
    String error;
    for (int i = 0; i < f.Count(); ++i) EXPECT_TRUE(CheckDatabaseTables(f.Folder(i), error)) << error;
    if (linkInWork) {
      EXPECT_TRUE(f.DatabasePath.empty());
      EXPECT_FALSE(f.IsUsable(1));
      continue;
    }
    EXPECT_EQ(f.DatabasePath, (Root() / "DB_1").string());
  }
}

TEST_F(DatabaseFolders, RootThatCannotBeCreatedIsReported) {
  WriteFile(user.data() / "Vorlan", "a file where the folder should be");
  TDatabaseFolders f;
  EXPECT_FALSE(Prepare(f));
  ASSERT_FALSE(f.Problems.empty());
  EXPECT_NE(f.Problems.back().find("Kan inte skapa mappen"), String::npos) << f.Problems.back();
  EXPECT_TRUE(f.DatabasePath.empty());
}

TEST_F(DatabaseFolders, RootFollowsTheUsersDataFolder) {
  {
    testsupport::ScopedEnv env("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(DatabasesRootFolder(), "/srv/data/Vorlan/VNDB");
  }
  testsupport::ScopedEnv home("HOME", "/home/operator");
  testsupport::ScopedEnv env("XDG_DATA_HOME", "");
  EXPECT_EQ(DatabasesRootFolder(), "/home/operator/.local/share/Vorlan/VNDB");
}

}  // namespace
