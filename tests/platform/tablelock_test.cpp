// Table files held whole against other connections while they are copied
// or replaced.
#include "platform/data/tablelock.h"

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
