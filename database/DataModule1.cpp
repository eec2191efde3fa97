/*
 * Builds a conference's Paradox tables with their data sources, typed fields and event handlers,
 * and opens and closes them as a group. The constructor only wires things up; DataModuleCreate
 * then loads the texts, upgrades the tables and opens them through OpenTables and OpenTablesIn,
 * which check the folder first and close the tables again if one fails. After that the handlers
 * react to changes: posts refresh the seats or refill the delegate editor's lists, filters choose
 * the visible rows, and a fee type is checked before it is stored.
 */
#include "database/DataModule1.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "database/DatabaseSchema.h"
#include "database/dbfolders.h"
#include "platform/data/db.h"
#include "platform/os/writable.h"
#include "platform/runtime/strings.h"

TDM1* DM1 = nullptr;

namespace {

// The module is the table's owner, so nothing here deletes it. TableName has to be set before
// fields are added, because Data finds the file's layout by it.
TTable* NewTable(TDM1* dm, const String& name, const String& file) {
  auto* t = new TTable(dm);
  t->SetName(name);
  t->TableName = file;
  t->TableType = ttParadox;
  return t;
}

TDataSource* NewSource(TDM1* dm, const String& name, TTable* table) {
  auto* s = new TDataSource(dm);
  s->SetName(name);
  s->SetDataSet(table);
  return s;
}

// A stored field of the table, typed as its file's layout says.
TField* Data(TTable* t, const String& name, bool visible = true) {
  // Type, size and the required flag come from the schema and are not repeated in the constructor,
  // so a change of layout is made in one place.
  const TTableSchema& schema = DelegateDatabaseSchema(t->TableName);
  for (const TFieldDef& d : schema.Fields)
    if (d.Name == name) {
      auto* f = new TField(t, name, d.DataType, d.Size);
      f->Required = d.Required;
      f->Visible = visible;
      return f;
    }
  // Thrown while the module is being constructed, so a name that is not in the schema stops the
  // module at once instead of leaving a column out.
  throw EDatabaseError("No field " + name + " in " + t->TableName);
}

TField* Time(TTable* t, const String& name, bool visible = true) {
  TField* f = Data(t, name, visible);
  // Minutes are written nn because mm can also stand for the month.
  f->DisplayFormat = "hh:nn:ss";
  f->EditMask = "!90:90:90;1;_";
  return f;
}

TField* Lookup(TTable* t, const String& name, TFieldType type, int size, TTable* source, const String& key,
               const String& sourceKey, const String& result, bool readOnly = false, bool visible = true) {
  auto* f = new TField(t, name, type, size, fkLookup);
  // The value of key in this table is searched for in sourceKey of the source table, and result of
  // the row found is shown. The source table has to exist already, which is why the constructor
  // makes the tables before any fields.
  f->LookupDataSet = source;
  f->KeyFields = key;
  f->LookupKeyFields = sourceKey;
  f->LookupResultField = result;
  f->ReadOnly = readOnly;
  f->Visible = visible;
  return f;
}

// The calculated full name: first name, a blank, last name.
void FullName(TDataSet* ds) {
  String text = ds->FieldByName("FirstName")->AsString();
  String last = ds->FieldByName("LastName")->AsString();
  // "Ann" and "Berg" give "Ann Berg", and a last name alone gives "Berg" without a leading blank.
  // With both empty the calculated field is not set at all.
  if (!last.empty()) {
    if (!text.empty()) text += " ";
    text += last;
  }
  if (!text.empty()) ds->FieldByName("FirstLastNameCalculated")->SetAsString(text);
}

}  // namespace

