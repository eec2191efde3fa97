// The camera preset tables of the second data module, on table files in
// temporary folders made from the shared templates.
#include "database/DataModule2.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "database/DatabaseSchema.h"
#include "tests/support/faultvfs.h"
#include "tests/support/fsfault.h"
#include "tests/support/rawsql.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Two temporary folders stand behind each test: app holds the templates, and root the table files
// the module makes from them. A test plays a second program start by destroying dm and calling
// Create again over the same root.
class PresetTables : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplateFolder(app.str() + "/DBTemplates2", SharedTables());
    Create();
  }
  // make_unique builds the new module before the assignment destroys the old one, so a restart
  // calls dm.reset() first and the two never have the files open together. A failed ASSERT here
  // returns from Create only: called from SetUp it keeps the test body from running, but called
  // inside a body the test goes on.
  void Create() {
    dm = std::make_unique<TDM2>();
    // Both folders are set before DataModuleCreate, which copies the tables still lacking under
    // root and opens them.
    dm->AppDir = app.str();
    dm->DatabaseRoot = root.str();
    dm->DataModuleCreate();
    ASSERT_TRUE(dm->VISCAPresetTable->Active());
    ASSERT_TRUE(dm->CameraPresetTable->Active());
  }
  // Fetched through dm at each call, so after a restart it gives the new module's table. dm must
  // not be null.
  TTable& visca() { return *dm->VISCAPresetTable; }
  // Rows for the positions given, each camera n holding pan n*100+pos,
  // tilt -n, zoom n*1000, programmed.
  void AddPositions(std::initializer_list<int> positions) {
    for (int p : positions) {
      visca().Append();
      visca().FieldByName("VISCAPosition")->SetAsInteger(p);
      for (int n = 1; n <= 7; ++n) {
        // The pan tells both camera and row: camera 3 holds 299, 300 and 301 at positions -1, 0
        // and 1, so a write to the wrong column or row shows up in the number.
        visca().FieldByName(TDM2::VISCAField(n, "PanPosition"))->SetAsInteger(n * 100 + p);
        visca().FieldByName(TDM2::VISCAField(n, "TiltPosition"))->SetAsInteger(-n);
        visca().FieldByName(TDM2::VISCAField(n, "ZoomPosition"))->SetAsInteger(n * 1000);
        visca().FieldByName(TDM2::VISCAField(n, "Programmed"))->SetAsInteger(1);
      }
      visca().Post();
    }
    // Leaves the cursor on the lowest position, not on the row appended last: after {10, 11, 100,
    // 2} it stands on 2. Tests that add a single row use it as the current row without a locate.
    visca().First();
  }
  int Position() { return int(visca().FieldByName("VISCAPosition")->AsInteger()); }
  // Reads the current row only, so the caller locates the position it means first.
  long long Field(int camera, const char* name) {
    return visca().FieldByName(TDM2::VISCAField(camera, name))->AsInteger();
  }

  // Members are destroyed in reverse order, so dm goes first, while the folders of its tables are
  // still there.
  testsupport::TempDir app, root;
  std::unique_ptr<TDM2> dm;
};

TEST_F(PresetTables, TemplatesAreCopiedOnTheFirstStartOnly) {
  EXPECT_TRUE(fs::exists(root.path() / "VISCAPresets.DB"));
  EXPECT_TRUE(fs::exists(root.path() / "CameraNumberPreset.DB"));
  // One position field and four fields for each of seven cameras: 1 + 7 * 4 = 29.
  EXPECT_EQ(visca().FieldCount(), 29);
  EXPECT_FALSE(dm->CameraPresetTable->FieldByName("CameraPositionID")->Visible);
  AddPositions({5});
  dm.reset();
  Create();
  EXPECT_EQ(visca().RecordCount(), 1) << "the second start keeps the table there";
  dm.reset();

  // A table spelt another way is the same table.
  fs::rename(root.path() / "CameraNumberPreset.DB", root.path() / "cameranumberpreset.db");
  // Had this start missed the lower-case file, it would have copied the template again under the
  // name the next line finds absent.
  Create();
  EXPECT_FALSE(fs::exists(root.path() / "CameraNumberPreset.DB"));
  EXPECT_TRUE(dm->CameraPresetTable->Active());
}

