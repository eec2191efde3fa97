#include "console/DialogPromptTime.h"

#include <cmath>

#include "console/splash.h"
#include "controls/ec/ecexcpt.h"
#include "controls/ec/ecregister.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/system.h"
#include "platform/runtime/typinfo.h"

TDialogPromptTimeForm* DialogPromptTimeForm = nullptr;

namespace {

const TRegisterClass<TDialogPromptTimeForm, TForm> regPromptTime("TDialogPromptTimeForm", {
    Field("TimeCaptionLabel", &TDialogPromptTimeForm::TimeCaptionLabel),
    Field("MessageLabel", &TDialogPromptTimeForm::MessageLabel),
    Field("OKButton", &TDialogPromptTimeForm::OKButton),
    Field("CancelButton", &TDialogPromptTimeForm::CancelButton),
    Field("TimeEdit", &TDialogPromptTimeForm::TimeEdit),
    Field("SelectCurrentRadioButton", &TDialogPromptTimeForm::SelectCurrentRadioButton),
    Field("SelectCustomRadioButton", &TDialogPromptTimeForm::SelectCustomRadioButton),
    Handler("FormCreate", &TDialogPromptTimeForm::FormCreate),
    Handler("FormShow", &TDialogPromptTimeForm::FormShow),
    Handler("FormCloseQuery", &TDialogPromptTimeForm::FormCloseQuery),
    Handler("SelectCurrentRadioButtonClick", &TDialogPromptTimeForm::SelectCurrentRadioButtonClick),
});


}  // namespace

TDialogPromptTimeForm::TDialogPromptTimeForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterEcLibrary();  // the description places the library's time edit
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

void TDialogPromptTimeForm::FormCreate(TObject*) {
  TimeCaptionLabel->SetCaption(LoadStr(12400));
  OKButton->SetCaption(LoadStr(12402));
  CancelButton->SetCaption(LoadStr(12403));
  SelectCurrentRadioButton->SetCaption(LoadStr(12405));
  SelectCustomRadioButton->SetCaption(LoadStr(12406));
  // The frame differs between window systems: the client area fits the buttons.
  SetClientHeight(OKButton->Top() + OKButton->Height() + 8);
  AdvanceStartupProgress();
}

void TDialogPromptTimeForm::FormShow(TObject*) {
  const TDateTime now = Now();
  TimeEdit->SetTime(now - std::floor(now));
  SelectCurrentRadioButton->SetChecked(true);
  // Checking a checked button clicks nothing: the edit is disabled here.
  TimeEdit->SetEnabled(false);
  // The focus starts on the choice the dialog opens with, not on "Egen"
  // where the last showing may have left it.
  SetActiveControl(SelectCurrentRadioButton);
}

void TDialogPromptTimeForm::SelectCurrentRadioButtonClick(TObject* Sender) {
  TimeEdit->SetEnabled(Sender != SelectCurrentRadioButton);
}

void TDialogPromptTimeForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult() != mrOk || !SelectCustomRadioButton->Checked()) return;
  try {
    TimeEdit->GetTime();
  } catch (const EEcException&) {
    Application->HandleException(TimeEdit);
    CanClose = false;
    TimeEdit->SetFocus();
  }
}
