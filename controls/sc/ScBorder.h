/*
 * Declares a frame control and two pictures built on it, a character display and a meter, which
 * inherit the border settings and override Paint and ClientRect. The setters with a body here hand
 * the field and the new value to StoreAndRepaint and check no range themselves. For the display,
 * LEDCharMask turns a character into a bit mask, the form in which DrawLEDCell takes what a cell
 * shows. The meter scales its value by integer division over Min to Max, so an empty range needs
 * the special answer of 0 that Scaled and GetPercent give.
 */
#pragma once
// Windowless pictures: a free-standing composed frame, a row of
// sixteen-segment character cells that spells its caption, and a level
// meter drawn as a solid, bevelled, bitmap-filled or segmented bar,
// rectangular or trapezoidal, growing in any of four directions.
#include <memory>
#include <vector>

#include "controls/sc/ScCommon.h"
#include "controls/sc/Scgrafx.h"

// A graphic control has no window handle and draws on its parent's surface. The setters are
// virtual, so a derived picture can do more when its frame changes.
class TScBorder : public TGraphicControl {
public:
  explicit TScBorder(TComponent* AOwner);

  TFrameStyle BorderOuter() const { return borderOuter_; }
  virtual void SetBorderOuter(TFrameStyle v) { StoreAndRepaint(*this, borderOuter_, v); }
  TFrameStyle BorderInner() const { return borderInner_; }
  virtual void SetBorderInner(TFrameStyle v) { StoreAndRepaint(*this, borderInner_, v); }
  TSides BorderSides() const { return borderSides_; }
  virtual void SetBorderSides(TSides v) { StoreAndRepaint(*this, borderSides_, v); }
  int BorderWidth() const { return borderWidth_; }
  virtual void SetBorderWidth(int v) { StoreAndRepaint(*this, borderWidth_, v); }
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor v) { StoreAndRepaint(*this, borderColor_, v); }
  int BevelWidth() const { return bevelWidth_; }
  virtual void SetBevelWidth(int v) { StoreAndRepaint(*this, bevelWidth_, v); }
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor v) { StoreAndRepaint(*this, flatColor_, v); }

  // The standard client rectangle inside the band and both borders.
  virtual void AdjustClientRect(TRect& Rect) const;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  virtual void MouseEnter();
  virtual void MouseLeave();

private:
  TFrameStyle borderOuter_ = fsGroove;
  TFrameStyle borderInner_ = fsNone;
  TSides borderSides_ = AllSides;
  int borderWidth_ = 0;
  TColor borderColor_ = clBtnFace;
  int bevelWidth_ = 1;
  TColor flatColor_ = clBlack;
};

// The mask of lit segments for a character: bit i lights segment i (0..17).
uint32_t LEDCharMask(char32_t C);

class TScLEDDisplay : public TScBorder {
public:
  explicit TScLEDDisplay(TComponent* AOwner);

  String Caption() const { return caption_; }
  virtual void SetCaption(const String& v);
  TColor BackColor() const { return backColor_; }
  virtual void SetBackColor(TColor v) { StoreAndRepaint(*this, backColor_, v); }
  TColor SegOnColor() const { return segOnColor_; }
  virtual void SetSegOnColor(TColor v) { StoreAndRepaint(*this, segOnColor_, v); }
  TColor SegOffColor() const { return segOffColor_; }
  virtual void SetSegOffColor(TColor v) { StoreAndRepaint(*this, segOffColor_, v); }
  BYTE SegSpacing() const { return segSpacing_; }
  // A BYTE holds 0 to 255, so a wider integer passed here wraps before the setter sees it: 258
  // arrives as 2. The meter's spacing is a plain int.
  virtual void SetSegSpacing(BYTE v) { StoreAndRepaint(*this, segSpacing_, v); }
  TPositiveByte DisplayCells() const { return displayCells_; }
  virtual void SetDisplayCells(TPositiveByte v);

  TRect ClientRect() const override;
  // Cell i's rectangle in the client rectangle's coordinates.
  TRect CellRect(int Index) const;
  int CellWidth() const;

  // Mask uses the bit layout of LEDCharMask: bit i set means segment i is lit, so a mask of 5
  // lights segments 0 and 2, and 0 lights none.
  virtual void DrawLEDCell(TCanvas* Canvas, const TRect& Rect, uint32_t Mask);
  // The result comes back in Points, since nothing is returned and Rect is const; a caller that
  // needs the design coordinates again has to pass a copy.
  virtual void ScalePolygon(std::vector<TPoint>& Points, const TRect& Rect, int DesignWidth, int DesignHeight);

protected:
  void Paint() override;

private:
  String caption_;
  TColor backColor_ = clBlack;
  TColor segOnColor_ = clRed;
  // Equal to backColor_ by default, so unlit segments blend into the background until one of the
  // two colours is changed.
  TColor segOffColor_ = clBlack;
  BYTE segSpacing_ = 2;
  TPositiveByte displayCells_ = 10;
};

enum TMeterType { mtNormal, mtBar3D, mtLED };
enum TMeterShape { msRectangular, msTrapezoidal };

// Lengths along the bar come from Scaled: with Min 0, Max 120 and Value 30, Scaled(200) is 30 *
// 200 div 120 = 50. The product has to come before the division, because 30 div 120 alone would
// already be 0.
class TScMeter : public TScBorder {
public:
  explicit TScMeter(TComponent* AOwner);
  ~TScMeter() override;

