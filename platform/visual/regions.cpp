// Shapes are turned into pixel rows here rather than by Qt, so that which
// pixels an edge takes follows one rule (the pixel's centre) for polygons and
// ellipses alike.
#include "platform/visual/regions.h"

#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/visual/graphics_qt.h"

namespace {

// Classifies by the number of rectangles: one is simple, more are complex, as with two separate
// squares.
int Kind(const TRegion& r) {
  if (r.Empty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The caller owns the new region and frees it with DeleteObject.
HRGN Make(const QRegion& q) { return new TRegion(RegionAccess::Make(q)); }

// Rows of pixel spans, each row's spans given as [x0, x1).
template <class Spans>
HRGN FromRows(int top, int bottom, Spans spansOfRow) {
  QRegion q;
  std::vector<std::pair<int, int>> spans;
  for (int y = top; y < bottom; ++y) {
    spans.clear();
    // The shape is asked for its spans at the height of the row's pixel centres, hence the half. A
    // span that covers no pixel centre comes back with x1 equal to x0 and adds nothing.
    spansOfRow(y + 0.5, spans);
    for (auto [x0, x1] : spans)
      if (x1 > x0) q += QRect(x0, y, x1 - x0, 1);
  }
  return Make(q);
}

// The first pixel whose centre is at or right of x.
int FirstAtOrRight(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

}  // namespace

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  // The corners may come in either order. Equal edges give an empty region, not an error.
  if (Right < Left) std::swap(Left, Right);
  if (Bottom < Top) std::swap(Top, Bottom);
  return Make(QRegion(QRect(Left, Top, Right - Left, Bottom - Top)));
}

HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
  if (Right < Left) std::swap(Left, Right);
  if (Bottom < Top) std::swap(Top, Bottom);
  double cx = (Left + Right) / 2.0, cy = (Top + Bottom) / 2.0;
  double rx = (Right - Left) / 2.0, ry = (Bottom - Top) / 2.0;
  // A flat rectangle holds no pixel centre, and a zero radius would be a divisor below.
  if (rx <= 0 || ry <= 0) return Make(QRegion());
  return FromRows(Top, Bottom, [&](double y, auto& spans) {
    double t = (y - cy) / ry;
    if (t * t >= 1) return;
    // Half the ellipse's width at this height. For the rectangle 0, 0, 4, 4 the top row has y =
    // 0.5 and t = -0.75, so half is about 1.32; the edges 0.68 and 3.32 give the span [1, 3). The
    // next row gives [0, 4).
    double half = rx * std::sqrt(1 - t * t);
    spans.push_back({FirstAtOrRight(cx - half), FirstAtOrRight(cx + half)});
  });
}

HRGN CreateEllipticRgnIndirect(const TRect& R) { return CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom); }

HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
  if (!Points || Count < 3) return nullptr;
  int top = Points[0].Y, bottom = Points[0].Y;
  for (int i = 1; i < Count; ++i) {
    top = std::min(top, Points[i].Y);
    bottom = std::max(bottom, Points[i].Y);
  }
  struct Crossing {
    double x;
    // 1 for an edge going down, -1 for one going up; the winding rule sums these.
    int dir;
  };
  std::vector<Crossing> xs;
  // For each row, finds where the edges cross its centre line, sorts the crossings from left to
  // right and fills between neighbours. The triangle (0,0), (4,0), (0,4) crosses row 0 at x = 0
  // and 3.5, giving [0, 3); row 3 crosses at 0 and 0.5 and gets no pixel.
  return FromRows(top, bottom, [&](double y, auto& spans) {
    xs.clear();
    for (int i = 0; i < Count; ++i) {
      const TPoint& a = Points[i];
      // The remainder joins the last point to the first, so callers need not repeat the starting
      // point.
      const TPoint& b = Points[(i + 1) % Count];
      // A level edge bounds no row from the side and would divide by zero in the slope.
      if (a.Y == b.Y) continue;
      bool down = b.Y > a.Y;
      double y0 = down ? a.Y : b.Y, y1 = down ? b.Y : a.Y;
      // The lower end is excluded, so two edges that meet at a point are not both counted there.
      if (y < y0 || y >= y1) continue;
      double x = a.X + (b.X - a.X) * (y - a.Y) / double(b.Y - a.Y);
      xs.push_back({x, down ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int winding = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].dir;
      // Crossings with directions 1, 1, -1, -1 sum to 1, 2, 1, 0, so WINDING fills all three gaps.
      // The alternate rule, used for any other mode value, fills the first and third and leaves
      // the middle open.
      bool inside = FillMode == WINDING ? winding != 0 : (i % 2) == 0;
      if (inside) spans.push_back({FirstAtOrRight(xs[i].x), FirstAtOrRight(xs[i + 1].x)});
    }
  });
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
  if (!Dest || !Src1 || (Mode != RGN_COPY && !Src2)) return RGN_ERROR;
  // The work is done on a copy, so Dest can be a source and stays untouched when the mode is
  // unknown.
  TRegion r = *Src1;
  switch (Mode) {
    case RGN_AND: r.Intersect(*Src2); break;
    case RGN_OR: r.Union(*Src2); break;
    case RGN_XOR: r.Xor(*Src2); break;
    case RGN_DIFF: r.Subtract(*Src2); break;
    case RGN_COPY: break;
    default: return RGN_ERROR;
  }
  *Dest = r;
  return Kind(*Dest);
}

bool PtInRegion(HRGN Rgn, int X, int Y) { return Rgn && Rgn->Contains(TPoint{X, Y}); }
bool RectInRegion(HRGN Rgn, const TRect& R) { return Rgn && Rgn->Intersects(R); }

// A null handle equals nothing, not even another null.
bool EqualRgn(HRGN A, HRGN B) {
  return A && B && RegionAccess::Get(*A) == RegionAccess::Get(*B);
}

int GetRgnBox(HRGN Rgn, TRect* R) {
  if (!Rgn) return RGN_ERROR;
  // R may be null when just the kind is wanted.
  if (R) *R = Rgn->Empty() ? TRect{} : Rgn->Bounds();
  return Kind(*Rgn);
}

int OffsetRgn(HRGN Rgn, int dx, int dy) {
  if (!Rgn) return RGN_ERROR;
  Rgn->Offset(dx, dy);
  return Kind(*Rgn);
}

bool DeleteObject(HRGN Rgn) {
  if (!Rgn) return false;
  delete Rgn;
  return true;
}

int SelectClipRgn(TCanvas* Canvas, HRGN Rgn) {
  if (!Canvas) return RGN_ERROR;
  Canvas->SelectClipRegion(Rgn);
  // With the clip removed the answer is SIMPLEREGION.
  return Rgn ? Kind(*Rgn) : SIMPLEREGION;
}

bool FillRgn(TCanvas* Canvas, HRGN Rgn, TBrush* Brush) {
  if (!Canvas || !Rgn || !Brush) return false;
  // FillRect paints with the canvas's own brush, so its settings are saved, overwritten with the
  // caller's and put back afterwards.
  TBrush saved;
  saved.Assign(*Canvas->Brush());
  Canvas->Brush()->Assign(*Brush);
  for (const TRect& r : Rgn->Rects()) Canvas->FillRect(r);
  Canvas->Brush()->Assign(saved);
  return true;
}
