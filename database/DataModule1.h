#pragma once
// The data module of the delegate database: the eleven tables of the
// selected database with their fields, data sources and handlers.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/data/db.h"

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
  // That filter list was filled anew (its selection may need to follow).
  virtual void FilterItemsFilled(const String& fieldName) {}
};

// Icon kinds and button sets of the program's message box; its answers are
// the modal results mrOk, mrCancel, mrYes and mrNo.
enum : int { mbIconWarning = 1, mbIconInformation = 2, mbIconQuestion = 4, mbIconStop = 5 };
enum : int { mbButtonsOK = 0, mbButtonsOKCancel = 1, mbButtonsYesNo = 2, mbButtonsYesNoCancel = 3 };

// The program's message box as the data module calls it: text, icon kind,
// button set and default button; the modal result of the button pressed.
// The message box window plugs in here, adding the application title.
using TMessageBoxHook = std::function<int(const String& text, int icon, int buttons, int defaultButton)>;

// A pending change of a seat's delegate, for the attendance log.
struct delegateaction {
  bool Pending = false;
  Variant OldDelegateID;
  Variant NewDelegateID;
};

// The seating editor's members that the seating rules read and repair with;
// the editor carries them and registers itself in TDM1::SeatingEditor.
struct SeatingEditorState {
  Variant PreviousDelegateID;
  Variant PreviousOrdinaryDelegateID;
  delegateaction SelectAction;
  delegateaction ReplaceAction;
  String PresentText;  // the Present value of a present seat
};

// The seat-plan editor's view, as the check of a view against the seating
// list changes it; the editor registers itself in TDM1::SeatPlanEditor.
class SeatPlanEditorSeats {
public:
  virtual ~SeatPlanEditorSeats() = default;
  // Adds the seat with the editor's default seat as pattern.
  virtual void AddSeat(std::uint32_t seatNumber) = 0;
  virtual void RemoveSeat(std::uint32_t seatNumber) = 0;
  virtual void ViewChanged() = 0;
};

// The program's progress window as the data module's long walks use it.
class TDataProgress {
public:
  virtual ~TDataProgress() = default;  // closes and frees the window
  virtual void SetMax(int max) = 0;
  virtual void SetCaption(const String& caption) = 0;
  virtual void Show() = 0;
  virtual void StepIt() = 0;
};

