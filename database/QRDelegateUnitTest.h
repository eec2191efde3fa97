#pragma once
// The delegate-unit test's results: the test's settings and verdict on the
// first page, then one line per unit of the result table in the test's order.
#include <functional>

#include "platform/report/report.h"

// What the title band shows of the test window when the report prints.
struct TUnitTestReportValues {
  String TestWhat, TestHow, TestTime, RunningTime, RetryCount, Timeout, TestCount, FailCount, Comments;
};
// Set by the test window while it exists; empty values otherwise.
std::function<TUnitTestReportValues()>& UnitTestReportSource();

class TDelegateUnitTestQuickReport : public TQuickRep {
public:
  explicit TDelegateUnitTestQuickReport(TComponent* Owner);

  TQRBand* TitleQRBand = nullptr;
  TQRSysData* DateTimeQRSysData = nullptr;
  TQRLabel* HeaderQRLabel = nullptr;
  TQRLabel* TestWhatQRLabelHeader = nullptr;
  TQRLabel* TestWhatQRLabel = nullptr;
  TQRLabel* TestHowQRLabelHeader = nullptr;
  TQRLabel* TestHowQRLabel = nullptr;
  TQRLabel* TestTimeQRLabelHeader = nullptr;
  TQRLabel* TestTimeQRLabel = nullptr;
  TQRLabel* RunningTimeQRLabelHeader = nullptr;
  TQRLabel* RunningTimeQRLabel = nullptr;
  TQRLabel* RetryCountQRLabelHeader = nullptr;
  TQRLabel* RetryCountQRLabel = nullptr;
  TQRLabel* TimeoutQRLabelHeader = nullptr;
  TQRLabel* TimeoutQRLabel = nullptr;
  TQRLabel* TestCountQRLabelHeader = nullptr;
  TQRLabel* TestCountQRLabel = nullptr;
  TQRLabel* FailCountQRLabelHeader = nullptr;
  TQRLabel* FailCountQRLabel = nullptr;
  TQRLabel* CommmentsQRLabelHeader = nullptr;
  TQRLabel* CommentsQRLabel = nullptr;
  TQRBand* ColumnHeaderQRBand = nullptr;
  TQRLabel* SeatQRLabel = nullptr;
  TQRLabel* UnitQRLabel = nullptr;
  TQRLabel* StatusQRLabel = nullptr;
  TQRLabel* TimeQRLabel = nullptr;
  TQRLabel* BatteryQRLabel = nullptr;
  TQRLabel* GoodQRLabel = nullptr;
  TQRLabel* FailedQRLabel = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;
  TQRBand* DetailQRBand = nullptr;
  TQRDBText* SeatNumberQRDBText = nullptr;
  TQRDBText* DelegateUnitIDQRDBText = nullptr;
  TQRDBText* StatusQRDBText = nullptr;
  TQRDBText* RunningTimeQRDBText = nullptr;
  TQRDBText* BatteryLevelQRDBText = nullptr;
  TQRDBText* GoodContactCountQRDBText = nullptr;
  TQRDBText* FailedContactCountQRDBText = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  void QuickRepAfterPrint(TObject* Sender);
  bool ExportToRTF(const String& FileName);
  bool ExportToXLS(const String& FileName);
};
