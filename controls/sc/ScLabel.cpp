/*
 * Draws a label whose border, text style, angle, blinking and fly-by colour can all be set, and
 * adds a link label that opens its target. Paint draws the frame and background, then hands the
 * text to the straight, flat or curved routine; all three get their colours and offsets from
 * ForEachLayer. The text colour is currentColor_, which follows the font's colour except while
 * blinking. Blinking is driven by messages and a list shared by the labels. Setters hold back font
 * and rotation corrections while the label loads, and Loaded makes up for them.
 */
#include "controls/sc/ScLabel.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

#include "platform/desktop/shellexec.h"
#include "platform/visual/cursorshapes.h"

namespace {

bool IsLoading(const TComponent* c) { return (c->ComponentState() & csLoading) != 0; }
bool IsReading(const TComponent* c) { return (c->ComponentState() & (csReading | csLoading)) != 0; }

// Gives 0, 1 or 2, the factor by which AdjustBounds multiplies a per-side thickness.
int SideCount(TSides s, TSide a, TSide b) { return (s.Contains(a) ? 1 : 0) + (s.Contains(b) ? 1 : 0); }

}  // namespace

TScLabel::TScLabel(TComponent* AOwner) : TLabel(AOwner) {
  normalColor_ = currentColor_ = Font()->Color();
  // The first label creates the shared list, and later ones join it.
  if (!BlinkingControls) BlinkingControls = new TScBlinkingControlsList;
  BlinkingControls->Add(this);
}

TScLabel::~TScLabel() {
  // Never throws: the list forgives a control it does not hold.
  if (BlinkingControls) BlinkingControls->Remove(this);
  // This comes after the removal, so this label no longer counts when the list is tested for being
  // empty.
  FreeBlinkingControlsListIfEmpty();
}

void TScLabel::SetTextStyle(TTextStyle v) { Store(textStyle_, v); }
void TScLabel::SetLightTextStyle(bool v) { Store(lightTextStyle_, v); }
void TScLabel::SetHighlightColor(TColor v) { Store(highlightColor_, v); }
void TScLabel::SetShadowColor(TColor v) { Store(shadowColor_, v); }
void TScLabel::SetShadowDepth(int v) { Store(shadowDepth_, v); }
void TScLabel::SetCenterPoint(TCenterPoint v) { Store(centerPoint_, v); }
void TScLabel::SetBlinkColor(TColor v) { Store(blinkColor_, v); }
void TScLabel::SetFlyByColor(TColor v) { Store(flyByColor_, v); }
void TScLabel::SetBorderOuter(TFrameStyle v) { Store(borderOuter_, v); }
void TScLabel::SetBorderInner(TFrameStyle v) { Store(borderInner_, v); }
void TScLabel::SetBorderSides(TSides v) { Store(borderSides_, v); }
void TScLabel::SetBorderColor(TColor v) { Store(borderColor_, v); }
void TScLabel::SetBorderHighlight(TColor v) { Store(borderHighlight_, v); }
void TScLabel::SetBorderShadow(TColor v) { Store(borderShadow_, v); }
void TScLabel::SetBorderWidth(int v) { Store(borderWidth_, v); }
void TScLabel::SetBevelWidth(int v) { Store(bevelWidth_, v); }
void TScLabel::SetFlatColor(TColor v) { Store(flatColor_, v); }
void TScLabel::SetFrameSides(TSides v) { Store(frameSides_, v); }

void TScLabel::EnsureTrueType() {
  // Raster fonts cannot be drawn at any angle, so a font that is not TrueType gives way to Arial.
  if (!IsTrueType(Font())) Font()->SetName("Arial");
}

void TScLabel::SetAngle(int v) {
  // Brings any angle into 0..359, negative ones included: -90 becomes 270 and 450 becomes 90.
  v = ((v % 360) + 360) % 360;
  if (v == angle_) return;
  angle_ = v;
  // While loading, the font and rotation may not have their final values yet, so only the angle is
  // stored and Loaded does the rest.
  if (!IsLoading(this)) {
    if (angle_ != 0) EnsureTrueType();
    if (angle_ != 0 && rotation_ == roNone) rotation_ = roFlat;
  }
  AdjustBounds();
  Invalidate();
}

