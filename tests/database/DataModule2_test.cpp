// The camera preset tables of the second data module, on table files in
// temporary folders made from the shared templates.
#include "database/DataModule2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "database/DatabaseSchema.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

class PresetTables : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplateFolder(app.str() + "/DBTemplates2", SharedTables());
    Create();
  }
  void Create() {
    dm = std::make_unique<TDM2>();
    dm->AppDir = app.str();
    dm->DatabaseRoot = root.str();
    dm->DataModuleCreate();
    ASSERT_TRUE(dm->VISCAPresetTable->Active());
    ASSERT_TRUE(dm->CameraPresetTable->Active());
  }
  TTable& visca() { return *dm->VISCAPresetTable; }
  // Rows for the positions given, each camera n holding pan n*100+pos,
  // tilt -n, zoom n*1000, programmed.
  void AddPositions(std::initializer_list<int> positions) {
    for (int p : positions) {
      visca().Append();
      visca().FieldByName("VISCAPosition")->SetAsInteger(p);
      for (int n = 1; n <= 7; ++n) {
        visca().FieldByName(TDM2::VISCAField(n, "PanPosition"))->SetAsInteger(n * 100 + p);
        visca().FieldByName(TDM2::VISCAField(n, "TiltPosition"))->SetAsInteger(-n);
        visca().FieldByName(TDM2::VISCAField(n, "ZoomPosition"))->SetAsInteger(n * 1000);
        visca().FieldByName(TDM2::VISCAField(n, "Programmed"))->SetAsInteger(1);
      }
      visca().Post();
    }
    visca().First();
  }
  int Position() { return int(visca().FieldByName("VISCAPosition")->AsInteger()); }
  long long Field(int camera, const char* name) {
    return visca().FieldByName(TDM2::VISCAField(camera, name))->AsInteger();
  }

  testsupport::TempDir app, root;
  std::unique_ptr<TDM2> dm;
};

TEST_F(PresetTables, TemplatesAreCopiedOnTheFirstStartOnly) {
  EXPECT_TRUE(fs::exists(root.path() / "VISCAPresets.DB"));
  EXPECT_TRUE(fs::exists(root.path() / "CameraNumberPreset.DB"));
  EXPECT_EQ(visca().FieldCount(), 29);
  EXPECT_FALSE(dm->CameraPresetTable->FieldByName("CameraPositionID")->Visible);
  AddPositions({5});
  dm.reset();
  Create();
  EXPECT_EQ(visca().RecordCount(), 1) << "the second start keeps the table there";
  dm.reset();

  // A table spelt another way is the same table.
  fs::rename(root.path() / "CameraNumberPreset.DB", root.path() / "cameranumberpreset.db");
  Create();
  EXPECT_FALSE(fs::exists(root.path() / "CameraNumberPreset.DB"));
  EXPECT_TRUE(dm->CameraPresetTable->Active());
}

TEST_F(PresetTables, AStoreWritesOnlyItsCameraOnTheCurrentRow) {
  AddPositions({-1, 0, 1});
  ASSERT_TRUE(dm->LocateVISCAPosition(0, false));
  dm->ClearVISCAPreset(3);
  EXPECT_EQ(Field(3, "Programmed"), 0);
  dm->StoreVISCAPreset(3, 0xFFFF, -300, 0x7FFF);
  EXPECT_EQ(Field(3, "Programmed"), 1);
  for (int n = 1; n <= 7; ++n) {
    if (n == 3) continue;
    EXPECT_EQ(Field(n, "PanPosition"), n * 100) << n;
    EXPECT_EQ(Field(n, "ZoomPosition"), n * 1000) << n;
  }
  WORD zoom = 0;
  std::int16_t pan = 0, tilt = 0;
  dm->ReadVISCAPreset(3, zoom, pan, tilt);
  EXPECT_EQ(zoom, 0xFFFF);
  EXPECT_EQ(pan, -300);
  EXPECT_EQ(tilt, 0x7FFF);
  ASSERT_TRUE(dm->LocateVISCAPosition(1, false));
  EXPECT_EQ(Field(3, "PanPosition"), 301) << "the other rows are as they were";
  ASSERT_TRUE(dm->LocateVISCAPosition(-1, false));
  EXPECT_EQ(Field(3, "PanPosition"), 299);
}

TEST_F(PresetTables, AClearedPresetStillReadsItsValues) {
  AddPositions({4});
  dm->ClearVISCAPreset(2);
  WORD zoom = 0;
  std::int16_t pan = 0, tilt = 0;
  dm->ReadVISCAPreset(2, zoom, pan, tilt);
  EXPECT_EQ(Field(2, "Programmed"), 0);
  EXPECT_EQ(zoom, 2000);
  EXPECT_EQ(pan, 204);
  EXPECT_EQ(tilt, -2);
}

TEST_F(PresetTables, CamerasOutsideTheChainAndAnEmptyTableAreLeftAlone) {
  WORD zoom = 7;
  std::int16_t pan = 8, tilt = 9;
  dm->StoreVISCAPreset(1, 1, 1, 1);  // empty: nothing to write
  dm->ReadVISCAPreset(1, zoom, pan, tilt);
  EXPECT_EQ(visca().RecordCount(), 0);
  EXPECT_EQ(zoom, 7);
  EXPECT_FALSE(dm->LocateVISCAPosition(0, false));
  AddPositions({0});
  for (int camera : {0, 8}) {
    dm->StoreVISCAPreset(camera, 1, 1, 1);
    dm->ClearVISCAPreset(camera);
    dm->ReadVISCAPreset(camera, zoom, pan, tilt);
  }
  EXPECT_EQ(zoom, 7);
  EXPECT_EQ(pan, 8);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(Field(n, "Programmed"), 1);
}

TEST_F(PresetTables, SteppingStopsAtEitherEnd) {
  AddPositions({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(dm->LocateVISCAPosition(6, false));  // the third-last row
  dm->StepVISCAPositionsForward(5);
  EXPECT_EQ(Position(), 8);
  dm->StepVISCAPositionsBack(3);
  EXPECT_EQ(Position(), 5);
  dm->StepVISCAPositionsBack(100);
  EXPECT_EQ(Position(), 1);
  EXPECT_FALSE(visca().ControlsDisabled());
}

TEST_F(PresetTables, LocateMatchesTheWholeNumber) {
  AddPositions({10, 11, 100, 2});
  ASSERT_TRUE(dm->LocateVISCAPosition(2, false));
  EXPECT_FALSE(dm->LocateVISCAPosition(1, false)) << "1 is not the start of 10";
  EXPECT_EQ(Position(), 2) << "a failed locate leaves the row";
  EXPECT_TRUE(dm->LocateVISCAPosition(100, true));
  EXPECT_EQ(Position(), 2) << "asked to return";
  EXPECT_TRUE(dm->LocateVISCAPosition(10, false));
  EXPECT_EQ(Position(), 10);
  // Rows come in position order.
  visca().First();
  EXPECT_EQ(Position(), 2);
}

}  // namespace
