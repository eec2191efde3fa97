/*
 * Seat views and camera presets live in four tables that are opened together and worked through
 * their cursors, so most operations act on the row where a cursor stands. CurrentViewID ties the
 * seat rows to a view: the object table's filter compares rows with it, so the table has to be
 * refreshed after it changes and before its rows are used. Writes that span several rows run
 * inside a TDbTransaction, and WriteSeats relies on its callers for one. Two flags remember
 * unreadable values in the selected view. The folders and callbacks must be set before
 * DataModuleCreate runs.
 */
#include "database/DataModule2.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/DatabaseSchema.h"
#include "platform/runtime/strings.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"

TDM2* DM2 = nullptr;

namespace {
const char* const CameraWords[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
constexpr int StrDefaultView = 6220;  // "Standard"
constexpr int StrDamagedView = 6237;
// Guards the calls to VISCAField, which indexes CameraWords with camera - 1 and checks nothing
// itself: camera 1 gives index 0, camera 7 the last one, 6.
bool CameraInRange(int camera) { return camera >= 1 && camera <= 7; }
// The data-aware controls stay off for a scope, also when a Post throws.
struct ControlsOff {
  explicit ControlsOff(TDataSet& d) : ds(d) { ds.DisableControls(); }
  ~ControlsOff() { ds.EnableControls(); }
  TDataSet& ds;
};
// The hourglass for a scope.
struct BusyCursor {
  // Remembers the cursor it found instead of assuming the default, so an inner scope hands the
  // hourglass back to an outer one.
  BusyCursor() : saved(Screen ? Screen->Cursor() : TCursor(crDefault)) {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~BusyCursor() {
    if (Screen) Screen->SetCursor(saved);
  }
  TCursor saved;
};

// The fields of an object row after ViewID, Seat and Object, in file order.
const char* const ObjectValueFields[] = {"XSize", "YSize", "XPos", "YPos", "Angle", "Shape",
                                         "ONColor", "OFFColor", "ONOutlineThickness",
                                         "OFFOutlineThickness", "ONOutlineColor", "OFFOutlineColor"};
// Lets a conversion error through to the caller, unlike NumberOf, which turns it into 0 and a
// damage mark.
int IntegerOf(TDataSet& t, const char* field) { return static_cast<int>(t.FieldByName(field)->AsInteger()); }
}  // namespace

TDM2::TDM2(TComponent* owner) : TComponent(owner) {
  VRSViewTable = new TTable(this);
  VRSViewTable->SetName("VRSViewTable");
  VRSViewTable->TableName = "VRSViews.DB";
  // Keeps CurrentViewID following the cursor when something outside this class, such as a grid,
  // moves it.
  VRSViewTable->AfterScroll = [this](TDataSet* d) { VRSViewTableAfterScroll(d); };
  VRSObjectTable = new TTable(this);
  VRSObjectTable->SetName("VRSObjectTable");
  VRSObjectTable->TableName = "VRSObjects.DB";
  // Has no effect until OpenTables switches filtering on.
  VRSObjectTable->OnFilterRecord = [this](TDataSet* d, bool& accept) { VRSObjectTableFilterRecord(d, accept); };
  VISCAPresetTable = new TTable(this);
  VISCAPresetTable->SetName("VISCAPresetTable");
  VISCAPresetTable->TableName = "VISCAPresets.DB";
  CameraPresetTable = new TTable(this);
  CameraPresetTable->SetName("CameraPresetTable");
  CameraPresetTable->TableName = "CameraNumberPreset.DB";
  VISCAPresetDataSource = new TDataSource(this);
  VISCAPresetDataSource->SetDataSet(VISCAPresetTable);
  CameraPresetDS = new TDataSource(this);
  CameraPresetDS->SetDataSet(CameraPresetTable);
}

TDM2::~TDM2() {
  // Closed while the module's members still exist, because the table handlers call back into it.
  CloseTables();
  if (DM2 == this) DM2 = nullptr;
}

// Camera 3 with "PanPosition" gives "VISCACamThreePanPosition". The caller must have checked the
// camera number.
String TDM2::VISCAField(int camera, const char* name) {
  return String("VISCACam") + CameraWords[camera - 1] + name;
}

void TDM2::DataModuleCreate() {
  // Has to come before OpenTables, which fails as a whole when one of the four files is missing.
  EnsurePresetTables();
  OpenTables();
  if (VRSViewTable->Active()) {
    // An empty table gets one view, so that there is something to select and to edit.
    if (VRSViewTable->IsEmpty()) NewView(DefaultViewName.empty() ? LoadStr(StrDefaultView) : DefaultViewName, false);
    // The load runs even when nobody wants the list, because it also places the cursor and sets
    // CurrentViewID; the scratch list just takes the names.
    std::vector<vrsviews> scratch;
    LoadViewList(ViewList ? *ViewList : scratch, SelectedViewID ? *SelectedViewID : 0);
  }
  if (SplashStep) SplashStep();
}

void TDM2::EnsurePresetTables() {
  namespace fs = std::filesystem;
  const String templates = AppDir + "/DBTemplates2";
  for (const TemplateTable& t : SharedTables()) {
    // The test is whether the file can be opened for reading, so a locked or forbidden file fails
    // it too and goes on to the copy below.
    if (std::ifstream(FindTableFile(DatabaseRoot, t.FileName)).good()) continue;
    // Never over a file that is there (a table that merely could not be read).
    std::error_code ec;
    // A failed copy is not reported here. The error lands in ec, and the missing table shows when
    // OpenTables tries to open it.
    fs::copy_file(FindTableFile(templates, t.FileName), DatabaseRoot + "/" + t.FileName,
                  fs::copy_options::skip_existing, ec);
  }
}

void TDM2::SetDatabaseFolder(const String& folder) {
  for (TTable* t : {VRSViewTable, VRSObjectTable, VISCAPresetTable, CameraPresetTable}) {
    t->DatabaseName = folder;
    t->TableType = ttParadox;
  }
}

bool TDM2::OpenTables() {
  try {
    SetDatabaseFolder(DatabaseRoot);
    // The indexes carry meaning for other methods: LoadViewList takes its name order from
    // byViewName, and the VISCA step methods move from one position to the next because of
    // byPosition.
    VRSViewTable->SetIndexName("byViewName");
    VISCAPresetTable->SetIndexName("byPosition");
    CameraPresetTable->SetIndexName("byPosition");
    for (TTable* t : {VRSViewTable, VRSObjectTable, VISCAPresetTable, CameraPresetTable}) {
      // Tables that are already open are left alone, so a second call is harmless to them.
      if (t->Active()) continue;
      t->Exclusive = true;
      t->Open();
    }
    // From here on the object table shows just the rows whose ViewID equals CurrentViewID.
    VRSObjectTable->SetFiltered(true);
    CameraPresetTable->FieldByName("CameraPositionID")->Visible = false;
    for (const char* f : {"CameraPosition", "CameraNumber", "CameraPreset"})
      CameraPresetTable->FieldByName(f)->SetDisplayWidth(6);
    return true;
  } catch (const EDatabaseError&) {
    // Closes the tables that did open as well, so DataModuleCreate can judge the outcome by
    // VRSViewTable alone.
    CloseTables();
    return false;
  }
}

void TDM2::CloseTables() {
  VRSObjectTable->Close();
  VRSViewTable->Close();
  VISCAPresetTable->Close();
  CameraPresetTable->Close();
}

// With returnToCurrent this is a plain existence test, since the bookmark brings the cursor back.
// Without it a position that is found becomes the current row, the one StoreVISCAPreset,
// ReadVISCAPreset and ClearVISCAPreset work on.
bool TDM2::LocateVISCAPosition(int position, bool returnToCurrent) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty()) return false;
  TBookmark mark = t.GetBookmark();
  // A whole-number match: position 1 is not the start of 10.
  const bool found = t.Locate("VISCAPosition", {position});
  if (returnToCurrent) t.GotoBookmark(mark);
  t.FreeBookmark(mark);
  return found;
}