void TScLabel::SetRotation(TRotation v) {
  if (v == rotation_) return;
  rotation_ = v;
  if (!IsLoading(this) && v != roNone) EnsureTrueType();
  // Changing to roNone or roFlat clears the angle, so an angle wanted with roFlat has to be set
  // after the rotation.
  if (v == roNone || v == roFlat) angle_ = 0;
  if (v == roFlat) centerPoint_ = cpCenter;
  Invalidate();
}

void TScLabel::SetBlinking(bool v) {
  if (v == blinking_) return;
  blinking_ = v;
  if (!v) {
    // Blinking may stop during the off phase, which would leave the text in the blink colour.
    currentColor_ = normalColor_;
    Invalidate();
  }
}

// The interval belongs to the shared list, so setting it on one label changes it for the others.
// Without a list the getters answer 500 and the setters do nothing.
WORD TScLabel::GetBlinkIntervalOn() const { return BlinkingControls ? BlinkingControls->OnInterval() : 500; }
void TScLabel::SetBlinkIntervalOn(WORD v) {
  if (BlinkingControls) BlinkingControls->SetOnInterval(v);
}
WORD TScLabel::GetBlinkIntervalOff() const { return BlinkingControls ? BlinkingControls->OffInterval() : 500; }
void TScLabel::SetBlinkIntervalOff(WORD v) {
  if (BlinkingControls) BlinkingControls->SetOffInterval(v);
}

void TScLabel::Blink(TBlinkState State) {
  currentColor_ = State == bsOff ? blinkColor_ : normalColor_;
  Invalidate();
}

void TScLabel::SetFlyByEnabled(bool v) {
  if (v == flyByEnabled_) return;
  flyByEnabled_ = v;
  // The colour must go back here if the mouse is over the label, because CM_MOUSELEAVE skips the
  // restore once fly-by is disabled.
  if (!v && flyByActive_) {
    flyByActive_ = false;
    Font()->SetColor(flyBySaved_);
  }
}

void TScLabel::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TScLabel::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TScLabel::Loaded() {
  TLabel::Loaded();
  // The order matters: an angle without a rotation first becomes roFlat, and the rotation then
  // decides whether a TrueType font is needed.
  if (angle_ != 0 && rotation_ == roNone) rotation_ = roFlat;
  if (rotation_ != roNone) EnsureTrueType();
  normalColor_ = currentColor_ = Font()->Color();
  // AdjustBounds returns early while the label is being read or loaded, so the automatic size is
  // worked out here.
  AdjustBounds();
}

void TScLabel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_GETBLINKING:
      M.Result = blinking_ ? 1 : 0;
      return;
    case CM_BLINK:
      // A phase that arrives after blinking was turned off is ignored, so it cannot bring the
      // blink colour back.
      if (blinking_) Blink(static_cast<TBlinkState>(M.WParam));
      return;
    case CM_FONTCHANGED:
      if (!IsLoading(this)) {
        // The text layers use currentColor_ and not the font's colour, so a new font colour shows
        // only once it is copied here. While the label blinks, Blink alone decides the painted
        // colour.
        if (!blinking_) normalColor_ = currentColor_ = Font()->Color();
        // A font that cannot be turned puts the text back to level.
        if (angle_ != 0 && !IsTrueType(Font())) angle_ = 0;
      }
      TLabel::Dispatch(M);
      return;
    case CM_MOUSEENTER:
      TLabel::Dispatch(M);
      // The flyByActive_ test keeps a second enter without a leave from saving the fly-by colour
      // as the original one.
      if (flyByEnabled_ && Enabled() && !flyByActive_) {
        flyBySaved_ = Font()->Color();
        flyByActive_ = true;
        Font()->SetColor(flyByColor_);
      }
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      TLabel::Dispatch(M);
      // Enabled is not asked here, so a label disabled under the mouse still gets its own colour
      // back.
      if (flyByEnabled_ && flyByActive_) {
        flyByActive_ = false;
        Font()->SetColor(flyBySaved_);
      }
      MouseLeave();
      return;
    default:
      TLabel::Dispatch(M);
  }
}

