/*
 * Puts a number edit with a drop-down calculator into a container that draws border lines round
 * it. The container's value, popup and appearance accessors mostly forward straight to the inner
 * edit, so that edit holds the state and the container adds layout, the button glyph and the popup
 * events. A click on a TEcBorderEdButton reaches the virtual PopupOpen through the base container,
 * and each level here overrides it.
 */
#pragma once
// The number edit with its calculator inside a border container: a line
// under the field by default, other sides on request.
#include "controls/ec/ecbordr.h"
#include "controls/ec/ecnedit.h"

class TEcBorderedNumberEdit;

// The number edit held by the container.
class TEcNumberEditEx : public TEcNumberEdit {
public:
  using TEcNumberEdit::TEcNumberEdit;
  // Back pointer to the container, null until one is set; it needs the forward declaration above
  // because the container is declared last.
  TEcBorderedNumberEdit* Wrapper = nullptr;
};

// A border container with the popup protocol: the button, the open and
// close events (posted as 0x40B and 0x40A).
class TEcBorderEdPopup : public TEcBorderParent {
public:
  // Both values lie above WM_USER (0x400), in the range left to private messages, so they do not
  // clash with system messages.
  enum : UINT { om_BorderPopupClose = 0x40A, om_BorderPopupOpen = 0x40B };
  explicit TEcBorderEdPopup(TComponent* AOwner);
  ~TEcBorderEdPopup() override;

  TEcEdButton* Button() const { return button_; }
  TBitmap* ButtonGlyph();
  void SetButtonGlyph(const TBitmap* Value);
  bool PopupActive() const { return popupActive_; }
  int GetButtonWidth();
  // The base stores the pointer that PaintBorders lays out, so an override has to pass the edit on
  // to it or the edit is never placed between the borders.
  void SetEditControl(TEcCustomEdit* Edit) override;
  void Dispatch(TMessage& Message) override;
  TEcPopupEvent OnPopupClose;
  TEcPopupEvent OnPopupOpen;

protected:
  virtual bool GetButtonEnabled();
  virtual void GlyphChanged() {}
  void PopupOpen() override;
  virtual void PopupClose();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;

  TEcCustomEdit* heldEdit_ = nullptr;
  TEcEdButton* button_ = nullptr;  // the held edit's
  std::unique_ptr<TBitmap> glyph_;
  bool popupActive_ = false;
};

class TEcBorderedNumberEdit : public TEcBorderEdPopup {
public:
  explicit TEcBorderedNumberEdit(TComponent* AOwner);
  ~TEcBorderedNumberEdit() override;

  TEcNumberEditEx* Edit() const { return edit_; }
  TEcCalculator* Calculator() const { return edit_->Calculator(); }

  double GetAsFloat() const { return edit_->GetAsFloat(); }
  int GetAsInteger() const { return edit_->GetAsInteger(); }
  String GetAsString() const { return edit_->GetAsString(); }
  void SetAsFloat(double Value) { edit_->SetAsFloat(Value); }
  void SetAsInteger(long long Value) { edit_->SetAsInteger(Value); }
  void SetAsString(const String& Value) { edit_->SetAsString(Value); }

  bool AllowIncDec() const { return edit_->AllowIncDec; }
  void SetAllowIncDec(bool Value) { edit_->AllowIncDec = Value; }
  int MaxLength() const { return edit_->MaxLength(); }
  void SetMaxLength(int Value) { edit_->SetMaxLength(Value); }
  bool ReadOnly() const { return edit_->ReadOnly(); }
  void SetReadOnly(bool Value) { edit_->SetReadOnly(Value); }
  bool ShowButton() const { return edit_->ShowButton(); }
  // PaintBorders reads the container's own showButton_ and buttonAllowance_, so the edit's flag
  // alone would not change the layout.
  void SetShowButton(bool Value);
  TEcPopupAnchor PopupAnchor() const { return edit_->PopupAnchor; }
  void SetPopupAnchor(TEcPopupAnchor Value) { edit_->PopupAnchor = Value; }
  TEcCalcColors* PopupColors() { return edit_->PopupColors(); }
  int PopupDecimals() const { return edit_->PopupDecimals; }
  void SetPopupDecimals(int Value) { edit_->PopupDecimals = Value; }
  TFont* PopupFont() { return edit_->PopupFont(); }
  int PopupHeight() const { return edit_->PopupHeight; }
  void SetPopupHeight(int Value) { edit_->PopupHeight = Value; }
  int PopupWidth() const { return edit_->PopupWidth; }
  void SetPopupWidth(int Value) { edit_->PopupWidth = Value; }
  TFont* EditFont() const { return edit_->Font(); }
  char32_t PasswordChar() const { return edit_->PasswordChar(); }
  void SetPasswordChar(char32_t Value) { edit_->SetPasswordChar(Value); }
  // The inner edit's Enabled (the wrapper's own stays as it is).
  bool GetEditEnabled() const { return edit_->Enabled(); }
  void SetEditEnabled(bool Value) { edit_->SetEnabled(Value); }
  TNotifyEvent OnChange;

protected:
  void GlyphChanged() override;
  void PopupOpen() override;

private:
  void RelayEditEvents();
  // Has no initialiser, unlike the pointers of the base class, and the forwarding methods use it
  // without a null check, so the constructor must set it before any of them runs.
  TEcNumberEditEx* edit_;  // owned as a component
};
