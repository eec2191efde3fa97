#pragma once
// What every styled control shares: frame and text styles, the routines that
// draw sides, bevels, 3D and tinted borders, the LED and percent bars, the
// HSL conversion the tints rest on, small font, string and screen helpers,
// and the process-wide blinking service through which labels flash.
#include <memory>
#include <string>
#include <vector>

#include "platform/visual/controls.h"
#include "platform/visual/extctrls.h"
#include "platform/visual/forms.h"
#include "platform/visual/graphics.h"
#include "platform/runtime/typinfo.h"

enum TFrameStyle {
  fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp, fsStatus, fsPopup
};
enum TSide { sdLeft, sdTop, sdRight, sdBottom };
using TSides = TSet<TSide>;
inline constexpr TSides AllSides{sdLeft, sdTop, sdRight, sdBottom};
enum TTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
enum TOrientation { orHorizontal, orVertical };
enum TBarStyle { bsTraditional, bsLED };
enum TLineStyle { lsNone, lsFlat, lsGroove, lsBump };
enum TAlignmentVertical { avTop, avCenter, avBottom };
enum TBlinkState { bsOn, bsOff };
enum TExpandOnType { etMouseButton2Click, etFocus, etNone };
enum TScFrameProperty {
  fpAll, fpColor, fpParentColor, fpFlatButtons, fpFrameColor, fpFlat, fpFlatStyle, fpFocusStyle, fpSides,
  fpStyle, fpVisible
};

// Names as the window descriptions write them.
const TNames& FrameStyleNames();
const TNames& SideNames();
const TNames& TextStyleNames();
const TNames& OrientationNames();
const TNames& BarStyleNames();
const TNames& AlignmentVerticalNames();

using TPositiveByte = unsigned char;        // 1..255
using TPositiveSmallint = short;            // 1..32767
using TPositiveInteger = int;               // 1..2147483647
using TUnsignedSmallint = short;            // 0..32767
using TPositionChangingEvent = std::function<void(TObject* Sender, int NewPosition, bool& AllowChange)>;

class EInvalidFieldType : public Exception {
  using Exception::Exception;
};

// DrawText and SetTextAlign flags by alignment.
unsigned DrawTextAlignment(TAlignment a);
unsigned SetTextAlignment(TAlignment a);
// Line colours of the single-line and etched frame styles.
TColor ULFrameColor(TFrameStyle s);
TColor LRFrameColor(TFrameStyle s);

// Blinking protocol.
enum : UINT { CM_GETBLINKING = 0xB064, CM_BLINK = 0xB065 };

// ---- Drawing. Each returns the rectangle left inside what it drew.
TRect DrawSides(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, TSides Sides);
TRect DrawBevel(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, int Width, TSides Sides);
TRect DrawCtl3DBorder(TCanvas* Canvas, TRect Bounds, bool Lowered);
TRect DrawCtl3DBorderSides(TCanvas* Canvas, TRect Bounds, bool Lowered, TSides Sides);
TRect DrawButtonBorder(TCanvas* Canvas, TRect Bounds, bool Lowered);
TRect DrawButtonBorderSides(TCanvas* Canvas, TRect Bounds, bool Lowered, TSides Sides);
TRect DrawColorButtonBorder(TCanvas* Canvas, TRect Bounds, TColor FaceColor, bool Lowered);
TRect DrawColorButtonBorderSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, bool Lowered, TSides Sides);
TRect DrawBorder(TCanvas* Canvas, TRect Bounds, TFrameStyle Style);
TRect DrawBorderSides(TCanvas* Canvas, TRect Bounds, TFrameStyle Style, TSides Sides);
TRect DrawColorBorder(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TFrameStyle Style);
TRect DrawColorBorderSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TFrameStyle Style, TSides Sides);
// The frame of framed edits, combo and list boxes on (0, 0, Width, Height).
TRect DrawFrame(TCanvas* Canvas, int Width, int Height, TFrameStyle Style, TColor ControlColor,
                TColor FrameColor, TSides Sides);
void DrawLEDBar(TCanvas* Canvas, TRect Bounds, TOrientation Orientation, TColor BarColor, TColor BackColor,
                int NumSegments, int Percent);
void DrawPercentBar(TCanvas* Canvas, TRect Bounds, TOrientation Orientation, TColor BarColor, TColor BackColor,
                    WORD Percent, bool ShowPercent);