TEST_F(PresetTables, AStoreWritesOnlyItsCameraOnTheCurrentRow) {
  // The row used is the middle one, so a store straying to either neighbour would change the 299
  // or the 301 checked at the end.
  AddPositions({-1, 0, 1});
  ASSERT_TRUE(dm->LocateVISCAPosition(0, false));
  dm->ClearVISCAPreset(3);
  EXPECT_EQ(Field(3, "Programmed"), 0);
  // The arguments are camera, zoom, pan, tilt. 0xFFFF is the largest WORD and does not fit a
  // signed 16-bit value, while 0x7FFF is the largest std::int16_t, so a narrowing or a sign change
  // on the way to the table and back would show.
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
  // Clearing resets only the Programmed flag. Camera 2 at position 4 keeps the pan 2 * 100 + 4 =
  // 204, the tilt -2 and the zoom 2000, so a caller who must know whether a preset counts has to
  // look at the flag.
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
  // 7, 8 and 9 are marks: a read that finds no row or no such camera must leave the caller's
  // variables as they were, not set them to zero.
  WORD zoom = 7;
  std::int16_t pan = 8, tilt = 9;
  dm->StoreVISCAPreset(1, 1, 1, 1);  // empty: nothing to write
  dm->ReadVISCAPreset(1, zoom, pan, tilt);
  EXPECT_EQ(visca().RecordCount(), 0);
  EXPECT_EQ(zoom, 7);
  EXPECT_FALSE(dm->LocateVISCAPosition(0, false));
  AddPositions({0});
  // The numbers just outside 1 to 7 on either side.
  for (int camera : {0, 8}) {
    dm->StoreVISCAPreset(camera, 1, 1, 1);
    dm->ClearVISCAPreset(camera);
    dm->ReadVISCAPreset(camera, zoom, pan, tilt);
  }
  EXPECT_EQ(zoom, 7);
  EXPECT_EQ(pan, 8);
  // AddPositions set the flag to 1 for every camera, so a clear of 0 or 8 that landed on a real
  // camera would show here as 0.
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(Field(n, "Programmed"), 1);
}

