/*
 * Prints the agenda and exports it to RTF. The constructor registers the report's components and
 * handler by name, reads the form description into them, and then replaces the captions with
 * string resources. Title and header are filled in just before printing, so they are set anew for
 * each run.
 */
#include "database/QRAgenda.h"

#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

namespace {
void AgendaReportRegisterOnce() {
  static std::once_flag once;
  // Has to run before the description is read, which relies on these names; the flag keeps a
  // second report from registering the class again.
  std::call_once(once, [] {
    using R = TAgendaQuickReport;
    static const TRegisterClass<R, TQuickRep> reg("TAgendaQuickReport", {
        Field("TitleQRBand", &R::TitleQRBand),
        Field("HeaderQRLabel", &R::HeaderQRLabel),
        Field("DateQRSysData", &R::DateQRSysData),
        Field("ColumnHeaderQRBand", &R::ColumnHeaderQRBand),
        Field("OrderNumberHeaderQRLabel", &R::OrderNumberHeaderQRLabel),
        Field("MatterQRLabel", &R::MatterQRLabel),
        Field("PageCaptionQRLabel", &R::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &R::PageNumberQRSysData),
        Field("DetailQRBand", &R::DetailQRBand),
        Field("MatterOrderNumberQRDBText", &R::MatterOrderNumberQRDBText),
        Field("MatterQRDBText", &R::MatterQRDBText),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
    });
  });
}
}  // namespace

TAgendaQuickReport::TAgendaQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  AgendaReportRegisterOnce();
  ReportServices();
  ReadComponentRes(this);
  // The labels are null until ReadComponentRes has made them, so captions come last.
  OrderNumberHeaderQRLabel->SetCaption(LoadStr(12300));
  MatterQRLabel->SetCaption(LoadStr(12301));
  PageCaptionQRLabel->SetCaption(LoadStr(12302));
}

void TAgendaQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  SetReportTitleAndHeader(this, HeaderQRLabel, LoadStr(12303));
  PrintReport = true;
}

bool TAgendaQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->AgendaTable);
}
