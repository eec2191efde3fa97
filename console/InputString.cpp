#include "console/InputString.h"

#include <algorithm>

#include "console/splash.h"
#include "platform/visual/captionwidth.h"
#include "controls/sc/ScCommon.h"
#include "platform/runtime/formfile.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/typinfo.h"

namespace {

const TRegisterClass<TInputStringForm, TForm> regInputString("TInputStringForm", {
    Field("StringEditCaption", &TInputStringForm::StringEditCaption),
    Field("TextInput", &TInputStringForm::TextInput),
    Field("OKButton", &TInputStringForm::OKButton),
    Field("CancelButton", &TInputStringForm::CancelButton),
    Handler("FormCreate", &TInputStringForm::FormCreate),
    Handler("FormResize", &TInputStringForm::FormResize),
    Handler("FormShow", &TInputStringForm::FormShow),
});

}  // namespace

TInputStringForm::TInputStringForm(TComponent* AOwner) : TForm(AOwner) {
  RegisterScClasses();
  ReadComponentRes(this);
  // A form made with new (not through the application) is created here.
  AfterConstruction();
}

void TInputStringForm::FormCreate(TObject*) {
  SetCaption(Application->Title());
  TextInput->SetPasswordChar(0);
  TextInput->SetAlignment(taLeftJustify);
  OKButton->SetModalResult(mrOk);
  OKButton->SetCaption(LoadStr(62));
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetCaption(LoadStr(63));
  SetActiveControl(TextInput);
  const int frameWidth = Width() - ClientWidth();
  // Also as wide as the title bar needs for the program's name: a window
  // manager shortens a caption wider than its bar, and the password prompt
  // would otherwise make the dialog that narrow.
  Constraints()->SetMinWidth(std::max(frameWidth + OKButton->Width() + CancelButton->Width() + 32, CaptionWidth(*this)));
  SetClientHeight(OKButton->Top() + OKButton->Height() + 8);
  StringEditCaption->SetLeft(8);
  TextInput->SetLeft(8);
  AdvanceStartupProgress();
}

void TInputStringForm::SetPrompt(const String& Text) {
  StringEditCaption->SetCaption(Text);
  FitToCaption();
}

void TInputStringForm::FitToCaption() {
  SetClientWidth(StringEditCaption->Left() + StringEditCaption->Width() + 8);
}

void TInputStringForm::SetOKCaption(const String& Text) { OKButton->SetCaption(Text); }

void TInputStringForm::SetCancelCaption(const String& Text) { CancelButton->SetCaption(Text); }

void TInputStringForm::SetText(const String& Text) { TextInput->SetText(Text); }

String TInputStringForm::GetText() const { return TextInput->Text(); }

void TInputStringForm::FormResize(TObject*) {
  // Read while the description is still being read: the parts may be missing.
  if (!TextInput || !OKButton || !CancelButton) return;
  TextInput->SetWidth(ClientWidth() - TextInput->Left() - 8);
  CancelButton->SetLeft(ClientWidth() - CancelButton->Width() - 8);
  OKButton->SetLeft(CancelButton->Left() - OKButton->Width() - 16);
}

void TInputStringForm::FormShow(TObject*) { SetActiveControl(TextInput); }