void TDM2::StepVISCAPositionsForward(int n) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty()) return;
  ControlsOff off(t);
  // Stops on the last row instead of running past it: 5 steps from row 8 of 10 make two moves and
  // end on row 10. A zero or negative n moves nothing.
  for (int i = 0; i < n && t.RecNo() < t.RecordCount(); ++i) t.Next();
}

void TDM2::StepVISCAPositionsBack(int n) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty()) return;
  ControlsOff off(t);
  // The mirror case: 5 steps back from row 3 make two moves and end on row 1.
  for (int i = 0; i < n && t.RecNo() > 1; ++i) t.Prior();
}

void TDM2::StoreVISCAPreset(int camera, WORD zoom, std::int16_t pan, std::int16_t tilt) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty() || !CameraInRange(camera)) return;
  ControlsOff off(t);
  // The three values and the Programmed mark go out in one Post, so a row is not marked as
  // programmed without its position.
  t.Edit();
  t.FieldByName(VISCAField(camera, "PanPosition"))->SetAsInteger(pan);
  t.FieldByName(VISCAField(camera, "TiltPosition"))->SetAsInteger(tilt);
  t.FieldByName(VISCAField(camera, "ZoomPosition"))->SetAsInteger(zoom);
  t.FieldByName(VISCAField(camera, "Programmed"))->SetAsInteger(1);
  t.Post();
}