TEST_F(PresetTables, SteppingStopsAtEitherEnd) {
  AddPositions({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(dm->LocateVISCAPosition(6, false));  // the third-last row
  // Two rows follow position 6, so five steps end on 8. Three back from there give 5, and a
  // hundred back end on 1.
  dm->StepVISCAPositionsForward(5);
  EXPECT_EQ(Position(), 8);
  dm->StepVISCAPositionsBack(3);
  EXPECT_EQ(Position(), 5);
  dm->StepVISCAPositionsBack(100);
  EXPECT_EQ(Position(), 1);
  // Stepping must give back each disabling of the controls, also when it ran into an end of the
  // table.
  EXPECT_FALSE(visca().ControlsDisabled());
}

TEST_F(PresetTables, LocateMatchesTheWholeNumber) {
  // Added out of order on purpose: 10 is appended first, yet First must land on 2. The number 1
  // begins 10, 11 and 100 but is no row itself.
  AddPositions({10, 11, 100, 2});
  ASSERT_TRUE(dm->LocateVISCAPosition(2, false));
  EXPECT_FALSE(dm->LocateVISCAPosition(1, false)) << "1 is not the start of 10";
  EXPECT_EQ(Position(), 2) << "a failed locate leaves the row";
  // With true the call only answers whether the position exists and puts the cursor back; with
  // false a hit moves the cursor there.
  EXPECT_TRUE(dm->LocateVISCAPosition(100, true));
  EXPECT_EQ(Position(), 2) << "asked to return";
  EXPECT_TRUE(dm->LocateVISCAPosition(10, false));
  EXPECT_EQ(Position(), 10);
  // Rows come in position order.
  visca().First();
  EXPECT_EQ(Position(), 2);
}

}  // namespace

// ---------------------------------------------------------------- seat views

class SeatViews : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTemplateFolder(app.str() + "/DBTemplates2", SharedTables());
    Create();
  }
  // Runs also after a failed ASSERT, so seats loaded before it are released. Free empties the map,
  // which makes a second call on loaded harmless. Maps local to a test are freed by that test.
  void TearDown() override { Free(loaded); }
  void Create() {
    dm = std::make_unique<TDM2>();
    dm->AppDir = app.str();
    dm->DatabaseRoot = root.str();
    // The module keeps pointers to the fixture's list and selected id. DataModuleCreate fills the
    // list and takes the view to start on from selected.
    dm->ViewList = &views;
    dm->SelectedViewID = &selected;
    dm->DefaultViewName = "Standard";
    dm->DataModuleCreate();
    ASSERT_TRUE(dm->VRSViewTable->Active());
    ASSERT_TRUE(dm->VRSObjectTable->Active());
  }
  // The map owns its seats through raw pointers, so they are deleted here before the entries are
  // dropped.
  static void Free(TSeatMap& seats) {
    for (auto& [n, s] : seats) delete s;
    seats.clear();
  }
  std::vector<String> Names() const {
    std::vector<String> out;
    for (const vrsviews& v : views) out.push_back(v.ViewName);
    return out;
  }
  // Three seats, the second left of the origin, the third with No as Yes.
  TSeatMap ThreeSeats() {
    // The caller owns the seats and frees them with Free. Most values are built from the seat and
    // object numbers, so that rows mixed up between seats or objects do not compare equal.
    TSeatMap seats;
    for (std::uint32_t n : {7u, 3u, 12u}) {
      auto* s = new GEVrsSeat(nullptr, true);
      for (int i = 0; i < 4; ++i) {
        s->SetShape(i, static_cast<std::int8_t>(i == 0 ? 3 : 2));
        s->SetXSize(i, 10 + n + static_cast<std::uint32_t>(i));
        s->SetYSize(i, 20 + static_cast<std::uint32_t>(i));
        // Seat 3 starts at 3 * 30 - 200 = -110, which checks that a negative place survives the
        // table; seat 7 has its object 1 at 210 + 12 = 222.
        s->SetXPos(i, static_cast<std::int32_t>(n) * 30 - (n == 3 ? 200 : 0) + i * 12);
        s->SetYPos(i, 40 + i);
        s->SetAngle(i, n * 10 + static_cast<std::uint32_t>(i));
        s->Objects[i].OnColor = static_cast<TColor>(0x010203 * (i + 1));
        s->Objects[i].OffColor = static_cast<TColor>(0x102030 + i);
        s->Objects[i].OnOutlineColor = static_cast<TColor>(0x0000FF);
        s->SetOnOutlineWidth(i, 2 + static_cast<std::uint32_t>(i));
        s->Objects[i].OffOutlineColor = static_cast<TColor>(0x00FF00);
        s->SetOffOutlineWidth(i, static_cast<std::uint32_t>(i));
      }
      // A negative shape must come back with its sign; the save test looks for the -3 by itself.
      if (n == 12) s->SetShape(2, -3);
      s->Drawable = 1;
      seats[n] = s;
    }
    return seats;
  }
  static void ExpectSame(const TSeatMap& a, const TSeatMap& b) {
    // The loop below watches only the end of a, so with unequal sizes it could run past the end of
    // b. The ASSERT leaves this helper only, not the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      EXPECT_EQ(ia->first, ib->first);
      for (int i = 0; i < 4; ++i) {
        const vrsobject &x = ia->second->Objects[i], &y = ib->second->Objects[i];
        EXPECT_EQ(x.Shape, y.Shape) << "seat " << ia->first << " object " << i;
        EXPECT_EQ(x.XSize, y.XSize);
        EXPECT_EQ(x.YSize, y.YSize);
        EXPECT_EQ(x.XPos, y.XPos);
        EXPECT_EQ(x.YPos, y.YPos);
        EXPECT_EQ(x.Angle, y.Angle);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(x.Corners[k], y.Corners[k]);
        EXPECT_EQ(x.OnColor, y.OnColor);
        EXPECT_EQ(x.OffColor, y.OffColor);
        EXPECT_EQ(x.OnOutlineColor, y.OnOutlineColor);
        EXPECT_EQ(x.OnOutlineWidth, y.OnOutlineWidth);
        EXPECT_EQ(x.OffOutlineColor, y.OffOutlineColor);
        EXPECT_EQ(x.OffOutlineWidth, y.OffOutlineWidth);
      }
    }
  }
  // Every object row of the file, whatever view.
  int AllObjectRows() {
    TTable& o = *dm->VRSObjectTable;
    // The filter holds the table to the current view, so it is lifted for the count and put back;
    // later counts and loads rely on it.
    o.SetFiltered(false);
    const int n = o.RecordCount();
    o.SetFiltered(true);
    return n;
  }
  // Writes a raw row past the seat's own setters, so it can hold values a seat refuses, such as a
  // width of 300. Object is 0 in every row, so a load can tell the objects apart only by the order
  // of the rows.
  void AddRow(int view, int seat, int xsize, int xpos) {
    TTable& o = *dm->VRSObjectTable;
    o.Append();
    o.FieldByName("ViewID")->SetAsInteger(view);
    o.FieldByName("Seat")->SetAsInteger(seat);
    o.FieldByName("Object")->SetAsInteger(0);
    for (const char* f : {"YSize", "YPos", "Angle", "ONColor", "OFFColor", "ONOutlineThickness",
                          "OFFOutlineThickness", "ONOutlineColor", "OFFOutlineColor"})
      o.FieldByName(f)->SetAsInteger(0);
    o.FieldByName("XSize")->SetAsInteger(xsize);
    o.FieldByName("XPos")->SetAsInteger(xpos);
    o.FieldByName("Shape")->SetAsInteger(2);
    o.Post();
  }

  // dm is declared after the folders, the list and the selected id, and so is destroyed before the
  // things it points to.
  testsupport::TempDir app, root;
  std::vector<vrsviews> views;
  std::int32_t selected = 0;
  std::unique_ptr<TDM2> dm;
  TSeatMap loaded;
};

