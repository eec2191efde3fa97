/*
 * Gives an edit field a button inside its right edge and the open and close protocol of a
 * drop-down. PopupOpen and PopupClose set the active flag at once but merely post a message to the
 * control's own window; Dispatch raises the event when that message is taken from the queue, after
 * the click or key behind it has been handled. Size changes, glyph changes and window creation all
 * end in LayoutButton, which needs a window handle.
 */
#include "controls/ec/ecpopup.h"

#include <algorithm>

#include "platform/visual/forms.h"
#include "platform/runtime/typinfo.h"

void TEcEdButton::Click() {
  if (auto* edit = dynamic_cast<TEcEdPopup*>(Parent())) edit->PopupOpen();
}

TEcEdPopup::TEcEdPopup(TComponent* AOwner) : TEcCustomEdit(AOwner), glyph_(std::make_unique<TBitmap>()) {
  ControlStyle.Exclude(csSetCaption);
  button_ = new TEcEdButton(this);
  button_->SetTabStop(false);
  button_->SetText(String());
  button_->SetParent(this);
  button_->SetVisible(true);
}

TEcEdPopup::~TEcEdPopup() = default;

TBitmap* TEcEdPopup::ButtonGlyph() { return glyph_.get(); }

void TEcEdPopup::SetButtonGlyph(const TBitmap* Value) {
  // A null Value gives a fresh empty bitmap, so glyph_ is never null and GetButtonWidth and Loaded
  // can use it unchecked.
  if (Value)
    glyph_->Assign(*Value);
  else
    glyph_ = std::make_unique<TBitmap>();
  GlyphChanged();
  button_->SetGlyph(*glyph_);
  // The bounds stay the same; the call is made because a new glyph can change the button's width,
  // and SetBounds lays the button out again.
  SetBounds(Left(), Top(), Width(), Height());
}

void TEcEdPopup::SetShowButton(bool Value) {
  if (Value == showButton_) return;
  showButton_ = Value;
  SetBounds(Left(), Top(), Width(), Height());
}

int TEcEdPopup::GetButtonWidth() {
  if (!showButton_) return 0;
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  // The 4 leaves a margin around the glyph: with an arrow width of 17, a glyph 16 wide gives
  // max(17, 20) = 20.
  if (!glyph_->Empty()) return std::max(arrow, glyph_->Width() + 4);
  return arrow;
}

void TEcEdPopup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TEcCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated()) LayoutButton();
}

void TEcEdPopup::LayoutButton() {
  if (!showButton_) {
    button_->SetBounds(0, 0, 0, 0);
    return;
  }
  const int w = GetButtonWidth();
  if (BorderStyle() == bsSingle) {
    const bool flat = !Ctl3D();
    // With Width 100 and w 17 the button starts at 79 in 3D. Flat, it starts at 82 and loses a
    // pixel at top and bottom, which keeps it off the frame line.
    button_->SetBounds(Width() + (flat ? 3 : 0) - w - 4, flat ? 1 : 0, w, ClientHeight() - (flat ? 2 : 0));
  } else {
    button_->SetBounds(Width() - w, 0, w, ClientHeight());
  }
}

void TEcEdPopup::PostTabOn(bool Backwards) {
  if (HandleAllocated()) PostMessage(Handle(), om_EdPopupTab, Backwards ? 1 : 0, 0);
}

void TEcEdPopup::PopupOpen() {
  popupActive_ = true;
  if (HandleAllocated()) PostMessage(Handle(), om_EdPopupOpen, 0, 0);
}

void TEcEdPopup::PopupClose(TObject*) {
  popupActive_ = false;
  if (HandleAllocated()) PostMessage(Handle(), om_EdPopupClose, 0, 0);
}

void TEcEdPopup::Loaded() {
  TEcCustomEdit::Loaded();
  button_->SetGlyph(*glyph_);
}

void TEcEdPopup::CreateParams(TCreateParams& Params) {
  TEcCustomEdit::CreateParams(Params);
  // Keeps the edit's own painting from running over the button, which is a child window.
  Params.Style |= WS_CLIPCHILDREN;
}

void TEcEdPopup::CreateWnd() {
  TEcCustomEdit::CreateWnd();
  LayoutButton();
  button_->SetEnabled(GetButtonEnabled());
}

void TEcEdPopup::UpdateWidget() {
  TEcCustomEdit::UpdateWidget();
  button_->SetEnabled(GetButtonEnabled());
}

void TEcEdPopup::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case om_EdPopupClose:
      if (OnPopupClose) OnPopupClose(this);
      return;
    case om_EdPopupOpen:
      if (OnPopupOpen) OnPopupOpen(this);
      return;
    case om_EdPopupTab:
      // One more round through the queue: the form's activation, which
      // gives the focus back to the edit, comes in between.
      if (M.LParam == 0) {
        PostMessage(Handle(), om_EdPopupTab, M.WParam, 1);
      } else if (TWinControl* form = GetImmediateParentForm(this); form && form->HandleAllocated() && Focused()) {
        // Tab moves on only if the edit still has the focus. A WParam of 1 asks the form for the
        // previous control, 0 for the next.
        PostMessage(form->Handle(), WM_NEXTDLGCTL, M.WParam, 0);
      }
      return;
    case CM_DIALOGKEY:
      if (!popupActive_) break;
      // While the popup is open Enter and Escape close it and no other
      // dialog key acts (the form's default button is not pressed).
      if (M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) {
        PopupClose(this);
        M.Result = 1;
      }
      return;
    default:
      break;
  }
  TEcCustomEdit::Dispatch(M);
}

void TEcEdPopup::PlacePopup(TWinControl* Popup, TPoint ScreenPos, int Width, int Height) {
  Popup->SetBounds(ScreenPos.X, ScreenPos.Y, Width, Height);
}

// The unit's classes, for window descriptions; run once through RegisterEcLibrary.
void RegisterEcPopup() {
  const TRegisterClass<TEcEdPopup, TEcCustomEdit> regPopup("TEcEdPopup", {
      Bool("ShowButton", &TEcEdPopup::ShowButton, &TEcEdPopup::SetShowButton, true),
      Enum("PopupAnchor", &TEcEdPopup::PopupAnchor, TNames{"paLeft", "paRight"}, paLeft),
      Event("OnPopupClose", &TEcEdPopup::OnPopupClose),
      Event("OnPopupOpen", &TEcEdPopup::OnPopupOpen),
  });
}