// The attendance log's event times are written "hh:nn:ss.zzz", one fixed
// format whatever the system's time format, so that every row reads back.
String LogTimeText(TDateTime time);
// Reads a log time: the fixed format, and "h:nn" or "h:nn:ss" (separator ":"
// or the system's time separator) as logs written before it hold. False when
// the text is no clock time.
bool TryParseLogTime(const String& text, TDateTime& time);
// The minute of the day, rounded to the nearest minute (0 to 1440): the
// seconds count as a minute from 30, and the milliseconds as a second from 500.
std::uint32_t MinutesOfDay(TDateTime time);
// "hh:mm" of a number of minutes, the hours not limited to 24.
String FormatMinutes(std::uint32_t minutes);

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
  // The start-up splash window's progress step, run at the end of creation
  // (also by the windows of this folder made at start).
  std::function<void()> SplashStep;
  // The program's message box; without it messages go to stderr and a
  // question gets its default answer.
  TMessageBoxHook ShowMessageBox;
  // The seating editor while it exists; the seat-plan editor likewise.
  SeatingEditorState* SeatingEditor = nullptr;
  SeatPlanEditorSeats* SeatPlanEditor = nullptr;
  // The main window's conference state (1 running) and the conference
  // window's clock text for log rows.
  std::function<int()> ConferenceState;
  std::function<String()> CurrentTimeText;
  // The number of printers the main window found at its start; without it
  // the printers are counted now.
  std::function<int()> PrinterCount;
  // The progress window that exists (ProgressBarForm), null while none; and
  // a new one owned by the conference window.
  std::function<TDataProgress*()> CurrentProgress;
  std::function<std::unique_ptr<TDataProgress>()> NewProgress;
  // The clock that dates a kept attendance log.
  std::function<TDateTime()> Clock;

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
  // Moves AgendaTable to the matter; false, the row kept, when it is gone.
  bool LocateMatterById(std::int32_t matterId);
  // The message box through ShowMessageBox; without it the text goes to
  // stderr and the default button is the answer.
  int Ask(const String& text, int icon, int buttons, int defaultButton = 0);
  bool ConferenceRunning() const;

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

  // The seating rules (DataModule1Seating.cpp).
  void SeatingTableAfterInsert(TDataSet* DataSet);
  void SeatingTableBeforePost(TDataSet* DataSet);
  void SeatingTableAfterPost(TDataSet* DataSet);
  // Decide, ask, then store: the rules' messages for the current seat with
  // `change` made (field, value), asked now, before anything is written, and
  // nothing changed. False when the posting checks refuse the seat (told).
  // The seat's store follows under a THeldQuestions: a message box runs the
  // program's events, and a writer run by them (a vote ending by its time)
  // must not meet the store's transaction open.
  bool AskSeatQuestions(TDataSet* seats, const std::vector<std::pair<String, Variant>>& change);
  // While it exists no message box is shown: a message the rules meet that
  // was asked before (AskSeatQuestions) gets the answer given then, any
  // other fails the write under way with its text, for the caller to show
  // once the write is taken back.
  class THeldQuestions {
  public:
    explicit THeldQuestions(TDM1& dm) : dm_(dm) { ++dm_.questionsHeld_; }
    ~THeldQuestions() {
      if (--dm_.questionsHeld_ == 0) dm_.answered_.clear();
    }
    THeldQuestions(const THeldQuestions&) = delete;
    THeldQuestions& operator=(const THeldQuestions&) = delete;

  private:
    TDM1& dm_;
  };
  void SeatOrdinaryDelegates();
  void SetVotingOnAllSeats(const String& votingText);
  // Compares a seat-plan view (seat number to seat) with the seating list.
  template <class Key, class Seat>
  void VerifySeatViewList(const std::map<Key, Seat>& seats) {
    std::vector<std::int64_t> numbers;
    for (const auto& seat : seats) numbers.push_back(static_cast<std::int64_t>(seat.first));
    VerifySeatNumbers(numbers);
  }
  // The same over the view's seat numbers, in ascending order.
  void VerifySeatNumbers(const std::vector<std::int64_t>& viewSeats);

  // The attendance log and the attendance marks.
  void ClearDelegateLog();
  void LogArrived(const Variant& delegateId, std::int32_t seatNumber, const String& timeText);
  void LogDeparted(const Variant& delegateId, std::int32_t seatNumber, const String& timeText);
  void ReplaceLoggedDelegate(const Variant& oldDelegateId, const Variant& newDelegateId);
  void DeleteLoggedDelegate(const Variant& delegateId);
  void CollectLoggedDelegates(std::vector<std::int32_t>& ids);
  void MarkAttendingDelegates(const std::vector<std::int32_t>& ids);
  void ClearAttendanceMarks();
  // The vote window's scratch columns, each walk one transaction (all rows
  // written or none); false with the reason in `error`. The seat numbers of
  // the voters' delegates (VoteResult emptied there), the vote texts of the
  // marked delegates, and both columns emptied everywhere. `step` follows
  // each delegate visited.
  bool WriteVoteSeatNumbers(const std::map<std::int32_t, std::int32_t>& seats, const std::function<void()>& step,
                            String* error = nullptr);
  bool WriteVoteResults(const std::map<std::int32_t, String>& texts, String* error = nullptr);
  bool ClearVoteScratch(const std::function<void()>& step, String* error = nullptr);
  // After each vote text written (a test stops the walk there).
  std::function<void()> VoteResultWritten;
  // Empties VoteResultSeatNumber of every delegate, without a progress
  // window: at start and before every walk that marks delegates.
  void ClearScratchMarks();
  // A log left in `folder` from a conference that never ended is kept beside
  // the table as "DelegateLog_yyyymmdd_hhnnss.DB" and then emptied, before
  // the log table is opened: a log of millions of rows is copied as a file,
  // a few megabytes at a time, asking EndAsked between two steps. `kept`
  // gets the new copy's path, "" when none was made (an empty log, one equal
  // to the newest copy, or one that could not be kept: it is not emptied
  // then, and the operator is told) or when the log's emptying failed or is
  // not known on disk (the operator is told what was kept and what the next
  // start settles). False when the end came first: nothing was written, the
  // log is as it was.
  bool KeepLeftoverDelegateLog(const String& folder, String& kept);
  // Whether the program's end has come; the start's long work asks it.
  std::function<bool()> EndAsked;

  // The upgrades of old table layouts (DataModule1Upgrade.cpp).
  void UpgradeTables();
  // Brings one database folder to the current layout, and its backup when
  // `withBackup`; false with the reason in `error`. A table that another
  // program holds locked is no failure: it is left for a later start, and the
  // lock is named in `locked`.
  bool UpgradeDatabase(const String& folder, bool withBackup, String* error, String* locked = nullptr);

private:
  void Report(const String& text);
  SeatingEditorState& EditorState();
  String ClockText();  // the time text of a log row written now
  void AppendLogRow(const Variant& delegateId, std::int32_t seatNumber, const String& eventType,
                    const String& timeText);
  void MarkWalk(const std::vector<std::int32_t>* attending, TDataProgress* progress);
  template <class Write>
  void RewriteAllSeats(Write write);
  void RefillPickList(TTable* table, const String& column, const String& listField, bool withFilter);
  bool UpgradeFeeTables(const String& folder);
  bool UpgradeSeatingTable(const String& folder);
  void UpgradeTextTables(const String& folder, String* locked);
  SeatingEditorState noEditor_;
  std::int64_t previousSeatNumber_ = 0;  // the stored number of the seat being posted
  int repairDepth_ = 0;                  // re-posts of a repaired seat under way
  int questionsHeld_ = 0;                // THeldQuestions under way
  std::deque<std::pair<String, int>> answered_;  // asked before the write, with their answers
  int bulkDelegateWrites_ = 0;           // walks that write many delegates
  String folder_;
  bool keepLeftoverLog_ = false;  // the start's opening of the tables
  String keptLog_;
};

extern TDM1* DM1;