// On an empty table or a camera outside 1 to 7 the three references keep what they held, so the
// caller has to initialise them. Programmed is not consulted: a cleared preset still yields its
// old numbers.
void TDM2::ReadVISCAPreset(int camera, WORD& zoom, std::int16_t& pan, std::int16_t& tilt) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty() || !CameraInRange(camera)) return;
  pan = static_cast<std::int16_t>(t.FieldByName(VISCAField(camera, "PanPosition"))->AsInteger());
  tilt = static_cast<std::int16_t>(t.FieldByName(VISCAField(camera, "TiltPosition"))->AsInteger());
  zoom = static_cast<WORD>(t.FieldByName(VISCAField(camera, "ZoomPosition"))->AsInteger());
}

void TDM2::ClearVISCAPreset(int camera) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty() || !CameraInRange(camera)) return;
  t.Edit();
  // Only the mark is taken away; pan, tilt and zoom stay in the row.
  t.FieldByName(VISCAField(camera, "Programmed"))->SetAsInteger(0);
  t.Post();
}

// ---------------------------------------------------------------- seat views

void TDM2::VRSViewTableAfterScroll(TDataSet*) {
  TTable& v = *VRSViewTable;
  CurrentViewID = v.IsEmpty() ? 0 : IntegerOf(v, "ViewID");
  // Refreshing runs the filter again with the new ID. The Active test is needed because the view
  // table can be open while the object table is not, as between the two opens in OpenTables.
  if (VRSObjectTable->Active()) VRSObjectTable->Refresh();
}

void TDM2::VRSObjectTableFilterRecord(TDataSet* DataSet, bool& Accept) {
  // Reads, the empty test and deletes on the filtered table see one view's rows, which is what
  // lets WriteSeats and DeleteView delete until the table is empty without touching other views.
  Accept = IntegerOf(*DataSet, "ViewID") == CurrentViewID;
}

bool TDM2::LoadViewList(std::vector<vrsviews>& list, std::int32_t viewId) {
  list.clear();
  TTable& v = *VRSViewTable;
  if (!v.Active()) {
    CurrentViewID = 0;
    return false;
  }
  bool found = false;
  TBookmark mark;
  {
    ControlsOff off(v);
    for (v.First(); !v.Eof(); v.Next()) {
      const std::int32_t id = IntegerOf(v, "ViewID");
      list.push_back({id, v.FieldByName("ViewName")->AsString()});
      // The bookmark is taken at the match and used after the scan, since the scan must go on to
      // the end to fill the list.
      if (id == viewId && !found) {
        found = true;
        mark = v.GetBookmark();
      }
    }
    if (found) v.GotoBookmark(mark);
    else v.First();
  }
  // Set from the row itself, so the result does not rest on what the scroll handler did during the
  // scan.
  CurrentViewID = v.IsEmpty() ? 0 : IntegerOf(v, "ViewID");
  ViewSelected();
  VRSObjectTable->Refresh();
  // A negative viewId means no particular view: -1 gives true with the first row current, while a
  // missing 12 gives false with the same cursor.
  return found || viewId < 0;
}

