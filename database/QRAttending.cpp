/*
 * Works out from the attendance log when delegates came and went, prints that as a report, and
 * reads the fee tables into a cache. LoggedStays narrows the log to one delegate, copies its rows
 * and pairs arrivals with departures; the attendance report prints the resulting stays as lines of
 * text in one band per delegate. Conference times, fee method and fee cache are reached through
 * the replaceable functions of one shared source object. A base report holds the common header,
 * headings and exports, while the derived report registers its own fields, reads its description
 * and only then sets captions.
 */
#include "database/QRAttending.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "database/DataModule1.h"
#include "database/EditDatabase.h"
#include "database/QRFrame.h"
#include "engine/regstri.h"
#include "platform/runtime/formfile.h"
#include "platform/os/registry.h"
#include "platform/runtime/strings.h"

namespace {

// What an unreadable time, and a stay or fee that depends on one, prints.
const String AttendingReportUnknown = "----";

// Gives 0 when the key cannot be opened or the value is not stored as an integer; the type is
// checked first so that ReadInteger meets integers only.
int SettingsFeeMethod() {
  TRegistry reg;
  if (!reg.OpenKey(regstri::SettingsKey, false) || reg.GetDataType(regstri::FeeMethod) != rdInteger) return 0;
  return reg.ReadInteger(regstri::FeeMethod);
}

// Stand-by answers until the program puts in its own functions: zero times, zero minutes, and the
// fee method read afresh from the registry at each call.
TAttendanceReportSource AttendingReportMakeDefaults() {
  TAttendanceReportSource s;
  s.StartTime = [] { return TDateTime(0); };
  s.StopTime = [] { return TDateTime(0); };
  s.ConferenceMinutes = [] { return std::uint32_t(0); };
  s.FeeMethod = SettingsFeeMethod;
  // The delegate editor keeps the cache; without the editor (tools, tests)
  // it is read from the fee tables.
  s.FeeCache = [] { return EditDelegateForm ? EditDelegateForm->FeeCache : BuildFeeCache(); };
  return s;
}

// Sets the log's filter to one delegate for a scope, and puts filter and
// delegate back afterwards.
class LogFilterScope {
public:
  explicit LogFilterScope(std::int32_t delegateId)
      : log_(DM1->DelegateLogTable), was_(log_->Filtered()), wasId_(DM1->LogFilterDelegateID) {
    // The delegate is set before the filter is touched, because a filter already on is only
    // refreshed and must pick up the new delegate then.
    DM1->LogFilterDelegateID = delegateId;
    if (was_) log_->Refresh();
    else log_->SetFiltered(true);
  }
  ~LogFilterScope() {
    // An exception leaving a destructor would end the program, so a failure to restore the filter
    // is swallowed.
    try {
      DM1->LogFilterDelegateID = wasId_;
      if (was_) log_->Refresh();
      else log_->SetFiltered(false);
    } catch (const Exception&) {
    }
  }
  // A copy would put the filter back a second time, so copying is ruled out.
  LogFilterScope(const LogFilterScope&) = delete;
  LogFilterScope& operator=(const LogFilterScope&) = delete;

private:
  TDataSet* log_;
  bool was_;
  std::int32_t wasId_;
};

// A date-time as text: the time alone when it has no date part, the date
// alone when it has no time part, else both.
String DateTimeText(TDateTime t) {
  // The whole part is the date and the fraction the time: 0.5 prints as noon alone, 45000.0 as a
  // date alone, 45000.5 as both.
  const bool date = std::floor(t) != 0, time = t != std::floor(t);
  if (!date && time) return TimeToStr(t);
  if (!time) return DateToStr(t);
  return DateTimeToStr(t);
}

// A log row copied out of the table, so that pairing can look ahead freely after the filter has
// been put back. `time` means something only when `known` is true.
struct LogRow {
  std::int32_t seat;
  bool arrival;
  bool known;
  TDateTime time;
};

}  // namespace

