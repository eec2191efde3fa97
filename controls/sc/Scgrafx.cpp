/*
 * Draws bitmaps with one colour left out, tiled, centred or stretched, draws bevel rings and works
 * out the corners of trapezoids. The transparent drawings get a picture and its mask from MakeMask
 * and combine them on the target with raster operations, while the tilers share one loop that cuts
 * a rectangle into pieces and hands each to a drawing callback. SetTrapezoid makes a set of
 * corners and AdjustTrapezoid cuts it to a rectangle with the help of Intersect. Between calls
 * nothing is kept but the recursion guard of DrawParentImage.
 */
#include "controls/sc/Scgrafx.h"

#include "platform/visual/actnlist.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Scgrafx {

namespace {

// The picture part and its mask (1 where the transparent colour was).
struct Masked {
  std::unique_ptr<TBitmap> image, mask;
};

// Derives the mask from the copied picture rather than from Source, so a part that is stretched to
// W by H still agrees with its mask pixel for pixel. Both bitmaps belong to the returned struct
// and go with it.
Masked MakeMask(TBitmap* Bitmap, const TRect& Source, int W, int H, TColor Transparent) {
  Masked m{std::make_unique<TBitmap>(W, H), std::make_unique<TBitmap>(W, H)};
  TCanvas* ic = m.image->Canvas();
  ic->SetCopyMode(SRCCOPY);
  ic->CopyRect(Rect(0, 0, W, H), Bitmap->Canvas(), Source);
  m.mask->SetMonochrome(true);
  // In a copy from colour to one bit, pixels equal to the source canvas's background colour become
  // 1 and the others 0. So the colour goes on the picture's canvas, and the mask has to be
  // monochrome before the copy. ColorToRGB turns a system colour into the value its pixels have.
  ic->SetBkColor(ColorToRGB(Transparent));
  m.mask->Canvas()->SetCopyMode(SRCCOPY);
  m.mask->Canvas()->CopyRect(Rect(0, 0, W, H), ic, Rect(0, 0, W, H));
  return m;
}

}  // namespace

// Works in two passes: AND blackens the places of the opaque pixels, OR puts the picture there.
// Over a channel value of 0x99, an opaque 0x40 gives 0x99 AND 0x00, then OR 0x40, which is 0x40. A
// transparent pixel gives 0x99 AND 0xFF, then OR 0x00, and stays 0x99.
void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Dest, const TRect& Source,
                           TColor TransparentColor) {
  const int W = Dest.Right - Dest.Left, H = Dest.Bottom - Dest.Top;
  // An empty or reversed rectangle draws nothing and makes no bitmaps.
  if (W <= 0 || H <= 0) return;
  Masked m = MakeMask(Bitmap, Source, W, H, TransparentColor);
  // Black transparent pixels are zero already and need no clearing.
  const bool black = ColorToRGB(TransparentColor) == clBlack;
  TCanvas* ic = m.image->Canvas();
  if (!black) {
    // Transparent pixels of the image become black, so the OR below leaves them.
    ic->SetBkColor(clBlack);
    // A one-bit source takes its colours from the canvas copied to: 0 bits the text colour, 1 bits
    // the background colour. Opaque pixels are thus ANDed with white and keep their colour.
    ic->SetTextColor(clWhite);
    ic->SetCopyMode(SRCAND);
    ic->CopyRect(Rect(0, 0, W, H), m.mask->Canvas(), Rect(0, 0, W, H));
  }
  const DWORD oldMode = Canvas->CopyMode();
  const TColor oldText = Canvas->TextColor(), oldBk = Canvas->BkColor();
  // The mask turns into black (keep nothing) and white (keep the destination).
  Canvas->SetTextColor(clBlack);
  Canvas->SetBkColor(clWhite);
  Canvas->SetCopyMode(SRCAND);
  Canvas->CopyRect(Dest, m.mask->Canvas(), Rect(0, 0, W, H));
  Canvas->SetCopyMode(SRCPAINT);
  Canvas->CopyRect(Dest, ic, Rect(0, 0, W, H));
  // Left in SRCPAINT, a later copy onto this canvas would OR instead of copy.
  Canvas->SetCopyMode(oldMode);
  Canvas->SetTextColor(oldText);
  Canvas->SetBkColor(oldBk);
}

void DrawFullTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Dest, const TRect& Source,
                               TColor TransparentColor) {
  const int W = Dest.Right - Dest.Left, H = Dest.Bottom - Dest.Top;
  if (W <= 0 || H <= 0) return;
  Masked m = MakeMask(Bitmap, Source, W, H, TransparentColor);
  TransparentStretchBlt(Canvas, 0, 0, W, H, m.image->Canvas(), Source.Left, Source.Top,
                        Source.Right - Source.Left, Source.Bottom - Source.Top, m.mask->Canvas(), 0, 0);
}

namespace {
// Walks R row by row and passes each piece to draw as a target and a source rectangle of equal
// size. startX and startY say where in the bitmap the first column and row begin and must lie
// inside it. Pieces at the right and bottom edges are cut to R.
template <class Draw>
void Tile(TBitmap* Bitmap, const TRect& R, int startX, int startY, Draw draw) {
  const int bw = Bitmap->Width(), bh = Bitmap->Height();
  if (bw <= 0 || bh <= 0) return;
  int sy = startY;
  for (int y = R.Top; y < R.Bottom; y += bh - sy, sy = 0) {
    const int h = std::min(bh - sy, R.Bottom - y);
    int sx = startX;
    // The step uses sx before it is reset, so only the first piece is shortened. With a width of
    // 10, R from 3 to 25 and startX 3, the pieces are 3 to 10, 10 to 20 and 20 to 25.
    for (int x = R.Left; x < R.Right; x += bw - sx, sx = 0) {
      const int w = std::min(bw - sx, R.Right - x);
      draw(Rect(x, y, x + w, y + h), Rect(sx, sy, sx + w, sy + h));
    }
  }
}
}  // namespace

void TileTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R, TColor TransparentColor) {
  // Each piece builds a picture and a mask of its own, so many small tiles cost more than a few
  // large ones.
  Tile(Bitmap, R, 0, 0, [&](const TRect& d, const TRect& s) {
    DrawTransparentBitmap(Canvas, Bitmap, d, s, TransparentColor);
  });
}

void StretchTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R, TColor TransparentColor) {
  DrawTransparentBitmap(Canvas, Bitmap, R, Rect(0, 0, Bitmap->Width(), Bitmap->Height()), TransparentColor);
}

void TileBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R) {
  Tile(Bitmap, R, 0, 0, [&](const TRect& d, const TRect& s) { Canvas->CopyRect(d, Bitmap->Canvas(), s); });
}

void TileRealizedBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R) {
  const int bw = Bitmap->Width(), bh = Bitmap->Height();
  if (bw <= 0 || bh <= 0) return;
  // The second modulo keeps the offset from going negative left of or above the origin. With a
  // width of 10 and R.Left of -3, the remainder -3 becomes 7, so columns 7 to 9 are drawn first
  // and the next tile starts at 0.
  const int sx = ((R.Left % bw) + bw) % bw, sy = ((R.Top % bh) + bh) % bh;
  Tile(Bitmap, R, sx, sy, [&](const TRect& d, const TRect& s) { Canvas->CopyRect(d, Bitmap->Canvas(), s); });
}

void CenterBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R) {
  const int cx = (R.Right - R.Left) / 2, cy = (R.Bottom - R.Top) / 2;
  const int bx = Bitmap->Width() / 2, by = Bitmap->Height() / 2;
  TRect src;
  if (by < cy) {
    src.Top = 0;
    src.Bottom = Bitmap->Height();
  } else {
    // A bitmap larger than R gives only its middle: for a height of 100 in 40 rows, rows 30 to 70
    // are taken.
    src.Top = by - cy;
    src.Bottom = src.Top + (R.Bottom - R.Top);
  }
  if (bx < cx) {
    src.Left = 0;
    src.Right = Bitmap->Width();
  } else {
    src.Left = bx - cx;
    src.Right = src.Left + (R.Right - R.Left);
  }
  const TRect dst = Rect(std::max(R.Left, cx - bx), std::max(R.Top, cy - by), std::min(R.Right, cx + bx),
                         std::min(R.Bottom, cy + by));
  Canvas->CopyRect(dst, Bitmap->Canvas(), src);
}

void StretchBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& R) {
  Canvas->CopyRect(R, Bitmap->Canvas(), Rect(0, 0, Bitmap->Width(), Bitmap->Height()));
}

namespace {
// The first colour is for the right and bottom sides, the second for the left and top. Styles
// other than bsLowered, bsNone included, get the raised pair.
void BevelColours(TBevelStyle Style, TColor& first, TColor& second) {
  if (Style == bsLowered) {
    first = clBtnHighlight;
    second = clBtnShadow;
  } else {
    first = clBtnShadow;
    second = clBtnHighlight;
  }
}
}  // namespace