int TDM2::SelectView(std::int32_t viewId) {
  TTable& v = *VRSViewTable;
  if (!v.Active()) return 0;
  bool found = false;
  {
    ControlsOff off(v);
    for (v.First(); !v.Eof(); v.Next())
      if (IntegerOf(v, "ViewID") == viewId) {
        found = true;
        break;
      }
    if (!found) v.First();
  }
  // If view 7 is asked for and gone, and the first row is view 3, CurrentViewID becomes 3 but the
  // return value is 0, so the caller can tell the replacement from a hit.
  CurrentViewID = found ? viewId : v.IsEmpty() ? 0 : IntegerOf(v, "ViewID");
  ViewSelected();
  if (VRSObjectTable->Active()) VRSObjectTable->Refresh();
  return found ? viewId : 0;
}

std::int32_t TDM2::NewView(const String& name, bool copyCurrent) {
  BusyCursor busy;
  TTable& v = *VRSViewTable;
  TTable& o = *VRSObjectTable;
  std::int32_t newId = 0;
  {
    // Declared before the transaction so that it is destroyed after it: an undo runs while the
    // controls are still off.
    ControlsOff viewsOff(v);
    ControlsOff objectsOff(o);
    // The view and its copied seats come together or not at all.
    TDbTransaction transaction({&v, &o});
    // Kept aside because appending moves the cursor, and the scroll handler may then have set
    // CurrentViewID to another view.
    const std::int32_t sourceId = copyCurrent ? CurrentViewID : 0;
    Variant width, height, image, colour;
    // Read before Append, after which the same fields belong to the new row.
    if (copyCurrent && !v.IsEmpty()) {
      width = v.FieldByName("Width")->Value();
      height = v.FieldByName("Height")->Value();
      image = v.FieldByName("BackgroundImage")->Value();
      colour = v.FieldByName("BackgroundColor")->Value();
    }
    v.Append();
    v.FieldByName("ViewName")->SetAsString(name);
    if (copyCurrent) {
      v.FieldByName("Width")->SetValue(width);
      v.FieldByName("Height")->SetValue(height);
      v.FieldByName("BackgroundImage")->SetValue(image);
      v.FieldByName("BackgroundColor")->SetValue(colour);
    }
    v.Post();
    // ViewID is an auto-increment field, so it is read back after the Post.
    newId = IntegerOf(v, "ViewID");
    if (copyCurrent) {
      // The source's rows are read first, then written under the new view in
      // the order read.
      CurrentViewID = sourceId;
      o.Refresh();
      std::vector<std::vector<int>> rows;
      for (o.First(); !o.Eof(); o.Next()) {
        // Each row holds Seat at 0, Object at 1 and the twelve values from 2 to 13, hence the f +
        // 2 when they are written: XSize is row[2].
        std::vector<int> row{IntegerOf(o, "Seat"), IntegerOf(o, "Object")};
        for (const char* f : ObjectValueFields) row.push_back(IntegerOf(o, f));
        rows.push_back(std::move(row));
      }
      for (const std::vector<int>& row : rows) {
        o.Append();
        o.FieldByName("ViewID")->SetAsInteger(newId);
        o.FieldByName("Seat")->SetAsInteger(row[0]);
        o.FieldByName("Object")->SetAsInteger(row[1]);
        for (std::size_t f = 0; f < std::size(ObjectValueFields); ++f)
          o.FieldByName(ObjectValueFields[f])->SetAsInteger(row[f + 2]);
        o.Post();
      }
    }
    try {
      transaction.Commit();
    } catch (const EDatabaseNotOnDisk&) {
      // Saved, not known on disk: the tables hold the new view, and so
      // does the current view; the caller tells the operator.
      CurrentViewID = newId;
      ViewSelected();
      o.Refresh();
      throw;
    }
  }
  // Moves the filter from the source view to the new one; the Refresh below then shows the copied
  // seats.
  CurrentViewID = newId;
  ViewSelected();
  o.Refresh();
  return newId;
}

