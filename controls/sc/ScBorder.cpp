/*
 * Paints a bevelled border control and two controls built on it, a segment character display and a
 * meter. AdjustClientRect takes the border widths off the control's rectangle, and the derived
 * controls put their contents in what remains. Both draw on a temporary bitmap and copy it to the
 * canvas in one step, so cell and segment rectangles are measured from the bitmap's corner. The
 * meter's trapezoid shape is the exception: it skips the border and its bitmap covers the whole
 * control.
 */
#include "controls/sc/ScBorder.h"

#include <algorithm>

#include "platform/runtime/strings.h"
#include "platform/visual/regions.h"

using namespace Scgrafx;

// ---------------------------------------------------------------- border

TScBorder::TScBorder(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 50, 50);
  SetCaption("");
}

// borderWidth_ comes off all four sides, the outer and inner frame only off the sides in
// borderSides_.
void TScBorder::AdjustClientRect(TRect& R) const {
  InflateRect(R, -borderWidth_, -borderWidth_);
  const int w = FrameStyleWidth(borderOuter_, bevelWidth_) + FrameStyleWidth(borderInner_, bevelWidth_);
  if (borderSides_.Contains(sdLeft)) R.Left += w;
  if (borderSides_.Contains(sdTop)) R.Top += w;
  if (borderSides_.Contains(sdRight)) R.Right -= w;
  if (borderSides_.Contains(sdBottom)) R.Bottom -= w;
}

namespace {
TRect BorderLayer(TCanvas* C, TRect R, TFrameStyle Style, TSides Sides, TColor Flat) {
  if (Style == fsFlat) return DrawBevel(C, R, Flat, Flat, 1, Sides);
  return DrawBorderSides(C, R, Style, Sides);
}
}  // namespace

void TScBorder::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  r = BorderLayer(c, r, borderOuter_, borderSides_, flatColor_);
  if (borderWidth_ != 0) r = DrawBevel(c, r, borderColor_, borderColor_, borderWidth_, borderSides_);
  BorderLayer(c, r, borderInner_, borderSides_, flatColor_);
}

void TScBorder::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TScBorder::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TScBorder::Dispatch(TMessage& M) {
  TGraphicControl::Dispatch(M);
  if (M.Msg == CM_MOUSEENTER) MouseEnter();
  if (M.Msg == CM_MOUSELEAVE) MouseLeave();
}

// ---------------------------------------------------------------- LED display

