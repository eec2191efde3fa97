/*
 * Draws the frames, borders and bars of the styled controls, and adds helpers for fonts, names,
 * text, screen placement and blinking. A style-driven border call picks colours and passes them to
 * a one-line, two-line or etched routine; these end in DrawSides, which returns the rectangle left
 * inside so that the next layer can start from it. Tinted borders take their colours from the face
 * colour: ColorToHSL splits it, the lightness is shifted, and HSLtoColor puts it together again.
 * The string helpers decode UTF-8 to code points first, so they work on characters and not bytes.
 * Blinking runs on one timer-driven list reached through a global pointer; it holds plain control
 * pointers, so a control has to leave the list before it is destroyed.
 */
#include "controls/sc/ScCommon.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves to even, as the class library's Round does.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Turns UTF-8 into code points. The lead byte tells how many continuation bytes follow, and each
// of those adds six bits: C3 A9 gives n = 1, starts from 3 and ends as 3 * 64 + 0x29 = 0xE9. The
// bytes are not validated.
std::u32string Decode(const String& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    size_t j = i + 1;
    // The test on j stops a sequence cut off by the end of the string; the bits gathered so far
    // then become the code point.
    for (int k = 0; k < n && j < s.size(); ++k, ++j) cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    out.push_back(cp);
    i = j;
  }
  return out;
}

String Encode(const std::u32string& s) {
  String out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Plain ASCII ranges, independent of the locale, so a byte of a multi-byte character does not
// count as a letter.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// A tint of the base colour with its lightness moved by Delta, clamped to a byte.
TColor Tint(BYTE H, BYTE S, BYTE L, int Delta) {
  // The sum is formed as an int because L + Delta can leave the byte range. The scale proper ends
  // at 240; a lightness above it, such as 200 + 100 clamped to 255, comes out of HSLtoColor as
  // white.
  int l = std::clamp(static_cast<int>(L) + Delta, 0, 255);
  return HSLtoColor(H, S, static_cast<BYTE>(l));
}

// Two nested one-pixel lines: outer colours first, then the inner ones.
TRect TwoLines(TCanvas* C, TRect R, TColor oUL, TColor oLR, TColor iUL, TColor iLR, TSides Sides) {
  // The second call must get the rectangle returned by the first, or the inner lines would cover
  // the outer ones. A side not in Sides does not move in, so the other lines run on to that edge.
  R = DrawSides(C, R, oUL, oLR, Sides);
  return DrawSides(C, R, iUL, iLR, Sides);
}

// The etched two-line figure of the groove and bump styles.
TRect Etched(TCanvas* C, TRect R, TColor UL, TColor LR, TSides Sides) {
  // The figure is the same outline drawn twice, one pixel apart: LR shifted right and down, then
  // UL over it. On the left side UL lands on Left and LR on Left + 1; on the right side UL lands
  // on Right - 2 and LR on Right - 1.
  const bool l = Sides.Contains(sdLeft), t = Sides.Contains(sdTop), r = Sides.Contains(sdRight),
             b = Sides.Contains(sdBottom);
  // The offset lines leave these end pixels wrong; set them first.
  if (r) C->SetPixels(R.Right - 1, R.Top, LR);
  // Which pixels need setting depends on the sides that meet. The top right corner lies beyond
  // both outlines: it takes LR when there is a right side, and UL when the top line simply ends
  // there.
  if (t && !r) C->SetPixels(R.Right - 1, R.Top, UL);
  if (b) C->SetPixels(R.Left, R.Bottom - 1, LR);
  if (l && !b) C->SetPixels(R.Left, R.Bottom - 1, UL);
  // Without a left side the shifted top line still starts at Left + 1, so its first pixel is added
  // here. The next three lines do the same for the open ends of the left, bottom and right sides.
  if (t && !l) C->SetPixels(R.Left, R.Top + 1, LR);
  if (l && !t) C->SetPixels(R.Left + 1, R.Top, LR);
  if (b && !r) C->SetPixels(R.Right - 1, R.Bottom - 2, UL);
  if (r && !b) C->SetPixels(R.Right - 2, R.Bottom - 1, UL);
  DrawSides(C, Rect(R.Left + 1, R.Top + 1, R.Right, R.Bottom), LR, LR, Sides);
  // Must come after the LR outline: where the two cross near the corners, UL has to win.
  DrawSides(C, Rect(R.Left, R.Top, R.Right - 1, R.Bottom - 1), UL, UL, Sides);
  if (l) R.Left += 2;
  if (t) R.Top += 2;
  if (r) R.Right -= 2;
  if (b) R.Bottom -= 2;
  return R;
}

}  // namespace