// Walks all fee steps once for each fee type and collects those that match. The result is empty
// when there is no data module or either table is closed; a type without steps still gets an
// entry.
std::vector<feecache> BuildFeeCache() {
  std::vector<feecache> cache;
  if (!DM1 || !DM1->FeeTypeTable->Active() || !DM1->FeeTable->Active()) return cache;
  TTable* types = DM1->FeeTypeTable;
  TTable* fees = DM1->FeeTable;
  // Edits in progress are settled before the walk moves the cursors.
  types->CheckBrowseMode();
  fees->CheckBrowseMode();
  // The fee table is the fee types' detail: detached from its master for
  // the walk, it holds every step of every type.
  struct Detached {
    TTable* fees;
    TDataSource* master;
    String fields;
    // The link to the master is saved by the initialisers before the body clears it.
    explicit Detached(TTable* t) : fees(t), master(t->MasterSource()), fields(t->MasterFields) {
      fees->DisableControls();
      fees->MasterFields.clear();
      fees->SetMasterSource(nullptr);
    }
    // The field names go back before the source, so the link is complete when the master is
    // attached again. EnableControls stands outside the try block so that it balances
    // DisableControls even when restoring fails.
    ~Detached() {
      try {
        fees->MasterFields = fields;
        fees->SetMasterSource(master);
        fees->First();
      } catch (const Exception&) {
      }
      fees->EnableControls();
    }
  };
  // These two are destroyed in reverse order: the fee table is linked to its master again before
  // the guard on the types ends.
  TCursorGuard keepTypes(*types);
  Detached all(fees);
  TField* feeType = fees->FieldByName("FeeTypeID");
  TField* amount = fees->FieldByName("FeeAmount");
  TField* time = fees->FieldByName("FeeTime");
  for (types->First(); !types->Eof(); types->Next()) {
    feecache entry;
    entry.FeeTypeID = static_cast<std::int32_t>(types->FieldByName("FeeTypeID")->AsInteger());
    entry.FeeMethod = types->FieldByName("FeeMethod")->AsString();
    for (fees->First(); !fees->Eof(); fees->Next()) {
      if (feeType->AsInteger() != entry.FeeTypeID) continue;
      // The seconds are dropped, not rounded: 23:59:30 is still 23:59.
      TDateTime t = time->AsDateTime();
      // Rounding to whole seconds first keeps a fraction stored slightly low from losing a minute:
      // 08:30 gives 30600 s, minute 510. A time such as 23:59:59.7 rounds to 86400 and is capped
      // at 86399, so it stays minute 1439 instead of becoming 1440.
      long long seconds = std::llround((t - std::floor(t)) * 86400.0);
      entry.Steps.push_back({amount->AsCurrency(), static_cast<std::int32_t>(std::min(seconds, 86399LL) / 60)});
    }
    cache.push_back(entry);
  }
  return cache;
}

// One object for the whole program, made at the first call and returned by reference, so that
// functions assigned to it take effect for every later reader.
TAttendanceReportSource& AttendanceReportSource() {
  static TAttendanceReportSource source = AttendingReportMakeDefaults();
  return source;
}

String TLoggedStay::ArrivalText() const { return ArrivalKnown ? TimeToStr(Arrival) : AttendingReportUnknown; }
String TLoggedStay::DepartureText() const { return DepartureKnown ? TimeToStr(Departure) : AttendingReportUnknown; }