std::int32_t TDM2::AddView(const String& name, const TSeatViewLook& look, const TSeatMap& seats) {
  TTable& v = *VRSViewTable;
  std::int32_t id = 0;
  // A failed add leaves the view that was current as it was.
  struct Restore {
    TDM2& dm;
    std::int32_t before;
    bool done = false;
    ~Restore() {
      if (done) return;
      dm.CurrentViewID = before;
      // This destructor runs while another exception is on its way out, and a second one leaving
      // it would end the program.
      try {
        if (dm.VRSObjectTable->Active()) dm.VRSObjectTable->Refresh();
      } catch (...) {
      }
    }
  } restore{*this, CurrentViewID};
  {
    // The inner block makes the transaction end before restore does, so on failure the Refresh in
    // Restore reads the tables after the undo.
    ControlsOff off(v);
    TDbTransaction transaction({&v, VRSObjectTable});
    v.Append();
    v.FieldByName("ViewName")->SetAsString(name);
    v.FieldByName("Width")->SetAsInteger(look.Width);
    v.FieldByName("Height")->SetAsInteger(look.Height);
    v.FieldByName("BackgroundImage")->SetAsString(look.BackgroundImage);
    v.FieldByName("BackgroundColor")->SetAsInteger(look.BackgroundColor);
    v.Post();
    id = IntegerOf(v, "ViewID");
    // Must precede WriteSeats, which stamps its rows with CurrentViewID and first deletes the rows
    // the filter shows. With the old ID still in force it would delete the previous view's seats.
    CurrentViewID = id;
    VRSObjectTable->Refresh();
    WriteSeats(seats);
    try {
      transaction.Commit();
    } catch (const EDatabaseNotOnDisk&) {
      // Saved, not known on disk: the new view stays the current one, as
      // the tables hold it.
      restore.done = true;
      ViewSelected();
      VRSObjectTable->Refresh();
      throw;
    }
  }
  // Set before the Refresh, so an error there does not put the old ID back over a view that is
  // already saved.
  restore.done = true;
  ViewSelected();
  VRSObjectTable->Refresh();
  return id;
}

void TDM2::DeleteView() {
  TTable& v = *VRSViewTable;
  TTable& o = *VRSObjectTable;
  if (v.IsEmpty()) return;
  {
    ControlsOff off(o);
    TDbTransaction transaction({&v, &o});
    // The seats go before the view's row, because deleting that row can move the cursor, and with
    // it CurrentViewID and the filter, to another view.
    o.First();
    while (!o.IsEmpty()) o.Delete();
    v.Delete();
    transaction.Commit();
  }
}

// Clearing both flags lets the newly selected view be reported afresh.
void TDM2::ViewSelected() { damaged_ = damageTold_ = false; }

// The damage mark is only ever set here, never cleared, so a caller who asks about a single value
// has to reset damaged_ first and merge the old state back.
long long TDM2::NumberOf(TDataSet& t, const char* field) {
  // Text or a blob in a number column (another program, a damaged file)
  // reads as an empty field, so no view can keep a window from opening.
  try {
    return t.FieldByName(field)->AsInteger();
  } catch (const EConvertError&) {
    damaged_ = true;
    return 0;
  }
}

