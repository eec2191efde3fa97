/*
 * Builds the dialog from its stored description, fills in its texts from string resources and lets
 * the number field be edited only while the numbered position is chosen. The class and its fields
 * are registered by name before the description is read, because the reading connects the
 * components to the pointers used afterwards.
 */
#include "cameras/NewPositionForm.h"

#include <mutex>

#include "controls/sc/ScCommon.h"
#include "controls/sc/ScEdit.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/stdctrls.h"

namespace {

constexpr int StrCaption = 16500, StrVotePosition = 16501, StrNeutralPosition = 16502;
constexpr int StrOK = 62, StrCancel = 63;

void RegisterOnce() {
  static std::once_flag once;
  // Each new dialog comes through here, but the registration is done once per program run.
  std::call_once(once, [] {
    using F = TNewPositionForm;
    RegisterScClasses();
    static const TRegisterClass<F, TForm> reg("TNewPositionForm", {
        Field("NewVotePositionRadioButton", &F::NewVotePositionRadioButton),
        Field("NewNeutralPositionRadioButton", &F::NewNeutralPositionRadioButton),
        Field("NewPositionRadioButton", &F::NewPositionRadioButton),
        Field("ScNumericEdit", &F::ScNumericEdit),
        Field("OKButton", &F::OKButton),
        Field("CancelButton", &F::CancelButton),
        Handler("FormShow", &F::FormShow),
        Handler("NewVotePositionRadioButtonClick", &F::NewVotePositionRadioButtonClick),
    });
  });
}

}  // namespace

TNewPositionForm::TNewPositionForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterOnce();
  ReadComponentRes(this);
  SetCaption(LoadStr(StrCaption));
  NewVotePositionRadioButton->SetCaption(LoadStr(StrVotePosition));
  NewNeutralPositionRadioButton->SetCaption(LoadStr(StrNeutralPosition));
  OKButton->SetCaption(LoadStr(StrOK));
  CancelButton->SetCaption(LoadStr(StrCancel));
}

void TNewPositionForm::FormShow(TObject*) {
  // Brings the number field in line with the radio buttons before the first click.
  NewVotePositionRadioButtonClick(this);
  // The keyboard focus starts on Cancel, not on OK.
  SetActiveControl(CancelButton);
}

void TNewPositionForm::NewVotePositionRadioButtonClick(TObject*) {
  ScNumericEdit->SetEnabled(NewPositionRadioButton->Checked());
}
