/*
 * Puts up a form of check boxes in two groups: one picks among present, yes, no and abstain
 * objects, the other among properties such as shape, colour, outline and size. The constructor
 * publishes the form in a global pointer, loads the components by their registered names, then
 * lets FormCreate fill in captions and starting ticks. The ticks themselves hold the answer; no
 * code here copies or applies them, and ObjectCheckBox gives access to the object boxes by number.
 */
#include "console/EditVRSAllDialog.h"

#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

TEditVRSAllForm* EditVRSAllForm = nullptr;

namespace {

// FormCreate uses these pointers without a null check, so a component it touches must be bound
// here under the name the form description gives it.
const TRegisterClass<TEditVRSAllForm, TForm> regVRSAll("TEditVRSAllForm", {
    Field("SelectObjectsGroupBox", &TEditVRSAllForm::SelectObjectsGroupBox),
    Field("PresentCheckBox", &TEditVRSAllForm::PresentCheckBox),
    Field("YesCheckBox", &TEditVRSAllForm::YesCheckBox),
    Field("NoCheckBox", &TEditVRSAllForm::NoCheckBox),
    Field("AbstainCheckBox", &TEditVRSAllForm::AbstainCheckBox),
    Field("PropertyGroupBox", &TEditVRSAllForm::PropertyGroupBox),
    Field("ShapeCheckBox", &TEditVRSAllForm::ShapeCheckBox),
    Field("OnColorCheckBox", &TEditVRSAllForm::OnColorCheckBox),
    Field("OffColorCheckBox", &TEditVRSAllForm::OffColorCheckBox),
    Field("AngleCheckBox", &TEditVRSAllForm::AngleCheckBox),
    Field("OnOutlineWidthCheckBox", &TEditVRSAllForm::OnOutlineWidthCheckBox),
    Field("OnOutlineColorCheckBox", &TEditVRSAllForm::OnOutlineColorCheckBox),
    Field("OffOutlineWidthCheckBox", &TEditVRSAllForm::OffOutlineWidthCheckBox),
    Field("OffOutlineColorCheckBox", &TEditVRSAllForm::OffOutlineColorCheckBox),
    Field("SizeCheckBox", &TEditVRSAllForm::SizeCheckBox),
    Field("PromptCheckBox", &TEditVRSAllForm::PromptCheckBox),
    Field("OKButton", &TEditVRSAllForm::OKButton),
    Field("CancelButton", &TEditVRSAllForm::CancelButton),
    Handler("FormCreate", &TEditVRSAllForm::FormCreate),
});

}  // namespace

TEditVRSAllForm::TEditVRSAllForm(TComponent* AOwner) : TForm(AOwner) {
  EditVRSAllForm = this;
  // Loading comes before AfterConstruction, because FormCreate, which runs from there, needs the
  // components in place.
  ReadComponentRes(this);
  AfterConstruction();
}

TEditVRSAllForm::~TEditVRSAllForm() {
  BeforeDestruction();
  // With two forms alive the pointer belongs to the later one: destroying the earlier leaves it
  // alone, destroying the later sets it to null even though the earlier still exists.
  if (EditVRSAllForm == this) EditVRSAllForm = nullptr;
}

void TEditVRSAllForm::FormCreate(TObject*) {
  SetCaption(LoadStr(6500));
  SelectObjectsGroupBox->SetCaption(LoadStr(6510));
  PresentCheckBox->SetCaption(LoadStr(6511));
  YesCheckBox->SetCaption(LoadStr(6512));
  NoCheckBox->SetCaption(LoadStr(6513));
  AbstainCheckBox->SetCaption(LoadStr(6514));
  PropertyGroupBox->SetCaption(LoadStr(6520));
  ShapeCheckBox->SetCaption(LoadStr(6521));
  OnColorCheckBox->SetCaption(LoadStr(6522));
  OffColorCheckBox->SetCaption(LoadStr(6523));
  AngleCheckBox->SetCaption(LoadStr(6524));
  OnOutlineWidthCheckBox->SetCaption(LoadStr(6525));
  OnOutlineColorCheckBox->SetCaption(LoadStr(6526));
  OffOutlineWidthCheckBox->SetCaption(LoadStr(6527));
  OffOutlineColorCheckBox->SetCaption(LoadStr(6528));
  SizeCheckBox->SetCaption(LoadStr(6529));
  PromptCheckBox->SetCaption(LoadStr(6501));
  OKButton->SetCaption(LoadStr(62));
  CancelButton->SetCaption(LoadStr(63));
  for (TCheckBox* c : {PresentCheckBox, YesCheckBox, NoCheckBox, AbstainCheckBox, ShapeCheckBox, OnColorCheckBox,
                       OffColorCheckBox, OnOutlineWidthCheckBox, OnOutlineColorCheckBox, OffOutlineWidthCheckBox,
                       OffOutlineColorCheckBox, SizeCheckBox})
    c->SetChecked(true);
  // The angle is the one property that starts unticked, so it has to be chosen deliberately.
  AngleCheckBox->SetChecked(false);
  PromptCheckBox->SetChecked(false);
}

// Maps 0 to 3 to present, yes, no, abstain, so 2 gives NoCheckBox; -1 or 4 gives null, which the
// caller must check for.
TCheckBox* TEditVRSAllForm::ObjectCheckBox(int index) const {
  switch (index) {
    case 0: return PresentCheckBox;
    case 1: return YesCheckBox;
    case 2: return NoCheckBox;
    case 3: return AbstainCheckBox;
  }
  return nullptr;
}
