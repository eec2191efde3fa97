/*
 * Connects a report's print progress to a small window with a bar, a percentage and a Cancel
 * button. ServePrintProgress installs the callbacks through which reports create, refresh and free
 * that window. A refresh runs through Update, which reads the printer's Progress and hands it to
 * ShowPercent; Cancel goes the other way, to the same printer.
 */
#include "console/PrintProgress.h"

#include <algorithm>

#include "console/splash.h"
#include "controls/sc/ScCommon.h"
#include "database/QRFrame.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

TQRPrintProgressForm* QRPrintProgressForm = nullptr;

namespace {

const TRegisterClass<TQRPrintProgressForm, TForm> regPrintProgress("TQRPrintProgressForm", {
    Field("ProgressLabel", &TQRPrintProgressForm::ProgressLabel),
    Field("Gague", &TQRPrintProgressForm::Gague),
    Field("CancelButton", &TQRPrintProgressForm::CancelButton),
    Handler("FormCreate", &TQRPrintProgressForm::FormCreate),
    Handler("CancelButtonClick", &TQRPrintProgressForm::CancelButtonClick),
});

}  // namespace

TQRPrintProgressForm::TQRPrintProgressForm(TComponent* AOwner, TQuickRep* AReport)
    : TForm(AOwner), Report(AReport) {
  // Asks for the opRemove notice on which Notification drops the pointer; without it Update and
  // Cancel could reach a freed report.
  if (Report) Report->FreeNotification(this);
  RegisterScClasses();
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

TQRPrintProgressForm::~TQRPrintProgressForm() {
  if (QRPrintProgressForm == this) QRPrintProgressForm = nullptr;
}

void TQRPrintProgressForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == Report) Report = nullptr;
}

void TQRPrintProgressForm::FormCreate(TObject*) {
  SetCaption(LoadStr(7000));
  CancelButton->SetCaption(LoadStr(7010));
  // Filled once here, since ShowPercent appends it to each new figure.
  CopyFixedText(DoneText, sizeof DoneText, LoadStr(7011));
  ProgressLabel->SetCaption(String("0") + "% " + DoneText);
  SetActiveControl(CancelButton);
  // The frame differs between window systems: the client area fits the button.
  SetClientHeight(CancelButton->Top() + CancelButton->Height() + 8);
  AdvanceStartupProgress();
}

void TQRPrintProgressForm::ShowPercent(int Percent) {
  // Clamped before the cast: -1 would turn into 65535 as a WORD, and 130 is shown as 100%.
  Percent = std::clamp(Percent, 0, 100);
  Gague->SetPercent(static_cast<WORD>(Percent));
  ProgressLabel->SetCaption(IntToStr(Percent) + "% " + DoneText);
}

void TQRPrintProgressForm::Update() {
  // Also the layer's repaint: before the parts exist there is nothing to show.
  if (Gague && ProgressLabel && Report) ShowPercent(Report->QRPrinter()->Progress);
  TForm::Update();
}

void TQRPrintProgressForm::CancelButtonClick(TObject*) {
  if (Report) Report->QRPrinter()->Cancel();
}

void RefreshPrintProgress() {
  if (QRPrintProgressForm) QRPrintProgressForm->Update();
}

void ServePrintProgress() {
  TReportServices& s = ReportServices();
  s.ShowPrintProgress = [](TComponent* window, TQuickRep* report) {
    // The destructor nulls the global, so if building the new window throws, no dangling pointer
    // is left.
    delete QRPrintProgressForm;
    QRPrintProgressForm = new TQRPrintProgressForm(window, report);
    QRPrintProgressForm->Show();
  };
  s.FreePrintProgress = [] {
    // The window's owner may have destroyed it already; the global is then null, and deleting null
    // does nothing.
    delete QRPrintProgressForm;
    QRPrintProgressForm = nullptr;
  };
  s.RefreshPrintProgress = [] { RefreshPrintProgress(); };
}
