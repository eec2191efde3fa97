#pragma once
// Data sets over SQLite 3: tables, field objects, data sources and links.
//
// A table file the program names ("Delegate.DB") is one SQLite database file
// of that name holding one table, found case-insensitively in its folder.
// The tables with the same owner share one connection, each file attached to
// it, so that a transaction covers them all. Every Post is committed when it
// returns, unless a TDbTransaction is open on the connection.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/os/durable.h"
#include "platform/runtime/classes.h"

class EDatabaseError : public Exception {
  using Exception::Exception;
};
// A table file that another program holds locked.
class EDatabaseLocked : public EDatabaseError {
  using EDatabaseError::EDatabaseError;
};
// No connection to the database engine could be made: the folder of the
// connections' files cannot be used. The text names the folder and why.
class EDatabaseEngineUnavailable : public EDatabaseError {
  using EDatabaseError::EDatabaseError;
};
// A change whose outcome is not known on disk: made, but a power cut may yet
// take it back (NewNotOnDisk), or taken back, but a power cut may yet bring
// it (OldNotOnDisk). The next start takes what it finds; until then no step
// that a later power cut could undo should build on it.
class EDatabaseNotOnDisk : public EDatabaseError {
public:
  EDatabaseNotOnDisk(const String& message, TDiskOutcome outcome) : EDatabaseError(message), outcome_(outcome) {}
  TDiskOutcome Outcome() const { return outcome_; }

private:
  TDiskOutcome outcome_;
};

// A value that a field cannot hold: a number outside its kind's range, a
// text longer than the field, a time outside the day, an amount with too
// many digits. The message names the field and what it holds; a control
// that shows the field under a title of its own names it so with Named.
class EFieldRangeError : public EDatabaseError {
public:
  EFieldRangeError(const String& before, const String& fieldName, const String& after)
      : EDatabaseError(before + "'" + fieldName + "'" + after), before_(before), after_(after) {}
  EFieldRangeError Named(const String& name) const { return EFieldRangeError(before_, name, after_); }

private:
  String before_, after_;
};

// The folder of the connections' own files (each connection's empty main
// database, its lock file and the engine's super-journals): in the user's
// data folder, beside the databases' root.
String ConnectionsFolder();

// Money, exact: ten-thousandths of the unit.
using Currency = std::int64_t;
constexpr Currency CurrencyScale = 10000;

