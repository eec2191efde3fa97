// The demo database as the first command of the README writes it, read back
// through the data modules: the speaking-time list the delegates' times come
// from, fee types with their steps and a fee type for every delegate, and a
// drawn seat view of the hall's 20 seats chosen for the vote's seat plan. An
// operator's settings and databases are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // One disc shows every vote: No and Abstain are drawn "as Yes" (the one's
    // complement of their own circle), each lit in its own colour.
    EXPECT_EQ(seat->Objects[GEVrsSeat::YesObject].Shape, 3) << number;
    EXPECT_EQ(seat->Objects[GEVrsSeat::NoObject].Shape, ~3) << number;
    EXPECT_EQ(seat->Objects[GEVrsSeat::AbstainObject].Shape, ~3) << number;
    const std::set<TColor> lit{seat->Objects[1].OnColor, seat->Objects[2].OnColor, seat->Objects[3].OnColor,
                               seat->Objects[1].OffColor};
    EXPECT_EQ(lit.size(), 4u) << number;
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

// The shared seat-view tables survived without the databases (a list file
// removed by hand, another installation's folder): the operator's views keep
// their size, colour and seats, and the demo hall gets a view of its own.
TEST(DemoDatabaseBesideSharedTables, TheOperatorsViewsAreLeftAndTheHallGetsItsOwn) {
  testsupport::ScopedUserFolders user;
  const String root = DatabasesRootFolder();
  std::filesystem::create_directories(root);
  std::int32_t standard = 0, demosal = 0;
  std::vector<vrsviews> views;
  const std::int32_t none = 0;
  {
    TDM2 dm2;
    dm2.DatabaseRoot = root;
    dm2.AppDir = VR_PROGRAM_DIR;
    dm2.ViewList = &views;
    dm2.SelectedViewID = &none;
    dm2.DataModuleCreate();
    ASSERT_EQ(views.size(), 1u);
    standard = views.front().ViewID;
    // The operator's hall, and a view of his named as the demo's would be.
    GEVrsSeat seat(nullptr, true);
    seat.SetShape(0, 2);
    seat.SetXPos(0, 17);
    seat.Drawable = 1;
    ASSERT_EQ(dm2.SelectView(standard), standard);
    dm2.SaveView({333, 222, String(), static_cast<TColor>(0x123456)}, TSeatMap{{42, &seat}});
    demosal = dm2.AddView("Demosal", {100, 100, String(), static_cast<TColor>(0x654321)}, TSeatMap{{7, &seat}});
    ASSERT_GT(demosal, 0);
    dm2.CloseTables();
  }
  ASSERT_EQ(RunDemo(), 0);

  TDM2 dm2;
  dm2.DatabaseRoot = root;
  dm2.AppDir = VR_PROGRAM_DIR;
  dm2.ViewList = &views;
  dm2.SelectedViewID = &none;
  dm2.DataModuleCreate();
  const auto check = [&](std::int32_t id, int width, TColor colour, std::uint32_t seatNumber) {
    ASSERT_EQ(dm2.SelectView(id), id);
    EXPECT_EQ(dm2.ViewNumber("Width"), width);
    EXPECT_EQ(dm2.ViewBackgroundColor(), colour);
    TSeatMap seats;
    dm2.LoadSeatView(seats, nullptr, true);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats.begin()->first, seatNumber);
    EXPECT_EQ(seats.begin()->second->Objects[0].XPos, 17);
    for (auto& s : seats) delete s.second;
  };
  check(standard, 333, static_cast<TColor>(0x123456), 42);
  check(demosal, 100, static_cast<TColor>(0x654321), 7);
  ASSERT_EQ(views.size(), 3u);
  // The hall's own view, under a name of its own, chosen for the seat plan.
  std::int32_t hall = 0;
  for (const vrsviews& v : views)
    if (v.ViewID != standard && v.ViewID != demosal) {
      hall = v.ViewID;
      EXPECT_EQ(v.ViewName, "Demosal 2");
    }
  ASSERT_GT(hall, 0);
  ASSERT_EQ(dm2.SelectView(hall), hall);
  TSeatMap seats;
  dm2.LoadSeatView(seats, nullptr, true);
  EXPECT_EQ(seats.size(), 20u);
  for (auto& s : seats) delete s.second;
  ASSERT_TRUE(OpenSettingsRegistry());
  EXPECT_EQ(SettingsRegistry->ReadInteger(regstri::SelectedViewID), hall);
  CloseSettingsRegistry();
  dm2.CloseTables();
}


}  // namespace

// The README's first run writes the demo database after the simulator named
// its line: a settings file that cannot be read stays as it is, for the
// program's start to name, and the database is written all the same.
TEST(DemoDatabaseBesideDamagedSettings, TheSettingsFileIsLeftForTheProgramToName) {
  testsupport::ScopedUserFolders user;
  const std::string file = TRegistry::FileOfKey(regstri::SettingsKey);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  const std::string garbage = "\x01\x02 no settings file \xff\n";
  {
    std::ofstream out(file, std::ios::binary);
    out << garbage;
  }
  ASSERT_EQ(RunDemo(), 0);
  std::ifstream in(file, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, garbage);
  EXPECT_TRUE(std::filesystem::exists(DatabasesRootFolder() + "/DB_Standard"));
}