// Both the drawing and the shrinking of the text area start from this one description, so the
// border and the space left inside it agree.
TComposedFrame TScLabel::Frame() const {
  TComposedFrame f;
  f.FrameSides = frameSides_;
  f.Outer = borderOuter_;
  f.Inner = borderInner_;
  f.BorderSides = borderSides_;
  f.BorderWidth = borderWidth_;
  f.BevelWidth = bevelWidth_;
  f.BorderColor = borderColor_;
  f.FlatColor = flatColor_;
  f.Highlight = borderHighlight_;
  f.Shadow = borderShadow_;
  return f;
}

void TScLabel::FixClientRect(TRect& R, bool ShrinkBorderWidth) const { Frame().Shrink(R, ShrinkBorderWidth); }

unsigned TScLabel::TextFlags() const {
  unsigned f = DrawTextAlignment(Alignment()) | DT_EXPANDTABS;
  if (WordWrap()) f |= DT_WORDBREAK;
  if (!ShowAccelChar()) f |= DT_NOPREFIX;
  return f;
}

void TScLabel::AdjustForLayout(TRect& R, unsigned Flags) {
  const TTextLayout layout = GetLayout();
  if (layout == tlCenter || layout == tlBottom) {
    TRect calc = R;
    // Vertical placing by DrawText works for single lines only, so the text is measured and moved
    // by hand. The measured rectangle starts at R's top, which makes calc.Bottom a position and
    // not a height. With height 40, border width 2 and 13 pixels of text from 2 down, dy is 40 - 2
    // - 15 = 23 for the bottom layout and 11 for the centre.
    Canvas()->DrawText(GetLabelText(), calc, Flags | DT_CALCRECT);
    int dy = Height() - borderWidth_ - calc.Bottom;
    if (layout == tlCenter) dy /= 2;
    OffsetRect(R, 0, dy);
  }
  if (Flags & DT_RIGHT) {
    // Right-aligned text moves left by the reach of its offset layer, so that layer is not cut off
    // at the edge; at the bottom it moves up as well.
    const int d = textStyle_ == tsShadow ? shadowDepth_ : 1;
    OffsetRect(R, -d, layout == tlBottom ? -d : 0);
  }
}

void TScLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  // Draw returns the rectangle inside the frame, and the background fills just that, so the border
  // stays visible.
  r = Frame().Draw(c, r);
  if (!Transparent()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  // With a clear brush the text is drawn without a background; otherwise each layer would wipe out
  // the one beneath it.
  c->Brush()->SetStyle(bsClear);
  c->SetFont(*Font());
  if (rotation_ == roCurve) {
    DrawCurveText(c);
    return;
  }
  TRect area = Rect(0, 0, Width(), Height());
  FixClientRect(area, true);
  if (rotation_ == roFlat)
    DrawFlatText(c, area);
  else
    DrawStraightText(c, area);
}

void TScLabel::DrawStraightText(TCanvas* C, const TRect& Area) {
  const String text = GetLabelText();
  const unsigned flags = TextFlags();
  TRect placed = Area;
  AdjustForLayout(placed, flags);
  auto layer = [&](TColor colour, int dx, int dy) {
    // Each layer starts from a fresh copy, so the offsets do not add up.
    TRect r = placed;
    OffsetRect(r, dx, dy);
    C->Font()->SetColor(colour);
    C->DrawText(text, r, flags);
  };
  ForEachLayer(layer, shadowDepth_, 0);
}

