/*
 * Prints the results of a delegate-unit test and exports them to RTF or XLS. The constructor
 * registers the class and a lookup for the data module, reads the form description and sets the
 * fixed captions. The values in the title band come from a replaceable function,
 * UnitTestReportSource, which is asked at each print, so a report can be built before the values
 * are final. The result table belongs to DM3, which may be absent during an export.
 */
#include "database/QRDelegateUnitTest.h"

#include <mutex>

#include "database/DataModule3.h"
#include "database/QRFrame.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

namespace {
// The seven column titles lie one after the other from StrFirstColumnTitle on, 17040 to 17046; the
// constructor counts through them, so the string table must keep them together and in column
// order.
constexpr int StrFirstColumnTitle = 17040, StrUnitTestReportPage = 17101, StrUnitTestReportTitle = 17100;
constexpr int StrComments = 17102, StrRetries = 17103, StrUnits = 17104, StrFailed = 17105;
constexpr int StrTestTime = 17106, StrRunningTime = 17107, StrTested = 17108, StrTestKind = 17109;
constexpr int StrTimeout = 17110;

// Sets up both things ReadComponentRes relies on for this report: a way to find DM3 by name and
// the map from the description's names to the members. Both are done once per process, whatever
// the number of reports.
void UnitTestReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The description names the table as "DM3.DelegateUnitTestTable".
    RegisterFindGlobalComponent([](const String& name) -> TComponent* {
      // DM3 is looked at on each lookup, not captured at registration, so the module may be
      // created later or be gone again; the lookup then gives null.
      return DM3 && SameText(name, DM3->Name()) ? DM3 : nullptr;
    });
    using R = TDelegateUnitTestQuickReport;
    static const TRegisterClass<R, TQuickRep> reg("TDelegateUnitTestQuickReport", {
        Field("TitleQRBand", &R::TitleQRBand),
        Field("DateTimeQRSysData", &R::DateTimeQRSysData),
        Field("HeaderQRLabel", &R::HeaderQRLabel),
        Field("TestWhatQRLabelHeader", &R::TestWhatQRLabelHeader),
        Field("TestWhatQRLabel", &R::TestWhatQRLabel),
        Field("TestHowQRLabelHeader", &R::TestHowQRLabelHeader),
        Field("TestHowQRLabel", &R::TestHowQRLabel),
        Field("TestTimeQRLabelHeader", &R::TestTimeQRLabelHeader),
        Field("TestTimeQRLabel", &R::TestTimeQRLabel),
        Field("RunningTimeQRLabelHeader", &R::RunningTimeQRLabelHeader),
        Field("RunningTimeQRLabel", &R::RunningTimeQRLabel),
        Field("RetryCountQRLabelHeader", &R::RetryCountQRLabelHeader),
        Field("RetryCountQRLabel", &R::RetryCountQRLabel),
        Field("TimeoutQRLabelHeader", &R::TimeoutQRLabelHeader),
        Field("TimeoutQRLabel", &R::TimeoutQRLabel),
        Field("TestCountQRLabelHeader", &R::TestCountQRLabelHeader),
        Field("TestCountQRLabel", &R::TestCountQRLabel),
        Field("FailCountQRLabelHeader", &R::FailCountQRLabelHeader),
        Field("FailCountQRLabel", &R::FailCountQRLabel),
        Field("CommmentsQRLabelHeader", &R::CommmentsQRLabelHeader),
        Field("CommentsQRLabel", &R::CommentsQRLabel),
        Field("ColumnHeaderQRBand", &R::ColumnHeaderQRBand),
        Field("SeatQRLabel", &R::SeatQRLabel),
        Field("UnitQRLabel", &R::UnitQRLabel),
        Field("StatusQRLabel", &R::StatusQRLabel),
        Field("TimeQRLabel", &R::TimeQRLabel),
        Field("BatteryQRLabel", &R::BatteryQRLabel),
        Field("GoodQRLabel", &R::GoodQRLabel),
        Field("FailedQRLabel", &R::FailedQRLabel),
        Field("PageCaptionQRLabel", &R::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &R::PageNumberQRSysData),
        Field("DetailQRBand", &R::DetailQRBand),
        Field("SeatNumberQRDBText", &R::SeatNumberQRDBText),
        Field("DelegateUnitIDQRDBText", &R::DelegateUnitIDQRDBText),
        Field("StatusQRDBText", &R::StatusQRDBText),
        Field("RunningTimeQRDBText", &R::RunningTimeQRDBText),
        Field("BatteryLevelQRDBText", &R::BatteryLevelQRDBText),
        Field("GoodContactCountQRDBText", &R::GoodContactCountQRDBText),
        Field("FailedContactCountQRDBText", &R::FailedContactCountQRDBText),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
        Handler("QuickRepAfterPrint", &R::QuickRepAfterPrint),
    });
  });
}
}  // namespace