std::int32_t TDM2::ViewNumber(const char* field) {
  TTable& v = *VRSViewTable;
  if (!v.Active() || v.IsEmpty()) return 0;
  const long long n = NumberOf(v, field);
  // Clamped instead of cut to 32 bits: 5000000000 becomes 2147483647, not an unrelated small
  // number.
  return static_cast<std::int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

TColor TDM2::ViewBackgroundColor() {
  TTable& v = *VRSViewTable;
  // A new view has no colour of its own yet: it shows on white, the colour a
  // sheet of paper starts with, not on black.
  const TColor white = static_cast<TColor>(0xFFFFFF);
  // The null test is needed because ViewNumber returns 0 for an empty field, which would be black.
  if (!v.Active() || v.IsEmpty() || v.FieldByName("BackgroundColor")->IsNull()) return white;
  // A colour that is not a number reads as none, and marks the view damaged.
  const bool before = damaged_;
  damaged_ = false;
  const std::int32_t colour = ViewNumber("BackgroundColor");
  const bool bad = damaged_;
  damaged_ = bad || before;
  return bad ? white : static_cast<TColor>(colour);
}

void TDM2::ReportDamagedView() {
  damaged_ = true;
  if (damageTold_) return;
  // Set before the message box opens, so a call that arrives while it is showing returns at once.
  damageTold_ = true;
  TTable& v = *VRSViewTable;
  const String name = v.Active() && !v.IsEmpty() ? v.FieldByName("ViewName")->AsString() : String();
  const String text = Format(LoadStr(StrDamagedView).c_str(), name.c_str());
  if (ShowMessageBox) ShowMessageBox(text, 1, 0, 0);
  else std::fprintf(stderr, "%s\n", text.c_str());
}

void TDM2::LoadSeatView(TSeatMap& seats, TPaintBox* paintBox, bool independent) {
  seats.clear();
  TTable& o = *VRSObjectTable;
  if (!o.Active()) return;
  TCanvas* canvas = paintBox ? paintBox->Canvas() : nullptr;
  // Positions are pulled to the nearest edge of the plane, so a stray seat stays reachable; sizes,
  // angles and widths go through bounded instead.
  const auto place = [](long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, GEVrsSeat::PlaneMin, GEVrsSeat::PlaneMax));
  };
  // Out-of-range numbers fall outside every setter's bound, as they would
  // have in 32 bits.
  const auto bounded = [](long long v) {
    // Plain narrowing would turn 4294967297 into 1, a believable size. Here it becomes UINT32_MAX,
    // and so does -5.
    return static_cast<std::uint32_t>(v < 0 || v > UINT32_MAX ? UINT32_MAX : v);
  };
  {
    ControlsOff off(o);
    o.First();
    // Each pass takes four rows as one seat. The object index comes from the row's place in the
    // group, not from the Object field, and the seat number from the first row alone, so the rows
    // must come back in the order WriteSeats wrote them.
    while (!o.Eof()) {
      const bool wasDamaged = damaged_;
      damaged_ = false;
      const long long number = NumberOf(o, "Seat");
      const bool numbered = !damaged_;
      damaged_ = damaged_ || wasDamaged;
      // Owned by the map once emplace succeeds; otherwise it is deleted at the end of the pass.
      auto* seat = new GEVrsSeat(canvas, independent);
      for (int i = 0; i < 4; ++i) {
        // A view cut short repeats its last row for the missing objects.
        seat->SetShape(i, static_cast<std::int8_t>(NumberOf(o, "Shape") & 0xFF));
        seat->SetXSize(i, bounded(NumberOf(o, "XSize")));
        seat->SetYSize(i, bounded(NumberOf(o, "YSize")));
        seat->SetXPos(i, place(NumberOf(o, "XPos")));
        seat->SetYPos(i, place(NumberOf(o, "YPos")));
        seat->SetAngle(i, bounded(NumberOf(o, "Angle")));
        seat->Objects[i].OnColor = static_cast<TColor>(NumberOf(o, "ONColor"));
        seat->Objects[i].OffColor = static_cast<TColor>(NumberOf(o, "OFFColor"));
        seat->Objects[i].OnOutlineColor = static_cast<TColor>(NumberOf(o, "ONOutlineColor"));
        seat->SetOnOutlineWidth(i, bounded(NumberOf(o, "ONOutlineThickness")));
        seat->Objects[i].OffOutlineColor = static_cast<TColor>(NumberOf(o, "OFFOutlineColor"));
        seat->SetOffOutlineWidth(i, bounded(NumberOf(o, "OFFOutlineThickness")));
        o.Next();
      }
      seat->Drawable = 1;
      // A seat number met again keeps its first group; a seat without a
      // number is left out.
      if (!numbered || !seats.emplace(static_cast<std::uint32_t>(number), seat).second) delete seat;
    }
  }
  // Told once after the loop, with the controls on again, and it covers damage that ViewNumber or
  // ViewBackgroundColor marked earlier.
  if (damaged_) ReportDamagedView();
}

