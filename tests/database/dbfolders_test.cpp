#include "database/dbfolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/desktop/shell.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using testsupport::DigestOfTree;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class DatabaseFolders : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(app.path() / "DBTemplates/Delegate.DB", "delegate template");
    WriteFile(app.path() / "DBTemplates/Seating.DB", "seating template");
    WriteFile(app.path() / "DBTemplates/Old/ignored.DB", "subfolders are not templates");
    WriteFile(app.path() / "DBTemplates2/VRSeats.DB", "seat plan template");
    op.Options = {foFilesOnly, foNoConfirmation, foSimpleProgress, foSilent};
    store.Read = [this] { return stored; };
    store.Write = [this](int v) { stored = v; };
  }

  bool Prepare(TDatabaseFolders& f) { return f.PrepareDatabaseFolders(op, store, app.str()); }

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
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Delegate.DB"), "delegate template");
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Seating.DB"), "seating template");
  EXPECT_FALSE(fs::exists(Root() / "DB_Standard/Old"));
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
  WriteFile(Root() / "DB_Standard/Delegate.DB", "kept");
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f));
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Delegate.DB"), "kept");
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Seating.DB"), "seating template");
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Standard\r\n\\DB_Standard\r\n");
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
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f));
  EXPECT_EQ(ReadFile(Root() / "vndbconf2"), "Möte\r\n\\DB_3\r\nNy\r\n\\DB_9\r\n");
  EXPECT_FALSE(fs::exists(Root() / "vndbconf"));
  EXPECT_EQ(f.SelectedName(), "Ny");
  EXPECT_EQ(f.DatabasePath, (Root() / "DB_9").string());
  EXPECT_EQ(ReadFile(Root() / "DB_7/Delegate.DB"), "the operator's table");
  // Converted once: the next start reads the new list.
  TDatabaseFolders again;
  ASSERT_TRUE(Prepare(again));
  EXPECT_EQ(again.Count(), 2);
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
    EXPECT_EQ(ReadFile(Root() / "DB_Standard/Delegate.DB"), "delegate template");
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Root());
    WriteFile(app.path() / "DBTemplates/Seating.DB", "seating template");
    WriteFile(app.path() / "DBTemplates/Delegate.DB", "delegate template");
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
  }
  // Once the templates are whole, the next start makes the database.
  WriteFile(app.path() / "DBTemplates/Delegate.DB", "delegate template");
  TDatabaseFolders f;
  ASSERT_TRUE(Prepare(f));
  EXPECT_EQ(ReadFile(Root() / "DB_Standard/Seating.DB"), "seating template");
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