namespace {

// Codes 32..127; below 32 the bottom bar.
const uint32_t kCharMap[96] = {
    0x0,    0x20100, 0x104,  0xFFFF, 0x55BB, 0x7799, 0x9919, 0x200,  0xA00,  0xA000, 0xBB00, 0x5500,
    0x2000, 0x4400,  0x20000, 0x2200, 0x22FF, 0xC,    0x4477, 0x443F, 0x448C, 0x44BB, 0x44FB, 0xF,
    0x44FF, 0x44BF,  0x30000, 0x12000, 0xA00, 0x4430, 0xA000, 0x1283, 0xFFFF, 0x44CF, 0x153F, 0xF3,
    0x113F, 0x40F3,  0x40C3, 0x4FB,  0x44CC, 0x1133, 0x1163, 0x4AC0, 0xF0,   0x82CC, 0x88CC, 0xFF,
    0x44C7, 0x8FF,   0x4CC7, 0x48B3, 0x1103, 0xFC,   0x22C0, 0x28CC, 0xAA00, 0x9200, 0x2233, 0x1112,
    0x8800, 0x1121,  0x8080, 0x30,   0x8000, 0x160C, 0x1518, 0x1410, 0x141C, 0x1512, 0x1502, 0x111A,
    0x1508, 0x11000, 0x11020, 0x1B00, 0x1110, 0x5448, 0x1408, 0x1418, 0x1506, 0x50E,  0x1400, 0x51A,
    0x5400, 0x1018,  0x808,  0x2848, 0x3300, 0x2300, 0x6020, 0x5112, 0x1100, 0x1521, 0x3,    0x40,
};

using Outline = std::vector<TPoint>;

// Outline i is drawn for bit i of a character's mask, so the order here has to match the masks and
// kLarge. The points lie on a grid 18 wide and 24 high.
const Outline kSmall[18] = {
    {{1, 0}, {8, 0}, {7, 1}, {2, 1}},       {{9, 0}, {16, 0}, {15, 1}, {10, 1}},
    {{17, 1}, {17, 10}, {16, 9}, {16, 2}},  {{17, 13}, {17, 22}, {16, 21}, {16, 14}},
    {{9, 23}, {16, 23}, {15, 22}, {10, 22}}, {{1, 23}, {8, 23}, {7, 22}, {2, 22}},
    {{0, 13}, {0, 22}, {1, 21}, {1, 14}},   {{0, 1}, {0, 10}, {1, 9}, {1, 2}},
    {{9, 1}, {9, 9}, {8, 10}, {8, 2}},      {{14, 3}, {14, 4}, {11, 9}, {11, 8}},
    {{9, 11}, {15, 11}, {16, 12}, {10, 12}}, {{11, 14}, {14, 19}, {14, 20}, {11, 15}},
    {{9, 13}, {9, 21}, {8, 22}, {8, 14}},   {{6, 14}, {6, 15}, {3, 20}, {3, 19}},
    {{2, 11}, {7, 11}, {8, 12}, {1, 12}},   {{3, 3}, {6, 8}, {6, 9}, {3, 4}},
    {{8, 5}, {9, 5}, {9, 6}, {8, 6}},       {{8, 17}, {9, 17}, {9, 18}, {8, 18}},
};

const Outline kLarge[18] = {
    {{1, 0}, {17, 0}, {14, 3}, {4, 3}},
    {{18, 0}, {34, 0}, {31, 3}, {21, 3}},
    {{35, 1}, {35, 25}, {32, 22}, {32, 4}},
    {{35, 26}, {35, 50}, {32, 47}, {32, 29}},
    {{18, 51}, {34, 51}, {31, 48}, {21, 48}},
    {{1, 51}, {17, 51}, {14, 48}, {4, 48}},
    {{0, 26}, {0, 50}, {3, 47}, {3, 29}},
    {{0, 1}, {0, 25}, {3, 22}, {3, 4}},
    {{17, 2}, {18, 2}, {19, 3}, {19, 22}, {18, 23}, {17, 23}, {16, 22}, {16, 3}},
    {{29, 5}, {30, 5}, {30, 8}, {22, 22}, {21, 22}, {21, 19}},
    {{19, 24}, {32, 24}, {33, 25}, {33, 26}, {32, 27}, {19, 27}, {18, 26}, {18, 25}},
    {{21, 29}, {22, 29}, {30, 43}, {30, 46}, {29, 46}, {21, 32}},
    {{17, 28}, {18, 28}, {19, 29}, {19, 48}, {18, 49}, {17, 49}, {16, 48}, {16, 29}},
    {{13, 29}, {14, 29}, {14, 32}, {6, 46}, {5, 46}, {5, 43}},
    {{3, 24}, {16, 24}, {17, 25}, {17, 26}, {16, 27}, {3, 27}, {2, 26}, {2, 25}},
    {{5, 5}, {6, 5}, {14, 19}, {14, 22}, {13, 22}, {5, 8}},
    {{16, 10}, {19, 10}, {19, 14}, {16, 14}},
    {{16, 37}, {19, 37}, {19, 41}, {16, 41}},
};

// Segments an unlit cell may show as ghosts: the bars, not the strokes or dots.
bool GhostSegment(int i) { return i <= 7 || i == 10 || i == 14; }

}  // namespace

// The two checks keep the index within the map's 96 entries: code 32 reads entry 0, code 127 entry
// 95. The mask 0x30 has bits 4 and 5 set, whose outlines run along the bottom of the cell.
uint32_t LEDCharMask(char32_t C) {
  if (C < 32) return 0x30;
  // Beyond the map's 128 codes a blank cell.
  if (C > 127) return 0;
  return kCharMap[C - 32];
}