TDM1::TDM1(TComponent* owner) : TComponent(owner) {
  SetName("DM1");
  DelegateTable = NewTable(this, "DelegateTable", "Delegate.DB");
  // A second cursor on the delegates' file, so that the seats' name lookups do not depend on the
  // row, filter or edits of DelegateTable.
  DelegateLookupTable = NewTable(this, "DelegateLookupTable", "Delegate.DB");
  OrganisationTable = NewTable(this, "OrganisationTable", "Organisation.db");
  FunctionTable = NewTable(this, "FunctionTable", "Function.db");
  SpeakingTimeTable = NewTable(this, "SpeakingTimeTable", "SpeakingTime.db");
  FeeTypeTable = NewTable(this, "FeeTypeTable", "FeeType.db");
  FeeTable = NewTable(this, "FeeTable", "Fee.DB");
  SeatingTable = NewTable(this, "SeatingTable", "Seating.DB");
  AgendaTable = NewTable(this, "AgendaTable", "Agenda.db");
  RegionTable = NewTable(this, "RegionTable", "Region.db");
  DelegateLogTable = NewTable(this, "DelegateLogTable", "DelegateLog.DB");

  DelegateDS = NewSource(this, "DelegateDS", DelegateTable);
  OrganisationDS = NewSource(this, "OrganisationDS", OrganisationTable);
  FunctionDS = NewSource(this, "FunctionDS", FunctionTable);
  SpeakingTimeDS = NewSource(this, "SpeakingTimeDS", SpeakingTimeTable);
  FeeTypeDS = NewSource(this, "FeeTypeDS", FeeTypeTable);
  FeeDS = NewSource(this, "FeeDS", FeeTable);
  SeatingDS = NewSource(this, "SeatingDS", SeatingTable);
  AgendaDS = NewSource(this, "AgendaDS", AgendaTable);
  RegionDS = NewSource(this, "RegionDS", RegionTable);

  TTable* t = DelegateTable;
  Data(t, "DelegateID", false);
  Data(t, "LastName");
  Data(t, "FirstName");
  Data(t, "Organisation");
  Data(t, "Function");
  Data(t, "OrderNumber");
  Data(t, "Region");
  Data(t, "SocSecNumber");
  Data(t, "VoteWeight");
  // The delegate's FeeID holds the FeeTypeID of a row in FeeTypeTable, not the FeeID of FeeTable.
  Lookup(t, "FeeTypeLookup", ftString, 16, FeeTypeTable, "FeeID", "FeeTypeID", "FeeName");
  Data(t, "FeeID", false);
  // The width of 65 is shared with the same field of DelegateLookupTable and with the seats' two
  // name lookups, which show it; change them together.
  new TField(t, "FirstLastNameCalculated", ftString, 65, fkCalculated);
  t->FieldByName("FirstLastNameCalculated")->Visible = false;
  Time(t, "SpeakingTime");
  Time(t, "ReplyTime");
  Data(t, "VoteResult", false);
  Data(t, "VoteResultSeatNumber", false);
  // The handlers capture this, which holds because the module owns the tables.
  t->OnCalcFields = [this](TDataSet* ds) { DelegateTableCalcFields(ds); };
  t->AfterPost = [this](TDataSet* ds) { DelegateTableAfterPost(ds); };
  t->OnFilterRecord = [this](TDataSet* ds, bool& accept) { DelegateTableFilterRecord(ds, accept); };

  t = DelegateLookupTable;
  t->ReadOnly = true;
  Data(t, "LastName");
  Data(t, "FirstName");
  new TField(t, "FirstLastNameCalculated", ftString, 65, fkCalculated);
  Data(t, "DelegateID");
  Data(t, "Organisation");
  Data(t, "Function");
  Data(t, "VoteWeight");
  t->OnCalcFields = [this](TDataSet* ds) { DelegateLookupTableCalcFields(ds); };

  Data(OrganisationTable, "OrganisationID", false);
  Data(OrganisationTable, "OrganisationName");
  OrganisationTable->SetIndexName("byOrganisationName");
  Data(FunctionTable, "FunctionID", false);
  Data(FunctionTable, "FunctionName");
  FunctionTable->SetIndexName("byFunctionName");
  Data(SpeakingTimeTable, "SpeakingTimeID", false);
  Time(SpeakingTimeTable, "SpeakingTimeData");
  SpeakingTimeTable->SetIndexName("bySpeakingTimeData");
  Data(RegionTable, "RegionID", false);
  Data(RegionTable, "RegionName");
  // Gives a table one handler for posts and deletes alike, since both change what the pick lists
  // should offer. AfterDelete copies AfterPost and so has to be assigned second.
  auto refill = [this](TTable* table, void (TDM1::*handler)(TDataSet*)) {
    table->AfterPost = [this, handler](TDataSet* ds) { (this->*handler)(ds); };
    table->AfterDelete = table->AfterPost;
  };
  refill(OrganisationTable, &TDM1::OrganisationTableAfterPost);
  refill(FunctionTable, &TDM1::FunctionTableAfterPost);
  refill(SpeakingTimeTable, &TDM1::SpeakingTimeTableAfterPost);
  refill(RegionTable, &TDM1::RegionTableAfterPost);

  Data(FeeTypeTable, "FeeTypeID", false);
  Data(FeeTypeTable, "FeeName");
  Data(FeeTypeTable, "FeeMethod");
  FeeTypeTable->SetIndexName("byFeeName");
  FeeTypeTable->BeforePost = [this](TDataSet* ds) { FeeTypeTableBeforePost(ds); };

  Data(FeeTable, "FeeID", false);
  Data(FeeTable, "FeeTypeID", false);
  Data(FeeTable, "FeeAmount");
  Time(FeeTable, "FeeTime");
  // Master and detail: FeeTable shows only the fees of the current row of FeeTypeTable. The index
  // has to be on the linking field for this.
  FeeTable->SetIndexName("FeeTypeID");
  FeeTable->SetMasterSource(FeeTypeDS);
  FeeTable->MasterFields = "FeeTypeID";

  t = SeatingTable;
  Data(t, "SeatNumberID", false)->ReadOnly = true;
  Data(t, "SeatNumber");
  Lookup(t, "OrdinaryDelegateNameLookup", ftString, 65, DelegateLookupTable, "OrdinaryDelegateID", "DelegateID",
         "FirstLastNameCalculated");
  // Read-only because it follows the delegate chosen by name: both lookups use the same key, and
  // only the name is meant to change it.
  Lookup(t, "OrdinaryDelegateOrganisationLookup", ftString, 64, DelegateLookupTable, "OrdinaryDelegateID",
         "DelegateID", "Organisation", true);
  Data(t, "OrdinaryDelegateID", false);
  Lookup(t, "DelegateNameLookup", ftString, 65, DelegateLookupTable, "DelegateID", "DelegateID",
         "FirstLastNameCalculated");
  Lookup(t, "DelegateOrganisationLookup", ftString, 64, DelegateLookupTable, "DelegateID", "DelegateID",
         "Organisation", true);
  Lookup(t, "DelegateFunctionLookup", ftString, 40, DelegateLookupTable, "DelegateID", "DelegateID", "Function",
         true);
  Data(t, "DelegateID", false);
  Data(t, "Present");
  Data(t, "Voting");
  Data(t, "DelegateUnitID");
  Lookup(t, "VoteWeightLookup", ftFloat, 0, DelegateLookupTable, "DelegateID", "DelegateID", "VoteWeight", false,
         false);
  // The two times are looked up in DelegateTable because DelegateLookupTable has no such fields.
  Lookup(t, "SpeakingTimeLookup", ftTime, 0, DelegateTable, "DelegateID", "DelegateID", "SpeakingTime", false,
         false);
  Lookup(t, "ReplyTimeLookup", ftTime, 0, DelegateTable, "DelegateID", "DelegateID", "ReplyTime", false, false);
  TField* preset = Data(t, "CameraPreset");
  preset->SetDisplayLabel("Preset");
  preset->SetDisplayWidth(6);
  preset->Alignment = taCenter;
  t->SetIndexName("bySeatNumber");
  t->AfterInsert = [this](TDataSet* ds) { SeatingTableAfterInsert(ds); };
  t->BeforePost = [this](TDataSet* ds) { SeatingTableBeforePost(ds); };
  t->AfterPost = [this](TDataSet* ds) { SeatingTableAfterPost(ds); };

  Data(AgendaTable, "MatterID", false)->ReadOnly = true;
  Data(AgendaTable, "MatterOrderNumber");
  Data(AgendaTable, "Matter");
  AgendaTable->SetIndexName("byMatterNumber");

  for (const char* name : {"DelegateID", "SeatNumber", "EventType", "EventTime"}) Data(DelegateLogTable, name);
  DelegateLogTable->OnFilterRecord = [this](TDataSet* ds, bool& accept) { DelegateLogTableFilterRecord(ds, accept); };
  // The log's filter is on from the start, unlike that of DelegateTable, which only gets its
  // handler here. A negative LogFilterDelegateID lets every row through.
  DelegateLogTable->SetFiltered(true);
  noEditor_.PresentText = LoadStr(11200);
}