const TNames& FrameStyleNames() {
  // The names stand in the order of TFrameStyle, so a name's position equals its enum value. A new
  // style has to be inserted at the same place in both; the other name lists here follow their
  // enums in the same way.
  static const TNames n{"fsNone",       "fsFlat",   "fsGroove",   "fsBump",   "fsLowered",
                        "fsButtonDown", "fsRaised", "fsButtonUp", "fsStatus", "fsPopup"};
  return n;
}
const TNames& SideNames() {
  static const TNames n{"sdLeft", "sdTop", "sdRight", "sdBottom"};
  return n;
}
const TNames& TextStyleNames() {
  static const TNames n{"tsNormal", "tsRaised", "tsRecessed", "tsShadow"};
  return n;
}
const TNames& OrientationNames() {
  static const TNames n{"orHorizontal", "orVertical"};
  return n;
}
const TNames& BarStyleNames() {
  static const TNames n{"bsTraditional", "bsLED"};
  return n;
}
const TNames& AlignmentVerticalNames() {
  static const TNames n{"avTop", "avCenter", "avBottom"};
  return n;
}

unsigned DrawTextAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

unsigned SetTextAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return TA_RIGHT;
    case taCenter: return TA_CENTER;
    default: return TA_LEFT;
  }
}

TColor ULFrameColor(TFrameStyle s) {
  switch (s) {
    case fsFlat: return clWindowFrame;
    case fsGroove: case fsStatus: return clBtnShadow;
    case fsBump: case fsPopup: return clBtnHighlight;
    // Styles drawn with two different lines per side have no single colour; DrawBorderSides does
    // not ask for one in those cases.
    default: return clBtnFace;
  }
}

TColor LRFrameColor(TFrameStyle s) {
  switch (s) {
    case fsFlat: return clWindowFrame;
    case fsGroove: case fsStatus: return clBtnHighlight;
    case fsBump: case fsPopup: return clBtnShadow;
    default: return clBtnFace;
  }
}

// ---------------------------------------------------------------- lines

TRect DrawSides(TCanvas* C, TRect R, TColor UL, TColor LR, TSides Sides) {
  // Left and top are drawn first and right and bottom after them, so the shared top right and
  // bottom left corner pixels end up in LR. Right and Bottom lie just outside the rectangle, hence
  // the - 1 for those lines. Pen width and style are used as the caller left them.
  C->Pen()->SetColor(UL);
  if (Sides.Contains(sdLeft)) {
    C->MoveTo(R.Left, R.Top);
    C->LineTo(R.Left, R.Bottom);
  }
  if (Sides.Contains(sdTop)) {
    C->MoveTo(R.Left, R.Top);
    C->LineTo(R.Right, R.Top);
  }
  C->Pen()->SetColor(LR);
  if (Sides.Contains(sdRight)) {
    C->MoveTo(R.Right - 1, R.Top);
    C->LineTo(R.Right - 1, R.Bottom);
  }
  if (Sides.Contains(sdBottom)) {
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Right, R.Bottom - 1);
  }
  // The rectangle shrinks only now, after the lines are drawn, so that they all meet at the
  // original corners. Each drawn side moves by one pixel and the others stay.
  if (Sides.Contains(sdLeft)) ++R.Left;
  if (Sides.Contains(sdTop)) ++R.Top;
  if (Sides.Contains(sdRight)) --R.Right;
  if (Sides.Contains(sdBottom)) --R.Bottom;
  return R;
}