// A field value: null, an integer, a float or a text. Time fields hold the
// milliseconds of the day, currency fields ten-thousandths.
class Variant {
public:
  Variant() = default;
  Variant(int v) : v_(static_cast<long long>(v)) {}
  Variant(long v) : v_(static_cast<long long>(v)) {}
  Variant(long long v) : v_(v) {}
  Variant(unsigned v) : v_(static_cast<long long>(v)) {}
  Variant(double v) : v_(v) {}
  Variant(const String& v) : v_(v) {}
  Variant(const char* v) : v_(String(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsInteger() const { return std::holds_alternative<long long>(v_); }
  bool IsFloat() const { return std::holds_alternative<double>(v_); }
  bool IsString() const { return std::holds_alternative<String>(v_); }
  long long AsInteger() const;  // null 0; text converted or EConvertError
  double AsFloat() const;
  String AsString() const;      // null ""
  bool operator==(const Variant& o) const { return v_ == o.v_; }

private:
  std::variant<std::monostate, long long, double, String> v_;
};

enum TFieldType { ftUnknown, ftAutoInc, ftString, ftSmallint, ftInteger, ftFloat, ftCurrency, ftTime, ftBoolean };
enum TFieldKind { fkData, fkCalculated, fkLookup };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

class TDataSet;
class TDataSource;

class TField : public TComponent {
public:
  // Created on a data set before it opens (a persistent field), or by the
  // data set itself from the table's columns when it has none.
  TField(TDataSet* dataSet, const String& fieldName, TFieldType type, int size = 0,
         TFieldKind kind = fkData);
  ~TField() override;

  TDataSet* DataSet() const { return dataSet_; }
  const String& FieldName() const { return fieldName_; }
  TFieldType DataType() const { return type_; }
  TFieldKind FieldKind() const { return kind_; }
  int Size() const { return size_; }  // characters of a text field
  int Index() const;                  // position among the data set's fields

  bool Required = false;
  bool ReadOnly = false;
  bool Visible = true;
  String DisplayFormat;  // "hh:nn:ss" for times; printf-like "%.2f" for numbers
  String EditMask;
  TAlignment Alignment = taLeftJustify;
  String DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const String& s) { displayLabel_ = s; }
  int DisplayWidth() const;
  void SetDisplayWidth(int w) { displayWidth_ = w; }

  // Lookup fields: KeyFields of this data set against LookupKeyFields of
  // LookupDataSet, giving its LookupResultField. The row is read from the
  // table itself, whatever that data set's cursor, range or filter.
  TDataSet* LookupDataSet = nullptr;
  String KeyFields, LookupKeyFields, LookupResultField;

  std::function<void(TField* Sender)> OnChange;

  Variant Value() const;
  void SetValue(const Variant& v);
  bool IsNull() const { return Value().IsNull(); }
  void Clear() { SetValue(Variant()); }
  String AsString() const;
  void SetAsString(const String& s);
  long long AsInteger() const;
  void SetAsInteger(long long v);
  double AsFloat() const;
  void SetAsFloat(double v);
  TDateTime AsDateTime() const;  // a time field: the fraction of a day
  void SetAsDateTime(TDateTime t);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency c);
  bool AsBoolean() const { return AsInteger() != 0; }
  void SetAsBoolean(bool b) { SetAsInteger(b ? 1 : 0); }
  String DisplayText() const;

private:
  friend class TDataSet;
  friend class TTable;
  Variant Convert(const Variant& v) const;
  TDataSet* dataSet_;
  String fieldName_;
  TFieldType type_;
  int size_;
  TFieldKind kind_;
  String displayLabel_;
  int displayWidth_ = 0;
  int slot_ = -1;  // position in the record buffer
};

enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deUpdateState, deActiveChange, deUpdateRecord
};

// What a data-aware control or a detail table holds on to.
class TDataLink {
public:
  virtual ~TDataLink();
  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* s);
  TDataSet* DataSet() const;
  bool Active() const;

protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() {}
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) {}
  virtual void EditingChanged() {}
  // Before a post: a control writes what it shows into its field, or
  // raises why the field cannot hold it (the post then does not happen).
  virtual void UpdateData() {}

private:
  TDataSource* source_ = nullptr;
};

class TDataSource : public TComponent {
public:
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  bool Enabled = true;
  bool AutoEdit = true;
  TDataSetState State() const;
  std::function<void(TObject* Sender, TField* Field)> OnDataChange;
  TNotifyEvent OnStateChange;

protected:
  void Notification(TComponent* c, TOperation op) override;

private:
  friend class TDataLink;
  friend class TDataSet;
  void DataEvent(TDataEvent e, TField* f);
  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> links_;
};

