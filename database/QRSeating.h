#pragma once
// The seating list by seat: each seat with its ordinary delegate and, when
// someone else sits there, the substitute called in.
#include "platform/report/report.h"

// The page header both seating lists print: date, header, the three
// headings and the page number.
class TSeatingListQuickReport : public TQuickRep {
public:
  TQRBand* PageHeaderQRBand = nullptr;
  TQRLabel* HeaderQRLabel = nullptr;
  TQRSysData* DateQRSysData = nullptr;
  TQRLabel* SeatQRLabel = nullptr;
  TQRLabel* OrdinaryNameQRLabel = nullptr;
  TQRLabel* CalledQRLabel = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;

protected:
  explicit TSeatingListQuickReport(TComponent* Owner);
  // Once the description is read: the headings from the string table.
  void SetHeadings();
  // Before printing: the page number 8 units after its caption, the title
  // and the header.
  void PrepareHeader();
};

class TSeatingQuickReport : public TSeatingListQuickReport {
public:
  explicit TSeatingQuickReport(TComponent* Owner);

  TQRBand* QRBand1 = nullptr;
  TQRDBText* SeatNumberQRDBText = nullptr;
  TQRDBText* OrdinaryQRDBText = nullptr;
  TQRDBText* DelegateQRDBText = nullptr;
  TQRShape* BottomLineQRShape = nullptr;

  // Set while the row being printed is the ordinary delegate's own seat.
  bool SuppressDelegateName = false;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  void QRBand1BeforePrint(TQRCustomBand* Sender, bool& PrintBand);
  void DelegateQRDBTextPrint(TObject* Sender, String& Value);
  bool ExportToRTF(const String& FileName);
};