void TScLabel::ForEachLayer(const std::function<void(TColor, int, int)>& layer, int Shadow, int ShadowedText) const {
  // A disabled label ignores its text style and shows grey text over a highlight copy one pixel
  // down and right. In all cases later layers cover earlier ones, so the text itself comes last.
  if (!Enabled()) {
    layer(clBtnHighlight, 1, 1);
    layer(clGrayText, 0, 0);
    return;
  }
  switch (textStyle_) {
    case tsRaised:
      if (!lightTextStyle_) layer(shadowColor_, 1, 1);
      layer(highlightColor_, -1, -1);
      break;
    case tsRecessed:
      layer(highlightColor_, 1, 1);
      if (!lightTextStyle_) layer(shadowColor_, -1, -1);
      break;
    case tsShadow:
      layer(shadowColor_, Shadow, Shadow);
      // The distance between shadow and text is Shadow less ShadowedText. For depth 2, straight
      // text passes 2 and 0, while flat text passes 1 and -1, which spreads the same distance
      // around the pivot.
      layer(currentColor_, ShadowedText, ShadowedText);
      return;
    default: break;
  }
  layer(currentColor_, 0, 0);
}

TPoint TScLabel::CalcCenterPoint() const {
  const int W = Width(), H = Height(), BW = borderWidth_;
  // Flat text turns about the middle of the label whatever CenterPoint says; the other cases place
  // the centre of the arc.
  if (rotation_ == roFlat) return Point(W / 2, H / 2);
  switch (centerPoint_) {
    case cpUpperLeft: return Point(BW, BW);
    case cpUpperCenter: return Point(W / 2, BW);
    case cpUpperRight: return Point(W, BW);
    case cpLeftCenter: return Point(BW, H / 2);
    case cpRightCenter: return Point(W - BW, H / 2);
    case cpLowerLeft: return Point(BW, H - BW);
    case cpLowerCenter: return Point(W / 2, H - BW);
    case cpLowerRight: return Point(W - BW, H - BW);
    default: return Point(W / 2, H / 2);
  }
}

TPoint TScLabel::CalcRadius() const {
  // A direction in which the centre point lies in the middle gets half the label's size, the other
  // gets all of it. At 200 by 100 without a border, cpUpperCenter gives 100 and 100.
  const int W = Width(), H = Height(), D = 2 * borderWidth_;
  switch (centerPoint_) {
    case cpUpperCenter: case cpLowerCenter: return Point(W / 2 - D, H - D);
    case cpLeftCenter: case cpRightCenter: return Point(W - D, H / 2 - D);
    case cpCenter: return Point(W / 2 - D, H / 2 - D);
    default: return Point(W - D, H - D);
  }
}

void TScLabel::DrawFlatText(TCanvas* C, const TRect& A) {
  const String text = GetLabelText();
  const unsigned flags = TextFlags();
  // The turned font must be on the canvas before the text is measured below.
  C->SetFont(*RotateFont(Font(), angle_));
  const double theta = angle_ * std::numbers::pi / 180 + std::numbers::pi / 2;
  const double q = C->TextHeight("Pp") / 4.0;
  const int b = textStyle_ == tsShadow ? shadowDepth_ / 2 : 0;
  const int w = C->TextWidth(text) + b, h = C->TextHeight("Pp") + b;
  const TPoint pivot = CalcCenterPoint();
  const bool centred = flags & DT_CENTER, right = flags & DT_RIGHT;
  int x = pivot.X, y = pivot.Y;
  unsigned align = C->TextAlign();
  // The baseline is moved off the pivot by a quarter of the text height, at right angles to the
  // text, so that the letters and not their baseline sit on the centre. With height 16 and angle
  // 90, q is 4 and qx is -4, so x lies 4 to the right of the pivot.
  const int qx = static_cast<int>(std::nearbyint(std::cos(theta) * q));
  // The four right angles respect the label's alignment; any other angle centres the text on the
  // pivot.
  switch (angle_) {
    case 0:
      // The margin b makes room for the shadow split: the text layer is drawn at -b, so
      // left-aligned text begins exactly at A.Left.
      x = centred ? pivot.X : right ? A.Right - w - b : A.Left + b;
      y = pivot.Y - h / 2;
      if (centred) align = TA_CENTER;
      break;
    case 90:
      x = pivot.X - qx;
      // The text runs upward here, so left-aligned text starts at the bottom and right-aligned
      // text ends at the top. Centred text 40 long with a bottom of 100 starts at 70 and ends at
      // 30.
      y = centred ? A.Bottom - (A.Bottom - w) / 2 : right ? A.Top + w + b : A.Bottom - b;
      align = TA_BASELINE;
      break;
    case 180:
      x = centred ? A.Right - (A.Right - w) / 2 : right ? A.Left + w : A.Right - b;
      y = pivot.Y - h / 4;
      align = TA_BASELINE;
      break;
    case 270:
      x = pivot.X - qx;
      y = centred ? (A.Bottom - w) / 2 : right ? A.Bottom - w - b : A.Top + b;
      align = TA_BASELINE;
      break;
    default:
      x = pivot.X - qx;
      y = pivot.Y + static_cast<int>(std::nearbyint(std::sin(theta) * q));
      align = TA_BASELINE | TA_CENTER;
      break;
  }
  C->SetTextAlign(align);
  auto layer = [&](TColor colour, int dx, int dy) {
    C->Font()->SetColor(colour);
    // TextRect clips to the area, so long or turned text cannot run over the border.
    C->TextRect(A, x + dx, y + dy, text);
  };
  ForEachLayer(layer, b, -b);
}

