/*
 * A single result table starts from a fresh template copy and is then opened, filled, emptied and
 * closed on request. OpenTable has to succeed before EmptyResults or AppendResult have any effect,
 * since both return quietly while the table is closed. ClearAndClose ends the cycle.
 */
#include "database/DataModule3.h"

#include <filesystem>

#include "database/DatabaseSchema.h"

TDM3* DM3 = nullptr;

TDM3::TDM3(TComponent* owner) : TComponent(owner) {
  SetName("DM3");
  DelegateUnitTestTable = new TTable(this);
  DelegateUnitTestTable->SetName("DelegateUnitTestTable");
  DelegateUnitTestTable->TableName = "DelegateUnitTest.DB";
  DelegateUnitTestTable->TableType = ttParadox;
  DelegateUnitTestDataSource = new TDataSource(this);
  DelegateUnitTestDataSource->SetDataSet(DelegateUnitTestTable);
}

TDM3::~TDM3() {
  CloseTable();
  if (DM3 == this) DM3 = nullptr;
}

void TDM3::DataModuleCreate() {
  namespace fs = std::filesystem;
  const String templates = AppDir + "/DBWork";
  for (const TemplateTable& t : WorkTables()) {
    std::error_code ec;
    // An error lands in ec and is dropped, so a missing template does not stop the start;
    // OpenTable finds out later whether the table is usable.
    fs::copy_file(FindTableFile(templates, t.FileName), FindTableFile(DatabaseRoot, t.FileName),
                  fs::copy_options::overwrite_existing, ec);
  }
  DelegateUnitTestTable->DatabaseName = DatabaseRoot;
  if (SplashStep) SplashStep();
}

bool TDM3::OpenTable() {
  TTable& t = *DelegateUnitTestTable;
  if (t.Active()) return true;
  try {
    t.DatabaseName = DatabaseRoot;
    t.Exclusive = true;
    t.Open();
    for (const char* f : {"RunningTimeCounter", "BatteryLevelData", "FailedContactCounter", "EstimatedBatteryCapacity"})
      t.FieldByName(f)->Visible = false;
    return true;
  } catch (const EDatabaseError&) {
    // Also reached when the table opened but one of the four fields is missing, so Active never
    // stays true after a false return.
    t.Close();
    return false;
  }
}

void TDM3::CloseTable() { DelegateUnitTestTable->Close(); }

void TDM3::EmptyResults() {
  if (DelegateUnitTestTable->Active()) DelegateUnitTestTable->EmptyTable();
}

void TDM3::AppendResult(const TResultRow& row) {
  TTable& t = *DelegateUnitTestTable;
  if (!t.Active()) return;
  // SeatNumber, DelegateUnitID and the two counts are integer columns in the schema, so their text
  // has to read as a number.
  t.Insert();
  t.FieldByName("SeatNumber")->SetAsString(row.SeatNumber);
  t.FieldByName("DelegateUnitID")->SetAsString(row.DelegateUnitID);
  t.FieldByName("Status")->SetAsString(row.Status);
  t.FieldByName("RunningTime")->SetAsString(row.RunningTime);
  t.FieldByName("BatteryLevel")->SetAsString(row.BatteryLevel);
  t.FieldByName("GoodContactCount")->SetAsString(row.GoodContactCount);
  t.FieldByName("FailedContactCount")->SetAsString(row.FailedContactCount);
  t.Post();
}

void TDM3::ClearAndClose() {
  EmptyResults();
  if (DelegateUnitTestTable->Active()) DelegateUnitTestTable->FlushBuffers();
  CloseTable();
}