void DrawBorder(TCanvas* Canvas, const TRect& R, TBevelStyle Style, int Width) {
  TColor first, second;
  BevelColours(Style, first, second);
  // The caller's pen is not put back: it stays one pixel wide and in the last colour used.
  Canvas->Pen()->SetWidth(1);
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(first);
    // LineTo leaves out its end point, so the closing line does not paint over the top-right
    // corner. Right and Bottom lie just outside R, hence the extra 1: for R of 0, 0, 10, 10 the
    // first ring runs from 0 to 9 and the second from 1 to 8.
    Canvas->MoveTo(R.Right - i - 1, R.Top + i);
    Canvas->LineTo(R.Right - i - 1, R.Bottom - i - 1);
    Canvas->LineTo(R.Left + i, R.Bottom - i - 1);
    Canvas->Pen()->SetColor(second);
    Canvas->LineTo(R.Left + i, R.Top + i);
    Canvas->LineTo(R.Right - i - 1, R.Top + i);
  }
}

void DrawTrapezoidBorder(TCanvas* Canvas, const TTrap& T, TBevelStyle Style, int Width) {
  TColor first, second;
  BevelColours(Style, first, second);
  Canvas->Pen()->SetWidth(1);
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(first);
    Canvas->MoveTo(T.TopRight.X - i - 1, T.TopRight.Y + i);
    Canvas->LineTo(T.BottomRight.X - i - 1, T.BottomRight.Y - i - 1);
    Canvas->LineTo(T.BottomLeft.X + i, T.BottomLeft.Y - i - 1);
    Canvas->Pen()->SetColor(second);
    Canvas->LineTo(T.TopLeft.X + i, T.TopLeft.Y + i);
    Canvas->LineTo(T.TopRight.X - i - 1, T.TopRight.Y + i);
  }
}

// Size is the length of the short side, cut to what R offers; the long side fills R. Shape places
// the short side along the long one, and for left and right directions tsLeft means the top.
// Centring 40 in a width of 100 gives an offset of 30, so the short side runs from 30 to 70.
void SetTrapezoid(TTrap& T, const TRect& R, int Size, TTrapShape Shape, TDirection Direction, TTrapDirect TD) {
  const int W = R.Right - R.Left, H = R.Bottom - R.Top;
  auto offset = [&](int extent, int s) {
    switch (Shape) {
      case tsLeft: return 0;
      case tsCenter: return (extent - s) / 2;
      default: return extent - s;
    }
  };
  if (Direction == dirUp || Direction == dirDown) {
    const int S = std::min(W, Size), e = offset(W, S);
    const bool shortTop = (TD == tdLargeToSmall && Direction == dirUp) || (TD == tdSmallToLarge && Direction == dirDown);
    if (shortTop) {
      T.TopLeft = Point(R.Left + e, R.Top);
      T.TopRight = Point(R.Left + e + S, R.Top);
      T.BottomLeft = Point(R.Left, R.Bottom);
      T.BottomRight = Point(R.Right, R.Bottom);
    } else {
      T.TopLeft = Point(R.Left, R.Top);
      T.TopRight = Point(R.Right, R.Top);
      T.BottomLeft = Point(R.Left + e, R.Bottom);
      T.BottomRight = Point(R.Left + e + S, R.Bottom);
    }
  } else {
    const int S = std::min(H, Size), e = offset(H, S);
    const bool shortRight =
        (TD == tdLargeToSmall && Direction == dirRight) || (TD == tdSmallToLarge && Direction == dirLeft);
    if (shortRight) {
      T.TopLeft = Point(R.Left, R.Top);
      T.BottomLeft = Point(R.Left, R.Bottom);
      T.TopRight = Point(R.Right, R.Top + e);
      T.BottomRight = Point(R.Right, R.Top + e + S);
    } else {
      T.TopLeft = Point(R.Left, R.Top + e);
      T.BottomLeft = Point(R.Left, R.Top + e + S);
      T.TopRight = Point(R.Right, R.Top);
      T.BottomRight = Point(R.Right, R.Bottom);
    }
  }
}

