#pragma once
// The styled label: a composed border, raised, recessed or shadowed text,
// text turned by an angle or bent along an arc, a fly-by colour and blinking
// through the shared blinking list; and the URL label that opens its address
// with the desktop's handler.
#include "controls/sc/ScCommon.h"
#include "platform/visual/stdctrls.h"

enum TRotation { roNone, roFlat, roCurve };
enum TCenterPoint {
  cpUpperLeft, cpUpperCenter, cpUpperRight, cpLeftCenter, cpCenter, cpRightCenter, cpLowerLeft, cpLowerCenter,
  cpLowerRight
};

class TScLabel : public TLabel {
public:
  explicit TScLabel(TComponent* AOwner);
  ~TScLabel() override;

  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  virtual void SetShadowColor(TColor v);
  int ShadowDepth() const { return shadowDepth_; }
  virtual void SetShadowDepth(int v);
  int Angle() const { return angle_; }
  virtual void SetAngle(int v);
  TRotation Rotation() const { return rotation_; }
  virtual void SetRotation(TRotation v);
  TCenterPoint CenterPoint() const { return centerPoint_; }
  virtual void SetCenterPoint(TCenterPoint v);
  bool Blinking() const { return blinking_; }
  virtual void SetBlinking(bool v);
  TColor BlinkColor() const { return blinkColor_; }
  virtual void SetBlinkColor(TColor v);
  // Shared by every label: they are the blinking list's.
  virtual WORD GetBlinkIntervalOn() const;
  virtual void SetBlinkIntervalOn(WORD v);
  virtual WORD GetBlinkIntervalOff() const;
  virtual void SetBlinkIntervalOff(WORD v);
  bool FlyByEnabled() const { return flyByEnabled_; }
  virtual void SetFlyByEnabled(bool v);
  TColor FlyByColor() const { return flyByColor_; }
  virtual void SetFlyByColor(TColor v);
  TFrameStyle BorderOuter() const { return borderOuter_; }
  virtual void SetBorderOuter(TFrameStyle v);
  TFrameStyle BorderInner() const { return borderInner_; }
  virtual void SetBorderInner(TFrameStyle v);
  TSides BorderSides() const { return borderSides_; }
  virtual void SetBorderSides(TSides v);
  TColor BorderColor() const { return borderColor_; }
  virtual void SetBorderColor(TColor v);
  TColor BorderHighlight() const { return borderHighlight_; }
  virtual void SetBorderHighlight(TColor v);
  TColor BorderShadow() const { return borderShadow_; }
  virtual void SetBorderShadow(TColor v);
  int BorderWidth() const { return borderWidth_; }
  virtual void SetBorderWidth(int v);
  int BevelWidth() const { return bevelWidth_; }
  virtual void SetBevelWidth(int v);
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  virtual TTextLayout GetLayout() const { return Layout(); }
  virtual void SetLayout(TTextLayout v) { TLabel::SetLayout(v); }

  // The colour the text is painted in now (the normal one or the blink colour).
  TColor CurrentColor() const { return currentColor_; }
  // Shows one blink phase: off in the blink colour, on in the normal colour.
  virtual void Blink(TBlinkState State);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void Dispatch(TMessage& Message) override;

protected:
  void Loaded() override;
  void Paint() override;
  void AdjustBounds() override;
  virtual String GetLabelText() const { return Caption(); }
  // The text area: the client rectangle inside frame, band and borders.
  virtual void FixClientRect(TRect& R, bool ShrinkBorderWidth) const;
  virtual void AdjustForBorders(TRect& R) const { FixClientRect(R, true); }
  virtual void MouseEnter();
  virtual void MouseLeave();

private:
  template <class T>
  void Store(T& field, const T& v) { StoreAndRepaint(*this, field, v); }
  TComposedFrame Frame() const;
  // The text's layers in drawing order, each a colour and an offset; shadowed
  // text has its shadow at Shadow and the text itself at ShadowedText.
  void ForEachLayer(const std::function<void(TColor, int, int)>& layer, int Shadow, int ShadowedText) const;
  void EnsureTrueType();
  unsigned TextFlags() const;
  void AdjustForLayout(TRect& R, unsigned Flags);
  TPoint CalcCenterPoint() const;
  TPoint CalcRadius() const;
  void DrawStraightText(TCanvas* C, const TRect& Area);
  void DrawFlatText(TCanvas* C, const TRect& Area);
  void DrawCurveText(TCanvas* C);

  TTextStyle textStyle_ = tsRecessed;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  int angle_ = 0;
  TRotation rotation_ = roNone;
  TCenterPoint centerPoint_ = cpCenter;
  bool blinking_ = false;
  TColor blinkColor_ = clHighlight;
  bool flyByEnabled_ = false;
  TColor flyByColor_ = clHighlight;
  TFrameStyle borderOuter_ = fsNone;
  TFrameStyle borderInner_ = fsNone;
  TSides borderSides_ = AllSides;
  TColor borderColor_ = clBtnFace;
  TColor borderHighlight_ = clBtnHighlight;
  TColor borderShadow_ = clBtnShadow;
  int borderWidth_ = 0;
  int bevelWidth_ = 1;
  TColor flatColor_ = clBlack;
  TSides frameSides_;

  TColor normalColor_;
  TColor currentColor_;
  TColor flyBySaved_ = clWindowText;
  bool flyByActive_ = false;
};

// The screen cursor index of the URL label's hand.
constexpr TCursor crScHand = 26000;

class TScURLLabel : public TScLabel {
public:
  explicit TScURLLabel(TComponent* AOwner);

  String URL() const { return url_; }
  void SetURL(const String& v) { url_ = v; }
  bool Visited() const { return visited_; }
  virtual void SetVisited(bool v);
  TColor VisitedColor() const { return visitedColor_; }
  virtual void SetVisitedColor(TColor v);
  TColor UnvisitedColor() const { return unvisitedColor_; }
  virtual void SetUnvisitedColor(TColor v);

  // Opens the target with the desktop's handler; a failure leaves the label unvisited.
  void Click() override;

protected:
  virtual void UpdateFontColor();

private:
  String url_;
  bool visited_ = false;
  TColor visitedColor_ = clPurple;
  TColor unvisitedColor_ = clHighlight;
};