// Returns one stay per arrival, in log order. `lastSeat` may be null; otherwise it receives the
// seat of the delegate's last row, or 0 without rows.
std::vector<TLoggedStay> LoggedStays(std::int32_t delegateId, TDateTime stopTime, std::int32_t* lastSeat) {
  std::vector<LogRow> rows;
  {
    // The block ends this scope as soon as the rows are copied, which gives the log its former
    // filter back before the pairing starts.
    LogFilterScope only(delegateId);
    TDataSet* log = DM1->DelegateLogTable;
    TField* seat = log->FieldByName("SeatNumber");
    TField* type = log->FieldByName("EventType");
    TField* time = log->FieldByName("EventTime");
    for (log->First(); !log->Eof(); log->Next()) {
      // Every event type other than "Departed" counts as an arrival.
      LogRow r{static_cast<std::int32_t>(seat->AsInteger()), type->AsString() != "Departed", false, 0};
      r.known = TryParseLogTime(time->AsString(), r.time);
      rows.push_back(r);
    }
  }
  if (lastSeat) *lastSeat = rows.empty() ? 0 : rows.back().seat;

  // Each arrival ends at the next departure from its seat that no earlier
  // arrival took; rows merged from two delegates interleave, so position
  // alone does not pair them. A departure no arrival takes is dropped.
  std::vector<bool> taken(rows.size(), false);
  std::vector<TLoggedStay> stays;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].arrival) continue;
    TLoggedStay stay;
    stay.Seat = rows[i].seat;
    stay.ArrivalKnown = rows[i].known;
    stay.Arrival = rows[i].time;
    // Without a matching departure the delegate counts as present until the stop time.
    stay.Departure = stopTime;
    stay.DepartureKnown = true;
    // With rows "arrive 5, arrive 7, depart 5, depart 7" the first arrival takes the third row and
    // the second the fourth. With "arrive 5, arrive 5, depart 5" the first arrival takes the
    // departure and the second runs to the stop time. A departure with an unreadable time is taken
    // as well, and makes the stay unknown.
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].arrival || taken[j] || rows[j].seat != stay.Seat) continue;
      taken[j] = true;
      stay.Departure = rows[j].time;
      stay.DepartureKnown = rows[j].known;
      break;
    }
    stay.Known = stay.ArrivalKnown && stay.DepartureKnown;
    if (stay.Known) {
      std::uint32_t a = MinutesOfDay(stay.Arrival), d = MinutesOfDay(stay.Departure);
      // A departure earlier in the day than the arrival lies past midnight: 23:30 to 00:15 is 1410
      // to 15, which becomes 1455 and gives 45 minutes. It also keeps the unsigned subtraction
      // from wrapping.
      if (d < a) d += 1440;
      stay.Minutes = d - a;
    }
    stays.push_back(stay);
  }
  return stays;
}

// The break goes between lines only, with none after the last; an empty list gives an empty text.
String JoinLines(const std::vector<String>& lines) {
  String text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

// ---------------------------------------------------------------- the shared frame

TConferenceQuickReport::TConferenceQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  // The base constructor runs before the derived one's body, so this class is registered before a
  // derived class names it as its parent. Reading the description is left to the derived
  // constructor.
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TConferenceQuickReport;
    static const TRegisterClass<R, TQuickRep> reg("TConferenceQuickReport", {
        Field("TitleQRBand", &R::TitleQRBand),
        Field("HeaderQRLabel", &R::HeaderQRLabel),
        Field("DateQRSysData", &R::DateQRSysData),
        Field("StartTimeHeaderQRLabel", &R::StartTimeHeaderQRLabel),
        Field("StartTimeQRLabel", &R::StartTimeQRLabel),
        Field("StopTimeHeaderQRLabel", &R::StopTimeHeaderQRLabel),
        Field("StopTimeQRLabel", &R::StopTimeQRLabel),
        Field("ConferenceTimeHeaderQRLabel", &R::ConferenceTimeHeaderQRLabel),
        Field("ConferenceTimeQRLabel", &R::ConferenceTimeQRLabel),
        Field("ColumnHeaderQRBand", &R::ColumnHeaderQRBand),
        Field("SeatNumberHeaderQRLabel", &R::SeatNumberHeaderQRLabel),
        Field("NameHeadingQRLabel", &R::NameHeadingQRLabel),
        Field("FunctionHeaderQRLabel", &R::FunctionHeaderQRLabel),
        Field("PageCaptionQRLabel", &R::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &R::PageNumberQRSysData),
        Field("QRBand1", &R::QRBand1),
        Field("NameQRDBText", &R::NameQRDBText),
        Field("FunctionQRDBText", &R::FunctionQRDBText),
        Field("SeatNumberQRLabel", &R::SeatNumberQRLabel),
    });
  });
  ReportServices();
}

