/*
 * Declares the agenda report, a form whose bands and labels are filled from its description, with
 * a handler run before printing and an export to RTF.
 */
#pragma once
// The agenda: one line per matter of the agenda table, in its order.
#include "platform/report/report.h"

class TAgendaQuickReport : public TQuickRep {
public:
  explicit TAgendaQuickReport(TComponent* Owner);

  // Null until the constructor has read the description; the registration refers to these members
  // by name.
  TQRBand* TitleQRBand = nullptr;
  TQRLabel* HeaderQRLabel = nullptr;
  TQRSysData* DateQRSysData = nullptr;
  TQRBand* ColumnHeaderQRBand = nullptr;
  TQRLabel* OrderNumberHeaderQRLabel = nullptr;
  TQRLabel* MatterQRLabel = nullptr;
  TQRLabel* PageCaptionQRLabel = nullptr;
  TQRSysData* PageNumberQRSysData = nullptr;
  TQRBand* DetailQRBand = nullptr;
  TQRDBText* MatterOrderNumberQRDBText = nullptr;
  TQRDBText* MatterQRDBText = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  bool ExportToRTF(const String& FileName);
};
