#pragma once
// The fee report: per delegate who attended, the time spent and the fee
// earned by the delegate's fee type, one line per stay or one per delegate.
#include "database/QRAttending.h"

// The fee for `minutes` by the fee type `feeTypeId` of the cache, truncated
// to whole money as text; "----" when the cache has no such fee type. A
// whole-day step (threshold 1439) pays a stay as long as the conference.
String FeeText(const std::vector<feecache>& cache, std::int32_t feeTypeId, std::uint32_t minutes,
               std::uint32_t conferenceMinutes);

class TFeeQuickReport : public TConferenceQuickReport {
public:
  explicit TFeeQuickReport(TComponent* Owner);

  TQRLabel* TimeHeaderQRLabel = nullptr;
  TQRLabel* FeeHeaderQRLabel = nullptr;
  TQRLabel* SocSequrityQRLabel = nullptr;
  TQRDBText* SocSecNumberQRDBText = nullptr;
  TQRLabel* TimeQRLabel = nullptr;
  TQRLabel* FeeQRLabel = nullptr;

  void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
  void QRBand1BeforePrint(TQRCustomBand* Sender, bool& PrintBand);

private:
  // Read once per print: the fee method and the fee cache.
  int feeMethod_ = 0;
  std::vector<feecache> cache_;
};