void TScLabel::DrawCurveText(TCanvas* C) {
  // The caption's characters, each kept whole as UTF-8.
  std::vector<String> chars;
  const String text = GetLabelText();
  for (size_t i = 0; i < text.size();) {
    const unsigned char c0 = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length of the sequence: 0x41 is one byte, 0xC3 starts two and 0xE2
    // three. If the caption ends inside a sequence, substr returns the bytes that are left.
    const size_t n = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  C->SetTextAlign(TA_BASELINE | TA_CENTER);
  const TPoint pivot = CalcCenterPoint(), radius = CalcRadius();
  const int h = C->TextHeight("Yy");
  // The letters advance by one fixed step and not by their own widths, so they are evenly spaced
  // along the arc.
  const int step = C->TextWidth("w") + 2;
  double theta = angle_ * std::numbers::pi / 180;
  for (const String& ch : chars) {
    // Angle 0 is straight above the pivot and positive angles lie to the left of it. With pivot
    // 100,100, both radii 100 and h 16, angle 0 gives 100,16 and a quarter turn gives 16,100.
    const int x = pivot.X - static_cast<int>(std::nearbyint(std::sin(theta) * (radius.X - h)));
    const int y = pivot.Y - static_cast<int>(std::nearbyint(std::cos(theta) * (radius.Y - h)));
    auto f = RotateFont(Font(), 0);
    // Orientation counts tenths of a degree, so a quarter turn is 900; each letter leans with its
    // place on the arc.
    f->SetOrientation(static_cast<int>(std::nearbyint(theta * 1800 / std::numbers::pi)));
    C->SetFont(*f);
    auto layer = [&](TColor colour, int dx, int dy) {
      C->Font()->SetColor(colour);
      C->TextOut(x + dx, y + dy, ch);
    };
    ForEachLayer(layer, shadowDepth_, 0);
    // The angle falls from letter to letter, so the text reads clockwise. A step of 12 on a radius
    // of 100 is 0.12 radians, about 7 degrees. A zero radius would divide by zero, so the angle
    // then stays the same.
    if (radius.X != 0) theta -= static_cast<double>(step) / radius.X;
  }
}

void TScLabel::AdjustBounds() {
  if (!AutoSize() || IsReading(this)) return;
  TCanvas c;
  c.SetFont(*Font());
  unsigned flags = DT_CALCRECT | DT_EXPANDTABS | (WordWrap() ? DT_WORDBREAK : 0u);
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  // With word wrap the present width is kept and only the height follows the text; without it the
  // measuring call widens the empty rectangle.
  TRect r = Rect(0, 0, WordWrap() ? Width() : 0, 0);
  // A blank stands in for an empty caption, so the label keeps the height of one line.
  const String text = GetLabelText().empty() ? String(" ") : GetLabelText();
  c.DrawText(text, r, flags);
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  const bool turned = rotation_ == roFlat && angle_ != 0 && angle_ != 180;
  if (turned) {
    if (textStyle_ == tsShadow) {
      w += shadowDepth_ / 2;
      h += shadowDepth_ / 2;
    }
    // The bounding box of the turned text, so the size is never negative.
    const double a = angle_ * std::numbers::pi / 180;
    // A text of 100 by 20 turned by 30 degrees needs about 97 by 67; at 90 degrees the sides
    // simply change places.
    const double cw = std::fabs(std::cos(a)), sw = std::fabs(std::sin(a));
    const int tw = static_cast<int>(std::nearbyint(cw * w + sw * h));
    const int th = static_cast<int>(std::nearbyint(sw * w + cw * h));
    w = tw;
    h = th;
  } else if (textStyle_ == tsShadow) {
    w += shadowDepth_;
    h += shadowDepth_;
  }
  w += SideCount(frameSides_, sdLeft, sdRight);
  h += SideCount(frameSides_, sdTop, sdBottom);
  // This is the thickness on one side: with borders of 1 and 1 and a band of 3 it is 5, so two
  // opposite sides add 10.
  const int layers = FrameStyleWidth(borderOuter_, bevelWidth_) + FrameStyleWidth(borderInner_, bevelWidth_) +
                     borderWidth_;
  w += layers * SideCount(borderSides_, sdLeft, sdRight);
  h += layers * SideCount(borderSides_, sdTop, sdBottom);
  int x = Left();
  // Right-aligned labels keep their right edge: at left 10 and width 50, a new width of 30 moves
  // the left edge to 30.
  if (Alignment() == taRightJustify) x = Left() + Width() - w;
  SetBounds(x, Top(), w, h);
}

// ---------------------------------------------------------------- URL label

TScURLLabel::TScURLLabel(TComponent* AOwner) : TScLabel(AOwner) {
  // The library's hand, under the screen's cursor index of its own.
  static std::once_flag once;
  // The cursor is registered once for the whole program, before the first link label selects it.
  // If the registration throws, call_once lets the next label try again.
  std::call_once(once, [] {
    RegisterCursorShape("SCLABEL_HANDCURSOR", csPointingHand);
    Screen->SetCursors(crScHand, LoadCursor(HInstance, "SCLABEL_HANDCURSOR"));
  });
  SetCursor(crScHand);
  SetTextStyle(tsNormal);
  TFontStyles st = Font()->Style();
  st.Include(fsUnderline);
  Font()->SetStyle(st);
  // During construction this virtual call runs the version of this class, not an override in a
  // derived one.
  UpdateFontColor();
}

void TScURLLabel::UpdateFontColor() { Font()->SetColor(visited_ ? visitedColor_ : unvisitedColor_); }

void TScURLLabel::SetVisited(bool v) {
  if (v == visited_) return;
  visited_ = v;
  UpdateFontColor();
  Invalidate();
}

void TScURLLabel::SetVisitedColor(TColor v) {
  if (v == visitedColor_) return;
  visitedColor_ = v;
  // The update picks the colour by visited_, so changing the visited colour of an unvisited link
  // does not alter its text.
  UpdateFontColor();
  Invalidate();
}

void TScURLLabel::SetUnvisitedColor(TColor v) {
  if (v == unvisitedColor_) return;
  unvisitedColor_ = v;
  UpdateFontColor();
  Invalidate();
}

namespace {
// From the last dot after the last separator, as the file routines take it.
String FileExtension(const String& t) {
  const size_t dot = t.find_last_of('.');
  const size_t sep = t.find_last_of("/\\:");
  // The second test rejects a dot in a folder name: "a.b/page" has no extension, while
  // "docs/page.htm" gives ".htm".
  if (dot == String::npos || (sep != String::npos && sep > dot)) return String();
  return t.substr(dot);
}
}  // namespace

void TScURLLabel::Click() {
  TScLabel::Click();
  // A blank address makes the caption the target; if that is blank too, the click opens nothing.
  const String target = Trim(url_).empty() ? Caption() : url_;
  if (Trim(target).empty()) return;
  // Only a successful open marks the link as visited. The fallback below is for names ending in
  // .htm in any letter case, not .html, and leaves the label unvisited.
  if (ShellOpen(target)) {
    SetVisited(true);
    return;
  }
  // A page nothing opens: the operator may choose the program for it.
  if (UpperCase(FileExtension(target)) == ".HTM") ShellOpenWith(target);
}