TDM1::~TDM1() {
  // Done here because the tables are still alive; the base class frees them afterwards.
  CloseTables();
  // Another module may have become DM1 in the meantime, and its pointer must stay.
  if (DM1 == this) DM1 = nullptr;
}

namespace {
// Whether this run may write the folder and the tables' files in it.
bool DatabaseFolderWritable(const TDM1& dm, const String& folder) {
  std::error_code ec;
  // A folder that is not there is reported by the opening, as it was.
  if (!std::filesystem::is_directory(folder, ec)) return true;
  // The names are those FindTableFile finds, without their folder, since CanWriteFolder gets the
  // folder separately. The delegates' file is listed twice, once for each of its tables.
  std::vector<String> files;
  for (const TTable* t : {dm.DelegateTable, dm.DelegateLookupTable, dm.OrganisationTable, dm.FunctionTable,
                          dm.SpeakingTimeTable, dm.FeeTypeTable, dm.FeeTable, dm.SeatingTable, dm.AgendaTable,
                          dm.RegionTable, dm.DelegateLogTable})
    files.push_back(std::filesystem::path(FindTableFile(folder, t->TableName)).filename().string());
  return CanWriteFolder(folder, files);
}

}  // namespace

// Takes the first way there is: the ShowError hook, then a message box, then the error stream, so
// that a run without windows still leaves a message.
void TDM1::Report(const String& text) {
  if (ShowError) ShowError(text);
  else if (ShowMessageBox) ShowMessageBox(text, mbIconStop, mbButtonsOK, 0);
  else std::fprintf(stderr, "%s\n", text.c_str());
}