struct TBookmark {
  long long RowId = 0;
  bool Valid = false;
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

namespace dbimpl {
using Record = std::vector<Variant>;
class Connection;
}

// Cursor, record buffer, states and events; the storage is a derived class's.
class TDataSet : public TComponent {
public:
  explicit TDataSet(TComponent* owner = nullptr);
  ~TDataSet() override;

  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int i) const { return fields_.at(static_cast<size_t>(i)); }
  TField* FindField(const String& name) const;  // null when there is none
  TField* FieldByName(const String& name) const;  // EDatabaseError when there is none
  std::vector<TField*> FieldList(const String& names) const;  // separated by ";"

  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int RecNo() const { return rows_.empty() ? 0 : cur_ + 1; }

  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }
  void CheckBrowseMode();  // posts a pending edit
  // The controls write what they show into their fields; Post and
  // CheckBrowseMode do it first.
  void UpdateRecord();

  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& b);
  void FreeBookmark(TBookmark& b) { b.Valid = false; }
  bool BookmarkValid(const TBookmark& b) const;

  // Fields separated by ";"; one value per field. Data fields compared
  // exactly are searched in storage (through an index when there is one);
  // the others row by row.
  bool Locate(const String& keyFields, const std::vector<Variant>& values, TLocateOptions options = 0);
  Variant Lookup(const String& keyFields, const std::vector<Variant>& values, const String& resultField);

  // The display texts of fields on the row at a position of the current order
  // (from 0), read without moving the cursor; the current row's come from
  // its buffer, an edit in progress included. Empty past the rows.
  std::vector<String> RowTexts(int index, const std::vector<TField*>& fields);

  // The stored values of some data fields on every row of the current order
  // (range and filter included), read at once without moving the cursor.
  std::vector<std::vector<Variant>> StoredValues(const std::vector<TField*>& fields);
  // The cursor to a position of the current order (from 1), as a walk
  // would put it there.
  void SetRecNo(int recNo);

  // While the controls are off, calculated and lookup fields are worked out
  // only when one of them is read: a walk that reads data fields does no
  // lookups.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  void Refresh();
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool on);

  TDataSetNotifyEvent AfterOpen, BeforeClose, BeforeInsert, AfterInsert, OnNewRecord, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, AfterScroll,
      OnCalcFields;
  TFilterRecordEvent OnFilterRecord;

  // The current record of this data set as a lookup source: the row whose
  // key fields hold the values, read from storage with its calculated fields.
  Variant LookupRow(const String& keyFields, const std::vector<Variant>& values, const String& resultField);

protected:
  // Storage of a derived class.
  virtual void InternalOpen() = 0;   // binds or creates the fields
  virtual void InternalClose() = 0;
  virtual std::vector<long long> QueryRows() = 0;  // row ids in order, within range
  virtual bool FetchRow(long long rowId, dbimpl::Record& r) = 0;  // data slots only
  virtual long long InsertRow(dbimpl::Record& r) = 0;  // fills auto-increment slots
  virtual void UpdateRow(long long rowId, const dbimpl::Record& r, const std::vector<bool>& changed) = 0;
  virtual void DeleteRow(long long rowId) = 0;
  virtual bool FindRowByKey(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                            dbimpl::Record& r) = 0;
  // Ids of the rows whose data fields equal the values, in any order; false
  // when the storage cannot search (the caller then reads row by row).
  virtual bool FindRowIds(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                          std::vector<long long>& ids) {
    return false;
  }
  // Every row id with the given data slots, in any order; false as above.
  virtual bool FetchColumns(const std::vector<int>& slots, std::vector<std::pair<long long, dbimpl::Record>>& rows) {
    return false;
  }
  virtual void InitNewRecord() {}  // master key of a detail
  virtual bool OrderChanged(const std::vector<bool>& changed) const { return false; }
  virtual bool ReadOnlyTable() const { return false; }
  // New rows always come last in the current order (no index, no range).
  virtual bool AppendsInOrder() const { return false; }

  // For derived classes.
  std::vector<TField*> fields_;
  bool persistentFields_ = false;  // fields were given before the first open
  int dataSlots_ = 0;              // slots that storage fills
  void DestroyDefaultFields();
  void BindSlots();
  void Resync(long long keepRowId, bool notify);  // re-reads the order
  void DataEvent(TDataEvent e, TField* f = nullptr);
  dbimpl::Record& Buffer() { return *active_; }
  long long GetRowId(int i) const { return rows_.at(static_cast<size_t>(i)); }
  void MoveToRow(int i) {
    bof_ = eof_ = false;
    MoveTo(i, true);
  }
  void DoScroll();
  void CheckActive() const;
  bool defaulting_ = false;  // creating the fields of the table's columns
  int cur_ = 0;
  bool bof_ = true, eof_ = true;

