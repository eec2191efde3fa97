/*
 * Prints the delegate table as a list and exports it to RTF, XLS or CSV files. The constructor
 * registers the class, loads its form description into the component pointers and then sets the
 * column captions from the string table. The title and header are set later, when printing begins.
 * The three exports differ just in their filter: all go through ExportReportToFilter, which keeps
 * the table's cursor in place.
 */
#include "database/QRDelegate.h"

#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

namespace {
// Runs before ReadComponentRes, which needs the class to be known. The quoted names must stay in
// step with the form description, even where a member is renamed; call_once lets later reports
// skip the work.
void DelegateReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TDelegateQuickReport;
    static const TRegisterClass<R, TQuickRep> reg("TDelegateQuickReport", {
        Field("PageHeaderQRBand", &R::PageHeaderQRBand),
        Field("HeaderQRLabel", &R::HeaderQRLabel),
        Field("DateQRSysData", &R::DateQRSysData),
        Field("PageCaptionQRLabel", &R::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &R::PageNumberQRSysData),
        Field("LastNameQRLabel", &R::LastNameQRLabel),
        Field("FirstNameQRLabel", &R::FirstNameQRLabel),
        Field("OrganisationQRLabel", &R::OrganisationQRLabel),
        Field("FunctionQRLabel", &R::FunctionQRLabel),
        Field("SocSeqNumberQRLabel", &R::SocSeqNumberQRLabel),
        Field("DetailQRBand", &R::DetailQRBand),
        Field("LastNameQRDBText", &R::LastNameQRDBText),
        Field("FirstNameQRDBText", &R::FirstNameQRDBText),
        Field("OrganisationQRDBText", &R::OrganisationQRDBText),
        Field("FunctionQRDBText", &R::FunctionQRDBText),
        Field("SocSecNumberQRDBText", &R::SocSecNumberQRDBText),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
    });
  });
}
}  // namespace

TDelegateQuickReport::TDelegateQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  DelegateReportRegisterOnce();
  ReportServices();  // the data module's tables become known to the description
  // The component pointers are null until this call fills them, so the captions can only be set
  // below it.
  ReadComponentRes(this);
  LastNameQRLabel->SetCaption(LoadStr(12100));
  FirstNameQRLabel->SetCaption(LoadStr(12106));
  OrganisationQRLabel->SetCaption(LoadStr(12101));
  FunctionQRLabel->SetCaption(LoadStr(12102));
  SocSeqNumberQRLabel->SetCaption(LoadStr(12103));
  PageCaptionQRLabel->SetCaption(LoadStr(12104));
}

void TDelegateQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  // The header setting is read here and not in the constructor, so a report already built still
  // shows a header changed since.
  SetReportTitleAndHeader(this, HeaderQRLabel, LoadStr(12105));
  PrintReport = true;
}

bool TDelegateQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->DelegateTable);
}

bool TDelegateQuickReport::ExportToXLS(const String& FileName) {
  TQRXLSFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->DelegateTable);
}

bool TDelegateQuickReport::ExportToCSV(const String& FileName) {
  TQRCommaSeparatedFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->DelegateTable);
}
