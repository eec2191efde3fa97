// Table files held whole against other connections while they are copied
// or replaced.
#include "platform/data/tablelock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/data/db.h"
#include "tests/support/testsupport.h"

namespace {

struct TableLocks : ::testing::Test {
  testsupport::TempDir dir;
  TComponent owner;
  String path;
  TTable* table = nullptr;
  void SetUp() override {
    path = dir.str() + "/People.DB";
    CreateTableFile(path, {"People", {{"ID", ftAutoInc}, {"Name", ftString, 16}}, {}});
    table = new TTable(&owner);
    table->DatabaseName = dir.str();
    table->TableName = "People.DB";
    table->Open();
  }
  void Add(const String& name) {
    table->Append();
    table->FieldByName("Name")->SetAsString(name);
    table->Post();
  }
};

TEST_F(TableLocks, AnOpenTransactionRefusesTheLockAndAHeldLockRefusesAWriter) {
  {
    TDbTransaction writing(table);
    Add("Anna");
    TTableFileLocks locks;
    EXPECT_EQ(locks.Lock(path), TTableLockResult::InUse);
    writing.Commit();
  }
  TTableFileLocks locks;
  ASSERT_EQ(locks.Lock(path), TTableLockResult::Locked);
  // A copy reading the file through a descriptor of its own, closed again,
  // leaves the lock in force.
  {
    std::ifstream copy(path, std::ios::binary);
    ASSERT_TRUE(copy.good());
  }
  EXPECT_THROW(
      {
        TDbTransaction writing(table);
        Add("Bo");
        writing.Commit();
      },
      EDatabaseError);
  locks.Release();
  {
    TDbTransaction writing(table);
    Add("Cecilia");
    writing.Commit();
  }
  table->Close();
  table->Open();
  EXPECT_EQ(table->RecordCount(), 2);
}

TEST_F(TableLocks, AMissingFileFailsWithItsErrorNumber) {
  TTableFileLocks locks;
  int code = 0;
  EXPECT_EQ(locks.Lock(dir.str() + "/Gone.DB", &code), TTableLockResult::Failed);
  EXPECT_NE(code, 0);
}

// A table file of any size copied and compared a few kilobytes at a time
// here, asking between two steps whether to stop: the copy is the table,
// row for row; stopped, no copy is left; and whether a table holds a row is
// answered without reading its rows.
TEST_F(TableLocks, InStepsACopyIsTheTableAndAStopLeavesNothing) {
  struct Steps {
    Steps() { tablelock::testing::SetStepBytes(4096); }
    ~Steps() { tablelock::testing::SetStepBytes(0); }
  } steps;
  EXPECT_FALSE(TableFileHasRows(path));
  {
    TDbTransaction writing(table);
    for (int i = 0; i < 2000; ++i) Add("Namn " + IntToStr(i));
    writing.Commit();
  }
  table->Close();
  EXPECT_TRUE(TableFileHasRows(path));
  EXPECT_THROW(TableFileHasRows(dir.str() + "/Gone.DB"), EDatabaseError);

  const String copy = dir.str() + "/Copy.DB";
  int asked = 0;
  ASSERT_TRUE(CopyTableFileInSteps(path, copy, [&] { return ++asked > 1000; }));
  EXPECT_GT(asked, 3) << "not in steps";
  EXPECT_EQ(SameFileInSteps(path, copy, {}), std::optional<bool>(true));
  TTable* copied = new TTable(&owner);
  copied->DatabaseName = dir.str();
  copied->TableName = "Copy.DB";
  copied->Open();
  EXPECT_EQ(copied->RecordCount(), 2000);
  copied->Last();
  EXPECT_EQ(copied->FieldByName("Name")->AsString(), "Namn 1999");
  copied->Close();

  // Stopped at its third step: nothing left, not even a part.
  asked = 0;
  const String stopped = dir.str() + "/Stopped.DB";
  EXPECT_FALSE(CopyTableFileInSteps(path, stopped, [&] { return ++asked > 2; }));
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(std::filesystem::exists(stopped));
  EXPECT_THROW(CopyTableFileInSteps(dir.str() + "/Gone.DB", stopped, {}), EDatabaseError);
  EXPECT_FALSE(std::filesystem::exists(stopped));

  // A comparison stopped says nothing; files that differ anywhere differ.
  asked = 0;
  EXPECT_EQ(SameFileInSteps(path, copy, [&] { return ++asked > 2; }), std::nullopt);
  table->Open();
  table->Last();
  table->Edit();
  table->FieldByName("Name")->SetAsString("Namn 1998");
  table->Post();
  table->Close();
  EXPECT_EQ(SameFileInSteps(path, copy, {}), std::optional<bool>(false));
  EXPECT_EQ(SameFileInSteps(path, dir.str() + "/Gone.DB", {}), std::optional<bool>(false));
}

}  // namespace