TScLEDDisplay::TScLEDDisplay(TComponent* AOwner) : TScBorder(AOwner) {
  ControlStyle.Include(csOpaque);
  SetBounds(Left(), Top(), 100, 30);
  SetBorderOuter(fsLowered);
}

void TScLEDDisplay::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  Invalidate();
}

// At least one cell, because CellWidth divides by the count.
void TScLEDDisplay::SetDisplayCells(TPositiveByte v) { StoreAndRepaint(*this, displayCells_, std::max<TPositiveByte>(1, v)); }

TRect TScLEDDisplay::ClientRect() const {
  TRect r = Rect(0, 0, Width(), Height());
  AdjustClientRect(r);
  return r;
}

int TScLEDDisplay::CellWidth() const {
  TRect c = ClientRect();
  const int w = c.Width() - 2 * segSpacing_;
  return (w - segSpacing_ * (displayCells_ - 2)) / displayCells_;
}

// Index counts from 0 at the left, and the result is in the coordinates of Paint's bitmap. With
// cells 20 wide and a spacing of 2, cell 3 starts at 2 + 3 * 22 = 68.
TRect TScLEDDisplay::CellRect(int Index) const {
  TRect c = ClientRect();
  const int cw = CellWidth();
  const int x = segSpacing_ + Index * (cw + segSpacing_);
  return Rect(x, segSpacing_, x + cw, c.Height() - segSpacing_);
}

// Changes the points in place from the design grid to R, cutting fractions off: for a cell 24 wide
// that starts at 0, a design width of 18 gives a factor of 1.33, and x = 17 lands on 22.
void TScLEDDisplay::ScalePolygon(std::vector<TPoint>& Points, const TRect& R, int DesignWidth, int DesignHeight) {
  const double sx = static_cast<double>(R.Right - R.Left) / DesignWidth;
  const double sy = static_cast<double>(R.Bottom - R.Top) / DesignHeight;
  for (TPoint& p : Points)
    p = Point(R.Left + static_cast<int>(sx * p.X), R.Top + static_cast<int>(sy * p.Y));
}

void TScLEDDisplay::DrawLEDCell(TCanvas* C, const TRect& R, uint32_t Mask) {
  // The large table starts half way between the two design widths: (36 - 18) / 2 + 18 = 27, so a
  // cell 26 wide still uses the small one.
  const bool large = R.Width() >= (36 - 18) / 2 + 18;
  const Outline* table = large ? kLarge : kSmall;
  const int dw = large ? 36 : 18, dh = large ? 52 : 24;
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Brush()->SetStyle(bsSolid);
  for (int i = 0; i < 18; ++i) {
    TColor colour;
    if (Mask & (1u << i))
      colour = segOnColor_;
    else if (segOffColor_ != backColor_ && GhostSegment(i))
      colour = segOffColor_;
    else
      continue;
    C->Pen()->SetColor(colour);
    C->Brush()->SetColor(colour);
    // A copy, since ScalePolygon overwrites its points and the table serves every cell.
    Outline pts = table[i];
    ScalePolygon(pts, R, dw, dh);
    C->Polygon(pts);
  }
}

void TScLEDDisplay::Paint() {
  if (Width() < 4 || Height() < 4) return;
  TScBorder::Paint();
  const TRect client = ClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) return;
  TBitmap bmp(client.Width(), client.Height());
  TCanvas* b = bmp.Canvas();
  b->Brush()->SetStyle(bsSolid);
  b->Brush()->SetColor(backColor_);
  b->FillRect(Rect(0, 0, client.Width(), client.Height()));
  // Decoded first, so a cell stands for one character and not for one byte of the UTF-8 caption.
  const std::u32string text = DecodeUtf8(caption_);
  for (int i = 0; i < displayCells_; ++i) {
    // Cells past the end of the text get an empty mask and show at most ghost segments; text past
    // the last cell is not shown.
    uint32_t mask = i < static_cast<int>(text.size()) ? LEDCharMask(text[static_cast<size_t>(i)]) : 0;
    DrawLEDCell(b, CellRect(i), mask);
  }
  Canvas()->Draw(client.Left, client.Top, &bmp);
}

