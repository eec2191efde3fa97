#include "database/DataModule2.h"

#include <filesystem>
#include <fstream>

#include "database/DatabaseSchema.h"

TDM2* DM2 = nullptr;

namespace {
const char* const CameraWords[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
bool CameraInRange(int camera) { return camera >= 1 && camera <= 7; }
// The data-aware controls stay off for a scope, also when a Post throws.
struct ControlsOff {
  explicit ControlsOff(TDataSet& d) : ds(d) { ds.DisableControls(); }
  ~ControlsOff() { ds.EnableControls(); }
  TDataSet& ds;
};
}  // namespace

TDM2::TDM2(TComponent* owner) : TComponent(owner) {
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
  CloseTables();
  if (DM2 == this) DM2 = nullptr;
}

String TDM2::VISCAField(int camera, const char* name) {
  return String("VISCACam") + CameraWords[camera - 1] + name;
}

void TDM2::DataModuleCreate() {
  EnsurePresetTables();
  OpenTables();
}

void TDM2::EnsurePresetTables() {
  namespace fs = std::filesystem;
  const String templates = AppDir + "/DBTemplates2";
  for (const TemplateTable& t : SharedTables()) {
    if (std::ifstream(FindTableFile(DatabaseRoot, t.FileName)).good()) continue;
    // Never over a file that is there (a table that merely could not be read).
    std::error_code ec;
    fs::copy_file(FindTableFile(templates, t.FileName), DatabaseRoot + "/" + t.FileName,
                  fs::copy_options::skip_existing, ec);
  }
}

bool TDM2::OpenTables() {
  try {
    for (TTable* t : {VISCAPresetTable, CameraPresetTable}) {
      t->Close();
      t->DatabaseName = DatabaseRoot;
      t->TableType = ttParadox;
      t->Exclusive = true;
      t->SetIndexName("byPosition");
      t->Open();
    }
    CameraPresetTable->FieldByName("CameraPositionID")->Visible = false;
    for (const char* f : {"CameraPosition", "CameraNumber", "CameraPreset"})
      CameraPresetTable->FieldByName(f)->SetDisplayWidth(6);
    return true;
  } catch (const EDatabaseError&) {
    CloseTables();
    return false;
  }
}

void TDM2::CloseTables() {
  VISCAPresetTable->Close();
  CameraPresetTable->Close();
}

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
  for (int i = 0; i < n && t.RecNo() < t.RecordCount(); ++i) t.Next();
}

void TDM2::StepVISCAPositionsBack(int n) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty()) return;
  ControlsOff off(t);
  for (int i = 0; i < n && t.RecNo() > 1; ++i) t.Prior();
}

void TDM2::StoreVISCAPreset(int camera, WORD zoom, std::int16_t pan, std::int16_t tilt) {
  TTable& t = *VISCAPresetTable;
  if (t.IsEmpty() || !CameraInRange(camera)) return;
  ControlsOff off(t);
  t.Edit();
  t.FieldByName(VISCAField(camera, "PanPosition"))->SetAsInteger(pan);
  t.FieldByName(VISCAField(camera, "TiltPosition"))->SetAsInteger(tilt);
  t.FieldByName(VISCAField(camera, "ZoomPosition"))->SetAsInteger(zoom);
  t.FieldByName(VISCAField(camera, "Programmed"))->SetAsInteger(1);
  t.Post();
}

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
  t.FieldByName(VISCAField(camera, "Programmed"))->SetAsInteger(0);
  t.Post();
}