TRect DrawBevel(TCanvas* C, TRect R, TColor UL, TColor LR, int Width, TSides Sides) {
  C->Pen()->SetWidth(1);
  // Each pass draws inside the previous one, so Width is the thickness in pixels. With a Width of
  // 0 or less nothing is drawn and R comes back unchanged.
  for (int i = 0; i < Width; ++i) R = DrawSides(C, R, UL, LR, Sides);
  return R;
}

TRect DrawCtl3DBorder(TCanvas* C, TRect R, bool Lowered) { return DrawCtl3DBorderSides(C, R, Lowered, AllSides); }

TRect DrawCtl3DBorderSides(TCanvas* C, TRect R, bool Lowered, TSides Sides) {
  if (Lowered) return TwoLines(C, R, clBtnShadow, clBtnHighlight, clBtnText, cl3DLight, Sides);
  return TwoLines(C, R, cl3DLight, clBtnText, clBtnHighlight, clBtnShadow, Sides);
}

TRect DrawButtonBorder(TCanvas* C, TRect R, bool Lowered) { return DrawButtonBorderSides(C, R, Lowered, AllSides); }

TRect DrawButtonBorderSides(TCanvas* C, TRect R, bool Lowered, TSides Sides) {
  // A pressed button has the same colour on all four sides of a ring, while a released one is lit
  // from the upper left.
  if (Lowered) return TwoLines(C, R, clBtnText, clBtnText, clBtnShadow, clBtnShadow, Sides);
  return TwoLines(C, R, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow, Sides);
}

TRect DrawColorButtonBorder(TCanvas* C, TRect R, TColor Face, bool Lowered) {
  return DrawColorButtonBorderSides(C, R, Face, Lowered, AllSides);
}

TRect DrawColorButtonBorderSides(TCanvas* C, TRect R, TColor Face, bool Lowered, TSides Sides) {
  BYTE h, s, l;
  // The tints are offsets from the face's own lightness. For L = 120 a pressed button gets rings
  // of lightness 20 and 70; a released one gets 220 and 20 outside, 160 and 70 inside. Hue and
  // saturation stay as they are.
  ColorToHSL(Face, h, s, l);
  if (Lowered)
    return TwoLines(C, R, Tint(h, s, l, -100), Tint(h, s, l, -100), Tint(h, s, l, -50), Tint(h, s, l, -50), Sides);
  return TwoLines(C, R, Tint(h, s, l, 100), Tint(h, s, l, -100), Tint(h, s, l, 40), Tint(h, s, l, -50), Sides);
}

TRect DrawBorder(TCanvas* C, TRect R, TFrameStyle Style) { return DrawBorderSides(C, R, Style, AllSides); }

TRect DrawBorderSides(TCanvas* C, TRect R, TFrameStyle Style, TSides Sides) {
  switch (Style) {
    case fsNone: return R;
    case fsFlat: case fsStatus: case fsPopup:
      // The single-line styles differ in colour alone, which the two colour functions supply;
      // status and popup are each other's mirror.
      return DrawSides(C, R, ULFrameColor(Style), LRFrameColor(Style), Sides);
    case fsLowered: case fsRaised: return DrawCtl3DBorderSides(C, R, Style == fsLowered, Sides);
    case fsButtonDown: case fsButtonUp: return DrawButtonBorderSides(C, R, Style == fsButtonDown, Sides);
    case fsGroove: case fsBump: return Etched(C, R, ULFrameColor(Style), LRFrameColor(Style), Sides);
  }
  return R;
}