// ---------------------------------------------------------------- meter

TScMeter::TScMeter(TComponent* AOwner) : TScBorder(AOwner), bitmap_(std::make_unique<TBitmap>()) {
  ControlStyle.Include(csOpaque);
  ControlStyle.Include(csFramed);
  SetBounds(Left(), Top(), 150, 30);
  SetBorderOuter(fsLowered);
  SetColor(clWindow);
  SetParentColor(true);
  bitmap_->OnChange = [this](TObject*) { Invalidate(); };
}

TScMeter::~TScMeter() = default;

void TScMeter::SetValue(int v) {
  // std::clamp needs an upper bound that is not below the lower; with min 10 and max 5 the inner
  // max makes both 10, and so the value.
  v = std::clamp(v, min_, std::max(min_, max_));
  StoreAndRepaint(*this, value_, v);
}

void TScMeter::AddValue(int N) {
  SetValue(value_ + N);
  Invalidate();
}

void TScMeter::SetBitmap(const TBitmap* v) {
  if (v)
    bitmap_->Assign(*v);
  else
    bitmap_->SetSize(0, 0);
  Invalidate();
}

// The value's share of the range applied to N and cut to a whole number: min 20, max 220, value 70
// and N = 15 give 50 * 15 / 200 = 3. The product is taken in 64 bits, as it may outgrow an int,
// and an empty or reversed range gives 0 instead of a division by zero.
int TScMeter::Scaled(int N) const {
  if (max_ <= min_) return 0;
  return static_cast<int>(static_cast<long long>(value_ - min_) * N / (max_ - min_));
}

int TScMeter::GetPercent() const { return Scaled(100); }

TRect TScMeter::ClientRect() const {
  TRect r = Rect(0, 0, Width(), Height());
  AdjustClientRect(r);
  return r;
}

// Where the bar may go, in bitmap coordinates. For a rectangular meter with a client area of 140
// by 20 and a bevel of 1, the inset leaves 1, 1, 139, 19, and the last step moves left and top out
// by one to 0, 0, 139, 19.
TRect TScMeter::DrawingRect() const {
  TRect r = meterShape_ == msTrapezoidal ? Rect(0, 0, Width(), Height()) : ClientRect();
  const bool bevel = BorderOuter() == fsLowered || BorderOuter() == fsRaised;
  const int inset = bevel ? BevelWidth() : 0;
  InflateRect(r, -inset, -inset);
  if (meterShape_ == msRectangular) {
    TRect c = ClientRect();
    OffsetRect(r, -c.Left, -c.Top);
    r.Left -= 1;
    r.Top -= 1;
  }
  return r;
}

void TScMeter::Paint() {
  if (Width() < 4 || Height() < 4) return;
  const bool trap = meterShape_ == msTrapezoidal;
  const TRect client = ClientRect();
  if (!trap) TScBorder::Paint();
  const int bw = trap ? Width() : client.Width(), bh = trap ? Height() : client.Height();
  if (bw <= 0 || bh <= 0) return;
  TBitmap bmp(bw, bh);
  TCanvas* b = bmp.Canvas();
  b->Brush()->SetStyle(bsSolid);
  b->Brush()->SetColor(trap ? clBtnFace : backColor_);
  b->FillRect(Rect(0, 0, bw, bh));
  const bool bevel = BorderOuter() == fsLowered || BorderOuter() == fsRaised;
  // Must be set before the bars are drawn, because they take it twice from trapMin_ to fit inside
  // the bevel.
  inset_ = bevel ? BevelWidth() : 0;
  if (trap && bevel) {
    TTrap t;
    SetTrapezoid(t, Rect(0, 0, Width(), Height()), trapMin_, trapShape_, direction_, trapDirect_);
    if (backColor_ != clBtnFace) {
      TTrap f = t;
      f.TopRight.X -= 1;
      f.BottomRight.X -= 1;
      f.BottomRight.Y -= 1;
      f.BottomLeft.Y -= 1;
      b->Brush()->SetColor(backColor_);
      b->Pen()->SetColor(backColor_);
      b->Polygon({f.TopLeft, f.TopRight, f.BottomRight, f.BottomLeft});
    }
    DrawTrapezoidBorder(b, t, Scgrafx::bsLowered, BevelWidth());
  }
  const TRect r = DrawingRect();
  if (meterType_ == mtLED)
    DrawLEDBar(b, r);
  else
    DrawStandardBar(b, r);
  if (trap)
    Canvas()->Draw(0, 0, &bmp);
  else
    Canvas()->Draw(client.Left, client.Top, &bmp);
}