void TDM1::DataModuleCreate() {
  // The fee texts must be there before a fee type is posted: FeeTypeTableBeforePost compares with
  // them and stores HourlyFeeText as the default.
  HourlyFeeText = LoadStr(45);
  PeriodFeeText = LoadStr(46);
  DefaultPresentText = LoadStr(11201);
  DefaultVotingText = LoadStr(11200);
  UpgradeTables();
  SeatingChecksEnabled = true;
  FilterMarkedDelegates = false;
  LogFilterDelegateID = -1;
  // What a crash or a power cut left behind: the log of a conference that
  // never ended (kept as the tables open), and marks that would put
  // non-attendees into reports.
  keepLeftoverLog_ = true;
  keptLog_.clear();
  const bool opened = OpenTables();
  // OpenTablesIn clears the flag itself once it reaches the log, but it can return earlier. Left
  // set, the flag would make a later opening treat the log of a running conference as a leftover.
  keepLeftoverLog_ = false;
  if (opened) {
    if (!keptLog_.empty()) Ask(Format(LoadStr(13920).c_str(), keptLog_.c_str()), mbIconInformation, mbButtonsOK);
    // Marks that cannot be cleared are reported and do not stop the start.
    try {
      ClearScratchMarks();
    } catch (const Exception& e) {
      Report(e.what());
    }
  }
  // Called whether or not the tables could be opened.
  if (SplashStep) SplashStep();
}

// Only points the tables at the folder and opens nothing. The folder is also remembered for
// OpenTables, which uses it when there is no Folders object.
void TDM1::SetDatabaseFolder(const String& folder) {
  folder_ = folder;
  for (TTable* t : {DelegateTable, DelegateLookupTable, OrganisationTable, FunctionTable, SpeakingTimeTable,
                    FeeTypeTable, FeeTable, SeatingTable, AgendaTable, RegionTable, DelegateLogTable}) {
    t->DatabaseName = folder;
    t->TableType = ttParadox;
  }
}

bool TDM1::OpenTables() {
  String folder = Folders ? Folders->DatabasePath : folder_;
  // No database is selected (its recovery did not finish): none is opened.
  if (Folders && folder.empty()) return false;
  // Without a Folders object an empty folder does get this far; the write check, the upgrade and
  // the keeping of the log are then skipped.
  return OpenTablesIn(folder);
}

