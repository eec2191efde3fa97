#pragma once
// Buttons that keep clicking while held, the pair of them as spin buttons,
// the compact spinner that steps a whole number with them, and the spin
// edit: a framed edit for a number with spin buttons at its right edge.
#include "controls/sc/ScCommon.h"
#include "controls/sc/ScEdit.h"
#include "platform/visual/buttons.h"

// A speed button that, held down, clicks again after InitialDelay and then
// every Delay milliseconds until it is released.
class TScRapidFireButton : public TSpeedButton {
public:
  explicit TScRapidFireButton(TComponent* AOwner);

  WORD InitialDelay() const { return initialDelay_; }
  void SetInitialDelay(WORD v) { initialDelay_ = v; }
  WORD Delay() const { return delay_; }
  void SetDelay(WORD v) { delay_ = v; }
  bool Repeating() const { return repeating_; }
  void SetRepeating(bool v) { repeating_ = v; }
  // The focus rectangle its spin buttons ask for.
  bool ShowFocus() const { return showFocus_; }
  void SetShowFocus(bool v);
  // Made on the first press.
  TTimer* RepeatTimer() const { return timer_; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void TimerExpired(TObject*);
  WORD initialDelay_ = 400;
  WORD delay_ = 100;
  bool repeating_ = true;
  bool showFocus_ = false;
  bool held_ = false;  // pressed with the left button and the pointer still on it
  TTimer* timer_ = nullptr;
};

enum TSpinDirection { sdUpDown, sdLeftRight };
enum TSpinButtonType { sbUp, sbDown };
const TNames& SpinDirectionNames();

// Two rapid-fire buttons, up and down (or right and left), stacked or side
// by side; they report as two events and hand the focus to FocusControl.
class TScSpinButtons : public TWinControl {
public:
  explicit TScSpinButtons(TComponent* AOwner);

  TSpinDirection Direction() const { return direction_; }
  virtual void SetDirection(TSpinDirection v);
  TOrientation Orientation() const { return orientation_; }
  virtual void SetOrientation(TOrientation v);
  bool Flat() const { return flat_; }
  virtual void SetFlat(bool v);
  virtual bool GetAllEnabled() const { return Enabled(); }
  virtual void SetAllEnabled(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);
  virtual TBitmap* GetUpRightGlyph() const { return upRight_->Glyph(); }
  // A bitmap becomes the user's glyph; none brings back the arrow of the direction.
  virtual void SetUpRightGlyph(const TBitmap* v);
  virtual TBitmap* GetDownLeftGlyph() const { return downLeft_->Glyph(); }
  virtual void SetDownLeftGlyph(const TBitmap* v);
  virtual int GetUpRightNumGlyphs() const { return upRight_->NumGlyphs(); }
  virtual void SetUpRightNumGlyphs(int v) { upRight_->SetNumGlyphs(v); }
  virtual int GetDownLeftNumGlyphs() const { return downLeft_->NumGlyphs(); }
  virtual void SetDownLeftNumGlyphs(int v) { downLeft_->SetNumGlyphs(v); }
  bool CustomUpGlyph() const { return customUp_; }
  bool CustomDownGlyph() const { return customDown_; }