TEST_F(SeatViews, TheFirstStartMakesTheStandardViewAndTheListIsInNameOrder) {
  ASSERT_EQ(Names(), std::vector<String>{"Standard"});
  EXPECT_TRUE(dm->VRSViewTable->FieldByName("Width")->IsNull());
  EXPECT_TRUE(dm->VRSViewTable->FieldByName("BackgroundImage")->AsString().empty());
  const std::int32_t standard = views[0].ViewID;
  EXPECT_EQ(dm->CurrentViewID, standard);
  // NewView makes the new view the current one but the list is read again only by LoadViewList,
  // which also selects the id it is given.
  const std::int32_t zeta = dm->NewView("Zeta", false);
  const std::int32_t alfa = dm->NewView("Alfa", false);
  EXPECT_EQ(dm->CurrentViewID, alfa);
  EXPECT_TRUE(dm->LoadViewList(views, zeta));
  EXPECT_EQ(Names(), (std::vector<String>{"Alfa", "Standard", "Zeta"}));
  EXPECT_EQ(dm->CurrentViewID, zeta);

  // A view that is gone: the first one stands in.
  EXPECT_FALSE(dm->LoadViewList(views, 999));
  EXPECT_EQ(dm->CurrentViewID, alfa);
  // -1 does not count as a view that is gone: the answer is true, where 999 gave false.
  EXPECT_TRUE(dm->LoadViewList(views, -1));
  EXPECT_EQ(dm->SelectView(standard), standard);
  // An unknown id gives 0 and still moves the current view, from Standard to Alfa, the first by
  // name. A caller therefore compares the result with the id it asked for.
  EXPECT_EQ(dm->SelectView(999), 0);
  EXPECT_EQ(dm->CurrentViewID, alfa);

  // The next start finds its views and makes no second Standard.
  dm.reset();
  selected = zeta;
  Create();
  EXPECT_EQ(Names(), (std::vector<String>{"Alfa", "Standard", "Zeta"}));
  EXPECT_EQ(dm->CurrentViewID, zeta);
}

TEST_F(SeatViews, SavedSeatsLoadUnchangedAlsoAfterARestart) {
  TSeatMap seats = ThreeSeats();
  dm->SaveSeatView(seats);
  // Three seats of four objects each, one row an object.
  EXPECT_EQ(AllObjectRows(), 12);
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  EXPECT_EQ(loaded[12]->Objects[2].Shape, -3);
  // ExpectSame compares the objects only, so the flags of the seat itself are checked here.
  EXPECT_FALSE(loaded[12]->Independent);
  EXPECT_TRUE(loaded[12]->Drawable);
  Free(loaded);

  dm.reset();
  Create();
  dm->LoadSeatView(loaded, nullptr, true);
  ExpectSame(seats, loaded);
  Free(seats);
}