TRect DrawColorBorder(TCanvas* C, TRect R, TColor Face, TFrameStyle Style) {
  return DrawColorBorderSides(C, R, Face, Style, AllSides);
}

TRect DrawColorBorderSides(TCanvas* C, TRect R, TColor Face, TFrameStyle Style, TSides Sides) {
  BYTE h, s, l;
  ColorToHSL(Face, h, s, l);
  // Hue and saturation are fixed by the face colour, so a style is described below by lightness
  // offsets alone, in the order upper left, lower right, outer line before inner.
  auto t = [&](int d) { return Tint(h, s, l, d); };
  switch (Style) {
    case fsNone: return R;
    case fsFlat: return DrawSides(C, R, t(-50), t(-50), Sides);
    case fsStatus: return DrawSides(C, R, t(-50), t(100), Sides);
    case fsPopup: return DrawSides(C, R, t(100), t(-50), Sides);
    case fsLowered: return TwoLines(C, R, t(-50), t(100), t(-100), t(50), Sides);
    case fsRaised: return TwoLines(C, R, t(50), t(-100), t(100), t(-50), Sides);
    case fsGroove: return Etched(C, R, t(-50), t(100), Sides);
    case fsBump: return Etched(C, R, t(100), t(-50), Sides);
    case fsButtonDown: case fsButtonUp:
      return DrawColorButtonBorderSides(C, R, Face, Style == fsButtonDown, Sides);
  }
  return R;
}

TRect DrawFrame(TCanvas* C, int Width, int Height, TFrameStyle Style, TColor ControlColor, TColor FrameColor,
                TSides Sides) {
  const TRect outer = Rect(0, 0, Width, Height);
  // Paints a band two pixels wide in the control's colour first, as wide as the thickest style.
  // Sides left out of Sides, and the second pixel of one-line styles, then show that colour and
  // not an earlier frame. The returned rectangle comes from the frame drawn afterwards, so the
  // band itself does not shrink it.
  DrawBevel(C, outer, ControlColor, ControlColor, 2, AllSides);
  if (Style == fsFlat) return DrawSides(C, outer, FrameColor, FrameColor, Sides);
  // A control in the standard window colour gets the system border colours; with another colour
  // the border is tinted from it.
  if (ControlColor == clWindow) return DrawBorderSides(C, outer, Style, Sides);
  return DrawColorBorderSides(C, outer, ControlColor, Style, Sides);
}

int FrameStyleWidth(TFrameStyle Style, int BevelWidth) {
  switch (Style) {
    case fsNone: return 0;
    case fsFlat: return 1;
    case fsStatus: case fsPopup: return BevelWidth;
    // The remaining styles are two-line or etched ones, both two pixels thick. These widths have
    // to agree with what DrawLayer takes off, because TComposedFrame::Shrink computes the inside
    // from them without drawing.
    default: return 2;
  }
}

namespace {
TRect DrawLayer(TCanvas* C, TRect R, TFrameStyle Style, const TComposedFrame& F) {
  switch (Style) {
    case fsFlat: return DrawBevel(C, R, F.FlatColor, F.FlatColor, 1, F.BorderSides);
    case fsPopup: return DrawBevel(C, R, F.Highlight, F.Shadow, F.BevelWidth, F.BorderSides);
    case fsStatus: return DrawBevel(C, R, F.Shadow, F.Highlight, F.BevelWidth, F.BorderSides);
    // Also takes fsNone, for which DrawBorderSides returns R untouched, so an unused layer needs
    // no test in Draw.
    default: return DrawBorderSides(C, R, Style, F.BorderSides);
  }
}
}  // namespace

TRect TComposedFrame::Draw(TCanvas* C, TRect R) const {
  // The layers go from the outside in, each on the rectangle the one before left. FrameSides
  // governs the black line alone; the borders and the band follow BorderSides.
  R = DrawSides(C, R, clBlack, clBlack, FrameSides);
  R = DrawLayer(C, R, Outer, *this);
  if (BorderWidth > 0) R = DrawBevel(C, R, BorderColor, BorderColor, BorderWidth, BorderSides);
  return DrawLayer(C, R, Inner, *this);
}