namespace {
std::vector<TPoint> Corners(const TTrap& t) { return {t.TopLeft, t.TopRight, t.BottomRight, t.BottomLeft}; }
// Polygon's pen draws on the corner points themselves, while a rectangle's right and bottom lie
// just outside it; pulling those corners in by one keeps the shape inside its rectangle.
TTrap InByOne(TTrap t) {
  t.TopRight.X -= 1;
  t.BottomRight.X -= 1;
  t.BottomRight.Y -= 1;
  t.BottomLeft.Y -= 1;
  return t;
}
}  // namespace

// B becomes the filled part of R, growing from the end the direction starts at. At half value with
// R 0 to 139, dirRight ends at 69; with R 0 to 19, dirUp starts at 19 + 0 - 9 = 10. The max and
// min keep B from turning inside out.
void TScMeter::DrawStandardBar(TCanvas* C, TRect R) {
  const TRect client = ClientRect();
  const bool trap = meterShape_ == msTrapezoidal;
  TRect B = R;
  // Results are 16-bit unsigned, as the drawing calls took them.
  auto u16 = [](long long v) { return static_cast<int>(static_cast<uint16_t>(v)); };
  switch (direction_) {
    case dirRight: B.Right = std::max(R.Left, u16(Scaled(R.Right))); break;
    case dirDown: B.Bottom = std::max(R.Top, u16(Scaled(R.Bottom))); break;
    case dirUp: B.Top = std::min(R.Bottom, u16(R.Bottom + R.Top - Scaled(R.Bottom))); break;
    case dirLeft: B.Left = std::min(R.Right, u16(R.Right + R.Left - Scaled(R.Right))); break;
  }
  const int size = trapMin_ - 2 * inset_;
  TTrap full, inner, shape;
  if (trap) {
    // Small to large builds the trapezoid over all of R and then has AdjustTrapezoid take the part
    // for B; large to small fits one to B alone.
    if (trapDirect_ == tdSmallToLarge) {
      SetTrapezoid(full, client, trapMin_, trapShape_, direction_, trapDirect_);
      SetTrapezoid(inner, R, size, trapShape_, direction_, trapDirect_);
      AdjustTrapezoid(inner, B, direction_, shape);
    } else {
      SetTrapezoid(shape, B, size, trapShape_, direction_, trapDirect_);
    }
    shape = InByOne(shape);
  }
  const bool draw = !trap || value_ > 0;
  if (draw) {
    if (!bitmap_->Empty()) {
      if (trap) {
        std::vector<TPoint> pts = Corners(shape);
        // The tiles fill a rectangle, so a clip region in the bar's shape cuts them off at the
        // slanted sides.
        HRGN rgn = CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), WINDING);
        SelectClipRgn(C, rgn);
        TileBitmap(C, bitmap_.get(), B);
        // Lifted before the percent text is drawn. The canvas clips by a copy of the region, so
        // the handle still has to be deleted here.
        SelectClipRgn(C, nullptr);
        DeleteObject(rgn);
      } else {
        TileBitmap(C, bitmap_.get(), B);
      }
    } else {
      C->Brush()->SetStyle(brushStyle_);
      C->Brush()->SetColor(barColor_);
      C->Pen()->SetStyle(psSolid);
      C->Pen()->SetColor(barColor_);
      if (trap)
        C->Polygon(Corners(shape));
      else if (brushStyle_ == bsSolid)
        C->FillRect(B);
      else
        C->Rectangle(B);
    }
  }
  // No 3-D edge when the two bevels would meet across the client area. On a rectangle the edge
  // follows the filled part B, on a trapezoid it goes round the whole shape.
  if (meterType_ == mtBar3D && 2 * BevelWidth() < client.Width() && 2 * BevelWidth() < client.Height()) {
    if (!trap) {
      Scgrafx::DrawBorder(C, B, Scgrafx::bsRaised, BevelWidth());
    } else if (draw) {
      // The other direction has set full above; this one has not needed it until now.
      if (trapDirect_ == tdLargeToSmall) SetTrapezoid(full, client, trapMin_, trapShape_, direction_, trapDirect_);
      DrawTrapezoidBorder(C, full, Scgrafx::bsRaised, BevelWidth());
    }
  }
  if (showPercent_) {
    String text = Format("%d%%", GetPercent()).substr(0, 15);
    C->Brush()->SetStyle(bsClear);
    C->SetFont(*Font());
    const int x = (client.Width() - C->TextWidth(text)) / 2;
    const int y = (client.Height() - C->TextHeight(text)) / 2;
    C->TextOut(x, y, text);
    C->Brush()->SetStyle(bsSolid);
  }
}

