#pragma once
// The data module of the delegate database: the eleven tables of the
// selected database with their fields, data sources and handlers.
#include <functional>

#include "platform/db.h"

class TDatabaseFolders;

// The delegate editor's lists that the data module fills and reads; the
// editor registers itself in TDM1::DelegateEditor while it exists.
class DelegateEditorLists {
public:
  virtual ~DelegateEditorLists() = default;
  // The pick list of the delegate grid's column of that field; null when the
  // grid has no such column.
  virtual TStrings* ColumnPickList(const String& fieldName) = 0;
  // The items of the filter list of "Organisation", "Function" or "Region".
  virtual TStrings* FilterItems(const String& fieldName) = 0;
  // The text of that filter list's selected item; "" for none or the empty item.
  virtual String SelectedFilter(const String& fieldName) = 0;
};

class TDM1 : public TComponent {
public:
  explicit TDM1(TComponent* owner = nullptr);
  ~TDM1() override;

  TTable* DelegateTable;
  TTable* DelegateLookupTable;
  TTable* OrganisationTable;
  TTable* FunctionTable;
  TTable* SpeakingTimeTable;
  TTable* FeeTypeTable;
  TTable* FeeTable;
  TTable* SeatingTable;
  TTable* AgendaTable;
  TTable* RegionTable;
  TTable* DelegateLogTable;

  TDataSource* DelegateDS;
  TDataSource* OrganisationDS;
  TDataSource* FunctionDS;
  TDataSource* SpeakingTimeDS;
  TDataSource* FeeTypeDS;
  TDataSource* FeeDS;
  TDataSource* SeatingDS;
  TDataSource* AgendaDS;
  TDataSource* RegionDS;

  String DefaultPresentText;
  String DefaultVotingText;
  std::int32_t EditedSeatID = 0;
  bool FilterMarkedDelegates = false;
  std::int32_t LogFilterDelegateID = -1;
  bool SeatingChecksEnabled = true;
  String HourlyFeeText;
  String PeriodFeeText;

  // Set by the main window before the creation handler runs: where the
  // databases are, and how a problem is shown to the operator (the message
  // box with the stop icon). Without ShowError, problems go to stderr.
  TDatabaseFolders* Folders = nullptr;
  std::function<void(const String& text)> ShowError;
  DelegateEditorLists* DelegateEditor = nullptr;
  // The start-up splash window's progress step, run at the end of creation.
  std::function<void()> SplashStep;

  // The creation handler.
  void DataModuleCreate();

  void SetDatabaseFolder(const String& folder);
  // Opens the tables of the selected database, upgrading an old layout first;
  // false, with the failing table and its reason shown, when one does not open.
  bool OpenTables();
  bool OpenTablesIn(const String& folder);
  void CloseTables();
  std::int32_t DelegateCount() const;
  std::int32_t AgendaCount() const;
  std::int32_t SeatCount() const;
  void SetDefaultPresent(const String& text) { DefaultPresentText = text; }
  void SetDefaultVoting(const String& text) { DefaultVotingText = text; }
  void FillListFromTable(TTable* table, TStrings* list, bool withEmptyFirst, const String& fieldName);
  void LocateSeatById(std::int32_t seatId);
  void LocateMatterById(std::int32_t matterId);

  void DelegateTableCalcFields(TDataSet* DataSet);
  void DelegateLookupTableCalcFields(TDataSet* DataSet);
  void DelegateTableAfterPost(TDataSet* DataSet);
  void OrganisationTableAfterPost(TDataSet* DataSet);
  void FunctionTableAfterPost(TDataSet* DataSet);
  void SpeakingTimeTableAfterPost(TDataSet* DataSet);
  void RegionTableAfterPost(TDataSet* DataSet);
  void DelegateTableFilterRecord(TDataSet* DataSet, bool& Accept);
  void DelegateLogTableFilterRecord(TDataSet* DataSet, bool& Accept);
  void FeeTypeTableBeforePost(TDataSet* DataSet);

  // The upgrades of old table layouts (DataModule1Upgrade.cpp).
  void UpgradeTables();
  // Brings one database folder to the current layout, and its backup when
  // `withBackup`; false with the reason in `error`. A table that another
  // program holds locked is no failure: it is left for a later start, and the
  // lock is named in `locked`.
  bool UpgradeDatabase(const String& folder, bool withBackup, String* error, String* locked = nullptr);

private:
  void Report(const String& text);
  void RefillPickList(TTable* table, const String& column, const String& listField, bool withFilter);
  bool UpgradeFeeTables(const String& folder);
  bool UpgradeSeatingTable(const String& folder);
  void UpgradeTextTables(const String& folder, String* locked);
  String folder_;
};

extern TDM1* DM1;
