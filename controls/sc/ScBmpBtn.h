/*
 * Declares a set of state bitmaps and the button that owns one. The button takes the set's
 * OnChange for itself, so a new picture or key colour leads to a repaint and, where the size mode
 * asks for it, a resize. What the button shows follows from down_, the lasting position within a
 * group, and state_, the look of the moment; input and painting meet in these two.
 */
#pragma once
// A push button whose face is a set of user bitmaps, one per state, drawn
// transparently; it can size itself to its bitmap, stretch or tile it, show
// a caption beside it, stay down in a group, and close a modal form.
#include <memory>

#include "controls/sc/ScButton.h"
#include "controls/sc/ScCommon.h"
#include "platform/visual/buttons.h"

// The five bitmaps are made once and never replaced; setters copy into them, so a pointer from a
// getter holds as long as the set does. An empty bitmap means none was given, and the button falls
// back to another.
class TScButtonBitmaps : public TPersistent {
public:
  TScButtonBitmaps();
  ~TScButtonBitmaps() override;
  TBitmap* Up() const { return up_.get(); }
  virtual void SetUp(const TBitmap* v) { Copy(*up_, v); }
  TBitmap* UpAndFocused() const { return upAndFocused_.get(); }
  virtual void SetUpAndFocused(const TBitmap* v) { Copy(*upAndFocused_, v); }
  TBitmap* Disabled() const { return disabled_.get(); }
  virtual void SetDisabled(const TBitmap* v) { Copy(*disabled_, v); }
  TBitmap* Down() const { return down_.get(); }
  virtual void SetDown(const TBitmap* v) { Copy(*down_, v); }
  TBitmap* StayDown() const { return stayDown_.get(); }
  virtual void SetStayDown(const TBitmap* v) { Copy(*stayDown_, v); }
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  // Every change, the owning button's hook.
  TNotifyEvent OnChange;

private:
  void Copy(TBitmap& Field, const TBitmap* Value);
  void Changed() {
    if (OnChange) OnChange(this);
  }
  std::unique_ptr<TBitmap> up_, upAndFocused_, disabled_, down_, stayDown_;
  TColor transparentColor_ = clOlive;
};

// bszNeither keeps both sizes and sets the picture beside the caption, bszButtonToBitmap fits the
// button to Up, and the last two fit the picture to the button.
enum TBtnSize { bszNeither, bszButtonToBitmap, bszStretchToButton, bszTileToButton };
enum TButtonBorder { bbNone, bbSingle, bbButton };
// bsAutoDetect is treated as bsNew; bsWin31 gives the thicker double bevel.
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// The group message: WParam the group index, LParam the button that went down.
constexpr UINT CM_SCBMPBUTTONPRESSED = 0x2420;

class TScBmpButton : public TCustomControl {
public:
  explicit TScBmpButton(TComponent* AOwner);
  ~TScBmpButton() override;

  TScButtonBitmaps* Bitmaps() const { return bitmaps_.get(); }
  TBtnSize ButtonSize() const { return buttonSize_; }
  virtual void SetButtonSize(TBtnSize v);
  TButtonBorder ButtonBorder() const { return buttonBorder_; }
  virtual void SetButtonBorder(TButtonBorder v);
  TButtonStyle ButtonStyle() const { return buttonStyle_; }
  virtual void SetButtonStyle(TButtonStyle v);
  TButtonLayout Layout() const { return layout_; }
  virtual void SetLayout(TButtonLayout v) { StoreAndRepaint(*this, layout_, v); }
  int Margin() const { return margin_; }
  virtual void SetMargin(int v);
  int Spacing() const { return spacing_; }
  virtual void SetSpacing(int v) { StoreAndRepaint(*this, spacing_, v); }
  int GroupIndex() const { return groupIndex_; }
  virtual void SetGroupIndex(int v);
  bool Down() const { return down_; }
  virtual void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  virtual void SetAllowAllUp(bool v);
  bool ShowDownPattern() const { return showDownPattern_; }
  virtual void SetShowDownPattern(bool v) { StoreAndRepaint(*this, showDownPattern_, v); }
  bool ShowFocus() const { return showFocus_; }
  virtual void SetShowFocus(bool v) { StoreAndRepaint(*this, showFocus_, v); }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  // Paint is where Enabled is turned into bsDisabled, so after a change of Enabled this lags until
  // the next repaint.
  TButtonState State() const { return state_; }
  bool NewStyle() const { return buttonStyle_ == bsNew || buttonStyle_ == bsAutoDetect; }

  // The text and glyph places inside Client for the bitmap given.
  void CalcLayout(TRect& TextRect, TRect& GlyphRect, const TBitmap* Bitmap);
  void Click() override;

  void Dispatch(TMessage& Message) override;

protected:
  void Loaded() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  void ClickButton(bool DoClick);
  void UpdateExclusive();
  void BitmapChanged();
  void AutoSize();
  void Repaint_() { Invalidate(); }
  TBitmap* FaceBitmap(TBitmap& Scratch);

  std::unique_ptr<TScButtonBitmaps> bitmaps_;
  TBtnSize buttonSize_ = bszButtonToBitmap;
  TButtonBorder buttonBorder_ = bbNone;
  TButtonStyle buttonStyle_ = bsAutoDetect;
  TButtonLayout layout_ = blGlyphLeft;
  // -1 centres picture and caption together or, with spacing_ at -1 too, leaves three equal gaps.
  int margin_ = -1;
  int spacing_ = 4;
  // 0 means no group, and then SetDown cannot put the button down.
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool showDownPattern_ = true;
  bool showFocus_ = true;
  TModalResult modalResult_ = mrNone;
  // What is painted; a press changes it without touching down_.
  TButtonState state_ = bsUp;
  // A press by mouse or space key is under way; the release acts only while this is set.
  bool tracking_ = false;
  bool focused_ = false;
};