void TDM2::SaveSeatView(const TSeatMap& seats) {
  // The old seats go only when the new ones are all written: a failure
  // halfway leaves the view as it was.
  TDbTransaction transaction(VRSObjectTable);
  WriteSeats(seats);
  transaction.Commit();
}

void TDM2::SaveView(const TSeatViewLook& look, const TSeatMap& seats) {
  TTable& v = *VRSViewTable;
  // The row and the seats in one transaction: the hall display never shows
  // a view's new size and background over its old seats.
  TDbTransaction transaction({&v, VRSObjectTable});
  // The look goes to the row under the view table's cursor and the seats to CurrentViewID, so both
  // must stand for the same view when this is called.
  v.Edit();
  v.FieldByName("Width")->SetAsInteger(look.Width);
  v.FieldByName("Height")->SetAsInteger(look.Height);
  v.FieldByName("BackgroundImage")->SetAsString(look.BackgroundImage);
  v.FieldByName("BackgroundColor")->SetAsInteger(look.BackgroundColor);
  v.Post();
  WriteSeats(seats);
  transaction.Commit();
}

void TDM2::WriteSeats(const TSeatMap& seats) {
  BusyCursor busy;
  TTable& o = *VRSObjectTable;
  ControlsOff off(o);
  // Being a scope object, it closes the progress window also when a Post throws halfway. Each
  // callback may be unset.
  struct ProgressShown {
    explicit ProgressShown(TDM2& d, int n) : dm(d) {
      if (dm.SaveProgressBegin) dm.SaveProgressBegin(n);
    }
    ~ProgressShown() {
      if (dm.SaveProgressEnd) dm.SaveProgressEnd();
    }
    TDM2& dm;
  };
  o.First();
  while (!o.IsEmpty()) o.Delete();
  ProgressShown progress(*this, static_cast<int>(seats.size()));
  // The map yields rising seat numbers and the inner loop objects 0 to 3, so seats 3 and 12 make
  // eight rows, four for 3 and then four for 12. LoadSeatView depends on this grouping.
  for (const auto& [number, seat] : seats) {
    for (int i = 0; i < 4; ++i) {
      const vrsobject& v = seat->Objects[i];
      o.Append();
      o.FieldByName("ViewID")->SetAsInteger(CurrentViewID);
      o.FieldByName("Seat")->SetAsInteger(static_cast<long long>(number));
      o.FieldByName("Object")->SetAsInteger(i);
      o.FieldByName("XSize")->SetAsInteger(v.XSize);
      o.FieldByName("YSize")->SetAsInteger(v.YSize);
      o.FieldByName("XPos")->SetAsInteger(v.XPos);
      o.FieldByName("YPos")->SetAsInteger(v.YPos);
      o.FieldByName("Angle")->SetAsInteger(v.Angle);
      o.FieldByName("Shape")->SetAsInteger(v.Shape);
      o.FieldByName("ONColor")->SetAsInteger(v.OnColor);
      o.FieldByName("OFFColor")->SetAsInteger(v.OffColor);
      o.FieldByName("ONOutlineThickness")->SetAsInteger(v.OnOutlineWidth);
      o.FieldByName("OFFOutlineThickness")->SetAsInteger(v.OffOutlineWidth);
      o.FieldByName("ONOutlineColor")->SetAsInteger(v.OnOutlineColor);
      o.FieldByName("OFFOutlineColor")->SetAsInteger(v.OffOutlineColor);
      o.Post();
    }
    if (SaveProgressStep) SaveProgressStep();
  }
}