TEST_F(SeatViews, ACopyAddsItsOwnRowsAndLeavesTheSource) {
  TSeatMap seats = ThreeSeats();
  const std::int32_t source = dm->CurrentViewID;
  // The size and picture are put in the source view's row first, so that the copy can be seen to
  // carry them along with the seats.
  dm->VRSViewTable->Edit();
  dm->VRSViewTable->FieldByName("Width")->SetAsInteger(640);
  dm->VRSViewTable->FieldByName("BackgroundImage")->SetAsString("/bilder/sal.emf");
  dm->VRSViewTable->Post();
  dm->SaveSeatView(seats);
  const std::int32_t copy = dm->NewView("Kopia", true);
  EXPECT_NE(copy, source);
  EXPECT_EQ(dm->CurrentViewID, copy);
  EXPECT_EQ(dm->VRSViewTable->FieldByName("Width")->AsInteger(), 640);
  EXPECT_EQ(dm->VRSViewTable->FieldByName("BackgroundImage")->AsString(), "/bilder/sal.emf");
  EXPECT_EQ(AllObjectRows(), 24);
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  Free(loaded);
  // Loading the source again shows that its twelve rows were copied, not moved to the new view's
  // id.
  ASSERT_EQ(dm->SelectView(source), source);
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  Free(loaded);

  // Deleting the copy takes its rows and leaves the source's.
  ASSERT_EQ(dm->SelectView(copy), copy);
  dm->DeleteView();
  EXPECT_EQ(AllObjectRows(), 12);
  EXPECT_TRUE(dm->LoadViewList(views, source));
  EXPECT_EQ(Names(), std::vector<String>{"Standard"});
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  Free(seats);
}

TEST_F(SeatViews, RowsAreReadFourByFourWhateverTheyHold) {
  const std::int32_t view = dm->CurrentViewID;
  // Seat 5 twice, then seat 9 with a width no seat takes and only two rows.
  for (int i = 0; i < 4; ++i) AddRow(view, 5, 20, i);
  for (int i = 0; i < 4; ++i) AddRow(view, 5, 30, 100 + i);
  AddRow(view, 9, 300, -7);
  AddRow(view, 9, 40, -8);
  AddRow(view + 1, 11, 20, 0);  // another view's
  dm->VRSObjectTable->Refresh();
  dm->LoadSeatView(loaded, nullptr, false);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[5]->Objects[3].XSize, 20u) << "the first group of a seat number";
  EXPECT_EQ(loaded[5]->Objects[3].XPos, 3);
  EXPECT_EQ(loaded[9]->Objects[0].XSize, 10u) << "300 refused: the new seat's width";
  EXPECT_EQ(loaded[9]->Objects[0].XPos, -7);
  EXPECT_EQ(loaded[9]->Objects[3].XPos, -8) << "missing objects repeat the last row";
}

TEST_F(SeatViews, ASaveThatFailsHalfwayKeepsTheViewsSeats) {
  TSeatMap seats = ThreeSeats();
  dm->SaveSeatView(seats);
  TSeatMap other = ThreeSeats();
  // Each new seat differs from the saved one in the place of object 0, so any row left from the
  // failed save would show as 999.
  for (auto& [n, s] : other) s->SetXPos(0, 999);
  int posts = 0;
  dm->VRSObjectTable->BeforePost = [&](TDataSet*) {
    // Five of the twelve rows are already posted when the sixth throws, so the save must undo
    // those and bring back the old rows.
    if (++posts == 6) throw EDatabaseError("Disken är full");
  };
  EXPECT_THROW(dm->SaveSeatView(other), EDatabaseError);
  // The handler refers to the local posts, so it is taken off before the test ends and before
  // other posts would count.
  dm->VRSObjectTable->BeforePost = nullptr;
  EXPECT_EQ(AllObjectRows(), 12);
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  Free(seats);
  Free(other);
}

