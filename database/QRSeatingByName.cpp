/*
 * Prints the seating list by name, one loop band per delegate, by stepping DelegateTable by hand.
 * The report handler rewinds the table and resets the progress; each band then takes the current
 * row, adds a substitute's name if ReplacementList has one, and moves to the next row. After each
 * band the progress advances by an equal share of 100. The list is used up on the way, so it must
 * be filled again before another run.
 */
#include "database/QRSeatingByName.h"

#include <cmath>
#include <mutex>

#include "database/DataModule1.h"
#include "database/QRFrame.h"
#include "platform/data/db.h"
#include "platform/runtime/formfile.h"
#include "platform/visual/forms.h"
#include "platform/runtime/strings.h"

namespace {
void SeatingByNameReportRegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TSeatingByNameQuickReport;
    static const TRegisterClass<R, TSeatingListQuickReport> reg("TSeatingByNameQuickReport", {
        Field("QRLoopBand", &R::QRLoopBand),
        Field("SeatNumberQRLabel", &R::SeatNumberQRLabel),
        Field("NameQRLabel", &R::NameQRLabel),
        Handler("QuickRepBeforePrint", &R::QuickRepBeforePrint),
        Handler("QRLoopBandBeforePrint", &R::QRLoopBandBeforePrint),
        Handler("QRLoopBandAfterPrint", &R::QRLoopBandAfterPrint),
    });
  });
}
}  // namespace

TSeatingByNameQuickReport::TSeatingByNameQuickReport(TComponent* Owner) : TSeatingListQuickReport(Owner) {
  SeatingByNameReportRegisterOnce();
  ReadComponentRes(this);
  SetHeadings();
}

void TSeatingByNameQuickReport::QuickRepBeforePrint(TQuickRep*, bool& PrintReport) {
  PrepareHeader();
  DM1->DelegateTable->First();
  // PrintCount has to be set before printing starts. 40 bands give a step of 2.5 percent; the test
  // avoids dividing by zero.
  if (QRLoopBand->PrintCount != 0) ProgressStep = 100.0f / static_cast<float>(QRLoopBand->PrintCount);
  ProgressFraction = 0;
  QRPrinter()->Progress = 0;
  PrintReport = true;
}

void TSeatingByNameQuickReport::QRLoopBandBeforePrint(TQRCustomBand*, bool& PrintBand) {
  TTable* t = DM1->DelegateTable;
  SeatNumberQRLabel->SetCaption(t->FieldByName("VoteResultSeatNumber")->AsString());
  String name = t->FieldByName("FirstLastNameCalculated")->AsString();
  NameQRLabel->SetCaption(name);
  long long id = t->FieldByName("DelegateID")->AsInteger();
  auto it = ReplacementList.begin();
  while (it != ReplacementList.end() && it->DelegateID != id) ++it;
  TFontStyles style = NameQRLabel->Font()->Style();
  if (it != ReplacementList.end()) {
    // Blanks push the substitute's name out to the called column: a label at 60 that is 100 wide,
    // with the column at 300 and blanks 4 wide, takes 35. The cap of 100 ends the loop if the
    // width does not grow.
    for (int blanks = 0; blanks < 100 && NameQRLabel->Left + NameQRLabel->Width() < CalledQRLabel->Left; ++blanks) {
      name += " ";
      NameQRLabel->SetCaption(name);
    }
    NameQRLabel->SetCaption(name + it->Name);
    NameQRLabel->Font()->SetStyle(style.Include(fsUnderline));
    // Erasing invalidates the iterator, so this follows the last use of its name.
    ReplacementList.erase(it);
  } else {
    // The same label serves every row, so an underline left from the row before must be removed.
    NameQRLabel->Font()->SetStyle(style.Exclude(fsUnderline));
  }
  // Stepping comes last because the fields above read the current row.
  t->Next();
  PrintBand = true;
}

void TSeatingByNameQuickReport::QRLoopBandAfterPrint(TQRCustomBand*, bool) {
  ProgressFraction += ProgressStep;
  if (ProgressFraction >= 1) {
    // Progress takes whole percents and the rest is carried over: with a step of 2.5 the first
    // band adds 2 and keeps 0.5, the second adds 3 and keeps 0.
    float whole = std::floor(ProgressFraction);
    ProgressFraction -= whole;
    QRPrinter()->Progress += static_cast<int>(whole);
    ReportServices().RefreshPrintProgress();
    // The progress window shows the new figure, and its cancel is heard.
    if (Application) Application->ProcessMessages();
  }
}

bool TSeatingByNameQuickReport::ExportToRTF(const String& FileName) {
  TQRRTFExportFilter filter(FileName);
  return ExportReportToFilter(this, &filter, DM1->SeatingTable);
}
