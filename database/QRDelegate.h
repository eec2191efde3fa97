#pragma once
// The delegate list: one line per delegate of the delegate table, in its
// current order and filter.
#include "platform/report/report.h"

class TDelegateQuickReport : public TQuickRep {
public:
  explicit TDelegateQuickReport(TComponent* Owner);

  TQRBand* PageHeaderQRBand = nullptr;
  TQRLabel* HeaderQRLabel = nullptr;
  TQRSysData* DateQRSysData = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;
  TQRLabel* LastNameQRLabel = nullptr;
  TQRLabel* FirstNameQRLabel = nullptr;
  TQRLabel* OrganisationQRLabel = nullptr;
  TQRLabel* FunctionQRLabel = nullptr;
  TQRLabel* SocSeqNumberQRLabel = nullptr;
  TQRBand* DetailQRBand = nullptr;
  TQRDBText* LastNameQRDBText = nullptr;
  TQRDBText* FirstNameQRDBText = nullptr;
  TQRDBText* OrganisationQRDBText = nullptr;
  TQRDBText* FunctionQRDBText = nullptr;
  TQRDBText* SocSecNumberQRDBText = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  // False when the file could not be written; the table keeps its place.
  bool ExportToRTF(const String& FileName);
  bool ExportToXLS(const String& FileName);
  bool ExportToCSV(const String& FileName);
};