// Thickness of one border layer of that style on one side.
int FrameStyleWidth(TFrameStyle Style, int BevelWidth);

// The composed frame of panels and labels: one-pixel black frame lines, an
// outer border, a band of BorderWidth and an inner border on BorderSides.
// Flat borders are one pixel of FlatColor; popup and status ones BevelWidth
// pixels of the highlight and shadow colours (swapped for status).
struct TComposedFrame {
  TSides FrameSides;
  TFrameStyle Outer = fsNone, Inner = fsNone;
  TSides BorderSides = AllSides;
  int BorderWidth = 0, BevelWidth = 1;
  TColor BorderColor = clBtnFace, FlatColor = clBlack, Highlight = clBtnHighlight, Shadow = clBtnShadow;

  // Draws it on R and returns what is left inside.
  TRect Draw(TCanvas* Canvas, TRect R) const;
  // Moves R inside it; the band is taken off every side only when asked.
  void Shrink(TRect& R, bool ShrinkBorderWidth) const;
};

// ---- Colours on a 0..240 scale.
void ColorToHSL(TColor Color, BYTE& H, BYTE& S, BYTE& L);
TColor HSLtoColor(BYTE H, BYTE S, BYTE L);

// ---- Fonts. RotateFont gives a copy of the font turned by Angle degrees.
std::unique_ptr<TFont> RotateFont(const TFont* Font, int Angle);
int GetMinFontHeight(const TFont* Font);
int GetAvgCharWidth(const TFont* Font);
bool IsTrueType(const TFont* Font);

// ---- Names and strings. Positions and counts are in characters.
String GetNewComponentName(TComponent* Owner, const String& BaseName);
String CreateValidIdent(const String& Ident, const String& Default);
char32_t LastChar(const String& S);
int CountChar(char32_t C, const String& S);
String CopyEx(const String& S, int Start, char32_t C, int Count);
// Text as code points and back, for edits that count characters.
std::u32string DecodeUtf8(const String& S);
String EncodeUtf8(const std::u32string& S);
inline int Min(int A, int B) { return A < B ? A : B; }
// Number x Numerator / Denominator rounded to the nearest; 0 denominator: -1.
inline int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0) return -1;
  const long long p = static_cast<long long>(Number) * Numerator;
  return static_cast<int>((p >= 0) == (Denominator > 0) ? (p + Denominator / 2) / Denominator
                                                         : (p - Denominator / 2) / Denominator);
}
inline int Max(int A, int B) { return A > B ? A : B; }
// Half to even after bringing the value into int's range: a huge or
// infinite value gives the nearest end instead of an undefined cast, NaN 0.
int RoundSaturated(double v);

// ---- Settings of the styled controls.
// Stores a changed setting and repaints the control; an unchanged one costs
// no paint.
template <class T>
void StoreAndRepaint(TControl& Control, T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  Control.Invalidate();
}

// ---- Screen placement.
TRect GetDesktopClientRect();
void CenterToWindow(TControl* Control, TWinControl* Window, int& Left, int& Top);
void CenterToForm(TControl* Control, TCustomForm* Form, int& Left, int& Top);
void CenterToMDIChild(TControl* Control, TCustomForm* MDIChild, int& Left, int& Top);

// ---- Blinking. One list for the process; labels register when created.
class TScBlinkingControlsList : public TObject {
public:
  TScBlinkingControlsList();
  ~TScBlinkingControlsList() override;
  void Add(TControl* Control);
  // Tolerates a control that is not registered: it is called from destructors.
  void Remove(TControl* Control);
  // One tick: flips the phase, rearms the timer and tells every blinking control.
  void TimerFired(TObject* Sender);
  int Count() const { return static_cast<int>(controls_.size()); }
  TBlinkState BlinkState() const { return state_; }
  WORD OnInterval() const { return onInterval_; }
  WORD OffInterval() const { return offInterval_; }
  void SetOnInterval(WORD v) { onInterval_ = v; }
  void SetOffInterval(WORD v) { offInterval_ = v; }
  TTimer* Timer() const { return timer_.get(); }

private:
  TBlinkState state_ = bsOff;
  std::vector<TControl*> controls_;
  std::unique_ptr<TTimer> timer_;
  WORD offInterval_ = 500, onInterval_ = 500;
};

extern TScBlinkingControlsList* BlinkingControls;
void FreeBlinkingControlsListIfEmpty();

// Registers the library's classes for window descriptions (once).
void RegisterScClasses();
