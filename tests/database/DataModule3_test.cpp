// The delegate-unit test's table: replaced by its empty template at every
// start, written in the test's order, emptied and closed with the window;
// and the start when no template is there.
#include "database/DataModule3.h"

#include <gtest/gtest.h>

#include <memory>

#include "database/DatabaseSchema.h"
#include "tests/support/testsupport.h"

namespace {

class UnitTestTable : public ::testing::Test {
protected:
  void SetUp() override { WriteTemplateFolder(app.str() + "/DBWork", WorkTables()); }
  std::unique_ptr<TDM3> Start() {
    auto dm = std::make_unique<TDM3>();
    dm->AppDir = app.str();
    dm->DatabaseRoot = root.str();
    dm->SplashStep = [this] { ++splashSteps; };
    dm->DataModuleCreate();
    return dm;
  }
  static void Write(TDM3& dm, int rows) {
    dm.EmptyResults();
    for (int i = 0; i < rows; ++i)
      dm.AppendResult({std::to_string(10 + i), std::to_string(4000 + i), "Godkänd", "00:00:12", "5.9 Volt", "3", "0"});
  }
  testsupport::TempDir app, root;
  int splashSteps = 0;
};

TEST_F(UnitTestTable, ResultsInOrderUntilTheWindowClosesAndNoneAfterARestart) {
  auto dm = Start();
  EXPECT_EQ(splashSteps, 1);
  ASSERT_TRUE(dm->OpenTable());
  ASSERT_TRUE(dm->OpenTable()) << "an open table stays open";
  TTable& t = *dm->DelegateUnitTestTable;
  EXPECT_FALSE(t.FieldByName("RunningTimeCounter")->Visible);
  EXPECT_FALSE(t.FieldByName("EstimatedBatteryCapacity")->Visible);
  Write(*dm, 3);
  Write(*dm, 2);  // each evaluation starts from an empty table
  ASSERT_EQ(t.RecordCount(), 2);
  t.First();
  EXPECT_EQ(t.FieldByName("SeatNumber")->AsInteger(), 10);
  EXPECT_EQ(t.FieldByName("DelegateUnitID")->AsInteger(), 4000);
  EXPECT_EQ(t.FieldByName("Status")->AsString(), "Godkänd");
  EXPECT_EQ(t.FieldByName("BatteryLevel")->AsString(), "5.9 Volt");
  EXPECT_EQ(t.FieldByName("GoodContactCount")->AsInteger(), 3);
  t.Next();
  EXPECT_EQ(t.FieldByName("SeatNumber")->AsInteger(), 11);

  // A program that ended with results in the table starts with it empty.
  dm->CloseTable();
  dm.reset();
  dm = Start();
  ASSERT_TRUE(dm->OpenTable());
  EXPECT_EQ(dm->DelegateUnitTestTable->RecordCount(), 0);

  // The window's closing empties the table and closes it.
  Write(*dm, 4);
  dm->ClearAndClose();
  EXPECT_FALSE(dm->DelegateUnitTestTable->Active());
  ASSERT_TRUE(dm->OpenTable());
  EXPECT_EQ(dm->DelegateUnitTestTable->RecordCount(), 0);
}

TEST_F(UnitTestTable, WithoutTemplateTheLastTableStaysAndWithoutTableNothingIsWritten) {
  {
    auto dm = Start();
    ASSERT_TRUE(dm->OpenTable());
    Write(*dm, 2);
  }
  std::filesystem::remove_all(app.str() + "/DBWork");
  auto dm = Start();
  ASSERT_TRUE(dm->OpenTable());
  EXPECT_EQ(dm->DelegateUnitTestTable->RecordCount(), 2);
  dm->CloseTable();

  // No table at all: the open fails and the writes do nothing.
  std::filesystem::remove(FindTableFile(root.str(), "DelegateUnitTest.DB"));
  EXPECT_FALSE(dm->OpenTable());
  Write(*dm, 2);
  dm->ClearAndClose();
  EXPECT_FALSE(dm->DelegateUnitTestTable->Active());
}

}  // namespace