// Finds where the line through P1 and P2 meets the X of P3 (left and right) or its Y (up and
// down); P3's other coordinate is ignored. P1 and P2 must differ in that coordinate, as their
// difference is the divisor. For (0,0), (10,20) and X 5, Y is 20 - 20 / 10 * 5 = 10.
void Intersect(const TPoint& P1, const TPoint& P2, const TPoint& P3, TPoint& Result, TDirection Direction) {
  const double x1 = P1.X, y1 = P1.Y, x2 = P2.X, y2 = P2.Y, x3 = P3.X, y3 = P3.Y;
  if (Direction == dirLeft || Direction == dirRight) {
    Result.X = P3.X;
    Result.Y = static_cast<int>(std::trunc(y2 - (y2 - y1) / (x2 - x1) * (x2 - x3)));
  } else {
    Result.Y = P3.Y;
    Result.X = static_cast<int>(std::trunc(x2 - (x2 - x1) / (y2 - y1) * (y2 - y3)));
  }
}

// Moves the corners along the slanted sides to the two edges of R that lie across Direction; R's
// other edges play no part. Out should be a different object from T, or later corners are computed
// from ones already truncated to whole pixels.
void AdjustTrapezoid(const TTrap& T, const TRect& R, TDirection Direction, TTrap& Out) {
  if (Direction == dirLeft || Direction == dirRight) {
    Intersect(T.TopLeft, T.TopRight, Point(R.Left, 0), Out.TopLeft, Direction);
    Intersect(T.BottomLeft, T.BottomRight, Point(R.Left, 0), Out.BottomLeft, Direction);
    Intersect(T.TopLeft, T.TopRight, Point(R.Right, 0), Out.TopRight, Direction);
    Intersect(T.BottomLeft, T.BottomRight, Point(R.Right, 0), Out.BottomRight, Direction);
  } else {
    Intersect(T.TopLeft, T.BottomLeft, Point(0, R.Top), Out.TopLeft, Direction);
    Intersect(T.TopRight, T.BottomRight, Point(0, R.Top), Out.TopRight, Direction);
    Intersect(T.TopLeft, T.BottomLeft, Point(0, R.Bottom), Out.BottomLeft, Direction);
    Intersect(T.TopRight, T.BottomRight, Point(0, R.Bottom), Out.BottomRight, Direction);
  }
}

// A negative n shrinks the trapezoid.
void InflateTrapezoid(TTrap& T, int n) {
  T.TopLeft = Point(T.TopLeft.X - n, T.TopLeft.Y - n);
  T.TopRight = Point(T.TopRight.X + n, T.TopRight.Y - n);
  T.BottomRight = Point(T.BottomRight.X + n, T.BottomRight.Y + n);
  T.BottomLeft = Point(T.BottomLeft.X - n, T.BottomLeft.Y + n);
}

void DrawParentImage(TControl* Control, TCanvas* Canvas) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent) return;
  // The parent's paint runs its graphic children again, this control among
  // them; a control that paints its parent from its own Paint would recurse.
  static TControl* painting = nullptr;
  if (painting == Control) return;
  // Painting one control's parent may lead to another control painting its own, so the previous
  // value is kept and put back on both ways out.
  TControl* outer = painting;
  painting = Control;
  const int level = Canvas->SaveDC();
  try {
    // Shifts the origin so that the parent's point under the control's top-left corner falls on
    // (0, 0) of the canvas. The clip after it is therefore in the parent's coordinates.
    Canvas->OffsetViewportOrg(-Control->Left(), -Control->Top());
    Canvas->IntersectClipRect(Rect(0, 0, parent->ClientWidth(), parent->ClientHeight()));
    parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Canvas), 0);
    parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Canvas), 0);
  } catch (...) {
    Canvas->RestoreDC(level);
    painting = outer;
    throw;
  }
  Canvas->RestoreDC(level);
  painting = outer;
}

// The checks come before Glyph is touched, so a result of false leaves it as it was.
bool GlyphFromActionImage(TObject* Action, TBitmap* Glyph) {
  auto* action = dynamic_cast<TAction*>(Action);
  if (!action || !action->ActionList() || !Glyph) return false;
  TImageList* images = action->ActionList()->Images();
  if (!images || action->ImageIndex() < 0 || action->ImageIndex() >= images->Count()) return false;
  TBitmap picture(images->Width(), images->Height());
  picture.Canvas()->Brush()->SetStyle(bsSolid);
  picture.Canvas()->Brush()->SetColor(clFuchsia);
  picture.Canvas()->FillRect(Rect(0, 0, images->Width(), images->Height()));
  images->Draw(picture.Canvas(), 0, 0, action->ImageIndex(), true);
  // One assignment, so the button counts its images once, from the final picture.
  Glyph->Assign(picture);
  return true;
}

}  // namespace Scgrafx
