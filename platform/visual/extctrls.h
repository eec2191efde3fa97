#pragma once
// Shapes, timers, panels, pictures, bevels, paint boxes, radio groups and
// scroll boxes.
#include <memory>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/forms.h"
#include "platform/visual/stdctrls.h"

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A shape drawn with its pen and brush; it has no window of its own.
class TShape : public TGraphicControl {
public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;

  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType v);
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  void SetPen(const TPen& v) { pen_->Assign(v); }
  void SetBrush(const TBrush& v) { brush_->Assign(v); }

protected:
  void Paint() override;

private:
  TShapeType shape_ = stRectangle;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

// Fires OnTimer every Interval milliseconds on the main thread while Enabled.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned v);
  TNotifyEvent OnTimer;

protected:
  virtual void Timer();
  void Loaded() override;

private:
  friend class TTimerTestClock;
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  unsigned testElapsed_ = 0;  // time since the last tick on a test clock
  struct Impl;
  std::unique_ptr<Impl> d_;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// A raised box with a centred caption that holds other controls.
class TPanel : public TCustomControl {
public:
  explicit TPanel(TComponent* AOwner);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  // Frame width of the bevels, border and border style together.
  int FrameWidth() const;

private:
  void Changed3D();
  TPanelBevel bevelOuter_ = bvRaised;
  TPanelBevel bevelInner_ = bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
};

// A picture on its parent. Drawing on Canvas makes the picture a bitmap of
// the control's size.
class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(const TPicture& v) { picture_->Assign(v); }
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);

protected:
  void Paint() override;
  TRect DestRect() const;

private:
  void PictureChanged();
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool transparent_ = false;
  bool proportional_ = false;
  bool autoSize_ = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A sunken or raised box, frame or line.
class TBevel : public TGraphicControl {
public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A place to paint in OnPaint, without a window of its own.
class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;

protected:
  void Paint() override;
};

// A group of radio buttons, one per item. ItemIndex set by the program
// checks its button and raises OnClick like the operator's click (not while
// the description is read).
class TRadioGroup : public TGroupBox {
public:
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;
  TStrings* Items() const { return items_.get(); }
  void SetItems(const TStrings* v) { items_->Assign(*v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  // The radio button of an item (tests and code that disables single items).
  TRadioButton* Buttons(int Index) const { return buttons_.at(static_cast<size_t>(Index)); }
  void Dispatch(TMessage& Message) override;

protected:
  void Loaded() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClicked(TRadioButton* b);
  std::unique_ptr<TStringList> items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

// How a scroll box shows one of its bars.
class TControlScrollBar : public TPersistent {
public:
  TControlScrollBar(class TScrollBox* box, int kind) : box_(box), kind_(kind) {}
  int Range() const { return range_; }
  void SetRange(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Increment = 8;
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool IsScrollBarVisible() const;
  // The range is written only when it is not worked out from the controls.
  bool IsRangeStored() const;

private:
  friend class TScrollBox;
  TScrollBox* box_;
  int kind_;
  int range_ = 0;
  int position_ = 0;
  bool visible_ = true;
};

// A box whose controls scroll when they reach past its client area.
class TScrollBox : public TCustomControl {
public:
  explicit TScrollBox(TComponent* AOwner);
  ~TScrollBox() override;
  TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
  TControlScrollBar* VertScrollBar() const { return vert_.get(); }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  // Moves the controls by the distance (the content scrolls the other way).
  void ScrollBy(int DeltaX, int DeltaY);
  void ScrollInView(TControl* AControl);
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandle() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // After OnMouseWheel: the desktop's wheel lines in increments a notch,
  // sideways with Shift; a box with nothing to scroll that way leaves the
  // wheel to its parent.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
  friend class TControlScrollBar;
  void UpdateScrollBars();
  void Scrolled(int kind, WORD code, int pos);
  std::unique_ptr<TControlScrollBar> horz_, vert_;
  bool autoScroll_ = true;
  bool updating_ = false;
  TBorderStyle borderStyle_ = bsSingle;
};

void RegisterExtCtrlsClasses();
