/*
 * Prints the seating list by seat and supplies the page header that the by-name list also uses. A
 * derived constructor registers its class, reads the form description and only then sets the
 * headings, since the label pointers are null until that read. At print time the report handler
 * prepares the header, then the band handler compares the two delegate ids of the current
 * SeatingTable row. Its verdict reaches the name field's print handler through
 * SuppressDelegateName.
 */
#include "database/QRSeating.h"

#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/data/db.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"

TSeatingListQuickReport::TSeatingListQuickReport(TComponent* Owner) : TQuickRep(Owner) {
  // The base constructor runs before the derived one, so this class is registered before a derived
  // class names it as its parent. The quoted names must match those in the form description.
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TSeatingListQuickReport;
    static const TRegisterClass<R, TQuickRep> reg("TSeatingListQuickReport", {
        Field("PageHeaderQRBand", &R::PageHeaderQRBand),
        Field("HeaderQRLabel", &R::HeaderQRLabel),
        Field("DateQRSysData", &R::DateQRSysData),
        Field("SeatQRLabel", &R::SeatQRLabel),
        Field("OrdinaryNameQRLabel", &R::OrdinaryNameQRLabel),
        Field("CalledQRLabel", &R::CalledQRLabel),
        Field("PageCaptionQRLabel", &R::PageCaptionQRLabel),
        Field("PageNumberQRSysData", &R::PageNumberQRSysData),
    });
  });
  // Called for its setup effect, which makes the data module's tables known before a derived
  // constructor reads its description.
  ReportServices();
}

void TSeatingListQuickReport::SetHeadings() {
  SeatQRLabel->SetCaption(LoadStr(12000));
  OrdinaryNameQRLabel->SetCaption(LoadStr(12001));
  CalledQRLabel->SetCaption(LoadStr(12002));
  PageCaptionQRLabel->SetCaption(LoadStr(12003));
}

void TSeatingListQuickReport::PrepareHeader() {
  // The gap is measured from the caption's width, so the caption text must already be set.
  PlaceAfter(PageNumberQRSysData, PageCaptionQRLabel, 8);
  SetReportTitleAndHeader(this, HeaderQRLabel, LoadStr(12004));
}

namespace {
void SeatingReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TSeatingQuickReport;
    static const TRegisterClass<R, TSeatingListQuickReport> reg("TSeatingQuickReport", {
        Field("QRBand1", &R::QRBand1),
        Field("SeatNumberQRDBText", &R::SeatNumberQRDBText),
        Field("OrdinaryQRDBText", &R::OrdinaryQRDBText),
        Field("DelegateQRDBText", &R::DelegateQRDBText),
        Field("BottomLineQRShape", &R::BottomLineQRShape),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
        Handler("QRBand1BeforePrint", &R::QRBand1BeforePrint),
        Handler("DelegateQRDBTextPrint", &R::DelegateQRDBTextPrint),
    });
  });
}
}  // namespace

TSeatingQuickReport::TSeatingQuickReport(TComponent* Owner) : TSeatingListQuickReport(Owner) {
  SeatingReportRegisterOnce();
  // Read here and not in the base constructor: the null initialisers of this class's members run
  // after the base constructor and would wipe pointers filled there.
  ReadComponentRes(this);
  SetHeadings();
}

void TSeatingQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  PrepareHeader();
  PrintReport = true;
}

void TSeatingQuickReport::QRBand1BeforePrint(TQRCustomBand*, bool& PrintBand) {
  TField* ordinary = DM1->SeatingTable->FieldByName("OrdinaryDelegateID");
  TField* current = DM1->SeatingTable->FieldByName("DelegateID");
  if (ordinary->IsNull() && current->IsNull()) {
    PrintBand = false;  // an empty seat
    return;
  }
  PrintBand = true;
  SuppressDelegateName = false;
  BottomLineQRShape->Enabled = false;
  // With just one id present there is nothing to compare, so the row prints without the line and
  // with no name suppressed.
  if (ordinary->IsNull() || current->IsNull()) return;
  if (ordinary->AsInteger() == current->AsInteger()) {
    SuppressDelegateName = true;
  } else {
    BottomLineQRShape->Enabled = true;
    // The line runs from its own left edge to 128 units right of the delegate field's left: with
    // the field at 400 and the line at 50, the width is 478.
    BottomLineQRShape->SetWidth(DelegateQRDBText->Left + 128 - BottomLineQRShape->Left);
  }
}

void TSeatingQuickReport::DelegateQRDBTextPrint(TObject*, String& Value) {
  if (SuppressDelegateName) {
    // The flag serves one row, so it is cleared as soon as it is used.
    SuppressDelegateName = false;
    Value.clear();
  }
}

bool TSeatingQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->SeatingTable);
}
