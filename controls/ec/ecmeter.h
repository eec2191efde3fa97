/*
 * Declares the meter in two layers: a base class with the state, setters and painting, and a
 * derived class that adds nothing and is the one registered for window descriptions. Setters lead
 * to a repaint, and Paint reads the fields afresh.
 */
#pragma once
// A percentage shown as a filled bar, across or upwards.
#include <memory>

#include "controls/ec/ecbase.h"
#include "platform/visual/forms.h"

enum TMeterOrientation { moHorizontal, moVertical };
using TEcOwnerDrawMeterEvent = std::function<void(TCanvas* Canvas, const TRect& Rec)>;

class TEcCustomMeter : public TEcGraphicControl {
public:
  explicit TEcCustomMeter(TComponent* AOwner);
  ~TEcCustomMeter() override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool InvertPercent() const { return invertPercent_; }
  void SetInvertPercent(bool Value);
  TMeterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TMeterOrientation Value);
  int Percent() const { return percent_; }
  // Accepts values outside 0..100; PercentValue limits them for drawing and text.
  void SetPercent(int Value);
  // Percent within 0..100.
  int PercentValue() const;
  String PercentText() const { return percentText_; }
  bool ShowPercent() const { return showPercent_; }
  void SetShowPercent(bool Value);
  TColor UsedColor() const { return usedColor_; }
  void SetUsedColor(TColor Value);
  TColor UnusedColor() const { return unusedColor_; }
  void SetUnusedColor(TColor Value);
  TBitmap* UsedImage() const { return usedImage_.get(); }
  // Copies from Value, which stays the caller's; null removes the image.
  void SetUsedImage(TBitmap* Value);
  TBitmap* UnusedImage() const { return unusedImage_.get(); }
  void SetUnusedImage(TBitmap* Value);
  TEcOwnerDrawMeterEvent OnOwnerDraw;

protected:
  void Paint() override;

private:
  void SetImage(std::unique_ptr<TBitmap>& image, TBitmap* Value);
  TBorderStyle borderStyle_ = bsSingle;
  bool ctl3D_ = true;
  bool invertPercent_ = true;
  TMeterOrientation orientation_ = moHorizontal;
  int percent_ = 33;
  bool showPercent_ = false;
  TColor usedColor_ = clLime;
  TColor unusedColor_ = clWindow;
  // Filled by the constructor and never null afterwards, though possibly empty.
  std::unique_ptr<TBitmap> unusedImage_, usedImage_;
  // Work bitmaps made by Paint on demand, null until then.
  std::unique_ptr<TBitmap> bar_, text_;
  // Must match percent_ from the start, since SetPercent renews it only on a change.
  String percentText_ = "33%";
};

class TEcMeter : public TEcCustomMeter {
public:
  using TEcCustomMeter::TEcCustomMeter;
};
