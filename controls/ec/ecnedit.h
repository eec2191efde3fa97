#pragma once
// The library's number edit: a one-line edit that lets only number keys
// through and hands '*', '+', '/' and Alt+Down to its popup calculator.
#include "controls/ec/eccalctl.h"
#include "controls/ec/ecpopup.h"

class TEcCustomNumberEdit : public TEcEdPopup {
public:
  explicit TEcCustomNumberEdit(TComponent* AOwner);
  ~TEcCustomNumberEdit() override;

  // '+' and '-' step the value by one instead of being typed.
  bool AllowIncDec = false;

  // The text without anything but signs, digits and the decimal separator,
  // as a number; raise EConvertError when that is empty or no number.
  double GetAsFloat() const;
  int GetAsInteger() const;  // half to even; out of range raises EConvertError
  // The same reads that answer false instead of raising (a cleared field
  // is a failed check, not a fault).
  bool TryGetAsFloat(double& Value) const;
  bool TryGetAsInteger(int& Value) const;
  String GetAsString() const { return Text(); }
  void SetAsFloat(double Value);
  // Values outside the 32-bit range raise the entry fields' range error.
  void SetAsInteger(long long Value);
  void SetAsString(const String& Value) { SetText(Value); }

protected:
  friend class TEcBorderedNumberEdit;
  void KeyPress(char32_t& Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // Drops the calculator below the edit (above it near the bottom of the
  // work area) with the edit's value as the first operand. Never on a
  // read-only edit: "=" would overwrite a count the operator may not change.
  void PopupOpen() override;
  void PopupClose(TObject* Sender) override;
  void DoExit() override;
  // An empty glyph gets the calculator picture back.
  void GlyphChanged() override;

public:
  int PopupDecimals = 2;
  int PopupWidth = 200;
  int PopupHeight = 140;
  // The calculator's font and colours, handed to it when it is made.
  TFont* PopupFont() { return &popupFont_; }
  void SetPopupFont(const TFont* Value) { popupFont_.Assign(*Value); }
  TEcCalcColors* PopupColors() { return &popupColors_; }
  void SetPopupColors(const TEcCalcColors* Value);
  TEcCalculator* Calculator() const { return calc_; }

private:
  void PopupButtonPressed(TEcCalculatorButton Button);
  TEcCalculator* calc_ = nullptr;  // made on first opening, owned by the edit
  TFont popupFont_;
  TEcCalcColors popupColors_;
  bool closing_ = false;
  TCursor savedCursor_ = crDefault;
};

class TEcNumberEdit : public TEcCustomNumberEdit {
public:
  using TEcCustomNumberEdit::TEcCustomNumberEdit;
};
