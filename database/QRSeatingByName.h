#pragma once
// The seating list by name: the seated ordinary delegates in last-name order
// with their seat, and on the same line the substitute called in for them.
#include <cstdint>
#include <vector>

#include "database/QRSeating.h"

// A substitute: who sits in the seat of that ordinary delegate now.
struct replacementinfo {
  std::int32_t DelegateID = 0;
  String Name;
};

class TSeatingByNameQuickReport : public TSeatingListQuickReport {
public:
  explicit TSeatingByNameQuickReport(TComponent* Owner);

  TQRLoopBand* QRLoopBand = nullptr;
  TQRLabel* SeatNumberQRLabel = nullptr;
  TQRLabel* NameQRLabel = nullptr;

  // Filled by the caller before printing, emptied as the lines print.
  std::vector<replacementinfo> ReplacementList;
  float ProgressStep = 0;
  float ProgressFraction = 0;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  void QRLoopBandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);
  void QRLoopBandAfterPrint(TQRCustomBand* Sender, bool BandPrinted);
  bool ExportToRTF(const String& FileName);
};