void TComposedFrame::Shrink(TRect& R, bool ShrinkBorderWidth) const {
  if (FrameSides.Contains(sdLeft)) ++R.Left;
  if (FrameSides.Contains(sdTop)) ++R.Top;
  if (FrameSides.Contains(sdRight)) --R.Right;
  if (FrameSides.Contains(sdBottom)) --R.Bottom;
  if (ShrinkBorderWidth) InflateRect(R, -BorderWidth, -BorderWidth);
  // Both borders share BorderSides, so their widths can be added up. A raised outer and a lowered
  // inner border give w = 4; with a black line on that side the edge moves by 5, plus BorderWidth
  // if asked for.
  const int w = FrameStyleWidth(Outer, BevelWidth) + FrameStyleWidth(Inner, BevelWidth);
  if (BorderSides.Contains(sdLeft)) R.Left += w;
  if (BorderSides.Contains(sdTop)) R.Top += w;
  if (BorderSides.Contains(sdRight)) R.Right -= w;
  if (BorderSides.Contains(sdBottom)) R.Bottom -= w;
}

// ---------------------------------------------------------------- bars

void DrawLEDBar(TCanvas* C, TRect R, TOrientation O, TColor BarColor, TColor BackColor, int Segments,
                int Percent) {
  const bool horz = O == orHorizontal;
  const int length = horz ? R.Right - R.Left : R.Bottom - R.Top;
  // Guards the division on the next line against a count of zero or less.
  if (Segments < 1) Segments = 1;
  int size = length / Segments;
  // On a short bar many segments would be too thin to tell apart, so ten are used.
  if (length <= 80 && Segments > 10) {
    Segments = 10;
    size = length / 10;
  }
  // Integer division leaves a remainder, which is filled with further segments of the same size.
  // Length 100 with 30 segments gives size 3 and remainder 10, so 3 more are added, making 33. If
  // there are more segments than pixels, size is 0 and the division has to be skipped.
  if (size != 0) Segments += (length - Segments * size) / size;
  // What is still left over is split between both ends: length 104 with 20 segments of 5 leaves 4,
  // so 2 pixels at each end.
  const int margin = (length - Segments * size) / 2;

  C->Pen()->SetStyle(psClear);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(BackColor);
  if (horz) {
    C->Rectangle(R.Left - 1, R.Top, R.Left + margin + 1, R.Bottom + 1);
    C->Rectangle(R.Right - margin - 1, R.Top, R.Right + 1, R.Bottom + 1);
  } else {
    C->Rectangle(R.Left, R.Top, R.Right + 1, R.Top + margin + 1);
    C->Rectangle(R.Left, R.Bottom - margin - 1, R.Right + 1, R.Bottom + 1);
  }
  C->Pen()->SetStyle(psSolid);
  // Segments are outlined in the back colour, which makes the gaps between lit ones.
  C->Pen()->SetColor(BackColor);
  // Rounds down, so a segment lights up only when fully reached: 50 percent of 33 gives 16. The
  // product is formed in 64 bits to avoid overflow. Above 100 percent every segment is lit.
  const int lit = static_cast<int>(static_cast<long long>(Percent) * Segments / 100);
  for (int i = 1; i <= Segments; ++i) {
    C->Brush()->SetColor(i <= lit ? BarColor : BackColor);
    if (horz) {
      int x = R.Left + (i - 1) * size + margin;
      C->Rectangle(x, R.Top, x + size, R.Bottom);
    } else {
      // Vertical bars fill from the bottom, so segment 1 gets the largest y.
      int y = R.Top + (Segments - i) * size + margin;
      C->Rectangle(R.Left, y, R.Right, y + size);
    }
  }
}

