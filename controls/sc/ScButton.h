#pragma once
// Owner-painted push buttons: the custom button tracks the mouse while held
// and draws its caption as 3-D text; the button adds default and cancel,
// modal results, Space and accelerators, the flat look and sticky groups.
#include "controls/sc/ScCommon.h"
#include "platform/visual/buttons.h"

class TScCustomButton : public TCustomControl {
public:
  explicit TScCustomButton(TComponent* AOwner);

  TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
  virtual void SetAlignmentVertical(TAlignmentVertical v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  virtual void SetShadowColor(TColor v);
  int ShadowDepth() const { return shadowDepth_; }
  virtual void SetShadowDepth(int v);

  bool Pressed() const { return pressed_; }
  bool MouseOver() const { return mouseOver_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void Dispatch(TMessage& Message) override;

protected:
  virtual void UpdateDisplay() {}
  virtual void RepaintDisplay() { Repaint(); }
  // The caption in the control's font on C within R, placed by
  // AlignmentVertical, with the 3-D copies TextStyle asks for.
  virtual void Draw3DText(TCanvas* C, TRect R, unsigned Format);
  virtual void ChangeState() = 0;
  virtual void MouseEnter();
  virtual void MouseLeave();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  bool tracking_ = false;
  bool pressed_ = false;
  bool mouseOver_ = false;
  // Stores a changed setting and repaints.
  template <class T>
  void Store(T& field, const T& v) { StoreAndRepaint(*this, field, v); }

private:
  TAlignmentVertical alignmentVertical_ = avCenter;
  TTextStyle textStyle_ = tsNormal;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
};

// The private message a grouped button broadcasts to its siblings when it
// goes down: WParam the group index, LParam the button.
constexpr UINT CM_SCBUTTONPRESSED = 0x2421;

// A grouped button hears that another went down: a sender of its group that
// is down puts it up, and the group shares the sender's AllowAllUp.
template <class B>
void HearGroupButton(B* Self, const TMessage& M, int GroupIndex, bool& Down, TButtonState& State, bool& AllowAllUp) {
  auto* sender = reinterpret_cast<B*>(M.LParam);
  if (static_cast<int>(M.WParam) != GroupIndex || !sender || sender == Self) return;
  if (sender->Down() && Down) {
    Down = false;
    State = bsUp;
    Self->Invalidate();
  }
  AllowAllUp = sender->AllowAllUp();
}

class TScButton : public TScCustomButton {
public:
  explicit TScButton(TComponent* AOwner);

  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  bool Default() const { return default_; }
  virtual void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool FrameFlat() const { return frameFlat_; }
  virtual void SetFrameFlat(bool v);
  int GroupIndex() const { return groupIndex_; }
  virtual void SetGroupIndex(int v);
  bool Down() const { return down_; }
  virtual void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  virtual void SetAllowAllUp(bool v);
  bool ShowDownPattern() const { return showDownPattern_; }
  virtual void SetShowDownPattern(bool v);
  bool ShowFocusRect() const { return showFocusRect_; }
  virtual void SetShowFocusRect(bool v);
  // Whether Enter clicks this button now.
  bool ActiveDefault() const { return active_; }

  void Click() override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual TRect GetCaptionRect();
  virtual void DrawButtonFace();
  // The 8 x 8 dotted fill of a down grouped button.
  virtual void CreateBrushPattern(TBitmap& Bitmap);
  void CreateWindowHandle() override;
  void Paint() override;
  void UpdateDisplay() override { Invalidate(); }
  void ChangeState() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseEnter() override;
  void MouseLeave() override;
  // A cancel button's press leaves the focus, and the focused field's check
  // on leaving, alone.
  bool FocusOnPress() const override { return !cancel_ && modalResult_ != mrCancel; }

private:
  void UpdateExclusive();
  TAlignment alignment_ = taCenter;
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
  bool frameFlat_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool showDownPattern_ = true;
  bool showFocusRect_ = true;
  bool active_ = false;
  bool clicking_ = false;
  bool spaceDown_ = false;
  TButtonState state_ = bsUp;
};
