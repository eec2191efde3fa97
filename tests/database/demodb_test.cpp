// The demo database as the first command of the README writes it, read back
// through the data modules: the speaking-time list the delegates' times come
// from, fee types with their steps and a fee type for every delegate, and a
// drawn seat view of the hall's 20 seats chosen for the vote's seat plan. An
// operator's settings and databases are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "database/DataModule1.h"
#include "database/DataModule2.h"
#include "database/QRAttending.h"
#include "database/dbfolders.h"
#include "engine/regstri.h"
#include "platform/os/registry.h"
#include "tests/support/testsupport.h"

namespace {

int RunDemo() { return std::system((std::string(VR_DEMODB) + " " + VR_PROGRAM_DIR + " >/dev/null").c_str()); }

int Minutes(double dayFraction) { return static_cast<int>(std::lround(dayFraction * 24 * 60)); }

class DemoDatabase : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(RunDemo(), 0);
    folders.AppDir = VR_PROGRAM_DIR;
    folders.DatabaseRoot = DatabasesRootFolder();
    folders.DatabasePath = folders.DatabaseRoot + "/DB_Standard";
    dm.Folders = &folders;
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.DelegateTable->Active());
    DM1 = &dm;
  }
  void TearDown() override {
    DM1 = nullptr;
    dm.CloseTables();
  }
  testsupport::ScopedUserFolders user;
  TDatabaseFolders folders;
  TDM1 dm;
};

TEST_F(DemoDatabase, DelegatesTimesComeFromTheSpeakingTimeList) {
  std::set<int> list;
  TTable* times = dm.SpeakingTimeTable;
  for (times->First(); !times->Eof(); times->Next())
    list.insert(Minutes(times->FieldByName("SpeakingTimeData")->AsDateTime()));
  EXPECT_EQ(list, (std::set<int>{1, 2, 3, 5, 10}));
  TTable* d = dm.DelegateTable;
  int delegates = 0;
  for (d->First(); !d->Eof(); d->Next(), ++delegates) {
    SCOPED_TRACE(d->FieldByName("LastName")->AsString());
    EXPECT_TRUE(list.count(Minutes(d->FieldByName("SpeakingTime")->AsDateTime())));
    EXPECT_TRUE(list.count(Minutes(d->FieldByName("ReplyTime")->AsDateTime())));
  }
  EXPECT_EQ(delegates, 20);
}

TEST_F(DemoDatabase, EveryDelegateHasAFeeTypeWithItsSteps) {
  const std::vector<feecache> cache = BuildFeeCache();
  ASSERT_EQ(cache.size(), 2u);
  std::set<std::int32_t> types;
  for (const feecache& e : cache) {
    types.insert(e.FeeTypeID);
    EXPECT_FALSE(e.Steps.empty());
  }
  // In the fee type table's name order: the period fee for a whole day, the hourly one.
  EXPECT_EQ(cache[0].FeeMethod, dm.PeriodFeeText);
  ASSERT_EQ(cache[0].Steps.size(), 3u);
  EXPECT_EQ(cache[0].Steps[0].Threshold, 60);
  EXPECT_EQ(cache[0].Steps[0].Amount, 300 * CurrencyScale);
  EXPECT_EQ(cache[0].Steps[2].Threshold, 1439);
  EXPECT_EQ(cache[1].FeeMethod, dm.HourlyFeeText);
  TTable* d = dm.DelegateTable;
  for (d->First(); !d->Eof(); d->Next())
    EXPECT_TRUE(types.count(static_cast<std::int32_t>(d->FieldByName("FeeID")->AsInteger())))
        << d->FieldByName("LastName")->AsString();
}

TEST_F(DemoDatabase, TheHallsSeatViewIsDrawnAndChosenForTheSeatPlan) {
  ASSERT_TRUE(OpenSettingsRegistry());
  ASSERT_EQ(SettingsRegistry->GetDataType(regstri::SelectedViewID), rdInteger);
  const std::int32_t chosen = SettingsRegistry->ReadInteger(regstri::SelectedViewID);
  CloseSettingsRegistry();
  std::vector<vrsviews> views;
  TDM2 dm2;
  dm2.DatabaseRoot = folders.DatabaseRoot;
  dm2.AppDir = folders.AppDir;
  dm2.ViewList = &views;
  dm2.SelectedViewID = &chosen;
  dm2.DataModuleCreate();
  ASSERT_GT(chosen, 0);
  ASSERT_EQ(dm2.SelectView(chosen), chosen);
  EXPECT_GT(dm2.VRSViewTable->FieldByName("Width")->AsInteger(), 0);
  EXPECT_GT(dm2.VRSViewTable->FieldByName("Height")->AsInteger(), 0);
  TSeatMap seats;
  dm2.LoadSeatView(seats, nullptr, true);
  ASSERT_EQ(seats.size(), 20u);
  std::set<std::pair<std::int32_t, std::int32_t>> places;
  for (const auto& [number, seat] : seats) {
    for (int i = 0; i < 4; ++i) EXPECT_NE(seat->Objects[i].Shape, 0) << "seat " << number << " object " << i;
    places.insert({seat->Objects[GEVrsSeat::PresentObject].XPos, seat->Objects[GEVrsSeat::PresentObject].YPos});
  }
  EXPECT_EQ(places.size(), 20u) << "each seat in a place of its own";
  EXPECT_EQ(seats.begin()->first, 1u);
  EXPECT_EQ(seats.rbegin()->first, 20u);
  for (auto& s : seats) delete s.second;
  dm2.CloseTables();
}

// A second run, or a run beside an operator's databases, changes nothing.
TEST_F(DemoDatabase, ASecondRunLeavesEverythingAsItWas) {
  TTable* d = dm.DelegateTable;
  d->First();
  d->Edit();
  d->FieldByName("LastName")->SetAsString("Operatörens");
  d->Post();
  dm.CloseTables();
  ASSERT_TRUE(OpenSettingsRegistry());
  SettingsRegistry->WriteInteger(regstri::SelectedViewID, 77);
  CloseSettingsRegistry();
  EXPECT_EQ(RunDemo(), 0);
  dm.DataModuleCreate();
  ASSERT_TRUE(dm.DelegateTable->Active());
  EXPECT_TRUE(dm.DelegateTable->Locate("LastName", {Variant(String("Operatörens"))}));
  ASSERT_TRUE(OpenSettingsRegistry());
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::SelectedViewID), 77);
  CloseSettingsRegistry();
}

}  // namespace