private:
  friend class TField;
  friend class TDataSource;
  void SetField(TField* f, const Variant& v);
  const Variant& GetField(const TField* f) const;
  void LoadCurrent();
  void CalculateFields(dbimpl::Record& r);
  bool PassesFilter(long long rowId);
  // The buffer's calculated fields now, or when read while the controls are off.
  void CalculateOrDefer();
  void MoveTo(int index, bool scroll);
  void FinishPost(long long rowId, bool inserted, const std::vector<bool>& changed);
  void ApplyInsert(bool append);

  TDataSetState state_ = dsInactive;
  std::vector<long long> rows_;
  dbimpl::Record buf_, old_;
  dbimpl::Record* active_ = &buf_;
  long long curRow_ = 0;
  bool modified_ = false;
  std::vector<bool> changed_;
  bool filtered_ = false;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  int calcDepth_ = 0;
  mutable bool calcPending_ = false;  // the buffer's calculated fields are not worked out yet
  std::vector<TDataSource*> sources_;
};

// Switches a data set's controls off and takes it back to its row (when that
// row is still there) on every way out of a scope.
class TCursorGuard {
public:
  explicit TCursorGuard(TDataSet& ds);
  ~TCursorGuard();
  TCursorGuard(const TCursorGuard&) = delete;
  TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
  TDataSet& ds_;
  TBookmark mark_;
};

// One field of a table file as it is created.
struct TFieldDef {
  String Name;
  TFieldType DataType = ftString;
  int Size = 0;
  bool Required = false;
};
struct TIndexDef {
  String Name;
  String Fields;  // separated by ";"
  bool Unique = false;
};
struct TTableSchema {
  String TableName;
  std::vector<TFieldDef> Fields;  // an ftAutoInc field is the primary key
  std::vector<TIndexDef> Indexes;
};

// Writes a new, empty table file; an existing file is replaced.
void CreateTableFile(const String& path, const TTableSchema& schema);
// Gives a closed table file its new name and puts the rename on disk before
// it returns: after a power cut the file is under one name or the other.
// Raises EDatabaseError when it cannot be renamed, or when the rename cannot
// be put on disk: then it keeps its old name (but for one that replaced a
// file, which stays under the new name, not known to be on disk). Where what
// the disk holds is not known, the error is an EDatabaseNotOnDisk that says
// which way.
void RenameTableFile(const String& from, const String& to);
// Gives the text columns of a table file written by older versions (whose
// column type let the file turn number-like texts into numbers) text
// affinity, in one transaction; every row and id stays, and a value already
// stored as a number becomes the text it was shown as. False when the file
// needed nothing.
bool UpgradeTextColumns(const String& path);
// Whether the file has such columns; EDatabaseError when it is no table file.
bool HasOldTextColumns(const String& path);
// The file of a table name in a folder, whatever the letter case; the name as
// given when there is none.
String FindTableFile(const String& folder, const String& tableName);
// Why the database engine refused, for the operator: Swedish, saying what to
// do, from the engine's result code (its own texts are English).
String DatabaseErrorReason(int resultCode);
// Checks a table file as a whole, without changing it: it opens, passes the
// engine's integrity check and holds a table. Returns that table's column
// names; raises EDatabaseError with the reason otherwise.
std::vector<String> CheckTableFile(const String& path);
// Whether the table of a table file holds a row, asked without reading its
// rows (a file of millions answers at once); a journal a stopped writer left
// is played back first. EDatabaseError with the reason when it cannot be read.
bool TableFileHasRows(const String& path);

enum TTableType { ttDefault, ttParadox };

class TTable : public TDataSet {
public:
  explicit TTable(TComponent* owner = nullptr);
  ~TTable() override;

  String DatabaseName;  // the folder
  String TableName;     // the file
  TTableType TableType = ttDefault;
  bool Exclusive = false;
  bool ReadOnly = false;

  String IndexName() const { return indexName_; }
  void SetIndexName(const String& name);
  String IndexFieldNames() const { return indexFields_; }
  void SetIndexFieldNames(const String& names);
  std::vector<String> IndexNames();  // of the open table
  std::vector<TField*> IndexFields();  // of the current order

