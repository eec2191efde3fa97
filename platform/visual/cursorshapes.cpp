/*
 * Draws cursor pictures as white polygons with black outlines on a 32 by 32 bitmap and registers
 * them as cursor resources. Registration passes on the hot spot and a callback holding the shape,
 * which fills the bitmap with a key colour, draws over it and then makes that colour transparent.
 */
#include "platform/visual/cursorshapes.h"

#include <vector>

#include "platform/visual/graphics.h"

namespace {

constexpr TColor kClear = clFuchsia;

void Shape(TCanvas* c, const std::vector<TPoint>& p) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clWhite);
  c->Polygon(p);
}

// A double arrow through the middle, along x (horizontal) or y.
void DoubleArrow(TCanvas* c, bool horizontal) {
  std::vector<TPoint> p = {{4, 16}, {10, 10}, {10, 14}, {22, 14}, {22, 10}, {28, 16},
                           {22, 22}, {22, 18}, {10, 18}, {10, 22}};
  // Swapping the coordinates turns the tip at (4, 16) into (16, 4).
  if (!horizontal)
    for (TPoint& q : p) std::swap(q.X, q.Y);
  Shape(c, p);
}

void Draw(TBitmap& b, TCursorShape s) {
  b.SetSize(32, 32);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(kClear);
  c->FillRect(Rect(0, 0, 32, 32));
  switch (s) {
    case csMoveColumn:
      DoubleArrow(c, true);
      // Drawn after the arrow, so the bar covers its middle.
      Shape(c, {{14, 4}, {18, 4}, {18, 28}, {14, 28}});
      break;
    case csMoveRow:
      DoubleArrow(c, false);
      Shape(c, {{4, 14}, {28, 14}, {28, 18}, {4, 18}});
      break;
    case csHorzThumb: DoubleArrow(c, true); break;
    case csVertThumb: DoubleArrow(c, false); break;
    case csPointingHand:
      Shape(c, {{10, 2}, {13, 2}, {13, 12}, {22, 13}, {24, 16}, {23, 26}, {19, 30}, {11, 30}, {5, 20}, {7, 18}, {10, 21}});
      break;
  }
  b.SetTransparentColor(kClear);
  b.SetTransparent(true);
}

// The hand points with its fingertip, the top edge from x 10 to 13 at y 2.
TPoint HotSpotOf(TCursorShape s) { return s == csPointingHand ? Point(11, 2) : Point(16, 16); }

}  // namespace

void RegisterCursorShape(const String& Name, TCursorShape Shape) {
  RegisterResource(Name, rtCursor, [Shape](TBitmap& b) { Draw(b, Shape); }, HotSpotOf(Shape));
}
