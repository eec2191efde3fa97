#include "controls/ec/ecbcalc.h"

#include <algorithm>

#include "controls/ec/ecdata.h"
#include "controls/ec/ecmisc.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/typinfo_graphics.h"

// ---------------------------------------------------------------- popup container

TEcBorderEdPopup::TEcBorderEdPopup(TComponent* AOwner)
    : TEcBorderParent(AOwner), glyph_(std::make_unique<TBitmap>()) {
  ControlStyle.Exclude(csSetCaption);
}

TEcBorderEdPopup::~TEcBorderEdPopup() = default;

TBitmap* TEcBorderEdPopup::ButtonGlyph() { return glyph_.get(); }

void TEcBorderEdPopup::SetButtonGlyph(const TBitmap* Value) {
  if (Value)
    glyph_->Assign(*Value);
  else
    glyph_ = std::make_unique<TBitmap>();
  GlyphChanged();
  if (button_) button_->SetGlyph(*glyph_);
  SetBounds(Left(), Top(), Width(), Height());
}

int TEcBorderEdPopup::GetButtonWidth() {
  if (!showButton_) return 0;
  return std::max(GetSystemMetrics(SM_CXHSCROLL), glyph_->Width() + 4);
}

bool TEcBorderEdPopup::GetButtonEnabled() { return !heldEdit_ || !heldEdit_->ReadOnly(); }

void TEcBorderEdPopup::SetEditControl(TEcCustomEdit* Edit) {
  TEcBorderParent::SetEditControl(Edit);
  heldEdit_ = Edit;
}

void TEcBorderEdPopup::PopupOpen() {
  popupActive_ = true;
  if (HandleAllocated()) PostMessage(Handle(), om_BorderPopupOpen, 0, 0);
}

void TEcBorderEdPopup::PopupClose() {
  popupActive_ = false;
  if (HandleAllocated()) PostMessage(Handle(), om_BorderPopupClose, 0, 0);
}

void TEcBorderEdPopup::CreateParams(TCreateParams& Params) {
  TEcBorderParent::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TEcBorderEdPopup::CreateWnd() {
  TEcBorderParent::CreateWnd();
  SetBounds(Left(), Top(), Width(), Height());
  if (button_) button_->SetEnabled(GetButtonEnabled());
}

void TEcBorderEdPopup::Loaded() {
  TEcBorderParent::Loaded();
  if (button_) button_->SetGlyph(*glyph_);
}

void TEcBorderEdPopup::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case om_BorderPopupClose:
      if (OnPopupClose) OnPopupClose(this);
      return;
    case om_BorderPopupOpen:
      if (OnPopupOpen) OnPopupOpen(this);
      return;
    case CM_DIALOGKEY: return;
    default: TEcBorderParent::Dispatch(Message);
  }
}

// ---------------------------------------------------------------- bordered number edit

TEcBorderedNumberEdit::TEcBorderedNumberEdit(TComponent* AOwner) : TEcBorderEdPopup(AOwner) {
  edit_ = new TEcNumberEditEx(this);
  SetEditControl(edit_);
  edit_->SetBorderStyle(bsNone);
  edit_->SetParentColor(true);
  edit_->SetParent(this);
  edit_->SetBounds(0, 0, edit_->Width(), edit_->Height());
  edit_->SetTabStop(TabStop());
  edit_->Wrapper = this;
  showButton_ = edit_->ShowButton();
  buttonAllowance_ = edit_->ButtonGlyph()->Width() + 4;
  SetBounds(Left(), Top(), edit_->Width(), FixedHeight);
  Borders()->BottomBorder()->SetEnabled(true);
  // The edit's button and glyph serve the container (shared, not copied).
  button_ = edit_->Button();
  glyph_->Assign(*edit_->ButtonGlyph());
  edit_->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
  edit_->OnPopupOpen = [this](TObject*) {
    popupActive_ = true;
    if (OnPopupOpen) OnPopupOpen(this);
  };
  edit_->OnPopupClose = [this](TObject*) {
    popupActive_ = false;
    if (OnPopupClose) OnPopupClose(this);
  };
}

TEcBorderedNumberEdit::~TEcBorderedNumberEdit() {
  edit_->OnChange = nullptr;
  edit_->OnPopupOpen = nullptr;
  edit_->OnPopupClose = nullptr;
  SetEditControl(nullptr);
  delete edit_;
}

void TEcBorderedNumberEdit::SetShowButton(bool Value) {
  edit_->SetShowButton(Value);
  showButton_ = Value;
  SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void TEcBorderedNumberEdit::GlyphChanged() {
  if (glyph_->Width() == 0 || glyph_->Height() == 0) glyph_ = LoadBaseBitmap("ECBTNCLC");
}

void TEcBorderedNumberEdit::PopupOpen() { edit_->PopupOpen(); }

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcBCalc() {
  const TRegisterClass<TEcBorderedNumberEdit, TCustomControl> regEdit("TEcBorderedNumberEdit", {
      Text("About", &TEcBorderedNumberEdit::About, &TEcBorderedNumberEdit::SetAbout, EcVersionStr),
      Bool("AllowIncDec", &TEcBorderedNumberEdit::AllowIncDec, &TEcBorderedNumberEdit::SetAllowIncDec, false),
      Object("Borders", &TEcBorderedNumberEdit::Borders),
      Object("LabelInfo", &TEcBorderedNumberEdit::LabelInfo),
      Int("MaxLength", &TEcBorderedNumberEdit::MaxLength, &TEcBorderedNumberEdit::SetMaxLength, 0),
      Enum("PopupAnchor", &TEcBorderedNumberEdit::PopupAnchor, &TEcBorderedNumberEdit::SetPopupAnchor,
           TNames{"paLeft", "paRight"}, paLeft),
      Object("PopupColors", &TEcBorderedNumberEdit::PopupColors),
      Int("PopupDecimals", &TEcBorderedNumberEdit::PopupDecimals, &TEcBorderedNumberEdit::SetPopupDecimals, 2),
      Object("PopupFont", &TEcBorderedNumberEdit::PopupFont),
      Int("PopupHeight", &TEcBorderedNumberEdit::PopupHeight, &TEcBorderedNumberEdit::SetPopupHeight, 140),
      Int("PopupWidth", &TEcBorderedNumberEdit::PopupWidth, &TEcBorderedNumberEdit::SetPopupWidth, 200),
      Bool("ReadOnly", &TEcBorderedNumberEdit::ReadOnly, &TEcBorderedNumberEdit::SetReadOnly, false),
      Bool("ShowButton", &TEcBorderedNumberEdit::ShowButton, &TEcBorderedNumberEdit::SetShowButton, true),
      Event("OnChange", &TEcBorderedNumberEdit::OnChange),
      Event("OnPopupClose", &TEcBorderedNumberEdit::OnPopupClose),
      Event("OnPopupOpen", &TEcBorderedNumberEdit::OnPopupOpen),
  });
}
