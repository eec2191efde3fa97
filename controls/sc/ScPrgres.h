/*
 * Holds the settings and the progress state of the bar. The percentage is what gets painted; it is
 * set directly or worked out from the finished parts and their total. The link runs one way:
 * setting the percentage leaves the part count as it was.
 */
#pragma once
// The progress bar: a percentage as a solid bar with centred figures or as a
// row of LED segments inside a composed border, counted in parts if wished.
#include "controls/sc/ScCommon.h"

using TProgressChangeEvent = std::function<void(TObject* Sender, int Percent)>;

class TScCustomProgressBar : public TGraphicControl {
public:
  explicit TScCustomProgressBar(TComponent* AOwner);

  TColor BackColor() const { return backColor_; }
  virtual void SetBackColor(TColor v);
  TColor BarColor() const { return barColor_; }
  // Also the colour of the figures over the unfilled part.
  virtual void SetBarColor(TColor v);
  TBarStyle BarStyle() const { return barStyle_; }
  // Also resets ShowPercent and InteriorOffset to suit the style.
  virtual void SetBarStyle(TBarStyle v);
  int BevelWidth() const { return bevelWidth_; }
  virtual void SetBevelWidth(int v);
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor v);
  TFrameStyle BorderInner() const { return borderInner_; }
  virtual void SetBorderInner(TFrameStyle v);
  TFrameStyle BorderOuter() const { return borderOuter_; }
  virtual void SetBorderOuter(TFrameStyle v);
  int BorderWidth() const { return borderWidth_; }
  virtual void SetBorderWidth(int v);
  BYTE InteriorOffset() const { return interiorOffset_; }
  virtual void SetInteriorOffset(BYTE v);
  int NumSegments() const { return numSegments_; }
  virtual void SetNumSegments(int v);
  TOrientation Orientation() const { return orientation_; }
  // Holds until the next SetBounds, which picks the direction from the shape again.
  virtual void SetOrientation(TOrientation v);
  int PartsComplete() const { return partsComplete_; }
  virtual void SetPartsComplete(int v);
  WORD Percent() const { return percent_; }
  virtual void SetPercent(WORD v);
  bool ShowPercent() const { return showPercent_; }
  virtual void SetShowPercent(bool v);
  int TotalParts() const { return totalParts_; }
  virtual void SetTotalParts(int v);

  // Fired only when the percentage really changes. Percent() already returns the new value by
  // then, but the repaint has not yet been requested.
  TProgressChangeEvent OnChange;

  // The bar's shape decides its direction: taller than wide fills upward.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  // Raises OnChange; an override has to call it to keep the event working.
  virtual void PercentChanged();
  void Paint() override;

private:
  template <class T>
  void Store(T& field, const T& v) { StoreAndRepaint(*this, field, v); }
  TColor backColor_ = clWhite;
  TColor barColor_ = clHighlight;
  TBarStyle barStyle_ = bsTraditional;
  int bevelWidth_ = 1;
  TColor borderColor_ = clBtnFace;
  TFrameStyle borderInner_ = fsNone;
  TFrameStyle borderOuter_ = fsLowered;
  int borderWidth_ = 0;
  BYTE interiorOffset_ = 0;
  int numSegments_ = 20;
  TOrientation orientation_ = orHorizontal;
  int partsComplete_ = 0;
  WORD percent_ = 0;
  bool showPercent_ = true;
  int totalParts_ = 0;
};

class TScProgressBar : public TScCustomProgressBar {
public:
  using TScCustomProgressBar::TScCustomProgressBar;
  // SetPartsComplete clamps the sum, so 9 of 10 plus 5 stops at 10 and a negative N steps back no
  // further than 0. With a total of 0 nothing moves.
  void IncParts(int N) { SetPartsComplete(PartsComplete() + N); }
  void IncPartsByOne() { IncParts(1); }
};