bool TDM1::OpenTablesIn(const String& folder) {
  // DelegateLogTable stands last, so the leftover log is dealt with only after the other tables
  // have opened.
  TTable* order[] = {DelegateTable,  DelegateLookupTable, OrganisationTable, FunctionTable,
                     SpeakingTimeTable, FeeTable,         FeeTypeTable,      SeatingTable,
                     AgendaTable,    RegionTable,         DelegateLogTable};
  // A database the folders keep shut is never opened, whoever asks: work
  // done in it would be written over by the recovery that finishes it, or
  // deleted by the start that settles its deletion.
  if (Folders && Folders->IsShutFolder(folder)) {
    Report(Folders->ShutFolderText(folder));
    return false;
  }
  // Taken before anything is opened. If a table is already open, the write check and the upgrade
  // are left out and the loop below opens only those still closed.
  bool anyOpen = false;
  for (TTable* t : order) anyOpen |= t->Active();
  SetDatabaseFolder(folder);
  // A database folder this run may not write would fail at its first write
  // (the leftover log, the seating marks, the operator's first change),
  // half-way and in the database engine's words: its tables stay closed, as
  // those of a database that cannot be opened, and the operator is told why.
  if (!anyOpen && !folder.empty() && !DatabaseFolderWritable(*this, folder)) {
    Report(Format(LoadStr(13940).c_str(), folder.c_str()));
    return false;
  }
  // A restored or copied old database is brought up to date here as well.
  String error;
  // A failed upgrade is reported but does not end the opening; a table that then cannot be opened
  // does.
  if (!anyOpen && !folder.empty() && !UpgradeDatabase(folder, false, &error))
    Report(Format(LoadStr(13901).c_str(), folder.c_str(), error.c_str()));
  for (TTable* t : order) {
    if (t->Active()) continue;
    // Before the log is opened (which reads every row of it): the end of the
    // program during the keep leaves the tables closed, as they were.
    if (t == DelegateLogTable && keepLeftoverLog_ && !folder.empty()) {
      // Cleared before the call, so the keeping is tried once for each start, whatever its result.
      keepLeftoverLog_ = false;
      if (!KeepLeftoverDelegateLog(folder, keptLog_)) {
        CloseTables();
        return false;
      }
    }
    try {
      // Has to be set while the table is closed, so it comes before Open.
      t->Exclusive = true;
      t->Open();
    } catch (const Exception& e) {
      // All or nothing: tables that were open before this call are closed too. The message comes
      // after that, so the operator reads it with the files already released.
      CloseTables();
      Report(Format(LoadStr(13900).c_str(), t->TableName.c_str(), folder.c_str(), e.what()));
      return false;
    }
  }
  // Lookups into tables opened after their users.
  DelegateTable->Refresh();
  SeatingTable->Refresh();
  return true;
}

// Each table has its own try, so one that fails to close does not keep the others open. No
// Exception gets out, which the destructor and the failure paths of OpenTablesIn count on.
void TDM1::CloseTables() {
  for (TTable* t : {DelegateTable, DelegateLookupTable, OrganisationTable, FunctionTable, SpeakingTimeTable,
                    FeeTypeTable, FeeTable, SeatingTable, AgendaTable, RegionTable, DelegateLogTable}) {
    try {
      t->Close();
    } catch (const Exception&) {
    }
  }
}

std::int32_t TDM1::DelegateCount() const { return DelegateTable->RecordCount(); }
std::int32_t TDM1::AgendaCount() const { return AgendaTable->RecordCount(); }
std::int32_t TDM1::SeatCount() const { return SeatingTable->RecordCount(); }

void TDM1::FillListFromTable(TTable* table, TStrings* list, bool withEmptyFirst, const String& fieldName) {
  // The loop moves the table's own cursor; the guard is there to put it back for the grids and
  // editors that share it.
  TCursorGuard keep(*table);
  TField* field = table->FieldByName(fieldName);
  list->BeginUpdate();
  list->Clear();
  // The blank entry is the choice that DelegateTableFilterRecord reads as no restriction.
  if (withEmptyFirst) list->Add("");
  // Rows come in the order of the table's current index, byOrganisationName for instance.
  // DisplayText gives a time as the grid shows it, such as 00:05:00.
  for (table->First(); !table->Eof(); table->Next()) list->Add(field->DisplayText());
  list->EndUpdate();
}