  int Min() const { return min_; }
  // Min and Max are stored one at a time and not checked against each other. Moving 0..100 to
  // 100..200 by setting Min first passes through the empty range 100..100.
  virtual void SetMin(int v) { StoreAndRepaint(*this, min_, v); }
  int Max() const { return max_; }
  virtual void SetMax(int v) { StoreAndRepaint(*this, max_, v); }
  int Value() const { return value_; }
  // Kept within Min..Max.
  virtual void SetValue(int v);
  void AddValue(int N);
  TColor BarColor() const { return barColor_; }
  virtual void SetBarColor(TColor v) { StoreAndRepaint(*this, barColor_, v); }
  TColor BackColor() const { return backColor_; }
  virtual void SetBackColor(TColor v) { StoreAndRepaint(*this, backColor_, v); }
  TMeterType MeterType() const { return meterType_; }
  virtual void SetMeterType(TMeterType v) { StoreAndRepaint(*this, meterType_, v); }
  TMeterShape MeterShape() const { return meterShape_; }
  virtual void SetMeterShape(TMeterShape v) { StoreAndRepaint(*this, meterShape_, v); }
  Scgrafx::TTrapDirect TrapezoidDir() const { return trapDirect_; }
  virtual void SetTrapDirect(Scgrafx::TTrapDirect v) { StoreAndRepaint(*this, trapDirect_, v); }
  Scgrafx::TTrapShape TrapezoidShape() const { return trapShape_; }
  virtual void SetTrapShape(Scgrafx::TTrapShape v) { StoreAndRepaint(*this, trapShape_, v); }
  int TrapezoidMin() const { return trapMin_; }
  virtual void SetTrapMin(int v) { StoreAndRepaint(*this, trapMin_, v); }
  Scgrafx::TDirection Direction() const { return direction_; }
  virtual void SetDirection(Scgrafx::TDirection v) { StoreAndRepaint(*this, direction_, v); }
  // The meter keeps ownership: this is a bare pointer into bitmap_, null as long as none is held,
  // and the caller must not delete it.
  TBitmap* Bitmap() const { return bitmap_.get(); }
  virtual void SetBitmap(const TBitmap* v);
  TBrushStyle BrushStyle() const { return brushStyle_; }
  virtual void SetBrush(TBrushStyle v) { StoreAndRepaint(*this, brushStyle_, v); }
  bool ShowPercent() const { return showPercent_; }
  virtual void SetShowPercent(bool v) { StoreAndRepaint(*this, showPercent_, v); }
  // 0 while the range is empty.
  virtual int GetPercent() const;
  int SegSpacing() const { return segSpacing_; }
  virtual void SetSegSpacing(int v) { StoreAndRepaint(*this, segSpacing_, v); }
  TColor SegOffColor() const { return segOffColor_; }
  virtual void SetSegOffColor(TColor v) { StoreAndRepaint(*this, segOffColor_, v); }
  // Index runs from 0 to 2, one for each band, and the caller must keep to that, as the array is
  // read without a check.
  virtual int GetSegCount(int Index) const { return segCount_[Index]; }
  virtual void SetSegCount(int Index, int v) { StoreAndRepaint(*this, segCount_[Index], v); }
  virtual TColor GetSegColor(int Index) const { return segColor_[Index]; }
  virtual void SetSegColor(int Index, TColor v) { StoreAndRepaint(*this, segColor_[Index], v); }
  // The bands as the descriptions name them.
  int Seg1Count() const { return segCount_[0]; }
  // The numbered setters go through the virtual SetSegCount and SetSegColor, so an override sees
  // them too, while the numbered getters read the arrays directly. Names count from 1 and indexes
  // from 0.
  void SetSeg1Count(int v) { SetSegCount(0, v); }
  int Seg2Count() const { return segCount_[1]; }
  void SetSeg2Count(int v) { SetSegCount(1, v); }
  int Seg3Count() const { return segCount_[2]; }
  void SetSeg3Count(int v) { SetSegCount(2, v); }
  TColor Seg1Color() const { return segColor_[0]; }
  void SetSeg1Color(TColor v) { SetSegColor(0, v); }
  TColor Seg2Color() const { return segColor_[1]; }
  void SetSeg2Color(TColor v) { SetSegColor(1, v); }
  TColor Seg3Color() const { return segColor_[2]; }
  void SetSeg3Color(TColor v) { SetSegColor(2, v); }

  TRect ClientRect() const override;
  // The rectangles of the LED segments in the client rectangle's coordinates
  // (rectangular meters).
  std::vector<TRect> SegmentRects() const;

protected:
  void Paint() override;
  void DrawStandardBar(TCanvas* Canvas, TRect R);
  void DrawLEDBar(TCanvas* Canvas, TRect R);

private:
  // (Value - Min) * N div (Max - Min), 0 for an empty range.
  int Scaled(int N) const;
  TRect DrawingRect() const;
  int min_ = 0, max_ = 100, value_ = 0;
  TColor barColor_ = clRed;
  TColor backColor_ = clBlack;
  Scgrafx::TDirection direction_ = Scgrafx::dirRight;
  bool showPercent_ = true;
  TMeterType meterType_ = mtLED;
  TMeterShape meterShape_ = msRectangular;
  Scgrafx::TTrapDirect trapDirect_ = Scgrafx::tdLargeToSmall;
  Scgrafx::TTrapShape trapShape_ = Scgrafx::tsCenter;
  int trapMin_ = 6;
  int segSpacing_ = 2;
  TColor segOffColor_ = clBlack;
  // Counts and colours are parallel by index. The defaults make ten segments: five green, three
  // yellow and two red.
  int segCount_[3] = {5, 3, 2};
  TColor segColor_[3] = {clGreen, clYellow, clRed};
  std::unique_ptr<TBitmap> bitmap_;
  TBrushStyle brushStyle_ = bsSolid;
  int inset_ = 0;
};