void DrawPercentBar(TCanvas* C, TRect R, TOrientation O, TColor BarColor, TColor BackColor, WORD Percent,
                    bool ShowPercent) {
  const String text = ShowPercent ? Format("%u%%", static_cast<unsigned>(Percent)) : String();
  const int w = R.Right - R.Left, h = R.Bottom - R.Top;
  TRect filled = R, rest;
  // From 100 percent on, filled stays the whole of R, so larger values cannot draw outside the
  // bar. Below that the edge is rounded half to even: 25 percent of 50 pixels is 12.5 and gives
  // 12.
  if (Percent < 100) {
    if (O == orHorizontal)
      filled.Right = R.Left + RoundEven(w * Percent / 100.0);
    else
      filled.Top = R.Bottom - RoundEven(h * Percent / 100.0);
  }
  if (O == orHorizontal)
    rest = Rect(filled.Right, R.Top, R.Right, R.Bottom);
  else
    rest = Rect(R.Left, R.Top, R.Right, filled.Top);
  if (Percent >= 100) rest = Rect(R.Right, R.Top, R.Right, R.Bottom);

  C->SetTextAlign(TA_CENTER);
  const int y = R.Top + (h - C->TextHeight("X")) / 2;
  const int x = R.Right / 2;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(BarColor);
  C->Font()->SetColor(BackColor);
  // The same text is drawn at the same place in both parts, clipped to each and with the colours
  // swapped, so a digit crossed by the edge of the bar changes colour in the middle. These calls
  // also fill the parts, and so are needed even when text is empty.
  if (!IsRectEmpty(filled)) C->TextRect(filled, x, y, text);
  C->Brush()->SetColor(BackColor);
  C->Font()->SetColor(BarColor);
  if (!IsRectEmpty(rest)) C->TextRect(rest, x, y, text);
}

// ---------------------------------------------------------------- HSL

void ColorToHSL(TColor Color, BYTE& H, BYTE& S, BYTE& L) {
  // System colours such as clBtnFace have to be resolved to real RGB values before the channels
  // can be read.
  const TColor c = ColorToRGB(Color);
  const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double h = 0, s = 0;
  const double l = (mx + mn) / 2;
  // For a grey the spread is zero and would be divided by; hue and saturation stay 0 instead.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    h /= 6;
    // Reds that lean towards blue give a negative hue, which is turned once round the circle. Pure
    // blue needs no turn: h = 4 / 6, so H = 160, S = 240 and L = 120.
    if (h < 0) h += 1;
  }
  H = static_cast<BYTE>(RoundEven(h * 240));
  S = static_cast<BYTE>(RoundEven(s * 240));
  L = static_cast<BYTE>(RoundEven(l * 240));
}

TColor HSLtoColor(BYTE H, BYTE S, BYTE L) {
  const double h = H / 239.0, s = S / 240.0, l = L / 240.0;
  const double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
  // Must come before the division by v below; a lightness of 0 ends here.
  if (v <= 0) return clBlack;
  const double m = 2 * l - v;
  int sextant = static_cast<int>(6 * h);
  const double f = 6 * h - sextant;
  const double a = v * ((v - m) / v) * f;
  const double rising = m + a, falling = v - a;
  // H from 239 up reaches sextant 6, a full turn, and goes back to red. The fraction f is taken
  // before this, so it stays below 1.
  if (sextant >= 6) sextant = 0;
  double r = 0, g = 0, b = 0;
  switch (sextant) {
    case 0: r = v; g = rising; b = m; break;
    case 1: r = falling; g = v; b = m; break;
    case 2: r = m; g = v; b = rising; break;
    case 3: r = m; g = falling; b = v; break;
    case 4: r = rising; g = m; b = v; break;
    default: r = v; g = m; b = falling; break;
  }
  // Channels can exceed 1 when L is above 240, as a lightened tint may be; they are cut to 255 and
  // not wrapped.
  auto byte = [](double x) { return std::clamp(RoundEven(std::min(x, 1.0) * 255), 0, 255); };
  return RGB(byte(r), byte(g), byte(b));
}

