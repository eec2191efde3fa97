#pragma once
// The attendance report: per delegate who attended, each stay with its seat,
// arrival and departure; and what it shares with the fee report: the values
// read from the conference window and the stays read from the attendance log.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/data/db.h"
#include "platform/report/report.h"

// A step of a fee type: the amount paid from the threshold on (minutes).
struct feedata {
  Currency Amount = 0;
  std::int32_t Threshold = 0;
};
// A fee type with its method ("Timme" or "Period") and its steps in the
// order of the fee table.
struct feecache {
  std::int32_t FeeTypeID = 0;
  String FeeMethod;
  std::vector<feedata> Steps;
};
// The fee cache made from the data module's fee types and fee steps; the
// amounts exact, the thresholds hours × 60 + minutes of the step's time.
std::vector<feecache> BuildFeeCache();

// What the two reports read at print time from windows built elsewhere: the
// conference window's start and stop time and length in minutes, the main
// window's fee method setting and the delegate editor's fee cache. The
// windows plug in here; the defaults give no conference, the settings
// value FeeMethod and the delegate editor's fee cache (built from the fee
// tables while there is no editor).
struct TAttendanceReportSource {
  std::function<TDateTime()> StartTime;
  std::function<TDateTime()> StopTime;
  std::function<std::uint32_t()> ConferenceMinutes;
  std::function<int()> FeeMethod;
  std::function<std::vector<feecache>()> FeeCache;
};
TAttendanceReportSource& AttendanceReportSource();

// One stay of a delegate, from an arrival row of the log to the next
// departure from the same seat, or to the stop of the conference.
struct TLoggedStay {
  std::int32_t Seat = 0;
  bool Known = false;  // both times read
  TDateTime Arrival = 0, Departure = 0;
  std::uint32_t Minutes = 0;  // across midnight when the departure is earlier
  String ArrivalText() const;
  String DepartureText() const;
  bool ArrivalKnown = false, DepartureKnown = false;
};
// The stays of one delegate, in the order of their arrivals: the log's
// rows of that delegate are read through its filter, which is on meanwhile
// and left as it was. `lastSeat` gets the seat of the delegate's last row.
std::vector<TLoggedStay> LoggedStays(std::int32_t delegateId, TDateTime stopTime, std::int32_t* lastSeat = nullptr);

// Several lines of a computed text, CR LF between them.
String JoinLines(const std::vector<String>& lines);

// What both reports' title band shows of the conference, and their headings.
class TConferenceQuickReport : public TQuickRep {
public:
  TQRBand* TitleQRBand = nullptr;
  TQRLabel* HeaderQRLabel = nullptr;
  TQRSysData* DateQRSysData = nullptr;
  TQRLabel* StartTimeHeaderQRLabel = nullptr;
  TQRLabel* StartTimeQRLabel = nullptr;
  TQRLabel* StopTimeHeaderQRLabel = nullptr;
  TQRLabel* StopTimeQRLabel = nullptr;
  TQRLabel* ConferenceTimeHeaderQRLabel = nullptr;
  TQRLabel* ConferenceTimeQRLabel = nullptr;
  TQRBand* ColumnHeaderQRBand = nullptr;
  TQRLabel* SeatNumberHeaderQRLabel = nullptr;
  TQRLabel* NameHeadingQRLabel = nullptr;
  TQRLabel* FunctionHeaderQRLabel = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;
  TQRBand* QRBand1 = nullptr;
  TQRDBText* NameQRDBText = nullptr;
  TQRDBText* FunctionQRDBText = nullptr;
  TQRLabel* SeatNumberQRLabel = nullptr;

  bool ExportToRTF(const String& FileName);
  bool ExportToXLS(const String& FileName);

protected:
  explicit TConferenceQuickReport(TComponent* Owner);
  // Once the description is read: the shared headings from the string table
  // starting at `first` (seat, name, page, start, stop, length, function at
  // first + 0, 1, 2, 8, 9, 10, 7), and the values placed after their captions.
  void SetHeadings(int first);
  // Before printing: title and header, start, stop and length.
  void PrepareHeader(const String& titleText);
};

class TAttendingQuickReport : public TConferenceQuickReport {
public:
  explicit TAttendingQuickReport(TComponent* Owner);

  TQRLabel* ArrivedHeaderQRLabel = nullptr;
  TQRLabel* DepartedHeaderQRLabel = nullptr;
  TQRLabel* ArrQRLabel = nullptr;
  TQRLabel* DepartQRLabel = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  void QRBand1BeforePrint(TQRCustomBand* Sender, bool& PrintBand);
};
