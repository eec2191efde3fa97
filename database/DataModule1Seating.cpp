// The seating table's rules, the bulk seat writers, the check of a seat-plan
// view, and the attendance log with its marks.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>

#include "database/DataModule1.h"
#include "database/DatabaseSchema.h"
#include "platform/data/tablelock.h"
#include "platform/runtime/modalresult.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/syserror.h"

namespace {

constexpr int MaxSeatNumber = 500;

// Switches a data set's filtering off for a scope.
class FilterOff {
public:
  explicit FilterOff(TDataSet* ds) : ds_(ds), was_(ds->Filtered()) { ds_->SetFiltered(false); }
  ~FilterOff() {
    try {
      ds_->SetFiltered(was_);
    } catch (const Exception&) {
    }
  }
  FilterOff(const FilterOff&) = delete;
  FilterOff& operator=(const FilterOff&) = delete;

private:
  TDataSet* ds_;
  bool was_;
};

class ControlsOff {
public:
  explicit ControlsOff(TDataSet* ds) : ds_(ds) { ds_->DisableControls(); }
  ~ControlsOff() { ds_->EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

private:
  TDataSet* ds_;
};

// An empty id field and 0 are nobody.
bool Nobody(const Variant& id) { return id.IsNull() || id.AsInteger() == 0; }

constexpr long long MsPerDay = 86400000;

// The time of day of a date-time in whole milliseconds.
long long MillisecondOfDay(TDateTime time) {
  long long ms = std::llround((time - std::floor(time)) * MsPerDay);
  return std::min(ms, MsPerDay - 1);
}

// Reads one or two digits (`exact`: two) at `i`; -1 when there are none.
int Digits(const String& s, size_t& i, bool exact) {
  int value = 0, n = 0;
  while (i < s.size() && n < 2 && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0'), ++n;
  return n == 0 || (exact && n != 2) ? -1 : value;
}

// The first clash of a posted seat (number N, unit U, ordinary O, delegate
// D; id `postedId`) with the seats, walked in seat-number order: a second
// seat numbered N, or another seat with its unit, or (a seat stored before)
// with its ordinary delegate, or holding its delegate. Each seat is its id,
// number, unit, ordinary delegate and delegate.
struct SeatClash {
  enum Kind { None, Number, Unit, Ordinary, Delegate } kind = None;
  long long other = 0;  // the number of the seat it clashes with
};

SeatClash FindSeatClash(const std::vector<std::vector<Variant>>& seats, long long postedId, long long N, long long U,
                        long long O, long long D, bool stored) {
  int numbered = 0;
  for (const auto& seat : seats) {
    const long long seatId = seat[0].AsInteger(), seatNumber = seat[1].AsInteger();
    const Variant& seatOrdinary = seat[3];
    const Variant& seatDelegate = seat[4];
    SeatClash::Kind kind = SeatClash::None;
    if (seatNumber == N && ++numbered == 2) kind = SeatClash::Number;
    else if (seatId == postedId) continue;
    else if (U != 0 && seat[2].AsInteger() == U) kind = SeatClash::Unit;
    else if (stored && !seatOrdinary.IsNull() && O != 0 && seatOrdinary.AsInteger() == O) kind = SeatClash::Ordinary;
    else if (stored && !seatDelegate.IsNull() && D != 0 &&
             (seatDelegate.AsInteger() == D || seatOrdinary.AsInteger() == D))
      kind = SeatClash::Delegate;
    if (kind != SeatClash::None) return {kind, seatNumber};
  }
  return {};
}

// Why the posting checks refuse a seat whose fields `value` gives; "" when
// they do not. A new seat is stored with its number and preset first; who
// sits there and which unit serves it come afterwards, under the uniqueness
// checks.
template <class Value>
String PostRefusal(bool inserting, const Value& value) {
  if (inserting && (!value("OrdinaryDelegateID").IsNull() || !value("DelegateID").IsNull() ||
                    value("DelegateUnitID").AsInteger() != 0))
    return LoadStr(11210);
  const Variant number = value("SeatNumber");
  if (number.IsNull() || number.AsInteger() <= 0 || number.AsInteger() > MaxSeatNumber)
    return Format(LoadStr(11214).c_str(), MaxSeatNumber);
  const Variant preset = value("CameraPreset");
  if (preset.IsNull() || preset.AsInteger() < 1) return LoadStr(11216);
  return {};
}

// What a repair puts back: the value before the change, unless it is the
// clashing one, or the repair is itself being repaired (nobody then, so that
// the re-posting ends).
Variant RepairValue(const Variant& previous, long long clashing, int depth) {
  return depth > 0 || (!previous.IsNull() && previous.AsInteger() == clashing) ? Variant() : previous;
}

}  // namespace

// ---------------------------------------------------------------- attendance log times

String LogTimeText(TDateTime time) {
  long long ms = MillisecondOfDay(time);
  return Format("%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

bool TryParseLogTime(const String& text, TDateTime& time) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  const String s = text.substr(0, end);
  const char32_t local = FormatSettings.TimeSeparator;
  auto separator = [&] {
    if (i < s.size() && (s[i] == ':' || (local < 0x80 && s[i] == static_cast<char>(local)))) return ++i, true;
    return false;
  };
  int h = Digits(s, i, false);
  if (h < 0 || h > 23 || !separator()) return false;
  int m = Digits(s, i, true);
  if (m < 0 || m > 59) return false;
  int sec = 0, ms = 0;
  if (i < s.size()) {
    if (!separator()) return false;
    sec = Digits(s, i, true);
    if (sec < 0 || sec > 59) return false;
    if (i < s.size()) {
      if (s[i] != '.' && s[i] != ',') return false;
      ++i;
      int scale = 100, n = 0;
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 3; ++i, ++n, scale /= 10) ms += (s[i] - '0') * scale;
      if (n == 0 || i != s.size()) return false;
    }
  }
  time = static_cast<double>(((h * 60 + m) * 60 + sec) * 1000LL + ms) / MsPerDay;
  return true;
}

std::uint32_t MinutesOfDay(TDateTime time) {
  long long ms = MillisecondOfDay(time);
  long long seconds = ms / 1000 % 60 + (ms % 1000 >= 500 ? 1 : 0);
  return static_cast<std::uint32_t>(ms / 60000 + (seconds >= 30 ? 1 : 0));
}

String FormatMinutes(std::uint32_t minutes) { return Format("%02u:%02u", minutes / 60, minutes % 60); }

// ---------------------------------------------------------------- helpers

int TDM1::Ask(const String& text, int icon, int buttons, int defaultButton) {
  if (questionsHeld_ > 0) {
    if (!answered_.empty() && answered_.front().first == text) {
      const int answer = answered_.front().second;
      answered_.pop_front();
      return answer;
    }
    throw Exception(text);
  }
  if (ShowMessageBox) return ShowMessageBox(text, icon, buttons, defaultButton);
  std::fprintf(stderr, "%s\n", text.c_str());
  switch (buttons) {
    case mbButtonsOKCancel: return defaultButton == 1 ? mrCancel : mrOk;
    case mbButtonsYesNo: return defaultButton == 1 ? mrNo : mrYes;
    case mbButtonsYesNoCancel: return defaultButton == 1 ? mrNo : defaultButton == 2 ? mrCancel : mrYes;
    default: return mrOk;
  }
}

SeatingEditorState& TDM1::EditorState() { return SeatingEditor ? *SeatingEditor : noEditor_; }

bool TDM1::ConferenceRunning() const { return ConferenceState && ConferenceState() == 1; }

String TDM1::ClockText() {
  if (CurrentTimeText) return CurrentTimeText();
  return LogTimeText(Clock ? Clock() : Now());
}

// ---------------------------------------------------------------- seating rules

void TDM1::SeatingTableAfterInsert(TDataSet* DataSet) {
  DataSet->FieldByName("Present")->SetAsString(DefaultPresentText);
  DataSet->FieldByName("Voting")->SetAsString(DefaultVotingText);
}

void TDM1::SeatingTableBeforePost(TDataSet* DataSet) {
  if (!SeatingChecksEnabled) return;
  const bool inserting = DataSet->State() == dsInsert;
  const String refused =
      PostRefusal(inserting, [DataSet](const char* field) { return DataSet->FieldByName(field)->Value(); });
  if (!refused.empty()) {
    Ask(refused, mbIconInformation, mbButtonsOK);
    Abort();
  }
  EditedSeatID = inserting ? 0 : static_cast<std::int32_t>(DataSet->FieldByName("SeatNumberID")->AsInteger());
  previousSeatNumber_ = 0;
  if (!inserting)
    previousSeatNumber_ = DataSet->LookupRow("SeatNumberID", {EditedSeatID}, "SeatNumber").AsInteger();
}

bool TDM1::AskSeatQuestions(TDataSet* t, const std::vector<std::pair<String, Variant>>& change) {
  answered_.clear();
  if (!SeatingChecksEnabled) return true;
  const bool inserting = t->State() == dsInsert;
  auto value = [&](const char* field) {
    for (const auto& [name, v] : change)
      if (name == field) return v;
    return t->FieldByName(field)->Value();
  };
  auto ask = [&](const String& text, int icon) {
    answered_.emplace_back(text, Ask(text, icon, mbButtonsOK));
  };
  const String refused = PostRefusal(inserting, value);
  if (!refused.empty()) {
    Ask(refused, mbIconInformation, mbButtonsOK);
    answered_.clear();
    return false;
  }
  // The seats as the post would leave them: the changed seat in its place.
  bool stored = !inserting;
  const long long postedId = stored ? t->FieldByName("SeatNumberID")->AsInteger() : LLONG_MAX;
  long long N = value("SeatNumber").AsInteger(), U = value("DelegateUnitID").AsInteger();
  long long O = value("OrdinaryDelegateID").AsInteger(), D = value("DelegateID").AsInteger();
  std::vector<std::vector<Variant>> seats =
      t->StoredValues({t->FieldByName("SeatNumberID"), t->FieldByName("SeatNumber"), t->FieldByName("DelegateUnitID"),
                       t->FieldByName("OrdinaryDelegateID"), t->FieldByName("DelegateID")});
  long long previousNumber = 0;
  for (auto it = seats.begin(); it != seats.end(); ++it)
    if (stored && (*it)[0].AsInteger() == postedId) {
      previousNumber = (*it)[1].AsInteger();
      seats.erase(it);
      break;
    }
  const SeatingEditorState& editor = EditorState();
  // The rules' repairs, played through as the re-posts would make them.
  for (int depth = 0;; ++depth) {
    std::vector<std::vector<Variant>> after = seats;
    auto place = std::find_if(after.begin(), after.end(), [&](const std::vector<Variant>& s) {
      return s[1].AsInteger() > N || (s[1].AsInteger() == N && s[0].AsInteger() > postedId);
    });
    after.insert(place, {Variant(postedId), Variant(N), Variant(U), O ? Variant(O) : Variant(), D ? Variant(D) : Variant()});
    const SeatClash clash = FindSeatClash(after, postedId, N, U, O, D, stored);
    switch (clash.kind) {
      case SeatClash::None: return true;
      case SeatClash::Number:
        ask(LoadStr(12013), mbIconStop);
        if (!stored || depth > 0 || previousNumber <= 0 || previousNumber == N) return true;
        N = previousNumber;
        break;
      case SeatClash::Unit:
        ask(Format(LoadStr(12010).c_str(), static_cast<int>(clash.other)), mbIconStop);
        U = 0;
        break;
      case SeatClash::Ordinary:
        ask(Format(LoadStr(12011).c_str(), static_cast<int>(clash.other)), mbIconStop);
        O = RepairValue(editor.PreviousOrdinaryDelegateID, O, depth).AsInteger();
        break;
      case SeatClash::Delegate:
        ask(Format(LoadStr(12012).c_str(), static_cast<int>(clash.other)), mbIconStop);
        D = RepairValue(editor.PreviousDelegateID, D, depth).AsInteger();
        break;
    }
    stored = true;  // a repaired seat is posted again, as a stored one
  }
}

void TDM1::SeatingTableAfterPost(TDataSet* DataSet) {
  if (!SeatingChecksEnabled) return;
  TDataSet* t = DataSet;
  SeatingEditorState& editor = EditorState();
  ControlsOff controls(t);
  TField* id = t->FieldByName("SeatNumberID");
  TField* number = t->FieldByName("SeatNumber");
  TField* unit = t->FieldByName("DelegateUnitID");
  TField* ordinary = t->FieldByName("OrdinaryDelegateID");
  TField* delegate = t->FieldByName("DelegateID");
  const long long N = number->AsInteger(), U = unit->AsInteger();
  const long long O = ordinary->AsInteger(), D = delegate->AsInteger();
  const long long postedId = id->AsInteger();
  const bool stored = EditedSeatID != 0;

  // The seats in seat-number order, only the five columns the tests read:
  // no cursor moves and no lookups.
  const auto seats = t->StoredValues({id, number, unit, ordinary, delegate});
  const SeatClash found = FindSeatClash(seats, postedId, N, U, O, D, stored);
  const SeatClash::Kind clash = found.kind;
  const long long other = found.other;

  // A repaired seat is posted again, which runs these rules on it once more.
  // A repair value that clashes as well gives way to nobody, so that the
  // re-posting ends.
  auto repost = [&](TField* field, const Variant& value) {
    ++repairDepth_;
    try {
      t->Edit();
      field->SetValue(value);
      t->Post();
    } catch (...) {
      --repairDepth_;
      throw;
    }
    --repairDepth_;
  };
  auto repairValue = [&](const Variant& previous, long long clashing) {
    return RepairValue(previous, clashing, repairDepth_);
  };
  bool deleted = false;
  switch (clash) {
    case SeatClash::None: break;
    case SeatClash::Number:
      Ask(LoadStr(12013), mbIconStop, mbButtonsOK);
      if (!stored) {
        t->Delete();
        deleted = true;
      } else if (repairDepth_ == 0 && previousSeatNumber_ > 0 && previousSeatNumber_ != N) {
        // A stored seat keeps its delegates and unit: it gets its number back.
        repost(number, Variant(previousSeatNumber_));
      }
      break;
    case SeatClash::Unit:
      Ask(Format(LoadStr(12010).c_str(), static_cast<int>(other)), mbIconStop, mbButtonsOK);
      repost(unit, Variant(0));
      break;
    case SeatClash::Ordinary:
      Ask(Format(LoadStr(12011).c_str(), static_cast<int>(other)), mbIconStop, mbButtonsOK);
      repost(ordinary, repairValue(editor.PreviousOrdinaryDelegateID, O));
      break;
    case SeatClash::Delegate: {
      Ask(Format(LoadStr(12012).c_str(), static_cast<int>(other)), mbIconStop, mbButtonsOK);
      Variant previous = repairValue(editor.PreviousDelegateID, D);
      editor.SelectAction = {};
      editor.ReplaceAction = {};
      repost(delegate, previous);
      break;
    }
  }

  if (!deleted && ConferenceRunning() && t->FieldByName("Present")->AsString() == editor.PresentText) {
    const auto seat = static_cast<std::int32_t>(number->AsInteger());
    if (editor.SelectAction.Pending) {
      const String time = ClockText();
      LogDeparted(editor.SelectAction.OldDelegateID, seat, time);
      LogArrived(editor.SelectAction.NewDelegateID, seat, time);
    }
    if (editor.ReplaceAction.Pending)
      ReplaceLoggedDelegate(editor.ReplaceAction.OldDelegateID, editor.ReplaceAction.NewDelegateID);
  }
  editor.SelectAction = {};
  editor.ReplaceAction = {};
}

// ---------------------------------------------------------------- bulk seat writers

// Every seat rewritten with the checks off, all in one transaction: a
// failure midway, or the end of the process, leaves the table as it was.
template <class Write>
void TDM1::RewriteAllSeats(Write write) {
  TTable* t = SeatingTable;
  t->CheckBrowseMode();  // a pending edit is posted under the rules first
  const bool checks = SeatingChecksEnabled;
  SeatingChecksEnabled = false;
  try {
    {
      TCursorGuard keep(*t);
      TDbTransaction transaction(t);
      for (t->First(); !t->Eof(); t->Next()) {
        t->Edit();
        write(t);
        t->Post();
      }
      transaction.Commit();
    }
    t->Refresh();
  } catch (...) {
    SeatingChecksEnabled = checks;
    throw;
  }
  SeatingChecksEnabled = checks;
}

void TDM1::SeatOrdinaryDelegates() {
  RewriteAllSeats([](TTable* t) {
    t->FieldByName("DelegateID")->SetValue(t->FieldByName("OrdinaryDelegateID")->Value());
  });
}

void TDM1::SetVotingOnAllSeats(const String& votingText) {
  RewriteAllSeats([&votingText](TTable* t) { t->FieldByName("Voting")->SetAsString(votingText); });
}

// ---------------------------------------------------------------- seat-plan view check

void TDM1::VerifySeatNumbers(const std::vector<std::int64_t>& viewSeats) {
  TTable* t = SeatingTable;
  std::vector<std::int64_t> seats;
  {
    TCursorGuard keep(*t);
    TField* number = t->FieldByName("SeatNumber");
    for (t->First(); !t->Eof(); t->Next()) seats.push_back(number->AsInteger());
  }
  bool different = false, cancelled = false;
  std::vector<std::int64_t> add, remove;
  size_t i = 0, j = 0;
  while ((i < seats.size() || j < viewSeats.size()) && !cancelled) {
    if (i < seats.size() && j < viewSeats.size() && seats[i] == viewSeats[j]) {
      ++i, ++j;
      continue;
    }
    different = true;
    if (j == viewSeats.size() || (i < seats.size() && seats[i] < viewSeats[j])) {
      int answer = Ask(Format(LoadStr(6232).c_str(), static_cast<int>(seats[i])), mbIconQuestion,
                       mbButtonsYesNoCancel);
      if (answer == mrYes) add.push_back(seats[i]);
      cancelled = answer == mrCancel;
      ++i;
    } else {
      int answer = Ask(Format(LoadStr(6231).c_str(), static_cast<int>(viewSeats[j])), mbIconQuestion,
                       mbButtonsYesNoCancel);
      if (answer == mrYes) remove.push_back(viewSeats[j]);
      cancelled = answer == mrCancel;
      ++j;
    }
  }
  if (!cancelled) {
    if (!different) {
      Ask(LoadStr(6233), mbIconInformation, mbButtonsOK);
    } else {
      if (SeatPlanEditor) {
        for (std::int64_t n : add) SeatPlanEditor->AddSeat(static_cast<std::uint32_t>(n));
        for (std::int64_t n : remove) SeatPlanEditor->RemoveSeat(static_cast<std::uint32_t>(n));
        SeatPlanEditor->ViewChanged();
      }
      Ask(Format(LoadStr(6234).c_str(), static_cast<int>(add.size()), static_cast<int>(remove.size())),
          mbIconInformation, mbButtonsOK);
    }
  }
  t->Refresh();
}

// ---------------------------------------------------------------- attendance log

void TDM1::ClearDelegateLog() {
  if (DelegateLogTable->Active()) DelegateLogTable->EmptyTable();
}

void TDM1::AppendLogRow(const Variant& delegateId, std::int32_t seatNumber, const String& eventType,
                        const String& timeText) {
  // A seat without a delegate has nobody whose stay could count.
  if (Nobody(delegateId)) return;
  TTable* t = DelegateLogTable;
  t->Append();
  try {
    t->FieldByName("DelegateID")->SetValue(delegateId);
    t->FieldByName("SeatNumber")->SetAsInteger(seatNumber);
    t->FieldByName("EventType")->SetAsString(eventType);
    // Whatever clock text the caller has, the log holds the fixed format; a
    // text that is no time is kept as given (its stay prints as unknown).
    TDateTime time;
    t->FieldByName("EventTime")->SetAsString(TryParseLogTime(timeText, time) ? LogTimeText(time) : timeText);
    t->Post();
  } catch (...) {
    t->Cancel();
    throw;
  }
}

void TDM1::LogArrived(const Variant& delegateId, std::int32_t seatNumber, const String& timeText) {
  AppendLogRow(delegateId, seatNumber, "Arrived", timeText);
}

void TDM1::LogDeparted(const Variant& delegateId, std::int32_t seatNumber, const String& timeText) {
  AppendLogRow(delegateId, seatNumber, "Departed", timeText);
}

// The log writers below join a transaction already open, the seat's change
// they belong to: the seat and its log rows are stored together.
void TDM1::ReplaceLoggedDelegate(const Variant& oldDelegateId, const Variant& newDelegateId) {
  if (Nobody(oldDelegateId) || Nobody(newDelegateId)) return;
  TTable* t = DelegateLogTable;
  FilterOff off(t);
  TDbTransaction transaction(t, TDbTransaction::JoinOpen);
  TField* id = t->FieldByName("DelegateID");
  const long long from = oldDelegateId.AsInteger();
  for (t->First(); !t->Eof(); t->Next()) {
    if (id->AsInteger() != from) continue;
    t->Edit();
    id->SetValue(newDelegateId);
    t->Post();
  }
  transaction.Commit();
}

void TDM1::DeleteLoggedDelegate(const Variant& delegateId) {
  if (Nobody(delegateId)) return;
  TTable* t = DelegateLogTable;
  FilterOff off(t);
  TDbTransaction transaction(t, TDbTransaction::JoinOpen);
  TField* id = t->FieldByName("DelegateID");
  const long long gone = delegateId.AsInteger();
  t->First();
  while (!t->Eof()) {
    if (id->AsInteger() == gone) t->Delete();
    else t->Next();
  }
  transaction.Commit();
}

void TDM1::CollectLoggedDelegates(std::vector<std::int32_t>& ids) {
  ids.clear();
  TTable* t = DelegateLogTable;
  FilterOff off(t);
  TField* id = t->FieldByName("DelegateID");
  for (t->First(); !t->Eof(); t->Next()) {
    auto d = static_cast<std::int32_t>(id->AsInteger());
    if (std::find(ids.begin(), ids.end(), d) == ids.end()) ids.push_back(d);
  }
}

// ---------------------------------------------------------------- attendance marks

// One walk over every delegate: the listed ones get the mark 1, all others
// none, so that no mark of an earlier walk survives into this one.
void TDM1::MarkWalk(const std::vector<std::int32_t>* attending, TDataProgress* progress) {
  TTable* t = DelegateTable;
  t->CheckBrowseMode();
  std::set<std::int32_t> wanted;
  if (attending) wanted.insert(attending->begin(), attending->end());
  TCursorGuard keep(*t);
  FilterOff off(t);
  // The seating table's lookups show nothing of the marks.
  ++bulkDelegateWrites_;
  try {
    if (progress) progress->SetMax(t->RecordCount());
    TDbTransaction transaction(t);
    TField* id = t->FieldByName("DelegateID");
    TField* mark = t->FieldByName("VoteResultSeatNumber");
    // Read at once; the cursor goes only to the delegates whose mark changes.
    const auto delegates = t->StoredValues({id, mark});
    for (size_t i = 0; i < delegates.size(); ++i) {
      const auto& d = delegates[i];
      Variant value = wanted.count(static_cast<std::int32_t>(d[0].AsInteger())) ? Variant(1) : Variant();
      if (!(d[1] == value)) {
        t->SetRecNo(static_cast<int>(i) + 1);
        t->Edit();
        mark->SetValue(value);
        t->Post();
      }
      if (progress) progress->StepIt();
    }
    transaction.Commit();
  } catch (...) {
    --bulkDelegateWrites_;
    throw;
  }
  --bulkDelegateWrites_;
}

void TDM1::MarkAttendingDelegates(const std::vector<std::int32_t>& ids) {
  MarkWalk(&ids, CurrentProgress ? CurrentProgress() : nullptr);
}

void TDM1::ClearAttendanceMarks() {
  std::unique_ptr<TDataProgress> progress = NewProgress ? NewProgress() : nullptr;
  if (progress) {
    progress->SetCaption(LoadStr(66));
    progress->Show();
  }
  MarkWalk(nullptr, progress.get());
}

void TDM1::ClearScratchMarks() { MarkWalk(nullptr, nullptr); }

// ---------------------------------------------------------------- the vote's scratch columns

namespace {
// The delegate table's seating refreshes and its place are left alone while
// a walk writes many delegates; every write of the walk is one transaction.
template <class Row>
bool VoteWalk(TDM1& dm, TTable* t, int& bulk, String* error, const std::vector<TField*>& fields, Row row) {
  t->CheckBrowseMode();
  TCursorGuard keep(*t);
  FilterOff off(t);
  ++bulk;
  try {
    TDbTransaction transaction(t);
    const auto stored = t->StoredValues(fields);
    for (size_t i = 0; i < stored.size(); ++i) row(i, stored[i]);
    transaction.Commit();
  } catch (const std::exception& e) {
    --bulk;
    if (error) *error = e.what();
    return false;
  }
  --bulk;
  (void)dm;
  return true;
}
}  // namespace

bool TDM1::WriteVoteSeatNumbers(const std::map<std::int32_t, std::int32_t>& seats,
                                const std::function<void()>& step, String* error) {
  TTable* t = DelegateTable;
  TField* id = t->FieldByName("DelegateID");
  TField* vote = t->FieldByName("VoteResult");
  TField* seat = t->FieldByName("VoteResultSeatNumber");
  return VoteWalk(*this, t, bulkDelegateWrites_, error, {id}, [&](size_t i, const std::vector<Variant>& d) {
    auto it = seats.find(static_cast<std::int32_t>(d[0].AsInteger()));
    if (it != seats.end()) {
      t->SetRecNo(static_cast<int>(i) + 1);
      t->Edit();
      vote->SetValue(Variant());
      seat->SetValue(Variant(it->second));
      t->Post();
    }
    if (step) step();
  });
}

bool TDM1::WriteVoteResults(const std::map<std::int32_t, String>& texts, String* error) {
  TTable* t = DelegateTable;
  TField* id = t->FieldByName("DelegateID");
  TField* seat = t->FieldByName("VoteResultSeatNumber");
  TField* vote = t->FieldByName("VoteResult");
  return VoteWalk(*this, t, bulkDelegateWrites_, error, {id, seat}, [&](size_t i, const std::vector<Variant>& d) {
    if (d[1].IsNull()) return;  // only the voters' rows
    auto it = texts.find(static_cast<std::int32_t>(d[0].AsInteger()));
    if (it == texts.end()) return;
    t->SetRecNo(static_cast<int>(i) + 1);
    t->Edit();
    vote->SetAsString(it->second);
    t->Post();
    if (VoteResultWritten) VoteResultWritten();
  });
}

bool TDM1::ClearVoteScratch(const std::function<void()>& step, String* error) {
  TTable* t = DelegateTable;
  TField* vote = t->FieldByName("VoteResult");
  TField* seat = t->FieldByName("VoteResultSeatNumber");
  return VoteWalk(*this, t, bulkDelegateWrites_, error, {vote, seat}, [&](size_t i, const std::vector<Variant>& d) {
    if (!d[0].IsNull() || !d[1].IsNull()) {
      t->SetRecNo(static_cast<int>(i) + 1);
      t->Edit();
      vote->SetValue(Variant());
      seat->SetValue(Variant());
      t->Post();
    }
    if (step) step();
  });
}

// ---------------------------------------------------------------- a log left behind

namespace {
// A copy being made is named so; it becomes a kept copy by a rename once
// complete, so a kill leaves either no copy or a whole one. The empty log
// that replaces a kept one is made under such a name too.
const char kPartPrefix[] = "~DelegateLog_";

// The log emptied: a new empty table file takes its place in one rename, so
// that a kill leaves the log whole (and equal to its newest copy) or empty.
// A rename made whose sync failed is an emptied log not known on disk: a
// power cut may bring its rows back, and the next start, finding them equal
// to the copy, empties it then. `renamed` tells whether it was made.
void EmptyLogFile(const String& folder, const String& log, bool& renamed) {
  namespace fs = std::filesystem;
  const String empty = (fs::path(folder) / (String(kPartPrefix) + "empty.DB")).string();
  bool created = false;
  renamed = false;
  try {
    CreateTableFile(empty, DelegateDatabaseSchema("DelegateLog.DB"));
    created = true;
    RenameTableFile(empty, log);
    renamed = true;
  } catch (...) {
    std::error_code ec;
    // A rename over the log is not taken back: the empty file is the log now.
    renamed = created && !fs::exists(empty, ec) && !ec;
    fs::remove(empty, ec);
    throw;
  }
}
}  // namespace

bool TDM1::KeepLeftoverDelegateLog(const String& folder, String& kept) {
  namespace fs = std::filesystem;
  kept.clear();
  const String log = FindTableFile(folder, DelegateLogTable->TableName);
  std::error_code ec;
  // Copies a killed start was making hold nothing that the log lacks.
  fs::path newest;
  fs::file_time_type newestTime{};
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const String name = it->path().filename().string();
    if (name.rfind(kPartPrefix, 0) == 0) {
      std::error_code rc;
      fs::remove(it->path(), rc);
    } else if (name.rfind("DelegateLog_", 0) == 0 && UpperCase(it->path().extension().string()) == ".DB") {
      std::error_code tc;
      fs::file_time_type t = fs::last_write_time(it->path(), tc);
      if (!tc && (newest.empty() || t >= newestTime)) {
        newest = it->path();
        newestTime = t;
      }
    }
  }
  const auto endAsked = [this] { return EndAsked && EndAsked(); };
  // A log that cannot be read is left to the opening, which names it.
  try {
    if (!fs::is_regular_file(log, ec) || !TableFileHasRows(log)) return true;
  } catch (const Exception&) {
    return true;
  }
  String path;
  // The log emptied once its copy at `path` is on disk. A failure now loses
  // nothing (the copy holds every row), and is told as what it is: the log
  // not emptied, or emptied and not known on disk; the next start, finding
  // the log equal to the copy, empties it. `newCopy`: the copy made now.
  const auto emptyLog = [&](bool newCopy) {
    bool renamed = false;
    try {
      EmptyLogFile(folder, log, renamed);
    } catch (const Exception& e) {
      Report(Format(LoadStr(renamed ? 13922 : 13923).c_str(), path.c_str(), e.what()));
      return;
    }
    if (newCopy) kept = path;
  };
  try {
    {
      // Settled and held while it is compared and copied: no writer changes
      // it meanwhile, and a journal a killed writer left is played back.
      TTableFileLocks locks;
      int code = 0;
      const TTableLockResult locked = locks.Lock(log, &code);
      if (locked != TTableLockResult::Locked)
        throw EDatabaseError(log + ": " + SystemErrorText(locked == TTableLockResult::InUse ? EBUSY : code));
      // A start killed after keeping the log but before emptying it: the
      // copy is there already, and the log only needs emptying.
      if (!newest.empty()) {
        const std::optional<bool> same = SameFileInSteps(newest.string(), log, endAsked);
        if (!same) return false;
        if (*same) {
          locks.Release();
          path = newest.string();
          emptyLog(false);
          return true;
        }
      }
      DateTimeParts p = DecodeDateTime(Clock ? Clock() : Now());
      String base = Format("DelegateLog_%04d%02d%02d_%02d%02d%02d", p.year, p.month, p.day, p.hour, p.minute,
                           p.second);
      path = (fs::path(folder) / (base + ".DB")).string();
      for (int n = 2; fs::exists(path); ++n) path = (fs::path(folder) / (base + Format("_%d.DB", n))).string();
      const String part = (fs::path(folder) / ("~" + fs::path(path).filename().string())).string();
      try {
        // Stopped, the copy is gone and nothing else was written.
        if (!CopyTableFileInSteps(log, part, endAsked)) return false;
        RenameTableFile(part, path);
      } catch (...) {
        std::error_code rc;
        fs::remove(part, rc);
        throw;
      }
    }
    emptyLog(true);
  } catch (const Exception& e) {
    // The log stays as it is: losing it would lose the fees.
    Report(Format(LoadStr(13921).c_str(), path.c_str(), e.what()));
    return true;
  }
  return true;
}