  TScRapidFireButton* UpRightButton() const { return upRight_; }
  TScRapidFireButton* DownLeftButton() const { return downLeft_; }
  TScRapidFireButton* FocusedButton() const { return focused_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  TNotifyEvent OnUpRightClick;
  TNotifyEvent OnDownLeftClick;

protected:
  virtual TScRapidFireButton* CreateButton();
  virtual void BtnClickHandler(TObject* Sender);
  virtual void BtnMouseDownHandler(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void SetFocusBtn(TScRapidFireButton* Btn);
  virtual void AdjustDimensions(int W, int H);
  virtual void UpRightClick();
  virtual void DownLeftClick();
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

private:
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  void DefaultGlyph(TScRapidFireButton* b, bool upRight);
  TScRapidFireButton* upRight_ = nullptr;
  TScRapidFireButton* downLeft_ = nullptr;
  TScRapidFireButton* focused_ = nullptr;
  TSpinDirection direction_ = sdUpDown;
  TOrientation orientation_ = orVertical;
  bool flat_ = false;
  TWinControl* focusControl_ = nullptr;
  bool customUp_ = false, customDown_ = false;
};

using TScSpinnerEvent = std::function<void(TObject* Sender, int NewValue, bool& AllowChange)>;

// A whole number between a minus and a plus button, in a framed box.
class TScSpinner : public TCustomControl {
public:
  explicit TScSpinner(TComponent* AOwner);

  int Value() const { return value_; }
  virtual void SetValue(int v);
  int Min() const { return min_; }
  virtual void SetMin(int v);
  int Max() const { return max_; }
  virtual void SetMax(int v);
  bool CheckRange() const { return checkRange_; }
  void SetCheckRange(bool v) { checkRange_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v) { pageSize_ = v; }
  int ButtonWidth() const { return buttonWidth_; }
  virtual void SetButtonWidth(int v);
  bool Flat() const { return flat_; }
  virtual void SetFlat(bool v);
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  virtual bool GetAllEnabled() const { return Enabled(); }
  virtual void SetAllEnabled(bool v);
  // Index 1 is the minus button, 2 the plus button.
  virtual TBitmap* GetGlyph(int Index) const;
  virtual void SetGlyph(int Index, const TBitmap* v);
  virtual int GetNumGlyphs(int Index) const;
  virtual void SetNumGlyphs(int Index, int v);
  int NumGlyphsMinus() const { return GetNumGlyphs(1); }
  void SetNumGlyphsMinus(int v) { SetNumGlyphs(1, v); }
  int NumGlyphsPlus() const { return GetNumGlyphs(2); }
  void SetNumGlyphsPlus(int v) { SetNumGlyphs(2, v); }
  virtual int CheckValue(int v) const;
  virtual void IncValue(int n) { SetValue(value_ + n); }
  virtual void DecValue(int n) { SetValue(value_ - n); }
  // Whether the pointer is over the left (minus) or right (plus) button area.
  virtual bool MouseOverButton(bool Right);

  TScRapidFireButton* MinusButton() const { return minus_; }
  TScRapidFireButton* PlusButton() const { return plus_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  TScSpinnerEvent OnChanging;
  TNotifyEvent OnChange;

protected:
  virtual void AdjustDimensions(int W, int H);
  virtual TScRapidFireButton* CreateButton();
  virtual void BtnClickHandler(TObject* Sender);
  virtual void BtnMouseDownHandler(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual TPoint CursorPosition();
  virtual void Change();
  virtual bool CanChange(int NewValue);
  void Loaded() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);

private:
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  TScRapidFireButton* minus_ = nullptr;
  TScRapidFireButton* plus_ = nullptr;
  int value_ = 0, min_ = 0, max_ = 100;
  bool checkRange_ = false;
  int increment_ = 1, pageSize_ = 10, buttonWidth_ = 17;
  bool flat_ = true;
  TColor frameColor_ = clBtnShadow;
  bool tabOnEnter_ = false;
};

using TSpinChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TSpinButtonEvent = std::function<void(TObject* Sender, TSpinButtonType Button)>;

// A number with a fixed count of decimals, stepped by Increment (buttons,
// Up and Down, the wheel) or PageSize (Page Up and Down, the wheel with
// Ctrl); the range holds whenever the value is set and when the focus leaves.
class TScSpinEdit : public TScCustomEdit {
public:
  explicit TScSpinEdit(TComponent* AOwner);

  double Min() const { return min_; }
  virtual void SetMin(double v);
  double Max() const { return max_; }
  virtual void SetMax(double v);
  bool CheckRange() const { return checkRange_; }
  void SetCheckRange(bool v) { checkRange_ = v; }
  double Increment() const { return increment_; }
  void SetIncrement(double v) { increment_ = v; }
  double PageSize() const { return pageSize_; }
  void SetPageSize(double v) { pageSize_ = v; }
  int Decimals() const { return decimals_; }
  virtual void SetDecimals(int v);
  bool IntegersOnly() const { return integersOnly_; }
  virtual void SetIntegersOnly(bool v);
  bool AllowBlank() const { return allowBlank_; }
  void SetAllowBlank(bool v) { allowBlank_ = v; }
  double BlankValue() const { return blankValue_; }
  void SetBlankValue(double v) { blankValue_ = v; }
  bool AllowKeyEdit() const { return allowKeyEdit_; }
  void SetAllowKeyEdit(bool v) { allowKeyEdit_ = v; }
  int ButtonWidth() const { return buttonWidth_; }
  virtual void SetButtonWidth(int v);

  // Delegated to the spin buttons.
  virtual TSpinDirection GetDirection() const { return buttons_->Direction(); }
  virtual void SetDirection(TSpinDirection v) { buttons_->SetDirection(v); }
  virtual TOrientation GetOrientation() const { return buttons_->Orientation(); }
  virtual void SetOrientation(TOrientation v);
  virtual bool GetFlatButtons() const { return buttons_->Flat(); }
  virtual void SetFlatButtons(bool v);
  virtual TColor GetFlatButtonColor() const { return buttons_->Color(); }
  virtual void SetFlatButtonColor(TColor v) { buttons_->SetColor(v); }
  virtual bool GetFlatButtonParentColor() const { return buttons_->ParentColor(); }
  virtual void SetFlatButtonParentColor(bool v) { buttons_->SetParentColor(v); }
  bool StoreFlatButtonColor() const { return !GetFlatButtonParentColor(); }
  virtual TBitmap* GetButtonUpGlyph() const { return buttons_->GetUpRightGlyph(); }
  virtual void SetButtonUpGlyph(const TBitmap* v) { buttons_->SetUpRightGlyph(v); }
  virtual int GetButtonUpNumGlyphs() const { return buttons_->GetUpRightNumGlyphs(); }
  virtual void SetButtonUpNumGlyphs(int v) { buttons_->SetUpRightNumGlyphs(v); }
  virtual TBitmap* GetButtonDownGlyph() const { return buttons_->GetDownLeftGlyph(); }
  virtual void SetButtonDownGlyph(const TBitmap* v) { buttons_->SetDownLeftGlyph(v); }
  virtual int GetButtonDownNumGlyphs() const { return buttons_->GetDownLeftNumGlyphs(); }
  virtual void SetButtonDownNumGlyphs(int v) { buttons_->SetDownLeftNumGlyphs(v); }
  virtual bool GetAllEnabled() const { return Enabled(); }
  virtual void SetAllEnabled(bool v);
  virtual TScRapidFireButton* GetButton(TSpinButtonType Button) const;
  TScSpinButtons* SpinButtons() const { return buttons_; }

  // Never raises: a text that is no number reads as Min.
  virtual double GetValue();
  virtual void SetValue(double v);
  // Rounded half to even; beyond the range in force, or beyond int, the
  // nearest end.
  virtual int GetIntValue();
  virtual void SetIntValue(int v) { SetValue(v); }
  virtual double CheckValue(double v) const;
  virtual void IncValue(double Step);
  virtual void DecValue(double Step);

  TRect GetEditRect() override;
  void SetFrameStyle(TFrameStyle v) override;
  // The buttons are part of the control, not written with it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {}
  void Dispatch(TMessage& Message) override;

  TSpinChangingEvent OnChanging;
  TSpinButtonEvent OnButtonClick;

protected:
  virtual void ResizeButtons();
  virtual void SetEditRect();
  virtual bool IsValidChar(char32_t Key);
  virtual void UpRightClickHandler(TObject* Sender) { IncValue(increment_); }
  virtual void DownLeftClickHandler(TObject* Sender) { DecValue(increment_); }
  virtual bool CanChange();
  virtual void DoButtonClick(TSpinButtonType Button);
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandle() override;
  void Loaded() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);

private:
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  bool RangeActive() const { return max_ != min_ || checkRange_; }
  // The text as a number; Min when it is none.
  double TextValue() const;
  TScSpinButtons* buttons_ = nullptr;
  int buttonWidth_ = 17;
  double min_ = 0, max_ = 100;
  bool checkRange_ = false;
  double increment_ = 1, pageSize_ = 10;
  int decimals_ = 0;
  bool integersOnly_ = true;
  bool allowBlank_ = false;
  double blankValue_ = 0;
  bool allowKeyEdit_ = false;
};

// The shared default glyphs by resource name ("SCSPNEDT_UPARROW" and kin).
const TBitmap& SpinGlyph(const char* Name);