// Takes the captions from a block of string numbers starting at `first`. With 12500 it loads 12500
// to 12502 and 12507 to 12510; the attendance report uses 12503 to 12505 for its title and its own
// two columns. The labels must exist already.
void TConferenceQuickReport::SetHeadings(int first) {
  SeatNumberHeaderQRLabel->SetCaption(LoadStr(first));
  NameHeadingQRLabel->SetCaption(LoadStr(first + 1));
  PageCaptionQRLabel->SetCaption(LoadStr(first + 2));
  FunctionHeaderQRLabel->SetCaption(LoadStr(first + 7));
  StartTimeHeaderQRLabel->SetCaption(LoadStr(first + 8));
  StopTimeHeaderQRLabel->SetCaption(LoadStr(first + 9));
  ConferenceTimeHeaderQRLabel->SetCaption(LoadStr(first + 10));
  // Done after the captions are set, since each value is placed behind its heading.
  PlaceAfter(StartTimeQRLabel, StartTimeHeaderQRLabel, 8);
  PlaceAfter(StopTimeQRLabel, StopTimeHeaderQRLabel, 8);
  PlaceAfter(ConferenceTimeQRLabel, ConferenceTimeHeaderQRLabel, 8);
  // Start time and conference time share the left edge of the one further right: 120 and 150 both
  // become 150.
  int left = std::max(StartTimeQRLabel->Left, ConferenceTimeQRLabel->Left);
  StartTimeQRLabel->Left = ConferenceTimeQRLabel->Left = left;
}

// Asks the source when printing begins, not when the report is made, so the times are those of
// that moment.
void TConferenceQuickReport::PrepareHeader(const String& titleText) {
  SetReportTitleAndHeader(this, HeaderQRLabel, titleText);
  const TAttendanceReportSource& source = AttendanceReportSource();
  StartTimeQRLabel->SetCaption(DateTimeText(source.StartTime()));
  StopTimeQRLabel->SetCaption(DateTimeText(source.StopTime()));
  ConferenceTimeQRLabel->SetCaption(FormatMinutes(source.ConferenceMinutes()));
}

// Hands over the delegate table, whose current record the band's handler reads.
bool TConferenceQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->DelegateTable);
}

bool TConferenceQuickReport::ExportToXLS(const String& FileName) {
  TQRXLSFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->DelegateTable);
}

// ---------------------------------------------------------------- attendance

namespace {
void AttendingReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TAttendingQuickReport;
    static const TRegisterClass<R, TConferenceQuickReport> reg("TAttendingQuickReport", {
        Field("ArrivedHeaderQRLabel", &R::ArrivedHeaderQRLabel),
        Field("DepartedHeaderQRLabel", &R::DepartedHeaderQRLabel),
        Field("ArrQRLabel", &R::ArrQRLabel),
        Field("DepartQRLabel", &R::DepartQRLabel),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
        Handler("QRBand1BeforePrint", &R::QRBand1BeforePrint),
    });
  });
}
}  // namespace

TAttendingQuickReport::TAttendingQuickReport(TComponent* Owner) : TConferenceQuickReport(Owner) {
  AttendingReportRegisterOnce();
  // Must follow both registrations and precede the captions, as it fills in the labels they are
  // set on.
  ReadComponentRes(this);
  SetHeadings(12500);
  ArrivedHeaderQRLabel->SetCaption(LoadStr(12504));
  DepartedHeaderQRLabel->SetCaption(LoadStr(12505));
}

void TAttendingQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  PrepareHeader(LoadStr(12503));
  PrintReport = true;
}

// Runs for the delegate the table stands on. The three columns are built from the same stays in
// the same order, so line n of each belongs to the same stay. A delegate without stays still gets
// a band, with these columns empty; one who has not departed shows the stop time.
void TAttendingQuickReport::QRBand1BeforePrint(TQRCustomBand*, bool& PrintBand) {
  auto id = static_cast<std::int32_t>(DM1->DelegateTable->FieldByName("DelegateID")->AsInteger());
  std::vector<String> seats, arrivals, departures;
  for (const TLoggedStay& stay : LoggedStays(id, AttendanceReportSource().StopTime())) {
    seats.push_back(IntToStr(stay.Seat));
    arrivals.push_back(stay.ArrivalText());
    departures.push_back(stay.DepartureText());
  }
  SeatNumberQRLabel->SetCaption(JoinLines(seats));
  ArrQRLabel->SetCaption(JoinLines(arrivals));
  DepartQRLabel->SetCaption(JoinLines(departures));
  PrintBand = true;
}