// ---------------------------------------------------------------- fonts

std::unique_ptr<TFont> RotateFont(const TFont* Font, int Angle) {
  auto f = std::make_unique<TFont>();
  f->Assign(*Font);
  // Orientation is counted in tenths of a degree, so 90 degrees becomes 900. The caller owns the
  // copy and the source font stays as it was.
  f->SetOrientation(Angle * 10);
  f->SetCharset(1);
  return f;
}

int GetMinFontHeight(const TFont* Font) {
  // A temporary canvas does the measuring, so no control or window of the caller is needed.
  TCanvas c;
  c.SetFont(*Font);
  return c.TextMetrics().tmHeight + 2;
}

int GetAvgCharWidth(const TFont* Font) {
  TCanvas c;
  c.SetFont(*Font);
  // The mean over the 52 upper and lower case letters, rounded half to even; digits and
  // punctuation have no part in it.
  return RoundEven(c.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0);
}

bool IsTrueType(const TFont* Font) {
  TCanvas c;
  c.SetFont(*Font);
  return (c.TextMetrics().tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

// ---------------------------------------------------------------- names and strings

String GetNewComponentName(TComponent* Owner, const String& BaseName) {
  if (!Owner || !Owner->FindComponent(BaseName)) return BaseName;
  // The bare name is tried first, then suffixes from 1 up. If the owner has Label and Label1, the
  // result is Label2. Without an owner there is nothing to clash with.
  for (int i = 1;; ++i) {
    String n = BaseName + IntToStr(i);
    if (!Owner->FindComponent(n)) return n;
  }
}

String CreateValidIdent(const String& Ident, const String& Default) {
  if (Ident.empty()) return Default;
  // A valid name is returned unchanged. Otherwise unusable characters are dropped: "2nd item"
  // becomes "nditem", while "123" leaves nothing and gives Default, which is not checked itself.
  bool valid = IsIdentStart(Ident[0]);
  for (char c : Ident) valid = valid && IsIdentChar(c);
  if (valid) return Ident;
  // Digits before the first letter are dropped too, so the result is always
  // an identifier.
  String out;
  for (char c : Ident)
    if (out.empty() ? IsIdentStart(c) : IsIdentChar(c)) out += c;
  return out.empty() ? Default : out;
}

std::u32string DecodeUtf8(const String& S) { return Decode(S); }

String EncodeUtf8(const std::u32string& S) { return Encode(S); }

char32_t LastChar(const String& S) {
  if (S.empty()) return U'\0';  // the original read before the string here
  // The last byte may be just the tail of a character, so the whole string is decoded. A string
  // that is not empty yields at least one code point, which back() needs.
  return Decode(S).back();
}

int CountChar(char32_t C, const String& S) {
  std::u32string u = Decode(S);
  return static_cast<int>(std::count(u.begin(), u.end(), C));
}

String CopyEx(const String& S, int Start, char32_t C, int Count) {
  const std::u32string u = Decode(S);
  // Start counts from 1. A Start outside the text returns S whole, and so does a search that finds
  // fewer than Count matches.
  if (Start < 1 || Start > static_cast<int>(u.size())) return S;
  int found = 0;
  for (size_t i = static_cast<size_t>(Start - 1); i < u.size(); ++i) {
    if (u[i] == C && ++found == Count) return Encode(u.substr(static_cast<size_t>(Start - 1), i + 1));
  }
  return S;
}

// ---------------------------------------------------------------- screen

TRect GetDesktopClientRect() {
  TRect r;
  // The work area leaves out the taskbar; if the system does not supply it, the full screen is
  // used.
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0)) r = Rect(0, 0, Screen->Width(), Screen->Height());
  return r;
}