// Returns a reference, so the test window can install its function and clear it again. The static
// is made on the first call, which spares callers any concern about initialisation order between
// source files.
std::function<TUnitTestReportValues()>& UnitTestReportSource() {
  static std::function<TUnitTestReportValues()> source;
  return source;
}

TDelegateUnitTestQuickReport::TDelegateUnitTestQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  UnitTestReportRegisterOnce();
  // Called for its side effect, the lookup for DM1; the one for DM3 comes from the registration
  // above.
  ReportServices();
  ReadComponentRes(this);
  // The array's order is the order of the string numbers: SeatQRLabel gets 17040, StatusQRLabel
  // 17042 and FailedQRLabel 17046. A new column needs its place here, its string and a new loop
  // limit.
  TQRLabel* titles[] = {SeatQRLabel, UnitQRLabel, StatusQRLabel, TimeQRLabel, BatteryQRLabel, GoodQRLabel, FailedQRLabel};
  for (int i = 0; i < 7; ++i) titles[i]->SetCaption(LoadStr(StrFirstColumnTitle + i));
  PageCaptionQRLabel->SetCaption(LoadStr(StrUnitTestReportPage));
  TestWhatQRLabelHeader->SetCaption(LoadStr(StrTested));
  TestHowQRLabelHeader->SetCaption(LoadStr(StrTestKind));
  TestTimeQRLabelHeader->SetCaption(LoadStr(StrTestTime));
  RunningTimeQRLabelHeader->SetCaption(LoadStr(StrRunningTime));
  RetryCountQRLabelHeader->SetCaption(LoadStr(StrRetries));
  TimeoutQRLabelHeader->SetCaption(LoadStr(StrTimeout));
  TestCountQRLabelHeader->SetCaption(LoadStr(StrUnits));
  FailCountQRLabelHeader->SetCaption(LoadStr(StrFailed));
  CommmentsQRLabelHeader->SetCaption(LoadStr(StrComments));
}

void TDelegateUnitTestQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  SetReportTitleAndHeader(this, HeaderQRLabel, LoadStr(StrUnitTestReportTitle));
  TUnitTestReportValues v;
  // Calling an empty std::function throws, hence the test. Without a source v keeps its empty
  // strings, and the loop below then blanks the nine value labels, so nothing from the form
  // description or an earlier print remains.
  if (UnitTestReportSource()) v = UnitTestReportSource()();
  // The pairs point into v and copy no text; v must therefore outlive the loop.
  const std::pair<TQRLabel*, const String*> values[] = {
      {TestWhatQRLabel, &v.TestWhat},     {TestHowQRLabel, &v.TestHow},         {TestTimeQRLabel, &v.TestTime},
      {RunningTimeQRLabel, &v.RunningTime}, {RetryCountQRLabel, &v.RetryCount}, {TimeoutQRLabel, &v.Timeout},
      {TestCountQRLabel, &v.TestCount},   {FailCountQRLabel, &v.FailCount},     {CommentsQRLabel, &v.Comments}};
  for (const auto& [label, text] : values) label->SetCaption(*text);
  PrintReport = true;
}

// Leaves a mark that the after-print event has run; this class does not set Tag back.
void TDelegateUnitTestQuickReport::QuickRepAfterPrint(TObject*) { Tag = 1; }

bool TDelegateUnitTestQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  // Without DM3 the null table makes ExportReportToFilter export with no cursor to restore.
  return ExportReportToFilter(this, &filter, DM3 ? DM3->DelegateUnitTestTable : nullptr);
}

bool TDelegateUnitTestQuickReport::ExportToXLS(const String& FileName) {
  TQRXLSFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM3 ? DM3->DelegateUnitTestTable : nullptr);
}