  // Master-detail: this table shows the rows whose MasterFields' own fields
  // (the first fields of the current index, by position) equal the master's.
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* s);
  String MasterFields;

  // Key searches on the current index.
  bool FindKey(const std::vector<Variant>& values);
  void FindNearest(const std::vector<Variant>& values);

  void EmptyTable();     // deletes every row; auto-increment values are not reused
  void FlushBuffers();   // every Post is on disk already; ends nothing
  // Adds a column to the open table file in place; existing rows get null.
  void AddField(const TFieldDef& def);

  dbimpl::Connection* Connection() const { return conn_.get(); }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  std::vector<long long> QueryRows() override;
  bool FetchRow(long long rowId, dbimpl::Record& r) override;
  long long InsertRow(dbimpl::Record& r) override;
  void UpdateRow(long long rowId, const dbimpl::Record& r, const std::vector<bool>& changed) override;
  void DeleteRow(long long rowId) override;
  bool FindRowByKey(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                    dbimpl::Record& r) override;
  bool FindRowIds(const std::vector<TField*>& keys, const std::vector<Variant>& values,
                  std::vector<long long>& ids) override;
  bool FetchColumns(const std::vector<int>& slots, std::vector<std::pair<long long, dbimpl::Record>>& rows) override;
  void InitNewRecord() override;
  bool OrderChanged(const std::vector<bool>& changed) const override;
  void Notification(TComponent* c, TOperation op) override;
  bool ReadOnlyTable() const override { return ReadOnly; }
  bool AppendsInOrder() const override;

private:
  class MasterLink;
  friend class MasterLink;
  friend class TDbTransaction;
  void MasterChanged();
  std::vector<Variant> MasterValues() const;
  String Quoted() const;  // "alias"."table"
  String OrderBy();
  void ReadColumns(std::vector<TFieldDef>& cols);
  void CreateFieldsFromColumns(const std::vector<TFieldDef>& cols);

  std::shared_ptr<dbimpl::Connection> conn_;
  String alias_, table_, path_;
  std::vector<String> columns_;  // stored column names, by data slot
  std::vector<bool> textColumns_;  // by data slot: read as text whatever is stored
  String indexName_, indexFields_;
  std::unique_ptr<MasterLink> masterLink_;
  std::vector<Variant> masterValues_;
};

// One transaction over tables of one connection. It takes the write locks
// of the tables it is given before anything is written, in one order for
// every connection (that of their files' full paths), so that two
// connections writing the same tables wait for each other and never hold
// one lock each. Only those table files take part: a transaction that
// changes one file commits it alone, one that changes several commits them
// through a super-journal, all or none also across a crash. A table of the
// connection written without being given joins when written, its lock
// taken then (or the engine's busy report after the wait). Commit makes the
// writes durable together; without it the destructor rolls them back and
// the open tables re-read their rows.
//
// Transactions do not nest. A writer that may be called inside a larger
// change passes JoinOpen: with a transaction already open on the tables'
// connection it joins that one (its tables' locks taken then) and its
// Commit leaves the storing to the open one; a joined transaction left
// without Commit makes the open one's Commit fail and roll everything back,
// so that a part that failed is never stored as the whole.
class TDbTransaction {
public:
  struct JoinOpenTag {};
  static constexpr JoinOpenTag JoinOpen{};
  explicit TDbTransaction(TTable* table);
  TDbTransaction(std::initializer_list<TTable*> tables);
  TDbTransaction(TTable* table, JoinOpenTag);
  TDbTransaction(std::initializer_list<TTable*> tables, JoinOpenTag);
  ~TDbTransaction();
  TDbTransaction(const TDbTransaction&) = delete;
  TDbTransaction& operator=(const TDbTransaction&) = delete;
  void Commit();

private:
  void Begin(std::initializer_list<TTable*> tables, bool join);
  std::shared_ptr<dbimpl::Connection> conn_;
  bool open_ = false;
  bool joined_ = false;  // part of a transaction opened by another
};
