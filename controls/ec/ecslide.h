#pragma once
// The floating-point slider: a thumb on a horizontal or vertical track
// between Min and Max in steps, with marks; painted through a picture of
// its own.
#include <memory>
#include <vector>

#include "controls/ec/ecbase.h"

enum TEcSliderOrientation { soHorizontal, soVertical };

class TEcCustomSlider : public TEcCustomControl {
public:
  explicit TEcCustomSlider(TComponent* AOwner) : TEcCustomSlider(AOwner, false) {}
  // As a drop-down: a window of its own on the screen, without capture.
  TEcCustomSlider(TComponent* AOwner, bool AsPopup);
  ~TEcCustomSlider() override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool DrawMarks() const { return drawMarks_; }
  void SetDrawMarks(bool Value);
  TColor MarkColor() const { return markColor_; }
  void SetMarkColor(TColor Value);
  double Max() const { return max_; }
  void SetRangeHi(double Value);
  double Min() const { return min_; }
  void SetRangeLo(double Value);
  int MinMarkSpacing() const { return minMarkSpacing_; }
  void SetMinMarkSpacing(int Value);
  TEcSliderOrientation Orientation() const { return orientation_; }
  void SetOrientation(TEcSliderOrientation Value);
  double Position() const { return position_; }
  void SetPosition(double Value);
  double Step() const { return step_; }
  void SetStep(double Value);
  TNotifyEvent OnChange;

  // The geometry of the present client size: thumb size T, travel S, the
  // thumb's offset, and the places of the marks along the track.
  int ThumbSize() const;
  int Travel() const { return Extent() - ThumbSize() - 1; }
  int ThumbOffset() const;
  std::vector<int> MarkPlaces() const;
  TRect ThumbRect() const { return thumbRect_; }
  bool Dragging() const { return dragging_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

protected:
  virtual void DoOnChange();
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoOnMouseWheel(TShiftState Shift, WORD Delta, WORD XPos, WORD YPos) override;
  void DoEnter() override;
  void DoExit() override;

private:
  int Extent() const;
  bool Loading() const;
  TBorderStyle borderStyle_ = bsSingle;
  bool ctl3D_ = true;
  bool drawMarks_ = true;
  TColor markColor_ = clBtnText;
  double max_ = 10.0;
  double min_ = 0.0;
  int minMarkSpacing_ = 5;
  TEcSliderOrientation orientation_ = soHorizontal;
  double position_ = 0.0;
  double step_ = 1.0;
  TRect thumbRect_{};
  int grab_ = 0;
  bool dragging_ = false;
  std::unique_ptr<TBitmap> picture_;
  bool asPopup_;
};

class TEcSlider : public TEcCustomSlider {
public:
  using TEcCustomSlider::TEcCustomSlider;
};
