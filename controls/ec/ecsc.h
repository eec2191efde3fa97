#pragma once
// The small stand-alone spin control in eight shapes. Its buttons are
// regions (rectangles or polygons) for hit testing and redrawing one
// button; a held button repeats, faster and faster.
#include <functional>

#include "controls/ec/ecbase.h"
#include "platform/visual/regions.h"

// Scoped: ssNone is also the layer's scroll-bar value.
enum class TEcSpinState { ssNone, ssNormal, ssUpBtn, ssDownBtn, ssLeftBtn, ssRightBtn, ssCenterBtn };
enum TEcSpinnerStyle { stNormalVertical, stNormalHorizontal, stFourWay, stStar, stDiagonalVertical,
                       stDiagonalHorizontal, stDiagonalFourWay, stPlainStar };
enum TEcDirection { dUp, dDown, dRight, dLeft };
enum TEcSpinnerLineType { ltSingle, ltTopBevel, ltBottomBevel, ltTopSlice, ltBottomSlice, ltTopSliceSquare,
                          ltBottomSliceSquare, ltDiagTopBevel, ltDiagBottomBevel, ltStarLine0, ltStarLine1,
                          ltStarLine2, ltStarLine3, ltStarLine4, ltStarLine5 };

using TSpinClickEvent = std::function<void(TObject* Sender, TEcSpinState State, double Delta, bool Wrap)>;

class TEcSpinner : public TEcCustomControl {
public:
  using enum TEcSpinState;
  explicit TEcSpinner(TComponent* AOwner);
  ~TEcSpinner() override;

  int Acceleration() const { return acceleration_; }
  void SetAcceleration(int Value);  // above 10 ignored
  bool AutoRepeat = true;
  int DelayTime = 500;
  double Delta = 1.0;
  TWinControl* FocusedControl() const { return focusedControl_; }
  void SetFocusedCtl(TWinControl* Value);
  bool ShowArrows() const { return showArrows_; }
  void SetShowArrows(bool Value);
  TEcSpinnerStyle Style() const { return style_; }
  void SetStyle(TEcSpinnerStyle Value);
  bool WrapMode = true;
  TSpinClickEvent OnClick;

  TEcSpinState State() const { return current_; }
  bool Pressed() const { return pressed_; }
  // The button under a client point as the hit test has it while a press
  // is in progress.
  TEcSpinState ButtonAt(int X, int Y) const;
  HRGN Region(TEcSpinState Button) const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual void scDoMouseDown(int X, int Y);
  virtual void scDoMouseUp();
  virtual void scUpdateSizes();
  virtual void DoOnClick(TEcSpinState State);
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

private:
  TEcSpinState scCheckMousePos();
  void DeleteRegions();
  void InvalidateButton(TEcSpinState Button);
  void DrawButton(TCanvas* C, TEcSpinState Button);
  void DrawArrow(TCanvas* C, const TRect& Box, bool Pressed, TEcDirection Direction);
  void BevelLine(TCanvas* C, TPoint From, TPoint To, TEcSpinnerLineType Type, bool Pressed);
  void ComputePoints();

  int acceleration_ = 5;
  TWinControl* focusedControl_ = nullptr;
  bool showArrows_ = true;
  TEcSpinnerStyle style_ = stNormalVertical;

  DWORD nextTime_ = 0;
  int repeatCount_ = 0;
  HRGN regions_[5] = {};  // up, down, left, right, centre
  TEcSpinState current_ = ssNone;
  TEcSpinState previous_ = ssNone;
  int heldButton_ = 0;
  bool pressed_ = false;
  bool released_ = true;
  TPoint TL, TR, BL, BR, C, T1, T2, T3, T4, MT, MB, ML, MR, Q1, Q2, Q3, Q4;
};