// A view added with its look and seats comes whole; one whose seats fail
// halfway leaves no view behind, and the view that was current stays so.
TEST_F(SeatViews, AnAddedViewComesWithItsSeatsOrNotAtAll) {
  TSeatMap seats = ThreeSeats();
  const std::int32_t standard = views.at(0).ViewID;
  const std::int32_t id = dm->AddView("Sal A", {640, 480, String(), static_cast<TColor>(0x00FF00)}, seats);
  ASSERT_GT(id, 0);
  EXPECT_EQ(dm->CurrentViewID, id);
  dm->LoadViewList(views, id);
  EXPECT_EQ(Names(), (std::vector<String>{"Sal A", "Standard"}));
  EXPECT_EQ(dm->ViewNumber("Width"), 640);
  EXPECT_EQ(dm->ViewNumber("Height"), 480);
  EXPECT_EQ(dm->ViewBackgroundColor(), 0x00FF00);
  dm->LoadSeatView(loaded, nullptr, false);
  ExpectSame(seats, loaded);
  Free(loaded);

  ASSERT_EQ(dm->SelectView(standard), standard);
  EXPECT_EQ(dm->ViewBackgroundColor(), 0xFFFFFF) << "the first start's view has no colour: white";
  int posts = 0;
  dm->VRSObjectTable->BeforePost = [&](TDataSet*) {
    if (++posts == 6) throw EDatabaseError("Disken är full");
  };
  // This time the view's own row must be undone along with the five seat rows posted before the
  // error.
  EXPECT_THROW(dm->AddView("Sal B", {100, 100, String(), static_cast<TColor>(0)}, seats), EDatabaseError);
  dm->VRSObjectTable->BeforePost = nullptr;
  EXPECT_EQ(dm->CurrentViewID, standard);
  EXPECT_EQ(AllObjectRows(), 12) << "Sal A's rows only";
  dm->LoadViewList(views, standard);
  EXPECT_EQ(Names(), (std::vector<String>{"Sal A", "Standard"}));
  Free(seats);
}

// A new view whose commit is made but whose sync fails after it is saved,
// not known on disk: the view the tables now hold is the current one, and
// the list shows it, as after a commit told done.
TEST_F(SeatViews, AViewSavedNotKnownOnDiskIsTheCurrentOne) {
  // Without the fault layer in place no sync would fail and the cases below would prove nothing.
  ASSERT_TRUE(fsfault::Active());
  TSeatMap seats = ThreeSeats();
  auto failSyncs = [] {
    fsfault::Start();
    fsfault::FailWhen([](const fsfault::Call& c) {
      const std::string folder = "/VERuriviz-anslutningar";
      // Only the sync of the folder itself fails, not that of a file inside it, so the commit is
      // made before the error. The size test comes first because the subtraction on unsigned sizes
      // would wrap for a shorter path.
      return c.kind == fsfault::Kind::Sync && c.path.size() > folder.size() &&
             c.path.compare(c.path.size() - folder.size(), folder.size(), folder) == 0;
    });
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* name;
    int rows;  // the new view's seat rows
  } const cases[] = {
      {"new", [&] { dm->NewView("Ny", false); }, "Ny", 0},
      {"copy", [&] { dm->NewView("Kopia", true); }, "Kopia", 12},
      {"added", [&] { dm->AddView("Sal B", {100, 100, String(), static_cast<TColor>(0)}, seats); }, "Sal B", 12},
  };
  // Made before any sync fails. It is the current view with twelve rows, which is why the copy
  // below expects 12, and each case ends by selecting it again for the next.
  dm->AddView("Sal A", {640, 480, String(), static_cast<TColor>(0x00FF00)}, seats);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t sal = dm->SelectView(dm->CurrentViewID);
    ASSERT_GT(sal, 0);
    failSyncs();
    String told;
    try {
      c.make();
      ADD_FAILURE() << "told done";
    } catch (const EDatabaseNotOnDisk& e) {
      told = e.Message();
    } catch (const EDatabaseError& e) {
      ADD_FAILURE() << "told not saved: " << e.Message();
    }
    // The faults end before the list is read, so that the checks see the tables and not another
    // failed sync.
    fsfault::Stop();
    testsupport::ExpectSwedish(told);
    EXPECT_NE(dm->CurrentViewID, sal);
    dm->LoadViewList(views, dm->CurrentViewID);
    bool listed = false;
    // Name and id must match in the same entry; a listed name with another id would mean the
    // current view is not the saved one.
    for (const vrsviews& v : views) listed = listed || (v.ViewName == c.name && v.ViewID == dm->CurrentViewID);
    EXPECT_TRUE(listed) << "the current view is the one saved";
    EXPECT_EQ(dm->VRSObjectTable->RecordCount(), c.rows);
    ASSERT_EQ(dm->SelectView(sal), sal);
  }
  Free(seats);
}