// Leaves the cursor on the seat found. If no seat has the id, the cursor ends up behind the last
// row and the caller gets no sign of it.
void TDM1::LocateSeatById(std::int32_t seatId) {
  TField* id = SeatingTable->FieldByName("SeatNumberID");
  for (SeatingTable->First(); !SeatingTable->Eof(); SeatingTable->Next())
    if (id->AsInteger() == seatId) return;
}

bool TDM1::LocateMatterById(std::int32_t matterId) {
  return AgendaTable->Locate("MatterID", {Variant(matterId)});
}

void TDM1::DelegateTableCalcFields(TDataSet* DataSet) { FullName(DataSet); }
void TDM1::DelegateLookupTableCalcFields(TDataSet* DataSet) { FullName(DataSet); }

void TDM1::DelegateTableAfterPost(TDataSet*) {
  // The seats show delegates through lookups, so a changed name or weight appears only after a
  // refresh. While bulkDelegateWrites_ is not zero this is skipped, as a refresh for each posted
  // row would be slow.
  if (bulkDelegateWrites_ == 0 && SeatingTable->Active()) SeatingTable->Refresh();
}

// Does nothing without an editor or without a pick list for the column, so the handlers may run
// before either is there. The filter list gets a blank first entry, the pick list does not, and
// the editor is told only once the filter list is complete.
void TDM1::RefillPickList(TTable* table, const String& column, const String& listField, bool withFilter) {
  if (!DelegateEditor) return;
  TStrings* pick = DelegateEditor->ColumnPickList(column);
  if (!pick) return;
  FillListFromTable(table, pick, false, listField);
  if (!withFilter) return;
  if (TStrings* filter = DelegateEditor->FilterItems(column)) {
    FillListFromTable(table, filter, true, listField);
    DelegateEditor->FilterItemsFilled(column);
  }
}

void TDM1::OrganisationTableAfterPost(TDataSet*) {
  RefillPickList(OrganisationTable, "Organisation", "OrganisationName", true);
}
void TDM1::FunctionTableAfterPost(TDataSet*) { RefillPickList(FunctionTable, "Function", "FunctionName", true); }
void TDM1::RegionTableAfterPost(TDataSet*) { RefillPickList(RegionTable, "Region", "RegionName", true); }
// One table feeds two columns, and neither of them has a filter list.
void TDM1::SpeakingTimeTableAfterPost(TDataSet*) {
  RefillPickList(SpeakingTimeTable, "SpeakingTime", "SpeakingTimeData", false);
  RefillPickList(SpeakingTimeTable, "ReplyTime", "SpeakingTimeData", false);
}

void TDM1::DelegateTableFilterRecord(TDataSet* DataSet, bool& Accept) {
  // This mode replaces the editor's filters instead of adding to them: a delegate passes if
  // VoteResultSeatNumber holds a value. Marks left by an earlier run would pass as well, which is
  // why DataModuleCreate clears them.
  if (FilterMarkedDelegates) {
    Accept = !DataSet->FieldByName("VoteResultSeatNumber")->IsNull();
    return;
  }
  Accept = true;
  if (!DelegateEditor) return;
  // A row has to match each filter that is set. With Organisation chosen and Function and Region
  // blank, only the organisation is compared, and the text must be exactly equal.
  for (const char* name : {"Organisation", "Function", "Region"}) {
    String wanted = DelegateEditor->SelectedFilter(name);
    if (!wanted.empty() && wanted != DataSet->FieldByName(name)->AsString()) {
      Accept = false;
      return;
    }
  }
}

void TDM1::DelegateLogTableFilterRecord(TDataSet* DataSet, bool& Accept) {
  Accept = LogFilterDelegateID < 0 || DataSet->FieldByName("DelegateID")->AsInteger() == LogFilterDelegateID;
}

// An empty method becomes the hourly one within the same post. Other values must equal one of the
// two loaded texts, because the text itself is stored; a row that holds any other wording is
// refused when it is next posted.
void TDM1::FeeTypeTableBeforePost(TDataSet* DataSet) {
  TField* method = DataSet->FieldByName("FeeMethod");
  String text = method->AsString();
  if (text.empty()) {
    method->SetAsString(HourlyFeeText);
    return;
  }
  if (text == HourlyFeeText || text == PeriodFeeText) return;
  Report(LoadStr(10265));
  // Abort raises an exception that shows no message of its own, so the reason is reported first.
  // It cancels the post and leaves the row in editing.
  Abort();
}