namespace {
void CenterOn(TControl* Control, const TRect& target, int& Left, int& Top) {
  const TRect desk = GetDesktopClientRect();
  Left = target.Left + (target.Width() - Control->Width()) / 2;
  if (Left < 0) Left = 0;
  // The far edge is checked after the near one and so has the last word: a control 1200 wide on a
  // desktop ending at 1000 gets Left = -200.
  if (Left + Control->Width() > desk.Right) Left = desk.Right - Control->Width();
  Top = target.Top + (target.Height() - Control->Height()) / 2;
  if (Top < 0) Top = 0;
  if (Top + Control->Height() > desk.Bottom) Top = desk.Bottom - Control->Height();
}
}  // namespace

void CenterToWindow(TControl* Control, TWinControl* Window, int& Left, int& Top) {
  TRect b = Window->BoundsRect();
  // A child's bounds are relative to its parent, while the result is in screen coordinates, so
  // both corners are converted. A window without a parent is used as it is.
  if (Window->Parent()) {
    TPoint a = Window->Parent()->ClientToScreen(b.TopLeft());
    TPoint z = Window->Parent()->ClientToScreen(b.BottomRight());
    b = Rect(a.X, a.Y, z.X, z.Y);
  }
  CenterOn(Control, b, Left, Top);
}

void CenterToForm(TControl* Control, TCustomForm* Form, int& Left, int& Top) {
  CenterOn(Control, Form->BoundsRect(), Left, Top);
}

void CenterToMDIChild(TControl* Control, TCustomForm* MDIChild, int& Left, int& Top) {
  // There are no MDI client windows here: a child form stands on its parent.
  CenterToWindow(Control, MDIChild, Left, Top);
}

// ---------------------------------------------------------------- blinking

TScBlinkingControlsList* BlinkingControls = nullptr;

TScBlinkingControlsList::TScBlinkingControlsList() : timer_(std::make_unique<TTimer>(nullptr)) {
  // The interval and handler are set before the timer is enabled. The handler captures this, so
  // the list must stay at its address while the timer lives; the timer has no owner but timer_.
  timer_->SetInterval(offInterval_);
  timer_->OnTimer = [this](TObject* s) { TimerFired(s); };
  timer_->SetEnabled(true);
}

TScBlinkingControlsList::~TScBlinkingControlsList() { timer_->SetEnabled(false); }

void TScBlinkingControlsList::Add(TControl* Control) {
  // Adding a control twice keeps one entry, so a single Remove is enough to take it out.
  if (std::find(controls_.begin(), controls_.end(), Control) == controls_.end()) controls_.push_back(Control);
}

void TScBlinkingControlsList::Remove(TControl* Control) {
  auto it = std::find(controls_.begin(), controls_.end(), Control);
  if (it != controls_.end()) controls_.erase(it);
}

void TScBlinkingControlsList::TimerFired(TObject*) {
  if (state_ == bsOn) {
    state_ = bsOff;
    timer_->SetInterval(onInterval_);
  } else {
    state_ = bsOn;
    timer_->SetInterval(offInterval_);
  }
  // A control may leave the list while it is told; walk a copy.
  const std::vector<TControl*> list = controls_;
  for (TControl* c : list) {
    // Looks the control up in the live list again, since one that left during an earlier call may
    // already be destroyed. The list object itself must therefore outlive the walk. A control
    // added meanwhile waits for the next tick.
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
    // Each control is asked first, and only an answer of 1 brings CM_BLINK, with the new phase as
    // its parameter: 0 for bsOn, 1 for bsOff.
    if (c->Perform(CM_GETBLINKING) == 1) c->Perform(CM_BLINK, static_cast<WPARAM>(state_));
  }
}

void FreeBlinkingControlsListIfEmpty() {
  if (BlinkingControls && BlinkingControls->Count() == 0) {
    delete BlinkingControls;
    // Resetting the pointer lets a later call find no list instead of a deleted one.
    BlinkingControls = nullptr;
  }
}