TEST_F(SeatViews, ValuesThatAreNotNumbersReadAsEmptyAndTheDamageIsToldOnce) {
  TSeatMap seats = ThreeSeats();
  dm->SaveSeatView(seats);
  std::vector<String> told;
  dm->ShowMessageBox = [&](const String& text, int, int, int) {
    told.push_back(text);
    return 1;
  };
  // The tables are closed while the files are changed behind the module's back, and opened again
  // below to read the damage.
  dm->CloseTables();
  // Seat 3: a blob for a height and a word for a colour; seat 7: a word
  // for a place; seat 12: a word for its number.
  ASSERT_EQ(rawsql::Exec(root.path() / "VRSObjects.DB",
                         "UPDATE VRSObjects SET YSize = x'00ff10', ONColor = 'rosa' WHERE Seat = 3 AND Object = 0;"
                         "UPDATE VRSObjects SET XPos = 'abc' WHERE Seat = 7 AND Object = 1;"
                         "UPDATE VRSObjects SET Seat = 'tolv' WHERE Seat = 12 AND Object = 0;"),
            "");
  ASSERT_EQ(rawsql::Exec(root.path() / "VRSViews.DB", "UPDATE VRSViews SET Width = 'bred', Height = 300;"), "");
  ASSERT_TRUE(dm->OpenTables());
  ASSERT_EQ(dm->SelectView(views[0].ViewID), views[0].ViewID);
  EXPECT_EQ(dm->ViewNumber("Width"), 0);
  EXPECT_EQ(dm->ViewNumber("Height"), 300);
  ASSERT_NO_THROW(dm->LoadSeatView(loaded, nullptr, false));
  // Only the object 0 row of seat 12 lost its number, yet the whole seat is left out, its three
  // good rows included.
  ASSERT_EQ(loaded.size(), 2u) << "the seat without a number is left out";
  ASSERT_TRUE(loaded.count(3) && loaded.count(7));
  // An empty value is not the same for every field: the height stays at the new seat's 10, while a
  // colour or a place becomes 0.
  EXPECT_EQ(loaded[3]->Objects[0].YSize, 10u) << "read as empty: the new seat's height";
  EXPECT_EQ(loaded[3]->Objects[0].OnColor, static_cast<TColor>(0));
  EXPECT_EQ(loaded[3]->Objects[0].XSize, seats[3]->Objects[0].XSize);
  EXPECT_EQ(loaded[7]->Objects[1].XPos, 0);
  EXPECT_EQ(loaded[7]->Objects[1].YPos, seats[7]->Objects[1].YPos);
  EXPECT_EQ(loaded[7]->Objects[2].XPos, seats[7]->Objects[2].XPos);
  // Five values are damaged over the two tables, yet the user gets one message, which names the
  // view.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Standard"), String::npos) << told[0];
  // Loaded again without choosing the view anew: not said again.
  Free(loaded);
  dm->LoadSeatView(loaded, nullptr, false);
  EXPECT_EQ(told.size(), 1u);
  Free(seats);
}

// ---------------------------------------------------------------- a save killed

