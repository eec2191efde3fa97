/*
 * Prints time and fee for each delegate, either per stay or as one total. Before printing, the fee
 * method and the fee cache are copied from AttendanceReportSource; then, for each delegate row,
 * the band handler gets the stays from LoggedStays, prices them with FeeText and fills three
 * labels with parallel lines of text. Whatever can't be determined is printed as dashes.
 */
#include "database/QRFee.h"

#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

namespace {

const String FeeReportUnknown = "----";
// 23 × 60 + 59 = 1439, in the unit of the cache's thresholds.
constexpr std::int32_t WholeDayThreshold = 1439;  // a step at 23:59

void FeeReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TFeeQuickReport;
    static const TRegisterClass<R, TConferenceQuickReport> reg("TFeeQuickReport", {
        Field("TimeHeaderQRLabel", &R::TimeHeaderQRLabel),
        Field("FeeHeaderQRLabel", &R::FeeHeaderQRLabel),
        Field("SocSequrityQRLabel", &R::SocSequrityQRLabel),
        Field("SocSecNumberQRDBText", &R::SocSecNumberQRDBText),
        Field("TimeQRLabel", &R::TimeQRLabel),
        Field("FeeQRLabel", &R::FeeQRLabel),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
        Handler("QRBand1BeforePrint", &R::QRBand1BeforePrint),
    });
  });
}

}  // namespace

// Picks a rate from the steps, then multiplies it by the hours for the hourly method or pays it
// once. With steps 0: 100, 60: 180 and 120: 250, a stay of 90 minutes gets rate 180: 180 once, or
// 90 × 180 / 60 = 270 by the hour. Multiplying before dividing keeps part hours: 50 minutes at 100
// give 83.
String FeeText(const std::vector<feecache>& cache, std::int32_t feeTypeId, std::uint32_t minutes,
               std::uint32_t conferenceMinutes) {
  const feecache* entry = nullptr;
  for (const feecache& e : cache)
    if (e.FeeTypeID == feeTypeId) {
      entry = &e;
      break;
    }
  if (!entry) return FeeReportUnknown;
  Currency rate = 0, wholeDayRate = 0;
  bool stepping = true, wholeDay = false;
  for (const feedata& step : entry->Steps) {
    // The rate is that of the last step before the first threshold above the minutes, so the steps
    // must be in ascending order. A threshold equal to the minutes already counts; if even the
    // first is higher, the rate stays 0.
    if (stepping) {
      if (step.Threshold > static_cast<std::int64_t>(minutes)) stepping = false;
      else rate = step.Amount;
    }
    // Looked for even after stepping has ended, since 1439 usually lies far above the stay; the
    // loop may stop only when both searches are settled.
    if (!wholeDay && step.Threshold == WholeDayThreshold) {
      wholeDay = true;
      wholeDayRate = step.Amount;
    }
    if (!stepping && wholeDay) break;
  }
  // In a conference of 480 minutes, a stay of exactly 480 gets the whole-day rate though it never
  // reaches 1439; one of 479 keeps its stepped rate.
  if (wholeDay && minutes == conferenceMinutes) rate = wholeDayRate;
  // Money in the currency's fixed point; the division truncates toward zero.
  Currency fee = entry->FeeMethod == DM1->HourlyFeeText
                     ? static_cast<Currency>(minutes) * rate / (60 * CurrencyScale)
                     : rate / CurrencyScale;
  return IntToStr(fee);
}

TFeeQuickReport::TFeeQuickReport(TComponent* Owner) : TConferenceQuickReport(Owner) {
  FeeReportRegisterOnce();
  ReadComponentRes(this);
  SetHeadings(12700);
  TimeHeaderQRLabel->SetCaption(LoadStr(12704));
  FeeHeaderQRLabel->SetCaption(LoadStr(12705));
  SocSequrityQRLabel->SetCaption(LoadStr(12711));
  // Uses the caption's width at this moment, so it has to follow the SetCaption above.
  PlaceAfter(SocSecNumberQRDBText, SocSequrityQRLabel, 8);
}

void TFeeQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  PrepareHeader(LoadStr(12703));
  // Held for the whole print, so that every delegate is priced by the same method and steps.
  feeMethod_ = AttendanceReportSource().FeeMethod();
  cache_ = AttendanceReportSource().FeeCache();
  PrintReport = true;
}

void TFeeQuickReport::QRBand1BeforePrint(TQRCustomBand*, bool& PrintBand) {
  // Any other method suppresses the band.
  PrintBand = feeMethod_ == 0 || feeMethod_ == 1;
  if (!PrintBand) return;
  TDataSet* delegates = DM1->DelegateTable;
  auto id = static_cast<std::int32_t>(delegates->FieldByName("DelegateID")->AsInteger());
  auto feeType = static_cast<std::int32_t>(delegates->FieldByName("FeeID")->AsInteger());
  const TAttendanceReportSource& source = AttendanceReportSource();
  const std::uint32_t length = source.ConferenceMinutes();
  std::int32_t lastSeat = 0;
  std::vector<TLoggedStay> stays = LoggedStays(id, source.StopTime(), &lastSeat);
  std::vector<String> seats, times, fees;
  if (feeMethod_ == 0) {
    for (const TLoggedStay& stay : stays) {
      // A known stay of no length gets no line, while an unreadable one keeps its seat and shows
      // dashes. The three lists grow together, so line n of each label belongs to the same stay.
      if (stay.Known && stay.Minutes == 0) continue;
      seats.push_back(IntToStr(stay.Seat));
      times.push_back(stay.Known ? FormatMinutes(stay.Minutes) : FeeReportUnknown);
      fees.push_back(stay.Known ? FeeText(cache_, feeType, stay.Minutes, length) : FeeReportUnknown);
    }
  } else {
    // One stay that cannot be read makes the total unknown.
    std::uint32_t total = 0;
    // Stays of 45 and 50 minutes are priced once, as 95. With no stays at all the total is a known
    // 0.
    bool known = true;
    for (const TLoggedStay& stay : stays) {
      known = known && stay.Known;
      total += stay.Minutes;
    }
    // A last seat of 0 means that no seat was found, and the seat label stays empty.
    if (lastSeat != 0) seats.push_back(IntToStr(lastSeat));
    times.push_back(known ? FormatMinutes(total) : FeeReportUnknown);
    fees.push_back(known ? FeeText(cache_, feeType, total, length) : FeeReportUnknown);
  }
  SeatNumberQRLabel->SetCaption(JoinLines(seats));
  TimeQRLabel->SetCaption(JoinLines(times));
  FeeQRLabel->SetCaption(JoinLines(fees));
}
