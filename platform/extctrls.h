#pragma once
// Shapes and timers.
#include <memory>

#include "platform/controls.h"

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

private:
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  struct Impl;
  std::unique_ptr<Impl> d_;
};