// The process saving a view (its row in one table file, its seats in another)
// killed before each of the engine's calls that change the disk, one run for
// each call until a run saves to the end; after each kill the program starts
// again and finds the view's size and its seats both as they were or both
// as saved, never the new size over the old seats.
TEST_F(SeatViews, ASaveKilledAtAnyStepLeavesTheViewAndItsSeatsBothOldOrBothNew) {
  dm.reset();
  testsupport::ScopedUserFolders folders;  // the main databases' folder is this test's own
  Create();
  TSeatMap before = ThreeSeats();
  TSeatMap after = ThreeSeats();
  // Only object 1 is moved, seat 3 to 503 and seat 12 to 512. Together with the missing seat 7
  // this makes old and new seats differ in number and in content.
  for (auto& [n, s] : after) s->SetXPos(1, 500 + static_cast<std::int32_t>(n));
  delete after[7];
  after.erase(7);  // one seat fewer: its rows go too
  TSeatViewLook oldLook{320, 200, "/bilder/gammal.bmp", static_cast<TColor>(0x112233)};
  TSeatViewLook newLook{640, 480, "/bilder/ny.emf", static_cast<TColor>(0x445566)};
  dm->SaveView(oldLook, before);
  dm.reset();
  // This local views hides the member of the same name; Create still hands the member to the
  // module as its list.
  const fs::path views = root.path() / "VRSViews.DB", objects = root.path() / "VRSObjects.DB";
  // Read after dm.reset(), so the bytes are those of closed tables holding a finished save.
  const String viewsBytes = testsupport::ReadFile(views), objectsBytes = testsupport::ReadFile(objects);

  int oldStates = 0, newStates = 0;
  bool completed = false;
  // The limit only keeps a save that never ends from looping for ever; reaching it leaves
  // completed false and fails the test below.
  for (long step = 1; step < 400 && !completed; ++step) {
    SCOPED_TRACE(step);
    // Each run starts from the view as it was.
    testsupport::WriteFile(views, viewsBytes);
    testsupport::WriteFile(objects, objectsBytes);
    // arm is called after Create, so the steps are counted from the save and not from opening the
    // tables. The result is true once the save ends before the given step is reached.
    completed = faultvfs::RunKilledAtStep(step, [&](const std::function<void()>& arm) {
      Create();
      arm();
      dm->SaveView(newLook, after);
    });
    if (HasFailure()) return;

    // This start is the one that must finish or undo what the killed save left, before anything is
    // read.
    Create();
    const int width = static_cast<int>(dm->VRSViewTable->FieldByName("Width")->AsInteger());
    const String image = dm->VRSViewTable->FieldByName("BackgroundImage")->AsString();
    dm->LoadSeatView(loaded, nullptr, false);
    // The old view has three seats and the new one two, so the number of seats alone tells which
    // rows are there; ExpectSame then checks them in full.
    const bool seatsOld = loaded.size() == 3, seatsNew = loaded.size() == 2;
    if (width == oldLook.Width && seatsOld) {
      EXPECT_EQ(image, oldLook.BackgroundImage);
      ExpectSame(before, loaded);
      ++oldStates;
    } else if (width == newLook.Width && seatsNew) {
      EXPECT_EQ(image, newLook.BackgroundImage);
      ExpectSame(after, loaded);
      ++newStates;
    } else {
      ADD_FAILURE() << "a mix: width " << width << " with " << loaded.size() << " seats";
    }
    // After a run that was not killed the old state is no longer accepted, though it is a valid
    // result of a kill.
    EXPECT_TRUE(!completed || (width == newLook.Width && seatsNew)) << "a save that ended is on disk";
    Free(loaded);
    // The tables must be closed before the next run writes the old bytes over their files.
    dm.reset();
  }
  EXPECT_TRUE(completed);
  // What the killed runs left beside the main databases is gone once the
  // program has started again and its tables are closed.
  Create();
  dm.reset();
  Create();
  dm.reset();
  std::vector<String> left;
  std::error_code ec;
  // With ec a folder that does not exist gives no entries instead of an exception.
  for (const auto& e : fs::directory_iterator(folders.data() / "Vorlan/VERuriviz-anslutningar", ec))
    left.push_back(e.path().filename().string());
  // The message is built only when the check fails, so left.front() is not called on an empty
  // list.
  EXPECT_TRUE(left.empty()) << left.size() << " files, the first " << left.front();
  EXPECT_GT(oldStates, 5) << "the kills fell before the save was on disk";
  // The run that completes gives one new state by itself, so more than one means that some kill
  // fell after the save was on disk. Without these two counts the loop could pass having seen one
  // side only.
  EXPECT_GT(newStates, 1) << "and after it";
  Free(before);
  Free(after);
}