// Segment 0 lies at the end the meter fills from, in all four directions, so DrawLEDBar can light
// segments by index alone. With a length of 8 and a spacing of 2, segment 3 has d = 30; for
// dirLeft and a right edge of 139 it spans 101 to 109. With no segments the list is empty and
// nothing is divided by zero.
std::vector<TRect> TScMeter::SegmentRects() const {
  TRect R = DrawingRect();
  InflateRect(R, -segSpacing_, -segSpacing_);
  const int total = segCount_[0] + segCount_[1] + segCount_[2];
  std::vector<TRect> out;
  if (total <= 0) return out;
  const bool across = direction_ == dirRight || direction_ == dirLeft;
  const int span = across ? R.Width() : R.Height();
  const int len = (span - (total - 2) * segSpacing_) / total;
  for (int i = 0; i < total; ++i) {
    const int d = i * (len + segSpacing_);
    switch (direction_) {
      case dirRight: out.push_back(Rect(R.Left + d, R.Top, R.Left + d + len, R.Bottom)); break;
      case dirLeft: out.push_back(Rect(R.Right - len - d, R.Top, R.Right - d, R.Bottom)); break;
      case dirDown: out.push_back(Rect(R.Left, R.Top + d, R.Right, R.Top + d + len)); break;
      case dirUp: out.push_back(Rect(R.Left, R.Bottom - len - d, R.Right, R.Bottom - d)); break;
    }
  }
  return out;
}

void TScMeter::DrawLEDBar(TCanvas* C, TRect R) {
  const int total = segCount_[0] + segCount_[1] + segCount_[2];
  if (total <= 0) return;
  // The share is cut to whole segments: half of 15 lights 7.
  const int lit = Scaled(total);
  const bool trap = meterShape_ == msTrapezoidal;
  TTrap T;
  if (trap) {
    // The whole trapezoid is set up once, drawn in by the same spacing as the segment rectangles;
    // each segment is then taken from it.
    SetTrapezoid(T, R, trapMin_ - 2 * inset_, trapShape_, direction_, trapDirect_);
    InflateTrapezoid(T, -segSpacing_);
  }
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(1);
  C->Brush()->SetStyle(bsSolid);
  const std::vector<TRect> segs = SegmentRects();
  for (int i = 0; i < total; ++i) {
    TColor colour = segOffColor_;
    // Counts of 8, 4 and 3 put segments 0 to 7 in the first band, 8 to 11 in the second and 12 to
    // 14 in the third.
    if (i < lit) colour = i < segCount_[0] ? segColor_[0] : i < segCount_[0] + segCount_[1] ? segColor_[1] : segColor_[2];
    C->Brush()->SetColor(colour);
    if (trap) {
      TTrap part;
      AdjustTrapezoid(T, segs[static_cast<size_t>(i)], direction_, part);
      C->Polygon(Corners(InByOne(part)));
    } else {
      // The black outline, the band's colour inside it.
      C->Rectangle(segs[static_cast<size_t>(i)]);
    }
  }
}
